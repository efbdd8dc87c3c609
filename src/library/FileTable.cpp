/*
 * Runs the single-row look-ups and writes on lbname, binding each statement's values to its
 * placeholders from left to right. Every FileTable method first connects through the shared
 * m_connection and returns a connection failure as its own. The writes carry their conditions
 * inside the statement and finish in changed(), so the row count tells the caller whether the row
 * was still as expected. The look-ups fetch one row and keep a failed fetch apart from an empty
 * result.
 */
#include "library/FileTable.h"

#include "library/LibraryMessages.h"
#include "library/LibraryNames.h"

#include "base/LibraryConnection.h"
#include "library/SqlStatement.h"

using namespace Qt::StringLiterals;

namespace {
// A write that matches no row is a success with 0, not a failure, so callers must look at the
// number too. Qt gives -1 when the driver cannot tell the count.
Outcome<int> changed(SqlStatement &s)
{
    if (Status done = s.exec(LibraryMessages::databaseWriteFailed()); !done)
        return done.failure();
    return s.query().numRowsAffected();
}
} // namespace

Outcome<int> FileTable::insert(const FileRecord &r, qint64 folderIad)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    // The SELECT yields one row if the folder belongs to the account and none otherwise, so the
    // check and the insert are one statement. The id is left out for the database to number.
    SqlStatement s(m_connection, u"INSERT INTO lbname (url, sx, path, us, lx, name, siz, bz, date) "
                                 "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE EXISTS "
                                 "(SELECT 1 FROM fwjj WHERE iad = ? AND us = ?)"_s);
    s.bind(r.url).bind(r.sx).bind(r.path).bind(r.us).bind(r.lx).bind(r.name).bind(r.siz).bind(r.bz);
    // The last two values feed the EXISTS test, which is why us is bound twice.
    s.bind(QVariant(r.date)).bind(QVariant(folderIad)).bind(r.us);
    return changed(s);
}

bool OwnFile::given() const
{
    // Compares the whole marker: a row marked "共享" or with any other text counts as the account's
    // own.
    return record.lx == LibraryNames::PersonFolder;
}

Outcome<std::optional<OwnFile>> FileTable::firstOwn(const QString &account, const QString &name)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    // The CASE sorts given rows (1) behind own ones (0) before id decides: if row 3 is marked "分享"
    // and row 8 is not, row 8 comes first.
    SqlStatement s(m_connection, u"SELECT id, us, name, lx, url, sx, path, siz, bz, date "
                                 "FROM lbname WHERE us = ? AND name = ? "
                                 "ORDER BY CASE WHEN lx = ? THEN 1 ELSE 0 END, id"_s);
    s.bind(account).bind(name).bind(LibraryNames::PersonFolder);
    s.query().setForwardOnly(true);
    if (Status done = s.exec(LibraryMessages::databaseReadFailed()); !done)
        return done.failure();
    QSqlQuery &q = s.query();
    // next() is false both when there is no row and when the fetch failed; only lastError() tells
    // which. No row is a success holding an empty optional.
    if (!q.next()) {
        if (q.lastError().isValid()) {
            m_connection.noteFailure(q.lastError());
            return Failure{LibraryMessages::databaseReadFailed(), 0};
        }
        return std::optional<OwnFile>();
    }
    OwnFile own;
    own.id = q.value(0).toLongLong();
    // Filled by position: the select list, these indexes and the order of the record's fields must
    // change together.
    own.record = FileRecord{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                            q.value(7).toString(), q.value(8).toString(), q.value(9).toDate()};
    return std::optional<OwnFile>(own);
}

Outcome<bool> FileTable::ownsOriginal(const QString &account, const QString &name)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    SqlStatement s(m_connection, u"SELECT COUNT(*) FROM lbname WHERE us = ? AND name = ? AND lx <> ?"_s);
    s.bind(account).bind(name).bind(LibraryNames::PersonFolder);
    s.query().setForwardOnly(true);
    if (Status done = s.exec(LibraryMessages::databaseReadFailed()); !done)
        return done.failure();
    QSqlQuery &q = s.query();
    // COUNT(*) gives one row even when nothing matches, so a missing row can only be a failure.
    if (!q.next()) {
        m_connection.noteFailure(q.lastError());
        return Failure{LibraryMessages::databaseReadFailed(), 0};
    }
    return q.value(0).toLongLong() > 0;
}

Outcome<int> FileTable::removeRow(qint64 id, const QString &name)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    SqlStatement s(m_connection, u"DELETE FROM lbname WHERE id = ? AND name = ?"_s);
    s.bind(QVariant(id)).bind(name);
    return changed(s);
}

Outcome<int> FileTable::renameRow(qint64 id, const QString &name, const QString &newName)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    SqlStatement s(m_connection, u"UPDATE lbname SET name = ? WHERE id = ? AND name = ?"_s);
    s.bind(newName).bind(QVariant(id)).bind(name);
    return changed(s);
}

Outcome<int> FileTable::insertPersonShare(const QString &receiver, qint64 id, const QString &name,
                                          QDate today)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    // url, sx and path are not copied and take their column defaults, so the receiver's row does
    // not say where the file is stored.
    SqlStatement s(m_connection, u"INSERT INTO lbname (us, lx, name, siz, bz, date) "
                                 "SELECT ?, ?, name, siz, bz, ? FROM lbname WHERE id = ? AND name = ?"_s);
    s.bind(receiver).bind(LibraryNames::PersonFolder).bind(QVariant(today)).bind(QVariant(id)).bind(name);
    return changed(s);
}

Outcome<int> FileTable::markShared(qint64 id, const QString &name, QDate today)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    // The last condition skips a row already shared, which keeps its earlier date. The new marker
    // replaces whatever lx held before.
    SqlStatement s(m_connection,
                   u"UPDATE lbname SET lx = ?, date = ? WHERE id = ? AND name = ? AND lx <> ?"_s);
    s.bind(LibraryNames::SharedFolder).bind(QVariant(today)).bind(QVariant(id)).bind(name);
    s.bind(LibraryNames::SharedFolder);
    return changed(s);
}
