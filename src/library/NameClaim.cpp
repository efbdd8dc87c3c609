#include "library/NameClaim.h"

#include "library/LibraryMessages.h"

#include "base/LibraryConnection.h"
#include "library/SqlStatement.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcClaims, "vat.library.claims", QtInfoMsg)

// Rows per insert: well under the bound values any of the databases allows.
constexpr qsizetype Chunk = 100;

Failure cannotTell()
{
    return Failure{LibraryMessages::databaseWriteFailed(), 0};
}

// Owners whose claims are still in the database; claims are taken on the window thread only.
QStringList &leftovers()
{
    static QStringList owners;
    return owners;
}

bool deleteClaimsOf(LibraryConnection &connection, const QString &owner)
{
    SqlStatement s(connection, u"DELETE FROM "_s + NameClaim::Table + u" WHERE owner = ?"_s);
    s.bind(owner);
    return bool(s.exec(LibraryMessages::databaseWriteFailed()));
}
} // namespace

NameClaim::NameClaim(LibraryConnection &connection)
    : m_connection(connection), m_owner(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_refresh.setInterval(Lifetime * 1000 / 4);
    QObject::connect(&m_refresh, &QTimer::timeout, &m_refresh, [this] { refresh(); });
}

NameClaim::~NameClaim()
{
    release();
}

QString NameClaim::clockSql(LibraryConnection &connection)
{
    // The database's own clock, so teachers' computers whose clocks differ agree on expiry.
    const QSqlDriver *driver = connection.database().driver();
    switch (driver ? driver->dbmsType() : QSqlDriver::UnknownDbms) {
    case QSqlDriver::SQLite:
        return u"CAST(strftime('%s', 'now') AS INTEGER)"_s;
    case QSqlDriver::PostgreSQL:
        return u"CAST(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP) AS BIGINT)"_s;
    case QSqlDriver::MSSqlServer:
        return u"DATEDIFF(SECOND, '19700101', SYSUTCDATETIME())"_s;
    case QSqlDriver::MySqlServer:
        return u"UNIX_TIMESTAMP()"_s;
    default:
        // A number of our own making, never outside input.
        return QString::number(QDateTime::currentSecsSinceEpoch());
    }
}

Status NameClaim::ensureTable()
{
    // Our own databases have it from the schema; a school's server gets it when missing.
    if (m_connection.driver() != DatabaseDriver::Odbc)
        return {};
    SqlStatement probe(m_connection, u"SELECT COUNT(*) FROM "_s + Table + u" WHERE 1 = 0"_s);
    if (probe.exec(LibraryMessages::databaseReadFailed()))
        return {};
    const QSqlDriver *driver = m_connection.database().driver();
    // SQL Server keeps a key of at most 900 bytes, and Chinese names need its Unicode text.
    const QString text = driver && driver->dbmsType() == QSqlDriver::MSSqlServer
                             ? u"NVARCHAR(400)"_s
                             : u"VARCHAR(1024)"_s;
    SqlStatement create(m_connection, u"CREATE TABLE "_s + Table + u" (name "_s + text +
                                          u" NOT NULL PRIMARY KEY, owner VARCHAR(64) NOT NULL, "
                                          "expires BIGINT NOT NULL)"_s);
    if (create.exec(LibraryMessages::databaseWriteFailed()))
        return {};
    // A login without the right to make tables must not stop every store, rename and
    // delete: names go unclaimed, as with the copies from before claims, until the
    // school's administrator makes the table (the README gives it).
    static bool told = false;
    if (!told) {
        qCWarning(lcClaims) << "the database has no" << Table
                            << "table and refuses to make one: names are not claimed";
        told = true;
    }
    m_unclaimed = true;
    return {};
}

