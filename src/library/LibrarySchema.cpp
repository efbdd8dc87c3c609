/*
 * Sets up the library's tables and the account's row in a database that is already open. create()
 * runs the whole list of statements and records the schema version in one transaction;
 * ensureAccount() then relies on the name table being there. Both can run at each start, since
 * they add only what is absent.
 */
#include "library/LibrarySchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QStringList statements(DatabaseDriver driver)
{
    // Any driver other than Postgres gets the SQLite spelling.
    const bool pg = driver == DatabaseDriver::Postgres;
    // Both forms number rows upwards, the order FileListing pages by. AUTOINCREMENT also keeps
    // SQLite from giving a deleted row's id to a new one, which matters to code that addresses
    // rows by id.
    const QString serial = pg ? u"BIGSERIAL PRIMARY KEY"_s : u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    const QString blob = pg ? u"BYTEA"_s : u"BLOB"_s;
    // Each table comes before its indexes. IF NOT EXISTS leaves an existing table as it is, so a
    // column changed here does not reach databases created earlier.
    return {
        u"CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS name ("
        "us VARCHAR(255) PRIMARY KEY, password VARCHAR(255) NOT NULL DEFAULT '', "
        "tx "_s + blob + u", jb INTEGER NOT NULL DEFAULT 0)"_s,
        u"CREATE TABLE IF NOT EXISTS lbname (id "_s + serial +
            u", us VARCHAR(255) NOT NULL, name VARCHAR(1024) NOT NULL, "
            "lx VARCHAR(4000) NOT NULL DEFAULT '', url VARCHAR(1024) NOT NULL DEFAULT '', "
            "sx VARCHAR(16) NOT NULL DEFAULT '', path VARCHAR(2048) NOT NULL DEFAULT '', "
            "siz VARCHAR(32) NOT NULL DEFAULT '', bz VARCHAR(4000) NOT NULL DEFAULT '', "
            "date DATE)"_s,
        u"CREATE INDEX IF NOT EXISTS lbname_us ON lbname (us)"_s,
        u"CREATE INDEX IF NOT EXISTS lbname_name ON lbname (name)"_s,
        u"CREATE INDEX IF NOT EXISTS lbname_lx ON lbname (lx)"_s,
        u"CREATE TABLE IF NOT EXISTS fwjj (iad "_s + serial +
            u", ind BIGINT NOT NULL DEFAULT 0, wjj VARCHAR(1024) NOT NULL, "
            "us VARCHAR(255) NOT NULL)"_s,
        u"CREATE INDEX IF NOT EXISTS fwjj_us ON fwjj (us)"_s,
        // Names the program's copies hold while they store, rename, delete or save back.
        u"CREATE TABLE IF NOT EXISTS name_claims (name VARCHAR(1024) NOT NULL PRIMARY KEY, "
        "owner VARCHAR(64) NOT NULL, expires BIGINT NOT NULL)"_s,
    };
}

// Leaves the driver's error out: every failure of create() reads the same and carries code 2.
Failure sqlFailure(const QSqlError &)
{
    return Failure{u"创建资料库数据表失败。"_s, 2};
}

} // namespace

Status LibrarySchema::create(QSqlDatabase &db, DatabaseDriver driver)
{
    // SQLite and PostgreSQL both roll back CREATE TABLE, so a failure halfway leaves none of this
    // run's tables behind.
    if (!db.transaction())
        return sqlFailure(db.lastError());
    QSqlQuery q(db);
    for (const QString &sql : statements(driver)) {
        if (!q.exec(sql)) {
            const QSqlError err = q.lastError();
            db.rollback();
            return sqlFailure(err);
        }
    }
    if (!q.exec(u"SELECT version FROM schema_version"_s)) {
        db.rollback();
        return sqlFailure(q.lastError());
    }
    // Only an empty table gets the version row; a number already stored stays, and repeated runs
    // add no second row.
    if (!q.next()) {
        q.prepare(u"INSERT INTO schema_version (version) VALUES (?)"_s);
        q.addBindValue(Version);
        if (!q.exec()) {
            db.rollback();
            return sqlFailure(q.lastError());
        }
    }
    if (!db.commit())
        return sqlFailure(db.lastError());
    return {};
}

Status LibrarySchema::ensureAccount(QSqlDatabase &db, const QString &account)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT us FROM name WHERE us = ?"_s);
    q.addBindValue(account);
    if (!q.exec())
        return Failure{u"读取帐号失败。"_s, 3};
    // An existing account keeps its password, points and picture.
    if (q.next())
        return {};
    // tx is not named, so a new account starts with a NULL picture.
    q.prepare(u"INSERT INTO name (us, password, jb) VALUES (?, '', 0)"_s);
    q.addBindValue(account);
    if (!q.exec())
        return Failure{u"创建帐号失败。"_s, 3};
    return {};
}
