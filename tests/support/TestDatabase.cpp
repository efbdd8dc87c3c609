/*
 * Builds a library database for one test and removes it again. The constructor makes the database,
 * registers a side connection under the name in m_side and creates the schema through it; the
 * first failure stops the later steps and its text stays in m_unavailable. The helpers look that
 * connection up by name and write rows past LibraryConnection, while the connect methods hand out
 * LibraryConnection objects built on copies of m_base. Callers should check unavailable() before
 * using the rest.
 */
#include "TestDatabase.h"

#include <QDateTime>

#include "library/LibrarySchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Only registers the connection under the given name; the caller opens it and later calls
// removeDatabase with the same name.
QSqlDatabase adminPg(const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
    db.setHostName(qEnvironmentVariable("VAT_PG_HOST", u"127.0.0.1"_s));
    db.setPort(qEnvironmentVariableIntValue("VAT_PG_PORT"));
    db.setUserName(qEnvironmentVariable("VAT_PG_USER"));
    db.setPassword(qEnvironmentVariable("VAT_PG_PASSWORD"));
    db.setDatabaseName(database);
    return db;
}

} // namespace

bool TestDatabase::postgres()
{
    return qEnvironmentVariable("VAT_TEST_DB") == u"psql";
}

TestDatabase::TestDatabase()
{
    // Qt's connection names are shared by the whole process, so the UUID keeps two TestDatabase
    // objects apart.
    m_side = u"side-"_s + QUuid::createUuid().toString(QUuid::Id128);
    if (postgres()) {
        if (qEnvironmentVariableIntValue("VAT_PG_PORT") == 0) {
            m_unavailable = u"no PostgreSQL test server (run the tests through scripts/test)"_s;
            return;
        }
        // Id128 gives 32 hex digits without braces or dashes. With the t_ prefix the name starts
        // with a letter and can stand unquoted in CREATE and DROP DATABASE, where a name cannot be
        // bound as a value.
        m_pgDatabase = u"t_"_s + QUuid::createUuid().toString(QUuid::Id128);
        {
            // A new database has to be created from a connection to another one, here postgres.
            // The inner block destroys the query and the handle before removeDatabase, which Qt
            // requires: removing a connection still in use leaves its queries invalid.
            QSqlDatabase admin = adminPg(m_side + u"-admin"_s, u"postgres"_s);
            if (!admin.open()) {
                m_unavailable = admin.lastError().text();
            } else {
                QSqlQuery q(admin);
                if (!q.exec(u"CREATE DATABASE "_s + m_pgDatabase))
                    m_unavailable = q.lastError().text();
                admin.close();
            }
        }
        QSqlDatabase::removeDatabase(m_side + u"-admin"_s);
        m_base.ServerHost = u"127.0.0.1"_s;
        m_base.Driver = DatabaseDriver::Postgres;
        m_base.DatabasePort = qEnvironmentVariableIntValue("VAT_PG_PORT");
        m_base.DatabaseUser = qEnvironmentVariable("VAT_PG_USER");
        m_base.DatabasePassword = qEnvironmentVariable("VAT_PG_PASSWORD");
        m_base.DatabaseName = m_pgDatabase;
        QSqlDatabase side = adminPg(m_side, m_pgDatabase);
        if (m_unavailable.isEmpty() && !side.open())
            m_unavailable = side.lastError().text();
    } else {
        m_base.Driver = DatabaseDriver::Sqlite;
        m_base.DatabaseName = m_dir.filePath(u"library.sqlite"_s);
        QSqlDatabase side = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_side);
        side.setDatabaseName(m_base.DatabaseName);
        if (!side.open())
            m_unavailable = side.lastError().text();
    }
    m_base.DataDir = m_dir.path();
    m_base.ProgramDir = m_dir.path();
    m_base.DownloadDir = m_dir.filePath(u"Download"_s);
    // The connection was opened above, so the schema is created only when nothing has failed so
    // far.
    if (m_unavailable.isEmpty()) {
        QSqlDatabase side = QSqlDatabase::database(m_side);
        if (Status s = LibrarySchema::create(side, m_base.Driver); !s)
            m_unavailable = s.message();
    }
}