Outcome<QSet<QString>> NameClaim::take(const QStringList &names)
{
    QStringList wanted;
    for (const QString &name : names) {
        if (!m_held.contains(name) && !wanted.contains(name))
            wanted << name;
    }
    if (wanted.isEmpty())
        return m_held;
    if (Status connected = m_connection.ConnectLibrary(); !connected)
        return connected.failure();
    if (Status table = ensureTable(); !table)
        return table.failure();
    if (m_unclaimed) {
        for (const QString &name : std::as_const(wanted))
            m_held.insert(name);
        return m_held;
    }
    releaseLeftovers(m_connection);
    const QString now = clockSql(m_connection);
    const QString until = u"("_s + now + u") + "_s + QString::number(Lifetime);

    SqlStatement expired(m_connection, u"DELETE FROM "_s + Table + u" WHERE expires < "_s + now);
    if (Status done = expired.exec(LibraryMessages::databaseWriteFailed()); !done)
        return done.failure();

    const bool ours = m_connection.driver() != DatabaseDriver::Odbc;
    if (ours) {
        // Both of our own databases skip a name another copy holds, in one statement per chunk.
        for (qsizetype at = 0; at < wanted.size(); at += Chunk) {
            const QStringList part = wanted.mid(at, Chunk);
            QStringList rows;
            for (qsizetype i = 0; i < part.size(); ++i)
                rows << u"(?, ?, "_s + until + u')';
            SqlStatement insert(m_connection, u"INSERT INTO "_s + Table +
                                                  u" (name, owner, expires) VALUES "_s +
                                                  rows.join(u", "_s) +
                                                  u" ON CONFLICT (name) DO NOTHING"_s);
            for (const QString &name : part)
                insert.bind(name).bind(m_owner);
            if (Status done = insert.exec(LibraryMessages::databaseWriteFailed()); !done)
                return done.failure();
        }
    } else {
        // Elsewhere the unique key refuses a held name; which names were won is read below.
        for (const QString &name : std::as_const(wanted)) {
            SqlStatement insert(m_connection, u"INSERT INTO "_s + Table +
                                                  u" (name, owner, expires) VALUES (?, ?, "_s +
                                                  until + u')');
            insert.bind(name).bind(m_owner);
            (void)insert.exec(LibraryMessages::databaseWriteFailed());
        }
    }

    SqlStatement mine(m_connection,
                      u"SELECT name FROM "_s + Table + u" WHERE owner = ?"_s);
    mine.bind(m_owner);
    mine.query().setForwardOnly(true);
    if (Status done = mine.exec(LibraryMessages::databaseReadFailed()); !done)
        return done.failure();
    QSet<QString> won;
    while (mine.query().next())
        won.insert(mine.query().value(0).toString());
    for (const QString &name : std::as_const(wanted)) {
        if (won.contains(name)) {
            m_held.insert(name);
            continue;
        }
        if (ours)
            continue;
        // A refused insert only means "held" when a claim of that name is there.
        SqlStatement other(m_connection,
                           u"SELECT COUNT(*) FROM "_s + Table + u" WHERE name = ?"_s);
        other.bind(name);
        if (!other.exec(LibraryMessages::databaseReadFailed()) || !other.query().next() ||
            other.query().value(0).toLongLong() == 0)
            return cannotTell();
    }
    if (!m_held.isEmpty() && !m_refresh.isActive())
        m_refresh.start();
    qCDebug(lcClaims) << "claimed" << m_held.size() << "of" << wanted.size() << "names";
    return m_held;
}

Outcome<bool> NameClaim::takeAll(const QStringList &names)
{
    const Outcome<QSet<QString>> held = take(names);
    if (!held)
        return held.failure();
    for (const QString &name : names) {
        if (!held.value().contains(name)) {
            release();
            return false;
        }
    }
    return true;
}

void NameClaim::refresh()
{
    if (m_held.isEmpty() || m_unclaimed || !m_connection.ConnectLibrary())
        return;
    SqlStatement s(m_connection, u"UPDATE "_s + Table + u" SET expires = ("_s +
                                     clockSql(m_connection) + u") + "_s +
                                     QString::number(Lifetime) + u" WHERE owner = ?"_s);
    s.bind(m_owner);
    if (!s.exec(LibraryMessages::databaseWriteFailed()))
        qCWarning(lcClaims) << "a claim could not be kept alive";
}

void NameClaim::release()
{
    m_refresh.stop();
    if (m_held.isEmpty())
        return;
    m_held.clear();
    if (m_unclaimed)
        return;
    // A claim that cannot be given up now goes at the next claim, or expires on its own.
    if (!m_connection.ConnectLibrary() || !deleteClaimsOf(m_connection, m_owner))
        leftovers() << m_owner;
}

void NameClaim::releaseLeftovers(LibraryConnection &connection)
{
    QStringList &owners = leftovers();
    for (qsizetype i = owners.size() - 1; i >= 0; --i) {
        if (deleteClaimsOf(connection, owners.at(i)))
            owners.removeAt(i);
    }
}
