#pragma once
// The one shared connection to the library database, by the name
// "LibraryConnection". ConnectLibrary() opens it when it is closed and leaves an
// open one alone, so every action retries a database that was unreachable before.

#include "base/Outcome.h"
#include "base/Settings.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <functional>

class LibraryConnection
{
public:
    static inline const QString Name = QStringLiteral("LibraryConnection");

    // Run on the first successful open of a database of our own (SQLite,
    // PostgreSQL) to create or upgrade its tables; the school's server keeps its own.
    using SchemaPreparer = std::function<Status(QSqlDatabase &, DatabaseDriver)>;

    explicit LibraryConnection(const Settings &settings, SchemaPreparer prepare = {},
                               QString name = Name);
    ~LibraryConnection();
    LibraryConnection(const LibraryConnection &) = delete;
    LibraryConnection &operator=(const LibraryConnection &) = delete;

    // Opens the connection if it is not open; creates the schema the first time a
    // database of our own (SQLite, PostgreSQL) is opened. Never shows anything.
    Status ConnectLibrary();

    bool isOpen() const;
    QSqlDatabase database() const;
    DatabaseDriver driver() const { return m_settings.Driver; }

    // After a failed statement: if the server is gone, close the connection so the
    // next ConnectLibrary() reconnects instead of failing for the rest of the run.
    void noteFailure(const QSqlError &error);

    // " ESCAPE ''" where the database would otherwise treat '\' in a LIKE pattern
    // as an escape; folder names are matched as typed.
    QString likeSuffix() const;

    // The ODBC connection string; a value with ';' or braces is brace-quoted so a
    // password cannot add keys of its own.
    static QString odbcConnectionString(const Settings &settings);

private:
    QString m_name; // Name, or another for a second connection (of another thread)
    Settings m_settings;
    SchemaPreparer m_prepare;
    bool m_schemaReady = false;
};
