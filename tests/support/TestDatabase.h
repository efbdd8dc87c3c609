#pragma once
// A fresh, empty library database for one test: a SQLite file in a temporary
// folder, or a new database on the test PostgreSQL server, chosen by VAT_TEST_DB
// ("sqlite" or "psql"). The PostgreSQL server is the one scripts/pg-server started
// (VAT_PG_HOST, VAT_PG_PORT, VAT_PG_USER, VAT_PG_PASSWORD).

#include "base/LibraryConnection.h"
#include "base/Settings.h"

#include <QTemporaryDir>

#include <memory>

class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    static bool postgres();
    // Why this database cannot be had here (empty when it can).
    QString unavailable() const { return m_unavailable; }

    Settings settings(const QString &account = QStringLiteral("teacher")) const { return withAccount(account); }
    // A connection with the schema preparer the program uses.
    std::unique_ptr<LibraryConnection> connect(const QString &account = QStringLiteral("teacher")) const;

    // Runs SQL with bound values on a side connection (not LibraryConnection); SQL
    // without values runs unprepared (DDL, SET).
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    qint64 insertFolder(qint64 ind, const QString &wjj, const QString &us) const;
    bool insertFile(const QString &us, const QString &name, const QString &lx,
                    const QString &siz = QStringLiteral("0.000"), const QString &bz = {}) const;
    // A claim on a stored name as another copy of the program holds it (owner "another
    // copy"): alive for an hour, or long expired.
    bool claimAsAnotherCopy(const QString &name, bool alive = true) const;
    // The same SQLite file reached through ODBC (SQLite's ODBC driver), as a school's server is.
    std::unique_ptr<LibraryConnection> connectThroughOdbc(const QString &account = QStringLiteral("teacher")) const;

private:
    Settings withAccount(const QString &account) const;
    QString m_side;
    QString m_unavailable;
    QString m_pgDatabase;
    Settings m_base;
    QTemporaryDir m_dir;
};
