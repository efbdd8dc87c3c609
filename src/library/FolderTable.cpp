/*
 * Adds, checks and deletes single fwjj rows with one parameterised statement each, connecting
 * first and passing a failure straight back. Look-up and deletion match both us and iad, so
 * another account's folder behaves like a missing one.
 */
#include "library/FolderTable.h"

#include "library/LibraryMessages.h"

#include "base/LibraryConnection.h"
#include "library/SqlStatement.h"

using namespace Qt::StringLiterals;

Status FolderTable::insert(qint64 ind, const QString &wjj, const QString &account)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected;
    // iad is not listed because the database generates it; ind is the iad of the parent folder, or
    // 0 at the top level.
    SqlStatement s(m_connection, u"INSERT INTO fwjj (us, wjj, ind) VALUES (?, ?, ?)"_s);
    s.bind(account).bind(wjj).bind(QVariant(ind));
    return s.exec(LibraryMessages::databaseWriteFailed());
}

Outcome<bool> FolderTable::exists(qint64 iad, const QString &account)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    SqlStatement s(m_connection, u"SELECT iad FROM fwjj WHERE us = ? AND iad = ?"_s);
    s.bind(account).bind(QVariant(iad));
    if (Status done = s.exec(LibraryMessages::databaseReadFailed()); !done)
        return done.failure();
    return s.query().next();
}

Outcome<int> FolderTable::remove(qint64 iad, const QString &account)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    // Deletes this row alone: folders whose ind points to it stay in the table, and
    // FolderTree::order then leaves them out as unreachable.
    SqlStatement s(m_connection, u"DELETE FROM fwjj WHERE us = ? AND iad = ?"_s);
    s.bind(account).bind(QVariant(iad));
    if (Status done = s.exec(LibraryMessages::databaseWriteFailed()); !done)
        return done.failure();
    return s.query().numRowsAffected();
}
