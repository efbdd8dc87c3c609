/*
 * Reads and updates one account's row of name, found by its us column. Each method first makes
 * sure of the connection, then runs one statement with bound values, and reports an account
 * without a row differently from a statement that failed.
 */
#include "library/AccountTable.h"

#include "library/LibraryMessages.h"

#include "base/LibraryConnection.h"
#include "library/SqlStatement.h"

using namespace Qt::StringLiterals;

Status AccountTable::addPoints(const QString &account, int points)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected;
    // The database does the addition itself, so points added by two programs at the same time both
    // count.
    SqlStatement s(m_connection, u"UPDATE name SET jb = jb + ? WHERE us = ?"_s);
    s.bind(QVariant(points)).bind(account);
    if (Status done = s.exec(LibraryMessages::databaseWriteFailed()); !done)
        return done;
    // An UPDATE that matches no row is still a success in SQL; only the row count reveals the
    // missing account.
    if (s.query().numRowsAffected() < 1)
        return Failure{LibraryMessages::accountMissing(account), 0};
    return {};
}

Status AccountTable::setAvatar(const QString &account, const QByteArray &picture)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected;
    SqlStatement s(m_connection, u"UPDATE name SET tx = ? WHERE us = ?"_s);
    s.bind(QVariant(picture)).bind(account);
    if (Status done = s.exec(LibraryMessages::databaseWriteFailed()); !done)
        return done;
    if (s.query().numRowsAffected() < 1)
        return Failure{LibraryMessages::accountMissing(account), 0};
    return {};
}

Outcome<QByteArray> AccountTable::avatar(const QString &account)
{
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    SqlStatement s(m_connection, u"SELECT tx FROM name WHERE us = ?"_s);
    s.bind(account);
    if (Status done = s.exec(LibraryMessages::databaseReadFailed()); !done)
        return done.failure();
    if (!s.query().next())
        return Failure{LibraryMessages::accountMissing(account), 0};
    // A row whose tx is NULL gives an empty array, not a failure.
    return s.query().value(0).toByteArray();
}
