#pragma once
// Creates and versions the tables of a library database of our own (the embedded
// SQLite file, or a PostgreSQL server). The school's SQL Server keeps its own tables.

#include "base/Outcome.h"
#include "base/Settings.h"

#include <QSqlDatabase>

class LibrarySchema
{
public:
    static constexpr int Version = 1;
    static Status create(QSqlDatabase &db, DatabaseDriver driver);
    // Adds the account row if it is missing (the embedded default's own account).
    static Status ensureAccount(QSqlDatabase &db, const QString &account);
};
