// Ending the program while a store runs against a real FTP server: closing the main
// window or quitting stops the work and ends within a few seconds, storing nothing.
// Each case runs the application's own event loop, as the program does.

#include "ScriptedPrompter.h"
#include "StoreTestFiles.h"
#include "TestDatabase.h"
#include "base/Clock.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "shell/ui/Formwl.h"
#include "store/FtpFileStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

class TestFormwlQuit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void endingWhileAStoreRuns_data();
    void endingWhileAStoreRuns();

private:
    QTemporaryDir m_home;
};

void TestFormwlQuit::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(u".config"_s).toUtf8());
    QDir(m_home.path()).mkpath(u"Desktop"_s);
}

void TestFormwlQuit::endingWhileAStoreRuns_data()
{
    QTest::addColumn<bool>("quit");      // quit the program rather than close the window
    QTest::addColumn<QString>("slow");   // a command the server answers late
    QTest::newRow("window closed during the upload") << false << QString();
    QTest::newRow("program quit during the upload") << true << QString();
    QTest::newRow("window closed during the log-in") << false << u"USER"_s;
}

void TestFormwlQuit::endingWhileAStoreRuns()
{
    QFETCH(bool, quit);
    QFETCH(QString, slow);
    FtpServerFixture::Options options;
    options.throttleBytesPerSecond = 200000; // the upload would take forty seconds
    options.slowCommand = slow;
    options.slowSeconds = 2;
    FtpServerFixture ftp(options);
    QVERIFY2(ftp.start(), qPrintable(ftp.errorString()));

    TestDatabase db;
    QVERIFY2(db.unavailable().isEmpty(), qPrintable(db.unavailable()));
    db.insertFolder(0, u"课件"_s, u"teacher"_s);
    Settings settings = db.settings();
    std::unique_ptr<LibraryConnection> connection = db.connect();
    FtpStoreConfig config;
    config.host = ftp.host();
    config.port = ftp.port();
    config.user = ftp.user();
    config.password = ftp.password();
    config.connectTimeoutSec = 5;
    config.stallTimeoutSec = 20;
    FtpFileStore store(config);
    ScriptedPrompter prompter;
    SystemClock clock;
    QTemporaryDir local;
    const QString source = local.filePath(u"lesson.mp4"_s);
    QVERIFY(StoreTestFiles::writeRandomFile(source, 8 * 1048576));
    prompter.answerFile(source);

    Formwl w(settings, *connection, prompter, store, clock);
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *tree = w.findChild<QTreeWidget *>(u"TV"_s);
    const auto folder = tree->findItems(u"课件"_s, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(folder.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(folder.first()).center());
    QCOMPARE(w.CurrentFolderName(), u"课件"_s);

    // Once the store is under way (bytes on the server, or the slow log-in going on),
    // the teacher ends the program.
    QElapsedTimer sinceStart;
    QElapsedTimer sinceEnd;
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, &w, [&] {
        bool underWay = false;
        if (slow.isEmpty()) {
            for (const QString &entry : StoreTestFiles::entriesOf(ftp.root()))
                underWay = underWay || QFileInfo(QDir(ftp.root()).filePath(entry)).size() > 0;
        } else {
            underWay = w.transferRunning() && sinceStart.elapsed() > 500;
        }
        if (!underWay)
            return;
        watch.stop();
        sinceEnd.start();
        if (quit)
            QCoreApplication::quit();
        else
            w.close();
    });
    QTimer::singleShot(0, &w, [&] {
        sinceStart.start();
        watch.start();
        w.findChild<QAction *>(u"a1"_s)->trigger();
    });
    // Should the program not end, this ends the loop and the case fails.
    QTimer::singleShot(60000, &w, [] { QCoreApplication::exit(99); });

    const int code = QApplication::exec();
    watch.stop();

    QVERIFY2(sinceEnd.isValid(), "the store never got under way");
    QCOMPARE(code, 0);
    QVERIFY2(sinceEnd.elapsed() < 15000, qPrintable(QString::number(sinceEnd.elapsed())));
    if (!quit)
        QVERIFY(!w.isVisible());
    QCOMPARE(StoreTestFiles::entriesOf(ftp.root()), QStringList());
    QSqlQuery rows(connection->database());
    QVERIFY(rows.exec(u"SELECT COUNT(*) FROM lbname"_s));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);
}

QTEST_MAIN(TestFormwlQuit)
#include "tst_formwlquit.moc"
