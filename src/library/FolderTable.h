#pragma once
// The operations' writes on fwjj, by the folder's own iad.

#include "base/Outcome.h"

#include <QString>

class LibraryConnection;

class FolderTable
{
public:
    explicit FolderTable(LibraryConnection &connection) : m_connection(connection) {}

    Status insert(qint64 ind, const QString &wjj, const QString &account);
    Outcome<bool> exists(qint64 iad, const QString &account);
    // The number of rows deleted: 1, or 0 when the account has no such folder.
    Outcome<int> remove(qint64 iad, const QString &account);

private:
    LibraryConnection &m_connection;
};
