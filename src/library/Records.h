#pragma once
// Rows of the library's three tables: name (accounts), lbname (stored files),
// fwjj (folders).

#include <QByteArray>
#include <QDate>
#include <QString>

struct AccountRecord
{
    QString us;
    QString password;
    QByteArray tx; // avatar picture bytes
    int jb = 0;    // points
};

struct FileRecord
{
    QString us;
    QString name;
    QString lx; // location marker: folder name + full node path, or "共享" / "分享"
    QString url;
    QString sx;
    QString path;
    QString siz; // mebibytes, "0.000"
    QString bz;
    QDate date;
};

struct FolderRecord
{
    qint64 iad = 0; // assigned by the database
    qint64 ind = 0; // parent's iad; 0 for a top-level folder
    QString wjj;
    QString us;
};
