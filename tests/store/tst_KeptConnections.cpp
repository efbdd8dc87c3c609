// The logged-in connections the FTP store keeps between calls: a server that stopped
// answering never holds the caller of close() or the store's end, and no connection
// outlives the idle limit, since teachers share one login and servers limit sessions.

#include "StoreTestFiles.h"
#include "fixtures/ftp/FixtureStoreConfig.h"
#include "store/FtpFileStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

Q_DECLARE_METATYPE(std::function<Status(FtpFileStore &, const QString &)>)

namespace {
using Operation = std::function<Status(FtpFileStore &, const QString &)>;

FtpStoreConfig configFor(const FtpServerFixture &server)
{
    FtpStoreConfig config = storeConfigFor(server);
    config.connectTimeoutSec = 5;
    // Longer than any wait the test allows: a close that takes it shows.
    config.stallTimeoutSec = 30;
    config.keptIdleSec = 1;
    return config;
}

qsizetype sessionsOpen(const QString &log)
{
    return log.count(u"FTP session opened"_s) - log.count(u"FTP session closed"_s);
}
} // namespace

class KeptConnectionsTest : public QObject
{
    Q_OBJECT

private slots:
    void silentServerHoldsNobody_data();
    void silentServerHoldsNobody();
    void noSessionOutlivesTheIdleLimit_data();
    void noSessionOutlivesTheIdleLimit();
};

void KeptConnectionsTest::silentServerHoldsNobody_data()
{
    QTest::addColumn<bool>("destroy"); // the store's end, else close()
    QTest::newRow("close") << false;
    QTest::newRow("the store's end") << true;
}

// The server freezes after a call (a path cut silently): the kept connection's QUIT gets
// no answer. close() returns at once; the store's end waits for the goodbye briefly.
void KeptConnectionsTest::silentServerHoldsNobody()
{
    QFETCH(bool, destroy);
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    auto store = std::make_unique<FtpFileStore>(configFor(server));
    QVERIFY(store->open().ok());
    QVERIFY(writeBytes(QDir(server.root()).filePath(u"教案.doc"_s), "plan"));
    const Outcome<bool> there = store->exists(u"教案.doc"_s);
    QVERIFY(there && there.value());
    QVERIFY(server.pause());

    QElapsedTimer timer;
    timer.start();
    if (destroy) {
        store.reset();
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    } else {
        store->close();
        QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
        store.reset();
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }
    QVERIFY(server.resume());
}

void KeptConnectionsTest::noSessionOutlivesTheIdleLimit_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("exists") << Operation([](FtpFileStore &store, const QString &) {
        const Outcome<bool> there = store.exists(u"教案.doc"_s);
        return there ? Status{} : Status{there.failure()};
    });
    QTest::newRow("get") << Operation([](FtpFileStore &store, const QString &folder) {
        return store.get(u"教案.doc"_s, folder + u"/教案.doc"_s, {});
    });
    QTest::newRow("put") << Operation([](FtpFileStore &store, const QString &folder) {
        return writeBytes(folder + u"/新.doc"_s, "new") ? store.put(folder + u"/新.doc"_s, u"新.doc"_s, {})
                                                       : Status{Failure{u"no local file"_s}};
    });
    QTest::newRow("rename") << Operation([](FtpFileStore &store, const QString &) {
        return store.rename(u"教案.doc"_s, u"教案（定稿）.doc"_s);
    });
    QTest::newRow("remove") << Operation([](FtpFileStore &store, const QString &) {
        return store.remove(u"教案.doc"_s);
    });
}

// Whatever the operation, its connection ends once unused for the idle limit, without a
// close() (delete and rename never call one).
void KeptConnectionsTest::noSessionOutlivesTheIdleLimit()
{
    QFETCH(Operation, operation);
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTemporaryDir local;
    QVERIFY(writeBytes(QDir(server.root()).filePath(u"教案.doc"_s), "plan"));
    FtpFileStore store(configFor(server));

    const Status done = operation(store, local.path());
    QVERIFY2(done.ok(), qPrintable(done.message()));
    QVERIFY(sessionsOpen(server.commandLog()) > 0);
    QTRY_VERIFY2_WITH_TIMEOUT(sessionsOpen(server.commandLog()) == 0,
                              qPrintable(server.commandLog().right(2000)), 5000);
}

QTEST_GUILESS_MAIN(KeptConnectionsTest)
#include "tst_KeptConnections.moc"
