#pragma once
// What a drop from the desktop gives to store, read from the disk in one go, so that it can
// run off the window thread: a dropped folder may sit on a stalled network mount or hold
// 100,000 entries. A dropped folder gives its own files only: not its subfolders, not its
// hidden files, and not its symbolic links, which may lead anywhere (a key in ~/.ssh,
// another teacher's file). A path dropped alone, a link among them, is the teacher's choice.

#include <QList>
#include <QString>
#include <QStringList>

class DropListing
{
public:
    struct Folder
    {
        QString name;
        qsizetype files = 0; // that it gives to store
    };

    // More files than this in one dropped folder are stored only when the teacher says so.
    static constexpr qsizetype AskAbove = 1000;

    static DropListing of(const QStringList &paths);

    QStringList files;     // to store, in the order dropped, a folder's by name
    QStringList links;     // names of the links in dropped folders, not stored
    QList<Folder> folders; // the dropped folders
};
