#pragma once
// The read-only queries over lbname behind the file grid, read whole: a folder's
// listing, the files shared with everybody, and the keyword search among those.
// The grid itself reads them page by page through FileListing.

#include "base/Outcome.h"
#include "library/FileRow.h"

#include <QList>

class LibraryConnection;

class FileQueries
{
public:
    static inline const QString SharedMarker = QStringLiteral("共享");
    static inline const QString PersonMarker = QStringLiteral("分享");
    static inline const QString TeachingResources = QStringLiteral("网络教学资源");

    // What a click on the tree node with this text lists: for "共享" the files
    // shared with everybody, else the account's files whose marker contains the text.
    static Outcome<QList<FileRow>> listFolder(LibraryConnection &connection, const QString &account,
                                              const QString &nodeText);
    // Files shared with everybody whose name contains the keyword ('%' and '_' are
    // wildcards of the match).
    static Outcome<QList<FileRow>> searchShared(LibraryConnection &connection, const QString &keyword);
};
