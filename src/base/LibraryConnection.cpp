#include "base/LibraryConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QString driverName(DatabaseDriver d)
{
    switch (d) {
    case DatabaseDriver::Sqlite:
        return u"QSQLITE"_s;
    case DatabaseDriver::Postgres:
        return u"QPSQL"_s;
    case DatabaseDriver::Odbc:
        return u"QODBC"_s;
    }
    return {};
}

// Values that could end the attribute or start another are brace-quoted; plain
// ones stay bare, since some drivers do not strip the braces.
QString braced(const QString &v)
{
    const bool plain = !v.contains(u';') && !v.contains(u'{') && !v.contains(u'}') &&
                       v.trimmed() == v;
    if (plain)
        return v;
    QString out = v;
    out.replace(u'}', u"}}"_s);
    return u'{' + out + u'}';
}

} // namespace

LibraryConnection::LibraryConnection(const Settings &settings, SchemaPreparer prepare,
                                     QString name)
    : m_name(std::move(name)), m_settings(settings), m_prepare(std::move(prepare))
{
    if (!QSqlDatabase::contains(m_name))
        QSqlDatabase::addDatabase(driverName(settings.Driver), m_name);
}

LibraryConnection::~LibraryConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString LibraryConnection::odbcConnectionString(const Settings &s)
{
    QString server = s.databaseHost();
    if (s.DatabasePort > 0)
        server += u',' + QString::number(s.DatabasePort);
    QStringList parts{u"DRIVER={"_s + QString(s.OdbcDriver).replace(u'}', u"}}"_s) + u'}'};
    if (!server.isEmpty())
        parts << u"SERVER="_s + braced(server);
    parts << u"DATABASE="_s + braced(s.DatabaseName);
    if (!s.DatabaseUser.isEmpty())
        parts << u"UID="_s + braced(s.DatabaseUser);
    if (!s.DatabasePassword.isEmpty())
        parts << u"PWD="_s + braced(s.DatabasePassword);
    return parts.join(u';');
}

QSqlDatabase LibraryConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool LibraryConnection::isOpen() const
{
    return database().isOpen();
}

Status LibraryConnection::ConnectLibrary()
{
    if (database().isOpen())
        return {};
    // A fresh driver each time: a driver whose server went away mid-session
    // does not always recover its state on a plain reopen.
    QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(m_settings.Driver), m_name);

    const Settings &s = m_settings;
    switch (s.Driver) {
    case DatabaseDriver::Sqlite:
        QDir().mkpath(QFileInfo(s.DatabaseName).absolutePath());
        db.setDatabaseName(s.DatabaseName);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        break;
    case DatabaseDriver::Postgres:
        db.setHostName(s.databaseHost());
        if (s.DatabasePort > 0)
            db.setPort(s.DatabasePort);
        db.setDatabaseName(s.DatabaseName);
        db.setUserName(s.DatabaseUser);
        db.setPassword(s.DatabasePassword);
        db.setConnectOptions(u"connect_timeout="_s + QString::number(s.DatabaseConnectTimeout));
        break;
    case DatabaseDriver::Odbc:
        db.setDatabaseName(odbcConnectionString(s));
        db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT="_s + QString::number(s.DatabaseConnectTimeout));
        break;
    }

    if (!db.open()) {
        // The driver's text may quote the connection string; never pass it on.
        const QString kind = db.lastError().type() == QSqlError::ConnectionError
                                 ? u"无法连接资料库数据库。"_s
                                 : u"打开资料库数据库失败。"_s;
        db.close();
        return Failure{kind, 1};
    }
    if (!m_schemaReady && m_prepare && s.Driver != DatabaseDriver::Odbc) {
        if (Status created = m_prepare(db, s.Driver); !created) {
            db.close();
            return created;
        }
    }
    m_schemaReady = true;
    return {};
}

void LibraryConnection::noteFailure(const QSqlError &)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    // Drivers differ in how they label a lost server (SQLite calls every statement
    // error a connection error), so ask the server itself.
    QSqlQuery ping(db);
    if (!ping.exec(u"SELECT 1"_s))
        db.close();
}

QString LibraryConnection::likeSuffix() const
{
    return m_settings.Driver == DatabaseDriver::Postgres ? u" ESCAPE ''"_s : QString();
}
