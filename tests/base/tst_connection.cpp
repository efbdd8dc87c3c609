// The shared connection: opened once, retried while closed, reopened after the
// server went away; and the ODBC route.

#include "PrivatePgServer.h"
#include "TestDatabase.h"
#include "library/FileQueries.h"
#include "library/FolderTree.h"
#include "library/LibrarySchema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void opensOnce();
    void sqliteUnreachableAtStartThenBack();
    void serverDownAtStartGoesAwayAndComesBack();
    void odbcRoute();
};

void TestConnection::opensOnce()
{
    TestDatabase db;
    QVERIFY2(db.unavailable().isEmpty(), qPrintable(db.unavailable()));
    auto conn = db.connect();
    QVERIFY(conn->ConnectLibrary().ok());
    // A temporary table lives as long as its session: it survives only if the
    // second call leaves the connection alone.
    QSqlQuery q(conn->database());
    QVERIFY(q.exec(u"CREATE TEMP TABLE probe (x INTEGER)"_s));
    QVERIFY(conn->ConnectLibrary().ok());
    QVERIFY(QSqlQuery(conn->database()).exec(u"SELECT x FROM probe"_s));
}

void TestConnection::sqliteUnreachableAtStartThenBack()
{
    if (TestDatabase::postgres())
        QSKIP("the SQLite file route");
    QTemporaryDir dir;
    // A plain file where the database's folder should be: nothing can open.
    const QString blocker = dir.filePath(u"data"_s);
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Settings s;
    s.DatabaseName = blocker + u"/library.sqlite"_s;
    LibraryConnection conn(s, [](QSqlDatabase &db, DatabaseDriver d) {
        return LibrarySchema::create(db, d);
    });
    auto rows = FolderTree::read(conn, u"teacher"_s);
    QVERIFY(!rows.ok());
    QCOMPARE(rows.message(), u"无法连接资料库数据库。"_s);
    QVERIFY(!conn.isOpen());

    QVERIFY(QFile::remove(blocker));
    QVERIFY(FolderTree::read(conn, u"teacher"_s).ok());
    QVERIFY(conn.isOpen());
}

void TestConnection::serverDownAtStartGoesAwayAndComesBack()
{
    if (!TestDatabase::postgres())
        QSKIP("needs a server that can be stopped");
    PrivatePgServer server;
    QVERIFY(server.started());
    Settings s;
    s.ServerHost = u"127.0.0.1"_s;
    s.Driver = DatabaseDriver::Postgres;
    s.DatabasePort = server.port();
    s.DatabaseUser = server.user();
    s.DatabasePassword = server.password();
    s.DatabaseName = u"postgres"_s;
    s.DatabaseConnectTimeout = 2;
    LibraryConnection conn(s, [](QSqlDatabase &db, DatabaseDriver d) {
        return LibrarySchema::create(db, d);
    });

    QVERIFY(server.stop());
    auto down = FolderTree::read(conn, u"teacher"_s);
    QVERIFY(!down.ok());
    // Nothing of the connection's secrets reaches the message.
    QVERIFY(!down.message().contains(server.password()));
    QVERIFY(!conn.isOpen());

    QVERIFY(server.resume());
    QVERIFY2(FolderTree::read(conn, u"teacher"_s).ok(), "reconnects once the server is back");
    QVERIFY(conn.isOpen());

    // Gone after it was opened: the listing fails cleanly and the connection is
    // dropped, so the first action after the server returns works again.
    QVERIFY(server.stop());
    QVERIFY(!FileQueries::listFolder(conn, u"teacher"_s, u"x"_s).ok());
    QVERIFY(!conn.isOpen());
    QVERIFY(server.resume());
    auto back = FileQueries::listFolder(conn, u"teacher"_s, u"x"_s);
    QVERIFY2(back.ok(), qPrintable(back.message()));
}

void TestConnection::odbcRoute()
{
    if (TestDatabase::postgres())
        QSKIP("run once, with the SQLite ODBC driver");
    QTemporaryDir dir;
    const QString file = dir.filePath(u"school.sqlite"_s);
    {
        // The school's server keeps its own tables; make them as it would.
        QSqlDatabase side = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"school"_s);
        side.setDatabaseName(file);
        QVERIFY(side.open());
        QVERIFY(LibrarySchema::create(side, DatabaseDriver::Sqlite).ok());
        QSqlQuery q(side);
        QVERIFY(q.exec(u"INSERT INTO fwjj (iad, ind, wjj, us) VALUES (7, 0, '语文', 'li')"_s));
        QVERIFY(q.exec(u"INSERT INTO lbname (us, name, lx, siz, bz, date) "
                       "VALUES ('li', '古诗.ppt', '语文li\\语文', '1.000', '', '2026-09-01')"_s));
        side.close();
    }
    QSqlDatabase::removeDatabase(u"school"_s);

    Settings s;
    s.ServerHost = u"school"_s;
    s.Driver = DatabaseDriver::Odbc;
    s.OdbcDriver = u"SQLite3"_s;
    s.DatabaseHost = u""_s;
    s.DatabaseName = file;
    LibraryConnection conn(s);
    auto folders = FolderTree::read(conn, u"li"_s);
    QVERIFY2(folders.ok(), qPrintable(folders.message()));
    QCOMPARE(folders.value().size(), 1);
    QCOMPARE(folders.value().first().wjj, u"语文"_s);
    auto files = FileQueries::listFolder(conn, u"li"_s, u"语文"_s);
    QVERIFY(files.ok());
    QCOMPARE(files.value().size(), 1);
    QCOMPARE(files.value().first().name, u"古诗.ppt"_s);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
