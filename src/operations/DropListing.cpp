#include "operations/DropListing.h"

#include <QDir>
#include <QFileInfo>

DropListing DropListing::of(const QStringList &paths)
{
    DropListing listing;
    for (const QString &path : paths) {
        const QFileInfo dropped(path);
        if (!dropped.isDir()) {
            listing.files << path;
            continue;
        }
        Folder folder{dropped.fileName(), 0};
        // System too: a link that leads nowhere is still a link to tell of. Other special
        // files (pipes, sockets) are not files to store and stay out, as before.
        const QFileInfoList inside = QDir(path).entryInfoList(
            QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : inside) {
            if (entry.isSymLink()) {
                if (!entry.isDir()) // a link to a folder is a subfolder, not stored either way
                    listing.links << entry.fileName();
            } else if (entry.isFile()) {
                listing.files << entry.absoluteFilePath();
                ++folder.files;
            }
        }
        listing.folders << folder;
    }
    return listing;
}