// Closes the side connection first, then drops the PostgreSQL database. A SQLite file goes with
// m_dir, which is destroyed after this body has run.
TestDatabase::~TestDatabase()
{
    {
        // The false keeps Qt from reopening the connection just to close it. If the constructor
        // returned early, the name is unknown and an invalid handle comes back, on which close
        // does nothing.
        QSqlDatabase side = QSqlDatabase::database(m_side, false);
        side.close();
    }
    QSqlDatabase::removeDatabase(m_side);
    if (!m_pgDatabase.isEmpty()) {
        {
            QSqlDatabase admin = adminPg(m_side + u"-drop"_s, u"postgres"_s);
            if (admin.open()) {
                QSqlQuery q(admin);
                // IF EXISTS covers a CREATE that failed after the name was set. FORCE ends
                // sessions a test left open, which would otherwise make the server refuse the
                // drop.
                q.exec(u"DROP DATABASE IF EXISTS "_s + m_pgDatabase + u" WITH (FORCE)"_s);
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(m_side + u"-drop"_s);
    }
}

Settings TestDatabase::withAccount(const QString &account) const
{
    Settings s = m_base;
    s.AccountName = account;
    return s;
}

std::unique_ptr<LibraryConnection> TestDatabase::connect(const QString &account) const
{
    // The lambda lets the connection run the same LibrarySchema::create that the constructor
    // already ran on this database.
    return std::make_unique<LibraryConnection>(
        withAccount(account),
        [](QSqlDatabase &db, DatabaseDriver d) { return LibrarySchema::create(db, d); });
}

bool TestDatabase::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(QSqlDatabase::database(m_side));
    // Without values the text runs as it is: PostgreSQL prepares no DDL or SET.
    bool done = false;
    if (values.isEmpty()) {
        done = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        done = q.exec();
    }
    if (!done) {
        // The SQL error goes to the test log, since the caller gets only false.
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Returns the new row's key, or -1 when the insert fails. On PostgreSQL the key comes back as the
// iad column of the statement's own result row; on SQLite it is read from lastInsertId.
qint64 TestDatabase::insertFolder(qint64 ind, const QString &wjj, const QString &us) const
{
    QSqlQuery q(QSqlDatabase::database(m_side));
    const bool pg = postgres();
    q.prepare(u"INSERT INTO fwjj (ind, wjj, us) VALUES (?, ?, ?)"_s +
              (pg ? u" RETURNING iad"_s : QString()));
    q.addBindValue(ind);
    q.addBindValue(wjj);
    q.addBindValue(us);
    if (!q.exec())
        return -1;
    if (pg)
        return q.next() ? q.value(0).toLongLong() : -1;
    return q.lastInsertId().toLongLong();
}

bool TestDatabase::insertFile(const QString &us, const QString &name, const QString &lx,
                              const QString &siz, const QString &bz) const
{
    // The name is stored as url too, and the date is fixed so rows don't depend on the day of the
    // run. Qt binds a null QString as SQL NULL, hence the swap for bz.
    return exec(u"INSERT INTO lbname (us, name, lx, url, sx, path, siz, bz, date) "
                "VALUES (?, ?, ?, ?, '', '', ?, ?, ?)"_s,
                {us, name, lx, name, siz, bz.isNull() ? u""_s : bz, QDate(2026, 9, 1)});
}

bool TestDatabase::claimAsAnotherCopy(const QString &name, bool alive) const
{
    // Expiry is in seconds since 1970: a live claim ends 3600 s from now, while 1000 is 00:16:40
    // UTC on 1 January 1970.
    const qint64 expires = alive ? QDateTime::currentSecsSinceEpoch() + 3600 : 1000;
    return exec(u"INSERT INTO name_claims (name, owner, expires) VALUES (?, ?, ?)"_s,
                {name, u"another copy"_s, expires});
}

// Passes no schema preparer, so it relies on the schema the constructor made. DatabaseName is kept
// from m_base, which is the file's path in a SQLite run.
std::unique_ptr<LibraryConnection> TestDatabase::connectThroughOdbc(const QString &account) const
{
    Settings s = withAccount(account);
    s.ServerHost = u"school"_s;
    s.Driver = DatabaseDriver::Odbc;
    s.OdbcDriver = u"SQLite3"_s;
    s.DatabaseHost = u""_s;
    return std::make_unique<LibraryConnection>(s);
}
