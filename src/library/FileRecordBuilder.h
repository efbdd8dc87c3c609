#pragma once
// The columns of a new lbname row, derived from the local file being stored and the
// folder it goes into.

#include "library/Records.h"

#include <QDate>
#include <QString>

struct StoreTarget
{
    QString account;          // AccountName
    QString serverUploadPath; // ServerUploadPath
    QString currentFolderName;
    QString clickedNodePath;
    QString note; // Text1 as typed
    QDate today;
};

class FileRecordBuilder
{
public:
    // The type: up to three characters after the first '.', or the first three
    // characters of a name without one.
    static QString typeOf(const QString &name);
    // Mebibytes with exactly three decimals and '.' as separator: 1048576 -> "1.000".
    static QString sizeOf(qint64 bytes);
    // The note, or empty when it is empty or still the placeholder.
    static QString noteOf(const QString &text1);

    static FileRecord build(const QString &fileName, qint64 bytes, const StoreTarget &target);
};
