// The program as the Debian package installs it, run by an unprivileged user, so
// its program folder really cannot be written: against the test servers it keeps
// its avatar in the user's data folder and its downloads in the user's download
// folder, and it opens a document, a Flash movie and a video as a teacher does.

#include "HttpFolderServer.h"
#include "ManualClock.h"
#include "OfficeSamples.h"
#include "RecordingMainWindow.h"
#include "ScriptedPrompter.h"
#include "StoreTestFiles.h"
#include "TestDatabase.h"
#include "ViewerTestSupport.h"
#include "base/SettingsLoader.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "operations/LibraryOperations.h"
#include "store/FtpFileStore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QString ProgramFolder = u"/usr/lib/vossfelArduneTuvello"_s;

// Reads HOME afresh at each call. main() points it at a temporary folder before a test runs, which
// matters because init() deletes whatever folder this returns.
QString home()
{
    return qEnvironmentVariable("HOME");
}

// Gives the avatar test a real picture whose exact bytes it can look for again after SetAvatar().
QByteArray png()
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The servers and the sample files last for the whole run, while init() renews the FTP store's
// content, the home folder, the database and the settings file before each test row. A test can
// therefore rely on an empty store and on an account named teacher, but on nothing an earlier row
// left behind.
class TestInstalled : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void packageLaysOutTheProgram_data();
    void packageLaysOutTheProgram();
    void programFolderCannotBeWritten();
    void installedProgramStartsWithItsDataFolder();
    void avatarInTheDataFolderDownloadsInTheDownloadFolder();
    void opensWhatATeacherOpens_data();
    void opensWhatATeacherOpens();

private:
    // The settings file of a server installation, in the user's config folder.
    void writeSettings();

    // Declared before m_http, which serves this server's root folder, so that the web server is
    // destroyed first.
    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<HttpFolderServer> m_http; // the web server over the FTP store
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_media; // the files a teacher opens, made once
    QTemporaryDir m_plugins; // the probe, where Qt looks for generic plugins
    OfficeSamples m_samples;
};

// A skip or a failure here keeps QTest from running the test functions, so they need not check
// again for the package or the servers.
void TestInstalled::initTestCase()
{
    if (!QFileInfo(ProgramFolder + u"/vossfelArduneTuvello"_s).isExecutable())
        QSKIP("the package is not installed (scripts/test builds and installs it)");
    m_ftp = std::make_unique<FtpServerFixture>();
    QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    m_http = std::make_unique<HttpFolderServer>(m_ftp->root());
    QVERIFY2(m_http->start(), qPrintable(m_http->errorString()));
    QVERIFY(m_media.isValid() && m_plugins.isValid());
    // Qt looks for generic plugins in a subfolder of this name below each plugin path, so the
    // probe must lie there and not in m_plugins itself.
    QVERIFY(QDir(m_plugins.path()).mkpath(u"generic"_s));
    const QString probe = qEnvironmentVariable("VAT_INSTALLED_PROBE");
    QVERIFY2(QFile::copy(probe, m_plugins.filePath(u"generic/"_s + QFileInfo(probe).fileName())),
             qPrintable(probe));
}

// The order counts: the home folder has to be emptied before the settings file goes into it, and
// writeSettings() reads the connection data from m_db, so the database must exist by then.
void TestInstalled::init()
{
    StoreTestFiles::clearFolder(m_ftp->root());
    QDir(home()).removeRecursively();
    // Creates the home folder itself again too, as the line before removed it whole.
    QVERIFY(QDir().mkpath(home() + u"/Desktop"_s));
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->unavailable().isEmpty(), qPrintable(m_db->unavailable()));
    // The same account that writeSettings() names as AccountName.
    QVERIFY(m_db->exec(u"INSERT INTO name (us, password, jb) VALUES ('teacher', '', 0)"_s));
    writeSettings();
}

// Without this, the next init() would build its new database while the old one still existed,
// because the assignment destroys the old object only after the new one is made.
void TestInstalled::cleanup()
{
    m_db.reset();
}

