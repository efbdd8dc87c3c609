// Claims on stored names in the library database, on SQLite and PostgreSQL and, on SQLite,
// once more through ODBC as a school's server is reached: names another program holds are
// not won, expired ones are, a batch wins what is free, release leaves only others' claims,
// and a server without the table gets it made, or, refusing, goes on unclaimed.

#include "TestDatabase.h"
#include "base/LibraryConnection.h"
#include "library/NameClaim.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNameClaims : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;

    std::unique_ptr<LibraryConnection> connectThrough(bool odbc) const
    {
        return odbc ? db->connectThroughOdbc() : db->connect();
    }
    QStringList claimedNames(LibraryConnection &connection) const
    {
        QSqlQuery q(connection.database());
        QStringList names;
        if (!q.exec(u"SELECT name FROM name_claims ORDER BY name"_s))
            return {u"<read failed>"_s};
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
    }
    void cleanup() { db.reset(); }

    void route_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::newRow("own driver") << false;
        if (!TestDatabase::postgres())
            QTest::newRow("through ODBC") << true;
    }

    void aBatchWinsWhatIsFree_data() { route_data(); }
    void aBatchWinsWhatIsFree()
    {
        QFETCH(bool, odbc);
        QVERIFY(db->claimAsAnotherCopy(u"b.doc"_s));
        QVERIFY(db->claimAsAnotherCopy(u"c.doc"_s, false));
        const std::unique_ptr<LibraryConnection> connection = connectThrough(odbc);
        QVERIFY(connection->ConnectLibrary().ok());
        {
            NameClaim claim(*connection);
            const Outcome<QSet<QString>> held =
                claim.take({u"a.doc"_s, u"b.doc"_s, u"c.doc"_s, u"a.doc"_s});
            QVERIFY2(held.ok(), qPrintable(held.message()));
            QCOMPARE(held.value(), (QSet<QString>{u"a.doc"_s, u"c.doc"_s}));
            QVERIFY(!claim.holds(u"b.doc"_s));
            QCOMPARE(claimedNames(*connection), (QStringList{u"a.doc"_s, u"b.doc"_s, u"c.doc"_s}));

            // All or none: one name held elsewhere leaves this claim holding nothing new.
            NameClaim single(*connection);
            const Outcome<bool> all = single.takeAll({u"d.doc"_s, u"b.doc"_s});
            QVERIFY(all.ok());
            QVERIFY(!all.value());
            QVERIFY(!single.holds(u"d.doc"_s));
        }
        // Given up when done; the other program's claim stays.
        QCOMPARE(claimedNames(*connection), QStringList{u"b.doc"_s});
    }

    // A school's server without the table gets it at the first claim.
    void theTableIsMadeWhereMissing()
    {
        if (TestDatabase::postgres())
            QSKIP("the ODBC route runs on SQLite");
        QVERIFY(db->exec(u"DROP TABLE name_claims"_s));
        const std::unique_ptr<LibraryConnection> connection = connectThrough(true);
        QVERIFY(connection->ConnectLibrary().ok());
        NameClaim claim(*connection);
        const Outcome<bool> held = claim.takeAll({u"教案.doc"_s});
        QVERIFY2(held.ok(), qPrintable(held.message()));
        QVERIFY(held.value());
        QCOMPARE(claimedNames(*connection), QStringList{u"教案.doc"_s});
        QVERIFY(!db->claimAsAnotherCopy(u"教案.doc"_s)); // the name is unique
    }

    // One that cannot make it (here the name is taken by an index) does not stop the
    // operations: names go unclaimed, and nothing is written.
    void aServerThatRefusesTheTableGoesOnUnclaimed()
    {
        if (TestDatabase::postgres())
            QSKIP("the ODBC route runs on SQLite");
        QVERIFY(db->exec(u"DROP TABLE name_claims"_s));
        QVERIFY(db->exec(u"CREATE INDEX name_claims ON lbname (us)"_s));
        const std::unique_ptr<LibraryConnection> connection = connectThrough(true);
        QVERIFY(connection->ConnectLibrary().ok());
        NameClaim claim(*connection);
        const Outcome<bool> held = claim.takeAll({u"教案.doc"_s, u"学案.doc"_s});
        QVERIFY2(held.ok(), qPrintable(held.message()));
        QVERIFY(held.value());
        QSqlQuery q(connection->database());
        QVERIFY(!q.exec(u"SELECT COUNT(*) FROM name_claims"_s));
    }
};

QTEST_GUILESS_MAIN(TestNameClaims)
#include "tst_nameclaims.moc"
