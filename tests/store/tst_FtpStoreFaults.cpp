// The FTP store when the server misbehaves: stopped, killed or frozen mid-transfer,
// silent, without SIZE or NLST, refusing the login, or without the TLS it must have.

#include "StoreTestFiles.h"
#include "SelfSignedCertificate.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "store/FtpFileStore.h"
#include "store/PartFile.h"
#include "store/StoreError.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
// Runs the FTP store against servers that fail in a chosen way and checks which StoreError comes
// back and, where files are moved, that nothing under a real name was added, lost or changed on
// either side. Apart from the silent case, which uses a bare QTcpServer, each test starts its own
// FtpServerFixture and copies its address and login into a store through configFor. Faults in
// mid-transfer run from the progress callback that onFirstBytes builds, so they strike inside the
// put or get call itself. The tests share only m_work, which cleanup() empties between rows.
constexpr qint64 mib = 1024 * 1024;
// Slow enough that a fault injected after the first bytes always lands mid-transfer.
constexpr qint64 throttle = 2 * mib;

// Copies host and port as they are at the time of the call, so callers start the server first. One
// number sets both the connect and the stall limit; the frozen-server test passes 2 to keep its
// wait short.
FtpStoreConfig configFor(const FtpServerFixture &server, int timeoutSec = 10)
{
    FtpStoreConfig config;
    config.host = server.host();
    config.port = server.port();
    config.user = server.user();
    config.password = server.password();
    config.connectTimeoutSec = timeoutSec;
    config.stallTimeoutSec = timeoutSec;
    return config;
}

// What the store holds under real names; partial uploads carry the part prefix.
QStringList realNames(const QString &folder)
{
    QStringList names = entriesOf(folder);
    names.removeIf([](const QString &name) { return PartFile::isPartName(name); });
    return names;
}

FtpServerFixture::Options throttled()
{
    FtpServerFixture::Options options;
    options.throttleBytesPerSecond = throttle;
    return options;
}

// With size off and nameList on, exists() has to fall back to a listing; with both off the server
// gives it nothing to decide by.
FtpServerFixture::Options answering(bool size, bool nameList)
{
    FtpServerFixture::Options options;
    options.answerSize = size;
    options.answerNameList = nameList;
    return options;
}

TransferControl onFirstBytes(std::function<void()> fault)
{
    TransferControl control;
    // The flag lives in the closure, which is why the lambda is mutable. A report with done == 0
    // is skipped because no byte has moved yet, and the flag is set before fault() runs, so
    // reports of, say, 1000 and then 2000 bytes run it once.
    control.progress = [fault = std::move(fault), fired = false](qint64 done, qint64) mutable {
        if (done > 0 && !fired) {
            fired = true;
            fault();
        }
    };
    return control;
}
} // namespace

class FtpStoreFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void wrongPasswordIsRefusedClearly();
    // Qt Test calls the _data slot first, then the slot of the same name once for each row it
    // added.
    void serverStoppedBeforeTransfer_data();
    void serverStoppedBeforeTransfer();
    void serverKilledDuringTransfer_data();
    void serverKilledDuringTransfer();
    void frozenServerTimesOut_data();
    void frozenServerTimesOut();
    void silentServerTimesOut();
    void existsWithoutSizeReadsTheNameList_data();
    void existsWithoutSizeReadsTheNameList();
    void existsFailsWhenTheServerCannotTell();
    void requiredTlsRefusesAPlainServer();
    void tlsIsTakenWhenOfferedAndCertificatesAreChecked();

private:
    QString workPath(const QString &name) const { return QDir(m_work.path()).filePath(name); }

    QTemporaryDir m_work;
};

void FtpStoreFaultsTest::initTestCase()
{
    QVERIFY(m_work.isValid());
}

// Qt Test calls this after each test function and each data row, also after a failed one, so files
// of one row cannot turn up in the folder listings of the next.
void FtpStoreFaultsTest::cleanup()
{
    clearFolder(m_work.path());
}