// Turns the test database and the two servers into the lines the program reads at start. A failed
// check leaves just this function, but it marks the test as failed, and QTest then does not go on
// from init() to the test function.
void TestInstalled::writeSettings()
{
    const Settings db = m_db->settings();
    const QString folder = home() + u"/.config/vossfelArduneTuvello"_s;
    QVERIFY(QDir().mkpath(folder));
    QFile ini(folder + u"/vossfelArduneTuvello.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The file is still empty here: access is narrowed to the owner before the passwords are
    // written.
    QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QStringList lines{
        u"ServerHost=127.0.0.1"_s,
        u"AccountName=teacher"_s,
        u"DatabaseDriver="_s + (db.Driver == DatabaseDriver::Postgres ? u"QPSQL"_s : u"QSQLITE"_s),
        u"DatabasePort="_s + QString::number(db.DatabasePort),
        u"DatabaseUser="_s + db.DatabaseUser,
        u"DatabasePassword="_s + db.DatabasePassword,
        u"DatabaseName="_s + db.DatabaseName,
        u"FtpUser="_s + m_ftp->user(),
        u"FtpPassword="_s + m_ftp->password(),
        u"FtpPort="_s + QString::number(m_ftp->port()),
        u"FtpPassive=true"_s,
        u"UploadBaseUrl="_s + m_http->urlOf(QString()).toString()};
    ini.write(lines.join(u'\n').toUtf8() + '\n');
}

void TestInstalled::packageLaysOutTheProgram_data()
{
    QTest::addColumn<QString>("path");
    // the helpers the program starts or loads lie beside it, where it looks for them
    for (const char *name : {"vossfelArduneTuvello", "libReelkit.so", "vossfelOfficeKit",
                             "ruffle/ruffle.js", "vossfelArduneTuvello.packaged", "wenjian.ico",
                             "daxiao.ico", "cunchushijian.ico", "beizhu.ico"})
        QTest::newRow(name) << ProgramFolder + u'/' + QString::fromLatin1(name);
    QTest::newRow("command") << u"/usr/bin/vossfelArduneTuvello"_s;
    QTest::newRow("menu entry") << u"/usr/share/applications/vossfelArduneTuvello.desktop"_s;
}

void TestInstalled::packageLaysOutTheProgram()
{
    QFETCH(QString, path);
    const QFileInfo file(path);
    QVERIFY2(file.isFile(), qPrintable(path));
    // The canonical path follows symbolic links, so the command must lead to the very program in
    // ProgramFolder and not to a second copy.
    if (path.endsWith(u"/bin/vossfelArduneTuvello"))
        QCOMPARE(file.canonicalFilePath(), ProgramFolder + u"/vossfelArduneTuvello"_s);
    if (path.endsWith(u".desktop")) {
        QFile entry(path);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The line breaks on both sides make this a whole line: a TryExec entry or an Exec with
        // arguments would not match.
        QVERIFY(entry.readAll().contains("\nExec=vossfelArduneTuvello\n"));
    }
}

// Not a mode bit that root would ignore: this user really cannot write there.
void TestInstalled::programFolderCannotBeWritten()
{
    QVERIFY2(geteuid() != 0, "run as an unprivileged user (the test command uses runuser)");
    // WriteOnly creates a missing file, so a refusal here speaks for the folder and not for a file
    // already in it.
    QFile probe(ProgramFolder + u"/probe"_s);
    QVERIFY(!probe.open(QIODevice::WriteOnly));
}

// Starts the real command and polls for its data folder, which init() has removed along with the
// rest of the home folder.
void TestInstalled::installedProgramStartsWithItsDataFolder()
{
    const QString data = home() + u"/.local/share/vossfelArduneTuvello"_s;
    // Proves that the folder found below was made by this start.
    QVERIFY(!QFileInfo::exists(data));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(u"/usr/bin/vossfelArduneTuvello"_s);
    QVERIFY(program.waitForStarted());
    // Where its avatar and downloads go: there before the main window is.
    for (int waited = 0; waited < 20000 && !QFileInfo(data).isDir() &&
                         program.state() == QProcess::Running;
         waited += 100)
        QTest::qWait(100);
    // Taken before kill(), after which the state could no longer tell a program that ended by
    // itself from one stopped here.
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY2(running, "the installed program ended at start");
    QVERIFY(QFileInfo(data).isDir());
}

// Runs the loader and the operations inside the test process, with the folders of an installation:
// the loader is given ProgramFolder, yet must return the data folder as ProgramDir. The download
// and the avatar then have to land in the folders these settings name.
void TestInstalled::avatarInTheDataFolderDownloadsInTheDownloadFolder()
{
    SettingsSources sources;
    sources.programDir = ProgramFolder;
    sources.configDir = home() + u"/.config/vossfelArduneTuvello"_s;
    sources.dataDir = home() + u"/.local/share/vossfelArduneTuvello"_s;
    sources.userName = u"teacher"_s;
    sources.downloadDir = home() + u"/Downloads"_s;
    auto loaded = SettingsLoader::load(sources);
    QVERIFY2(loaded.ok(), qPrintable(loaded.message()));
    Settings settings = loaded.value();
    QCOMPARE(settings.ProgramDir, sources.dataDir);
    QCOMPARE(settings.DownloadDir, sources.downloadDir + u"/vossfelArduneTuvello"_s);
    QVERIFY(SettingsLoader::prepareFolders(settings).ok());

    // The start-up's own connection and store, on the test servers.
    std::unique_ptr<LibraryConnection> connection = m_db->connect();
    FtpStoreConfig config;
    config.host = m_ftp->host();
    config.port = m_ftp->port();
    config.user = m_ftp->user();
    config.password = m_ftp->password();
    config.passive = true;
    FtpFileStore store(config);
    ScriptedPrompter prompter;
    ManualClock clock;
    RecordingMainWindow window;
    // Declared after the objects it is given, so it is destroyed before them.
    LibraryOperations ops(settings, *connection, store, prompter, clock, window);

    // The lesson goes straight into the server's root folder and its row into the database, so the
    // download does not depend on an upload having worked.
    QVERIFY(StoreTestFiles::writeBytes(QDir(m_ftp->root()).filePath(u"教案.doc"_s), "lesson"));
    QVERIFY(m_db->insertFile(u"teacher"_s, u"教案.doc"_s, u"课件teacher\\课件"_s));
    window.current = u"教案.doc"_s;
    // The answer is laid ready before the call, since DownloadFile() asks while it runs.
    prompter.answerMessage(MessageAnswer::Yes);
    ops.DownloadFile();
    // Picks the last text but one: of three recorded texts this is the one at index 1.
    QCOMPARE(prompter.texts().mid(prompter.texts().size() - 2, 1), QStringList{u"下载成功"_s});
    QCOMPARE(StoreTestFiles::readBytes(settings.DownloadDir + u"/教案.doc"_s),
             QByteArray("lesson"));

    prompter.clear();
    const QByteArray picture = png();
    QTemporaryDir picked;
    const QString face = picked.filePath(u"face.png"_s);
    QVERIFY(StoreTestFiles::writeBytes(face, picture));
    prompter.answerMessage(MessageAnswer::Yes);
    prompter.answerFile(face);
    ops.SetAvatar();
    QCOMPARE(prompter.texts().last(), u"头像设置成功！"_s);
    // Compared byte for byte: the PNG data must arrive unconverted, although the name ends in
    // .gif.
    QCOMPARE(StoreTestFiles::readBytes(sources.dataDir + u"/touxiang.gif"_s), picture);
    QVERIFY(!QFileInfo::exists(ProgramFolder + u"/touxiang.gif"_s));
    QVERIFY(!QFileInfo::exists(ProgramFolder + u"/Download"_s));
}

// The installed program opens each kind of file a teacher opens: a document (a tile
// with ink, then "保存" back to the server), a Flash movie and a video (a painted frame).
// A probe that the program loads as a Qt plugin clicks through its windows.
void TestInstalled::opensWhatATeacherOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("document") << u"教案.doc"_s;
    QTest::newRow("Flash movie") << u"课件.swf"_s;
    QTest::newRow("Flash video") << u"第一课.flv"_s;
    QTest::newRow("MP4 video") << u"第二课.mp4"_s;
}

