#pragma once
// The operations' writes on the account's row of name: points and avatar picture.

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

private:
    LibraryConnection &m_connection;
};
