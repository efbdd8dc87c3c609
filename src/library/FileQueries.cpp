/*
 * Reads a whole listing in one call by driving a FileListing from begin through next until atEnd,
 * so a caller gets either every marked row or the first failure, not a partial list.
 */
#include "library/FileQueries.h"

#include "library/FileListing.h"

namespace {

Outcome<QList<FileRow>> readWhole(LibraryConnection &connection, FileListing listing)
{
    if (Status begun = listing.begin(connection); !begun)
        return begun.failure();
    QList<FileRow> rows;
    while (!listing.atEnd()) {
        // At most 65536 rows per statement; next appends to the same list, so the pages join in id
        // order.
        if (auto page = listing.next(connection, 1 << 16, rows); !page)
            return page.failure();
    }
    return rows;
}

} // namespace

Outcome<QList<FileRow>> FileQueries::listFolder(LibraryConnection &connection,
                                                const QString &account, const QString &nodeText)
{
    return readWhole(connection, FileListing::folder(account, nodeText));
}

Outcome<QList<FileRow>> FileQueries::searchShared(LibraryConnection &connection,
                                                  const QString &keyword)
{
    return readWhole(connection, FileListing::sharedSearch(keyword));
}
