/*
 * Walks the lbname rows that match a folder, the shared resources or a search in order of id, and
 * counts them, with no statement left open between calls. begin() must succeed first; it records
 * the table's highest id as a mark, and rows added later above it stay out. next() reads pages up
 * to that mark, while countSlice() and countWhole() move a position of their own towards it. The
 * count takes over what paging has already covered, so no rows are counted twice.
 */
#include "library/FileListing.h"

#include "base/LibraryConnection.h"
#include "library/FileQueries.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QString pattern(const QString &text)
{
    return u'%' + text + u'%';
}

Failure readFailure()
{
    return Failure{u"读取文件列表失败。"_s, 5};
}

FileListing::RowLimit rowLimitOf(const QSqlDatabase &db)
{
    // The ODBC driver tells which server answers; only SQL Server lacks LIMIT.
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::MSSqlServer ? FileListing::RowLimit::Top
                                                                              : FileListing::RowLimit::Limit;
}

} // namespace

// The values are bound by position and must stand in the order of the ? marks in condition(). The
// marker is compared before trimming; only the name of an ordinary folder is trimmed.
FileListing FileListing::folder(const QString &account, const QString &nodeText)
{
    if (nodeText == FileQueries::SharedMarker)
        return FileListing(Kind::Shared,
                           {FileQueries::SharedMarker, pattern(FileQueries::TeachingResources)});
    return FileListing(Kind::Folder, {account, pattern(nodeText.trimmed())});
}

FileListing FileListing::sharedSearch(const QString &keyword)
{
    return FileListing(Kind::Search, {FileQueries::SharedMarker, pattern(keyword)});
}

QString FileListing::condition(const QString &likeSuffix) const
{
    switch (m_kind) {
    case Kind::Folder:
        return u"us = ? AND lx LIKE ?"_s + likeSuffix;
    // The brackets are needed because the callers append " AND id > ?", and AND binds tighter than
    // OR: without them the id range would limit only the second half.
    case Kind::Shared:
        return u"(lx = ? OR lx LIKE ?"_s + likeSuffix + u')';
    case Kind::Search:
        return u"lx = ? AND name LIKE ?"_s + likeSuffix;
    }
    return {};
}

// Each page starts after the last id read instead of skipping a number of rows, so rows deleted
// meanwhile do not shift the next page. The limit's ? comes first with TOP and last with LIMIT,
// and next() binds it accordingly.
QString FileListing::pageStatement(const QString &likeSuffix, RowLimit style) const
{
    const QString rows = u" id, name, siz, date, bz FROM lbname WHERE "_s + condition(likeSuffix) +
                         u" AND id > ? AND id <= ? ORDER BY id"_s;
    if (style == RowLimit::Top)
        return u"SELECT TOP (?)"_s + rows;
    return u"SELECT"_s + rows + u" LIMIT ?"_s;
}

Status FileListing::begin(LibraryConnection &connection)
{
    // Set before anything can fail, so that a listing whose begin() failed refuses to read or
    // count.
    m_begun = false;
    m_atEnd = true;
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!q.exec(u"SELECT MAX(id) FROM lbname"_s) || !q.next()) {
        connection.noteFailure(q.lastError());
        return readFailure();
    }
    // MAX over an empty table still returns one row, holding NULL. The mark is then 0 and the
    // listing is at its end at once.
    m_markId = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    m_readId = m_rowsRead = m_countedId = m_countedRows = 0;
    m_begun = true;
    m_failed = false;
    m_atEnd = m_markId == 0;
    return {};
}

// A failed page sets m_atEnd as well, so m_failed must be checked before the rows read are taken
// for the whole.
bool FileListing::counted() const
{
    return m_begun && ((m_atEnd && !m_failed) || m_countedId >= m_markId);
}

// Until counted() is true this is only the part counted so far.
qint64 FileListing::count() const
{
    return m_atEnd && !m_failed ? m_rowsRead : m_countedRows;
}

void FileListing::prepareCount(QSqlQuery &q, const QString &likeSuffix, qint64 upTo) const
{
    q.prepare(u"SELECT COUNT(*) FROM lbname WHERE "_s + condition(likeSuffix) + u" AND id > ? AND id <= ?"_s);
    for (const QVariant &v : m_values)
        q.addBindValue(v);
    q.addBindValue(m_countedId);
    q.addBindValue(upTo);
}

// m_rowsRead is exactly the number of matches up to m_readId, so both values replace the counted
// ones together. If the count stood at id 4096 and paging has read 384 rows up to id 9000, it goes
// on from 9000 with 384.
void FileListing::takeReadRowsAsCounted()
{
    if (m_readId > m_countedId) {
        m_countedId = m_readId;
        m_countedRows = m_rowsRead;
    }
}