void FtpStoreFaultsTest::wrongPasswordIsRefusedClearly()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpStoreConfig config = configFor(server);
    // The wrong password is the right one with a suffix, so a message quoting either of them
    // contains the right one and is caught below.
    config.password = server.password() + u"-wrong"_s;
    FtpFileStore store(config);
    const QString source = workPath(u"a.txt"_s);
    QVERIFY(writeBytes(source, "a"));

    const Status opened = store.open();
    QCOMPARE(storeErrorOf(opened.failure()), StoreError::LoginRefused);
    // "Cannot log in" must never read as "the name is free".
    QCOMPARE(storeErrorOf(store.exists(u"a.txt"_s).failure()), StoreError::LoginRefused);
    const Status put = store.put(source, u"a.txt"_s, {});
    QCOMPARE(storeErrorOf(put.failure()), StoreError::LoginRefused);
    for (const QString &message : {opened.message(), put.message()}) {
        QVERIFY(!message.contains(config.password));
        QVERIFY(!message.contains(server.password()));
    }
    QVERIFY(entriesOf(server.root()).isEmpty());
}

void FtpStoreFaultsTest::serverStoppedBeforeTransfer_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("put") << true;
    QTest::newRow("get") << false;
}

void FtpStoreFaultsTest::serverStoppedBeforeTransfer()
{
    QFETCH(bool, upload);
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    const QString source = workPath(u"lesson.flv"_s);
    QVERIFY(writeRandomFile(source, mib));
    // A download needs its file on the server, and copying it straight into the root keeps this
    // row independent of put().
    if (!upload)
        QVERIFY(QFile::copy(source, QDir(server.root()).filePath(u"lesson.flv"_s)));
    const QString target = workPath(u"earlier.flv"_s);
    QVERIFY(writeBytes(target, "earlier"));
    // Full listings, not realNames(): no connection can be made, so not even a part file may
    // appear on either side.
    const QStringList rootBefore = entriesOf(server.root());
    const QStringList workBefore = entriesOf(m_work.path());

    server.stop();
    // Shared by the failing and the repeated attempt, so both make the same call on the same
    // store. There is no open() before it: put() and get() have to connect by themselves.
    const auto transfer = [&] {
        return upload ? store.put(source, u"lesson.flv"_s, {})
                      : store.get(u"lesson.flv"_s, target, {});
    };
    const Status failed = transfer();
    QCOMPARE(storeErrorOf(failed.failure()), StoreError::ConnectFailed);
    QVERIFY2(failed.message().contains(QString::number(server.port())),
             qPrintable(failed.message()));
    QCOMPARE(entriesOf(server.root()), rootBefore);
    QCOMPARE(entriesOf(m_work.path()), workBefore);
    QCOMPARE(readBytes(target), "earlier");

    // The store still has the port it was given at construction, so the second attempt works only
    // if the fixture comes back on that same port.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Status again = transfer();
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QCOMPARE(digestOf(upload ? QDir(server.root()).filePath(u"lesson.flv"_s) : target),
             digestOf(source));
}

void FtpStoreFaultsTest::serverKilledDuringTransfer_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("put") << true;
    QTest::newRow("get") << false;
}

void FtpStoreFaultsTest::serverKilledDuringTransfer()
{
    QFETCH(bool, upload);
    FtpServerFixture server(throttled());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    const QString source = workPath(u"film.flv"_s);
    // At 2 MiB a second, 4 MiB take about two seconds, which leaves most of the file outstanding
    // when the first progress report stops the server.
    QVERIFY(writeRandomFile(source, 4 * mib));
    const QString stored = QDir(server.root()).filePath(u"film.flv"_s);
    if (!upload)
        QVERIFY(QFile::copy(source, stored));
    const QString target = workPath(u"earlier.flv"_s);
    QVERIFY(writeBytes(target, "earlier"));
    const QStringList rootBefore = realNames(server.root());
    const QStringList workBefore = realNames(m_work.path());

    // Holds the server by reference and stops it from within the transfer, before put() or get()
    // has returned.
    const TransferControl killer = onFirstBytes([&server] { server.stop(); });
    const Status failed = upload ? store.put(source, u"film.flv"_s, killer)
                                 : store.get(u"film.flv"_s, target, killer);
    // Shows that the fault really fired; without it a transfer failing for some other reason could
    // pass for a lost connection.
    QVERIFY(!server.isRunning());
    QVERIFY(!failed.ok());
    // A connection that breaks after bytes have moved is told apart from one that was never made
    // (ConnectFailed) and from one that merely goes quiet (TimedOut).
    QCOMPARE(storeErrorOf(failed.failure()), StoreError::ConnectionLost);
    // Nothing half-done under a real name, on either side (a partial may wait under a part
    // name to be continued); the earlier file is untouched.
    QCOMPARE(realNames(server.root()), rootBefore);
    QCOMPARE(realNames(m_work.path()), workBefore);
    QCOMPARE(readBytes(target), "earlier");

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Runs without the killer. Whether the store continues a partial file or starts over, the
    // digest below must match the whole source.
    const Status again =
        upload ? store.put(source, u"film.flv"_s, {}) : store.get(u"film.flv"_s, target, {});
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QCOMPARE(digestOf(upload ? stored : target), digestOf(source));
}

