#pragma once
// The writes on the account's row of name: points, avatar picture and password.

#include "base/Outcome.h"

#include <QByteArray>
#include <QString>

class LibraryConnection;

class AccountTable
{
public:
    explicit AccountTable(LibraryConnection &connection) : m_connection(connection) {}

    // jb + points; an empty jb stays empty. Fails when the account has no row.
    Status addPoints(const QString &account, int points);
    Status setAvatar(const QString &account, const QByteArray &picture);
    Outcome<QByteArray> avatar(const QString &account);
    // Sets password where it equals current, in one statement: true when the row
    // changed, false when the account has no row with that password.
    Outcome<bool> changePassword(const QString &account, const QString &current,
                                 const QString &replacement);

private:
    LibraryConnection &m_connection;
};
