#pragma once
// One listing of the file grid, read page by page in the order the rows were
// stored (lbname.id), and counted slice by slice of ids. Every page and slice is a
// statement of its own, finished before it returns, so no cursor or read
// transaction stays open on the server while the grid waits for the user.

#include "base/Outcome.h"
#include "library/FileRow.h"
#include "library/FileRowTexts.h"

#include <QList>
#include <QVariantList>

class LibraryConnection;
class QSqlQuery;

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

    // Marks the newest row stored so far, reading none: rows stored after this
    // wait for the next listing.
    Status begin(LibraryConnection &connection);

    // True once every marked row has been read, or a page failed.
    bool atEnd() const { return m_atEnd; }
    // Appends up to `limit` rows after the last one read to `rows` and gives how
    // many came. A failure ends the listing and leaves `rows` as it was; a listing
    // that was never begun has nothing to read and fails.
    Outcome<qsizetype> next(LibraryConnection &connection, int limit, QList<FileRow> &rows);
    qint64 rowsRead() const { return m_rowsRead; }

    // Counts the matching rows after those read, a COUNT(*) over at most `span` ids
    // at a time; true once the count is whole.
    Outcome<bool> countSlice(LibraryConnection &connection, qint64 span);
    // Counts every matching row after those read in one statement, if the server
    // finishes it within `budgetMs`; true once the count is whole. Tried once per
    // listing, and only on PostgreSQL, which can be given a time limit and which
    // walks its primary key for a slice of ids, paying for every row of the slice
    // where one statement pays only for the matching rows.
    Outcome<bool> countWhole(LibraryConnection &connection, int budgetMs);
    bool counted() const;
    qint64 count() const;

    // SQL Server has no LIMIT and takes TOP instead.
    enum class RowLimit { Limit, Top };

private:
    QString pageStatement(const QString &likeSuffix, RowLimit style) const;
    enum class Kind { Folder, Shared, Search };
    FileListing(Kind kind, QVariantList values) : m_kind(kind), m_values(std::move(values)) {}
    QString condition(const QString &likeSuffix) const;
    // COUNT(*) of the condition over the ids after those counted, up to `upTo`.
    void prepareCount(QSqlQuery &q, const QString &likeSuffix, qint64 upTo) const;
    void takeReadRowsAsCounted();

    Kind m_kind = Kind::Folder;
    QVariantList m_values;
    qint64 m_markId = 0;      // newest row when begun
    qint64 m_readId = 0;      // last row read
    qint64 m_rowsRead = 0;
    qint64 m_countedId = 0;   // rows up to this id are counted...
    qint64 m_countedRows = 0; // ...and this many of them match
    bool m_begun = false;
    bool m_failed = false;
    bool m_atEnd = true;
    bool m_wholeTried = false;
    FileRowTexts m_texts;
};
