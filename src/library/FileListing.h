#pragma once
// One listing of the file grid, read page by page in the order the rows were
// stored (lbname.id). The count and every page are statements of their own, each
// finished before it returns, so no cursor or read transaction stays open on the
// server while the grid waits for the user to scroll.

#include "base/Outcome.h"
#include "library/FileRow.h"
#include "library/FileRowTexts.h"

#include <QList>
#include <QVariantList>

class LibraryConnection;

class FileListing
{
public:
    // Lists nothing.
    FileListing() = default;
    // What a click on the tree node with this text lists: for "共享" the files shared
    // with everybody, else the account's files whose marker contains the text.
    static FileListing folder(const QString &account, const QString &nodeText);
    // Files shared with everybody whose name contains the keyword ('%' and '_' are
    // wildcards of the match).
    static FileListing sharedSearch(const QString &keyword);

    // Counts the rows that match now and marks the newest of them; rows stored
    // after this wait for the next listing.
    Status measure(LibraryConnection &connection);
    qint64 count() const { return m_count; }

    // True once every marked row has been read, or a page failed.
    bool atEnd() const { return m_atEnd; }
    // Up to `limit` rows after the last one read. A failure ends the listing; a
    // listing that was never measured has nothing to read and fails.
    Outcome<QList<FileRow>> next(LibraryConnection &connection, int limit);

    // The statement of one page: SQL Server has no LIMIT and takes TOP instead.
    enum class RowLimit { Limit, Top };
    QString pageStatement(const QString &likeSuffix, RowLimit style) const;

private:
    enum class Kind { Folder, Shared, Search };
    FileListing(Kind kind, QVariantList values) : m_kind(kind), m_values(std::move(values)) {}
    QString condition(const QString &likeSuffix) const;

    Kind m_kind = Kind::Folder;
    QVariantList m_values;
    qint64 m_count = 0;
    qint64 m_markId = 0; // newest matching row when measured
    qint64 m_readId = 0; // last row read
    bool m_measured = false;
    bool m_atEnd = true;
    FileRowTexts m_texts;
};