void FtpStoreFaultsTest::frozenServerTimesOut_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("put") << true;
    QTest::newRow("get") << false;
}

void FtpStoreFaultsTest::frozenServerTimesOut()
{
    QFETCH(bool, upload);
    FtpServerFixture server(throttled());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Two seconds without data is enough to give up, while a throttled but living transfer keeps
    // sending and stays within the limit.
    FtpFileStore store(configFor(server, 2));
    const QString source = workPath(u"film.flv"_s);
    QVERIFY(writeRandomFile(source, 4 * mib));
    if (!upload)
        QVERIFY(QFile::copy(source, QDir(server.root()).filePath(u"film.flv"_s)));
    const QString target = workPath(u"earlier.flv"_s);
    QVERIFY(writeBytes(target, "earlier"));
    const QStringList rootBefore = realNames(server.root());
    const QStringList workBefore = realNames(m_work.path());

    // QVERIFY returns only from this lambda, so if pause() fails the transfer still goes on, but
    // the row is already marked as failed.
    const TransferControl freezer = onFirstBytes([&server] { QVERIFY(server.pause()); });
    const Status failed = upload ? store.put(source, u"film.flv"_s, freezer)
                                 : store.get(u"film.flv"_s, target, freezer);
    // Comes before the comparisons because a failing QCOMPARE leaves the function at once, which
    // would leave the server paused.
    QVERIFY(server.resume());
    QCOMPARE(storeErrorOf(failed.failure()), StoreError::TimedOut);
    QCOMPARE(realNames(server.root()), rootBefore);
    QCOMPARE(realNames(m_work.path()), workBefore);
    QCOMPARE(readBytes(target), "earlier");
}

void FtpStoreFaultsTest::silentServerTimesOut()
{
    // Accepts connections (the kernel completes them) but never says a word.
    QTcpServer silent;
    // No port is given, so the system picks a free one; serverPort() below can be read only after
    // listen() has succeeded.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    FtpStoreConfig config;
    config.host = u"127.0.0.1"_s;
    config.port = silent.serverPort();
    config.user = u"teacher"_s;
    config.password = u"secret"_s;
    config.connectTimeoutSec = 2;
    config.stallTimeoutSec = 2;
    FtpFileStore store(config);
    QCOMPARE(storeErrorOf(store.open().failure()), StoreError::TimedOut);
    // A timeout has to come back as a failure. Reported as a plain false, it would tell the caller
    // that the name is free.
    QCOMPARE(storeErrorOf(store.exists(u"a.txt"_s).failure()), StoreError::TimedOut);
}

void FtpStoreFaultsTest::existsWithoutSizeReadsTheNameList_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("present") << QStringList{u"a.txt"_s, u"b.txt"_s} << u"b.txt"_s << true;
    QTest::newRow("absent") << QStringList{u"a.txt"_s} << u"b.txt"_s << false;
    QTest::newRow("empty store") << QStringList{} << u"b.txt"_s << false;
    // The listing must be compared by whole names: looking for "b.txt" as a piece of text would
    // also find it in "b.txt.bak".
    QTest::newRow("longer name only") << QStringList{u"b.txt.bak"_s} << u"b.txt"_s << false;
    QTest::newRow("shorter name only") << QStringList{u"b.txt"_s} << u"b.txt.bak"_s << false;
    // The characters #, ? and % have a meaning in URLs, so this name is found only if it is
    // compared as the plain text it is.
    QTest::newRow("chinese, space, #?%")
        << QStringList{u"课件 #1?%.ppt"_s} << u"课件 #1?%.ppt"_s << true;
}

