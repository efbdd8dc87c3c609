#include "library/FileListing.h"

#include "base/LibraryConnection.h"
#include "library/FileQueries.h"

#include <QSqlDriver>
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
    case Kind::Shared:
        return u"(lx = ? OR lx LIKE ?"_s + likeSuffix + u')';
    case Kind::Search:
        return u"lx = ? AND name LIKE ?"_s + likeSuffix;
    }
    return {};
}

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
    m_markId = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    m_readId = m_rowsRead = m_countedId = m_countedRows = 0;
    m_begun = true;
    m_failed = false;
    m_atEnd = m_markId == 0;
    return {};
}

bool FileListing::counted() const
{
    return m_begun && ((m_atEnd && !m_failed) || m_countedId >= m_markId);
}

qint64 FileListing::count() const
{
    return m_atEnd && !m_failed ? m_rowsRead : m_countedRows;
}

Outcome<bool> FileListing::countSlice(LibraryConnection &connection, qint64 span)
{
    if (!m_begun)
        return readFailure();
    if (counted())
        return true;
    // Rows read are counted already.
    if (m_readId > m_countedId) {
        m_countedId = m_readId;
        m_countedRows = m_rowsRead;
    }
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    const qint64 upTo = qMin(m_countedId + qMax<qint64>(1, span), m_markId);
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    q.prepare(u"SELECT COUNT(*) FROM lbname WHERE "_s + condition(connection.likeSuffix()) +
              u" AND id > ? AND id <= ?"_s);
    for (const QVariant &v : m_values)
        q.addBindValue(v);
    q.addBindValue(m_countedId);
    q.addBindValue(upTo);
    if (!q.exec() || !q.next()) {
        connection.noteFailure(q.lastError());
        return readFailure();
    }
    m_countedRows += q.value(0).toLongLong();
    m_countedId = upTo;
    return m_countedId >= m_markId;
}

Outcome<QList<FileRow>> FileListing::next(LibraryConnection &connection, int limit)
{
    if (!m_begun)
        return readFailure();
    if (m_atEnd || limit <= 0)
        return QList<FileRow>{};
    m_atEnd = true; // until this page is read whole
    m_failed = true;
    if (Status open = connection.ConnectLibrary(); !open)
        return open.failure();
    const RowLimit style = rowLimitOf(connection.database());
    QList<FileRow> rows;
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
        rows.reserve(qMin(limit, 1024));
        while (q.next()) {
            lastId = q.value(0).toLongLong();
            rows.append(m_texts.row(q.value(1), q.value(2), q.value(3), q.value(4)));
        }
        if (q.lastError().isValid()) {
            connection.noteFailure(q.lastError());
            return readFailure();
        }
        // The statement ends here, before the grid asks for another page.
    }
    m_readId = lastId;
    m_rowsRead += rows.size();
    m_failed = false;
    m_atEnd = rows.size() < limit || m_readId >= m_markId;
    return rows;
}