// Puts one sample on the server, starts the program with the probe loaded and waits for the
// probe's report file. The report must begin with "ok "; for the document, the file on the server
// is read back as well.
void TestInstalled::opensWhatATeacherOpens()
{
    QFETCH(QString, name);
    const QString made = m_media.filePath(name);
    // m_media is not cleared by init(), so a sample already made is used again.
    if (!QFileInfo::exists(made)) {
        // A name with none of the three endings tested is made as an FLV video, so a row of a new
        // kind needs its own branch.
        const QString problem = name.endsWith(u".doc")   ? m_samples.make(m_media.path(), name, u"Original text"_s)
                                : name.endsWith(u".swf") ? TestMedia::swf(m_media.path(), name, 6)
                                : name.endsWith(u".mp4") ? TestMedia::mp4(m_media.path(), name, 6)
                                                         : TestMedia::flv(m_media.path(), name, 6);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const QString stored = QDir(m_ftp->root()).filePath(name);
    // The program works on a copy, which keeps the sample as made when the document is saved.
    // QFile::copy() does not overwrite, so this relies on init() having emptied the store.
    QVERIFY(QFile::copy(made, stored));
    QVERIFY(m_db->insertFolder(0, u"语文"_s, u"teacher"_s) > 0);
    // The place is written as folder name and owner run together, a backslash, and the folder name
    // again, matching the folder inserted above.
    QVERIFY(m_db->insertFile(u"teacher"_s, name, u"语文teacher\\语文"_s));

    QTemporaryDir work;
    const QString report = work.filePath(u"report"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The first variable lets Qt find the probe below m_plugins, the second makes it load the
    // probe as the application starts, and the other two tell the probe which file to open and
    // where to report.
    environment.insert(u"QT_PLUGIN_PATH"_s, m_plugins.path());
    environment.insert(u"QT_QPA_GENERIC_PLUGINS"_s, u"vatinstalledprobe"_s);
    environment.insert(u"VAT_PROBE_OPEN"_s, name);
    environment.insert(u"VAT_PROBE_REPORT"_s, report);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(u"/usr/bin/vossfelArduneTuvello"_s);
    QVERIFY(program.waitForStarted());
    // Ends on a report with content, on the end of the program or after 400 seconds. A new
    // QFileInfo at each look avoids a remembered size.
    const bool reported = QTest::qWaitFor(
        [&] { return QFileInfo(report).size() > 0 || program.state() != QProcess::Running; }, 400000);
    program.kill();
    program.waitForFinished();
    QFile said(report);
    // The wait also succeeds when the program ended without a report; opening the missing file
    // then fails the check.
    QVERIFY2(reported && said.open(QIODevice::ReadOnly), "the installed program ended or hung");
    const QString result = QString::fromUtf8(said.readAll()).trimmed();
    QVERIFY2(result.startsWith(u"ok "), qPrintable(result));
    if (!name.endsWith(u".doc"))
        return;
    // the round trip: the edited document is on the server, still a Word document
    QCOMPARE(result, u"ok saved: Vossfel office在线编辑（已保存）"_s);
    // Read from the server's folder, not from a local copy, so the text shows that the save really
    // reached the store.
    const QString text = m_samples.textOf(stored);
    QVERIFY2(text.contains(u"Typed in the package Original text"_s), qPrintable(text));
}

int main(int argc, char *argv[])
{
    // A home of this user's own, set before Qt reads it.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/.local/share"_s).toUtf8());
    // A folder apart from the home folder, because init() deletes that one before each row.
    // Runtime folders are expected to be open to their owner alone.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    // Test, application and folders go in the reverse of their order here, so both temporary
    // folders outlast everything that uses them.
    TestInstalled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installed.moc"
