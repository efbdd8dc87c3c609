// "保存" end to end: a Word document on a real FTP server, shown over HTTP from the
// same folder, typed into, saved back through the store, fetched again with curl and
// read by LibreOffice. Ownership comes from lbname in SQLite and PostgreSQL.

#include "FrameProbe.h"
#include "HttpFolderServer.h"
#include "OfficeSamples.h"
#include "ScriptedPrompter.h"
#include "StoreTestFiles.h"
#include "TestDatabase.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "store/FtpFileStore.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/document/DocumentMessages.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
// An upper limit and no fixed delay: the wait for the frame's shown signal ends as soon as the
// signal comes, and after three minutes it gives up and openAndType() returns false.
constexpr int OpenTimeoutMs = 180000;
const QString Account = u"teacher"_s;
// The one line of text in the sample. Words are typed without moving the cursor first, so a saved
// copy is expected to read "Typed at school Lesson plan for Monday".
const QString Original = u"Lesson plan for Monday"_s;
} // namespace

// The sample document is made once, then init() gives each test a fresh FTP root, HTTP server,
// database, connection and store, so a save or a stopped server in one test cannot show in the
// next.
class DocumentSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedWordsReachTheServer();
    void othersFilesAreRefused_data();
    void othersFilesAreRefused();
    void serverGoneLeavesItsFile();
    void aNameAnotherCopyHoldsWaits();

private:
    bool openAndType(DocumentFrame &frame, const QString &words);
    SaveBackTarget target();
    QString storedPath() const { return QDir(m_ftp->root()).filePath(m_name); }

    OfficeSamples m_samples;
    QTemporaryDir m_made;
    // Chinese characters and a space in one name, so local paths, the HTTP address, the curl
    // address and the database rows all have to carry both.
    const QString m_name = u"教案 plan.doc"_s;
    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<HttpFolderServer> m_http;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<LibraryConnection> m_connection;
    std::unique_ptr<FtpFileStore> m_store;
    Settings m_settings;
    ScriptedPrompter m_prompter;
};

void DocumentSaveTest::initTestCase()
{
    const QString error = m_samples.make(m_made.path(), m_name, Original);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void DocumentSaveTest::init()
{
    m_ftp = std::make_unique<FtpServerFixture>();
    QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    // Tests overwrite this copy and leave the one in m_made alone. It lies in the FTP root, which
    // the HTTP server below serves too, so the frame opens the same file that a save replaces.
    QVERIFY(QFile::copy(QDir(m_made.path()).filePath(m_name), storedPath()));
    m_http = std::make_unique<HttpFolderServer>(m_ftp->root());
    QVERIFY2(m_http->start(), qPrintable(m_http->errorString()));
    m_db = std::make_unique<TestDatabase>();
    // With no database to reach, the test is skipped and does not fail. The connection and the
    // store are not made in that case.
    if (!m_db->unavailable().isEmpty())
        QSKIP(qPrintable(m_db->unavailable()));
    m_settings = m_db->settings(Account);
    m_connection = m_db->connect(Account);
    QVERIFY(m_connection->ConnectLibrary().ok());
    FtpStoreConfig config;
    config.host = m_ftp->host();
    config.port = m_ftp->port();
    config.user = m_ftp->user();
    config.password = m_ftp->password();
    // Kept to seconds because serverGoneLeavesItsFile() saves to a stopped server and has to get
    // its failure back soon.
    config.connectTimeoutSec = 5;
    config.stallTimeoutSec = 5;
    m_store = std::make_unique<FtpFileStore>(config);
    m_prompter.clear();
}

void DocumentSaveTest::cleanup()
{
    // The reverse of the order in init(): the store and the connection go before the servers and
    // the database they were set up against.
    m_store.reset();
    m_connection.reset();
    m_db.reset();
    m_http.reset();
    m_ftp.reset();
}

// The target borrows raw pointers to this fixture's settings, connection and store, so it must not
// be used after cleanup(). Each save builds a new one.
SaveBackTarget DocumentSaveTest::target()
{
    SaveBackTarget t;
    t.settings = &m_settings;
    t.connection = m_connection.get();
    t.store = m_store.get();
    t.account = Account;
    t.fileName = m_name;
    return t;
}

// Opens the sample over HTTP and types into it. False means the document did not show, nothing
// took the focus, the document counted as changed before a key was pressed, or the words did not
// appear within 30 seconds.
bool DocumentSaveTest::openAndType(DocumentFrame &frame, const QString &words)
{
    frame.setPrompter(&m_prompter);
    frame.resize(900, 700);
    frame.show();
    // Connected before load(), so a signal sent during that call is counted as well.
    QSignalSpy shown(&frame, &DocumentFrame::shown);
    frame.load(m_http->urlOf(m_name));
    if (!shown.wait(OpenTimeoutMs))
        return false;
    QWidget *canvas = frame.focusWidget();
    if (!canvas)
        return false;
    // Taken after the document shows and before the first key, so the growth measured below comes
    // on top of the page's own text.
    const int before = FrameProbe::inkPixels(frame);
    // A document that counted as changed on opening would make the later hasUnsavedChanges()
    // checks pass without any typing.
    if (frame.hasUnsavedChanges())
        return false;
    QTest::keyClicks(canvas, words);
    // The words are on the screen before anybody presses "保存".
    return QTest::qWaitFor([&] { return FrameProbe::inkPixels(frame) > before + 50; }, 30000);
}

void DocumentSaveTest::typedWordsReachTheServer()
{
    // The row names the account as owner, with an lx value that differs from the ones
    // othersFilesAreRefused() uses.
    QVERIFY(m_db->insertFile(Account, m_name, u"教案我的资料"_s));
    DocumentFrame frame;
    QVERIFY(openAndType(frame, u"Typed at school "_s));
    QTRY_VERIFY(frame.hasUnsavedChanges()); // closing now would lose the words

    const Status saved = frame.saveBack(target());
    QVERIFY2(saved.ok(), qPrintable(saved.message()));
    QCOMPARE(m_prompter.texts(), QStringList()); // a save that worked says nothing
    QVERIFY(!frame.hasUnsavedChanges());

    // What the server holds now, fetched as anybody would, and read by LibreOffice.
    QTemporaryDir fetched;
    const QString copy = fetched.filePath(u"fetched.doc"_s);
    QProcess curl;
    curl.start(u"curl"_s, {u"-sS"_s, u"--fail"_s, u"-o"_s, copy, m_ftp->curlUrl(m_name)});
    // False when curl could not be started or ran past a minute, so the exit code below belongs to
    // a finished run.
    QVERIFY(curl.waitForFinished(60000));
    QCOMPARE(curl.exitCode(), 0);
    const QString text = m_samples.textOf(copy);
    QVERIFY2(text.contains(u"Typed at school "_s + Original), qPrintable(text));
    QVERIFY(frame.isShowingDocument());
}

void DocumentSaveTest::othersFilesAreRefused_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("lx");
    // Here the owner matches and the save must still be refused: lx counts too, not just the
    // account's name.
    QTest::newRow("a copy shared with the account") << Account << u"分享"_s;
    QTest::newRow("another account's file") << u"colleague"_s << u"教案"_s;
    QTest::newRow("no row at all") << QString() << QString();
}