void FtpStoreFaultsTest::existsWithoutSizeReadsTheNameList()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    FtpServerFixture server(answering(false, true));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    for (const QString &file : stored)
        QVERIFY(writeBytes(QDir(server.root()).filePath(file), "x"));
    FtpFileStore store(configFor(server));

    const Outcome<bool> found = store.exists(name);
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QCOMPARE(found.value(), expected);
    // Proves that the answer came from the listing, so the row cannot pass by some other route to
    // the same result.
    QVERIFY(server.commandLog().contains(u"<- NLST"_s));
}

void FtpStoreFaultsTest::existsFailsWhenTheServerCannotTell()
{
    FtpServerFixture server(answering(false, false));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    const Outcome<bool> found = store.exists(u"a.txt"_s);
    // With neither SIZE nor NLST to go by, the store must admit that it does not know instead of
    // guessing false, and the message must name the file in question.
    QVERIFY(!found.ok());
    QCOMPARE(storeErrorOf(found.failure()), StoreError::CannotTell);
    QVERIFY(found.message().contains(u"a.txt"_s));
}

void FtpStoreFaultsTest::requiredTlsRefusesAPlainServer()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpStoreConfig config = configFor(server);
    config.tls = FtpStoreConfig::Tls::Required;
    FtpFileStore store(config);
    const QString source = workPath(u"a.txt"_s);
    QVERIFY(writeBytes(source, "a"));
    QCOMPARE(storeErrorOf(store.open().failure()), StoreError::TlsFailed);
    // put() is tried after the failed open() because it connects by itself and must hold to the
    // same TLS demand.
    QCOMPARE(storeErrorOf(store.put(source, u"a.txt"_s, {}).failure()), StoreError::TlsFailed);
    QVERIFY(entriesOf(server.root()).isEmpty());
    // The password never went out in the clear.
    QVERIFY(!server.commandLog().contains(u"<- PASS"_s));
}

void FtpStoreFaultsTest::tlsIsTakenWhenOfferedAndCertificatesAreChecked()
{
    const QString pem = workPath(u"server.pem"_s);
    const QString made = makeSelfSignedCertificate(pem, pem);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    FtpServerFixture::Options tls;
    tls.tlsCertificate = pem;
    FtpServerFixture server(tls);
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    // A certificate nobody vouches for is refused, not waved through.
    FtpFileStore untrusting(configFor(server));
    // This config has no caFile, so nothing vouches for the self-signed certificate. The login
    // must not go ahead, which the missing PASS in the log confirms.
    QCOMPARE(storeErrorOf(untrusting.open().failure()), StoreError::TlsFailed);
    QVERIFY(!server.commandLog().contains(u"<- PASS"_s));

    // Only the control connection is checked here: this pyftpdlib's TLS data connections
    // fail with the curl command line as well.
    FtpStoreConfig config = configFor(server);
    // A self-signed certificate is its own issuer, so naming the same file as the CA is what lets
    // the check succeed for this second store.
    config.caFile = pem;
    FtpFileStore store(config);
    const Status opened = store.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    const Outcome<bool> found = store.exists(u"a.bin"_s);
    QVERIFY2(found.ok(), qPrintable(found.message()));
    // The root is empty, so a successful answer has to be false; it also shows that commands work
    // after the TLS login.
    QVERIFY(!found.value());
    const QString log = server.commandLog();
    QVERIFY(log.contains(u"<- AUTH"_s));
    // PROT P asks for encryption of the data connections too, which AUTH alone does not bring
    // about.
    QVERIFY(log.contains(u"<- PROT P"_s));
}

QTEST_GUILESS_MAIN(FtpStoreFaultsTest)
#include "tst_FtpStoreFaults.moc"