Outcome<bool> FileListing::countSlice(LibraryConnection &connection, qint64 span)
{
    if (!m_begun)
        return readFailure();
    if (counted())
        return true;
    takeReadRowsAsCounted();
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    // Capped at the mark: from id 4096 with a span of 8192 and a mark of 10000, the slice ends at
    // 10000 and is the last.
    const qint64 upTo = qMin(m_countedId + qMax<qint64>(1, span), m_markId);
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    prepareCount(q, connection.likeSuffix(), upTo);
    if (!q.exec() || !q.next()) {
        connection.noteFailure(q.lastError());
        return readFailure();
    }
    // Total and position move only after a successful read, so a failed slice leaves no gap.
    m_countedRows += q.value(0).toLongLong();
    m_countedId = upTo;
    return m_countedId >= m_markId;
}

// False is not an error: it means the rows are not counted yet and the caller should go on with
// countSlice(). That covers other databases, a budget of 0, a second try and a statement stopped
// by the limit.
Outcome<bool> FileListing::countWhole(LibraryConnection &connection, int budgetMs)
{
    if (!m_begun)
        return readFailure();
    if (counted())
        return true;
    if (m_wholeTried || connection.driver() != DatabaseDriver::Postgres || budgetMs <= 0)
        return false;
    m_wholeTried = true;
    takeReadRowsAsCounted();
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    QSqlDatabase db = connection.database();
    // The limit holds for this transaction only, which ends before this returns.
    if (!db.transaction())
        return false;
    qint64 rows = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool done = q.exec(u"SET LOCAL statement_timeout = "_s + QString::number(budgetMs));
        if (done) {
            prepareCount(q, connection.likeSuffix(), m_markId);
            done = q.exec() && q.next();
            if (done)
                rows = q.value(0).toLongLong();
        }
        if (!done) {
            // Copied first, because the query is finished and the transaction rolled back before
            // the error is examined.
            const QSqlError error = q.lastError();
            q.finish();
            db.rollback();
            // Over the limit: the count goes on in slices.
            if (error.nativeErrorCode() == u"57014"_s)
                return false;
            connection.noteFailure(error);
            return readFailure();
        }
    }
    if (!db.commit()) {
        db.rollback();
        return false;
    }
    // Added, not assigned: the statement counted only the ids above m_countedId.
    m_countedRows += rows;
    m_countedId = m_markId;
    return true;
}

Outcome<qsizetype> FileListing::next(LibraryConnection &connection, int limit, QList<FileRow> &rows)
{
    if (!m_begun)
        return readFailure();
    if (m_atEnd || limit <= 0)
        return 0;
    m_atEnd = true; // until this page is read whole
    m_failed = true;
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    const RowLimit style = rowLimitOf(connection.database());
    const qsizetype before = rows.size();
    qint64 lastId = m_readId;
    {
        QSqlQuery q(connection.database());
        q.setForwardOnly(true);
        q.prepare(pageStatement(connection.likeSuffix(), style));
        if (style == RowLimit::Top)
            q.addBindValue(limit);
        for (const QVariant &v : m_values)
            q.addBindValue(v);
        q.addBindValue(m_readId);
        q.addBindValue(m_markId);
        if (style == RowLimit::Limit)
            q.addBindValue(limit);
        if (!q.exec()) {
            connection.noteFailure(q.lastError());
            return readFailure();
        }
        while (q.next()) {
            // Rows arrive in order of id, so the last one seen gives the lower bound of the next
            // page.
            lastId = q.value(0).toLongLong();
            rows.append(m_texts.row(q.value(1), q.value(2), q.value(3), q.value(4)));
        }
        // q.next() returns false both at the end of the rows and on a read error, and lastError()
        // tells them apart. A partly read page is taken back, so the caller's rows stay in step
        // with m_rowsRead and m_readId.
        if (q.lastError().isValid()) {
            connection.noteFailure(q.lastError());
            rows.resize(before);
            return readFailure();
        }
        // The statement ends here, before the grid asks for another page.
    }
    const qsizetype read = rows.size() - before;
    m_readId = lastId;
    m_rowsRead += read;
    m_failed = false;
    // A short page proves the end: 100 rows for a limit of 128. A full page whose last id is below
    // the mark leaves it open, and the next call may then find 0 rows.
    m_atEnd = read < limit || m_readId >= m_markId;
    return read;
}