void DocumentSaveTest::othersFilesAreRefused()
{
    QFETCH(QString, owner);
    QFETCH(QString, lx);
    // An empty owner stands for the third row, where the database knows nothing of the file.
    if (!owner.isEmpty())
        QVERIFY(m_db->insertFile(owner, m_name, lx));
    const QByteArray before = readBytes(storedPath());
    DocumentFrame frame;
    QVERIFY(openAndType(frame, u"Not mine "_s));

    const Status saved = frame.saveBack(target());
    QVERIFY(!saved.ok());
    QCOMPARE(saved.message(), u"权限不够，不能进行此项操作！"_s);
    // Comparing the whole list also proves that the refusal was shown once and not repeated.
    QCOMPARE(m_prompter.texts(), QStringList{u"权限不够，不能进行此项操作！"_s});
    QCOMPARE(m_prompter.shown().first().title, m_settings.ApplicationTitle);
    QCOMPARE(readBytes(storedPath()), before);
    QVERIFY(frame.isShowingDocument());
}

void DocumentSaveTest::serverGoneLeavesItsFile()
{
    QVERIFY(m_db->insertFile(Account, m_name, u"教案我的资料"_s));
    const QByteArray before = readBytes(storedPath());
    DocumentFrame frame;
    QVERIFY(openAndType(frame, u"Lost server "_s));
    // Stopped after the words are typed, so opening succeeds and the save is the first step to
    // meet the missing server.
    m_ftp->stop();

    const Status saved = frame.saveBack(target());
    QVERIFY(!saved.ok());
    QCOMPARE(m_prompter.texts().size(), 1);
    const QString said = m_prompter.texts().first();
    // Only the start and the end are fixed; whatever reason stands between them may vary.
    QVERIFY2(said.startsWith(u"保存失败：文档“"_s + m_name + u"”没有写回服务器。"_s), qPrintable(said));
    QVERIFY2(said.endsWith(u"服务器上的文件没有改变，您的修改仍在窗口中，可以再次保存。"_s), qPrintable(said));
    QCOMPARE(m_prompter.shown().first().icon, MessageIcon::Critical);
    QVERIFY(frame.hasUnsavedChanges());
    // The store keeps the host and port it got in init(), so the second save depends on the server
    // answering there again.
    QVERIFY(m_ftp->restart());
    QCOMPARE(readBytes(storedPath()), before);
    // The edits are still there: once the server is back, the same frame saves them.
    m_prompter.clear();
    const Status again = frame.saveBack(target());
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QVERIFY(readBytes(storedPath()) != before);
    QVERIFY(!frame.hasUnsavedChanges());
    // Editing has to go on after a save that failed and one that worked: the focus is still in the
    // frame, and new keys mark the document changed again.
    QVERIFY(frame.focusWidget());
    QTest::keyClicks(frame.focusWidget(), u"more"_s);
    QTRY_VERIFY(frame.hasUnsavedChanges());
}


// Another copy of the program holds the name (it stores, renames or deletes it right now):
// the save waits its turn, the server's file stays, the edits stay to save again.
void DocumentSaveTest::aNameAnotherCopyHoldsWaits()
{
    QVERIFY(m_db->insertFile(Account, m_name, u"教案我的资料"_s));
    QVERIFY(m_db->claimAsAnotherCopy(m_name));
    const QByteArray before = readBytes(storedPath());
    DocumentFrame frame;
    QVERIFY(openAndType(frame, u"Held "_s));

    const Status held = frame.saveBack(target());
    QVERIFY(!held.ok());
    QCOMPARE(held.message(), DocumentMessages::saveNameHeld(m_name));
    QCOMPARE(readBytes(storedPath()), before);
    QVERIFY(frame.isShowingDocument());

    // Stands for the other copy finishing its work. The frame was not reloaded, so the second save
    // writes the words typed before the refusal.
    QVERIFY(m_db->exec(u"DELETE FROM name_claims"_s));
    const Status saved = frame.saveBack(target());
    QVERIFY2(saved.ok(), qPrintable(saved.message()));
    QVERIFY(readBytes(storedPath()) != before);
}

QTEST_MAIN(DocumentSaveTest)
#include "tst_DocumentSave.moc"
