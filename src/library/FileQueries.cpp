#include "library/FileQueries.h"

#include "library/FileListing.h"

namespace {

Outcome<QList<FileRow>> readWhole(LibraryConnection &connection, FileListing listing)
{
    if (Status begun = listing.begin(connection); !begun)
        return begun.failure();
    QList<FileRow> rows;
    while (!listing.atEnd()) {
        auto page = listing.next(connection, 1 << 16);
        if (!page)
            return page.failure();
        rows.append(std::move(page.value()));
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
