// Reading the settings file, the embedded default and the refusal of a
// settings file whose secrets other users could read.

#include "base/IniFile.h"
#include "base/LibraryConnection.h"
#include "base/SettingsLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Follows settings from raw text to a loaded Settings value: some tests parse lines straight
// through IniFile, while the load tests put a file into a temporary folder and compare what
// SettingsLoader returns, either the settings or the message of a refusal. init gives every run
// its own folder, writeIni fills it, and sources() tells the loader where to look, so a file must
// be written before load is called. Functions ending in _data supply the rows for the test of the
// same name. The ODBC test needs no file: it fills a Settings by hand and checks the connection
// string made from it.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void iniValuesAreLiteral_data();
    void iniValuesAreLiteral();
    void byteOrderMarksAreDroppedFirst_data();
    void byteOrderMarksAreDroppedFirst();
    void embeddedDefault();
    void serverSettings();
    void iniBesideProgramWins();
    void whereFilesGo_data();
    void whereFilesGo();
    void secretsMustBePrivate_data();
    void secretsMustBePrivate();
    void badValues_data();
    void badValues();
    void odbcStringQuotesValues();
    void ftpStoreSettings_data();
    void ftpStoreSettings();

private:
    // All paths lie inside the test's own folder, so neither the real home nor an installed
    // program affects a result. Only "program" exists after init; writeIni makes "config" when a
    // test needs it.
    SettingsSources sources() const
    {
        return {m_dir->filePath(u"program"_s), m_dir->filePath(u"config"_s),
                m_dir->filePath(u"data"_s), u"Zhang"_s, m_dir->filePath(u"downloads"_s)};
    }
    // The default permissions let only the owner read, so a file holding a password is not refused
    // unless a test asks for wider ones.
    void writeIni(const QString &dir, const QByteArray &text,
                  QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(SettingsLoader::FileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Set explicitly, because the mode of a newly created file depends on the umask of whoever
        // runs the tests.
        QVERIFY(f.setPermissions(perms));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test function and again before every data row, so no row sees a
// file or a permission left by the one before.
void TestSettings::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and what
    // is in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(u"program"_s));
}

void TestSettings::iniValuesAreLiteral_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "FtpUser=teach"_ba << u"teach"_s;
    // QSettings would read this value as a list of two; here the comma is plain text.
    QTest::newRow("comma stays") << "FtpUser=a,b"_ba << u"a,b"_s;
    QTest::newRow("hash and semicolon inside") << "FtpUser=p#1;x"_ba << u"p#1;x"_s;
    QTest::newRow("blanks around trimmed") << "  FtpUser =  teach  "_ba << u"teach"_s;
    // Blanks are trimmed outside the quotes only: the quotes go, the blanks within them stay.
    QTest::newRow("quotes keep inner blanks") << "FtpUser=\" a b \""_ba << u" a b "_s;
    QTest::newRow("chinese") << "FtpUser=老师"_ba << u"老师"_s;
    QTest::newRow("crlf line end") << "FtpUser=teach\r\n"_ba << u"teach"_s;
    // The key ends at the first equals sign; later ones belong to the value.
    QTest::newRow("equals sign in value") << "FtpUser=a=b"_ba << u"a=b"_s;
}

void TestSettings::iniValuesAreLiteral()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    // The comment and the section header come first, so each row also shows that both are skipped
    // and that a key under [General] is found by its bare name. Most rows have no line end, so the
    // last line must be read without one.
    const IniFile ini = IniFile::parse("# comment\n[General]\n" + line);
    QCOMPARE(ini.value(u"FtpUser"_s), expected);
}

// What an editor or a paste leaves behind: a mark at the start of a later line, or two.
// Each goes before the line is trimmed or read. (One at the very start of the file
// never reaches a line: decoding drops it.)
void TestSettings::byteOrderMarksAreDroppedFirst_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("entries"); // "key=value" besides FtpPort=21, in key order
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("before a key") << bom + "FtpUser=a" << QStringList{u"FtpUser=a"_s};
    // With the mark and the blank gone the line is "=x", whose key is empty, so it gives no entry.
    QTest::newRow("before a blank and the equals sign") << bom + " =x" << QStringList{};
    // The comment and section rows hold an equals sign on purpose: were the mark left in front,
    // the line would pass for a key and its value and show up as an extra entry.
    QTest::newRow("before a blank and a comment") << bom + " #c=x" << QStringList{};
    QTest::newRow("before a tab and a semicolon comment") << bom + "\t;c=x" << QStringList{};
    QTest::newRow("before a blank and a section") << bom + " [a=b]" << QStringList{};
    QTest::newRow("before blanks and a key") << bom + "  FtpUser = a" << QStringList{u"FtpUser=a"_s};
    QTest::newRow("two") << bom + bom + "FtpUser=a" << QStringList{u"FtpUser=a"_s};
    // Here the blank stands before the mark, so trimming once and then looking for a mark at the
    // end is not enough; the mark must go wherever it stands among the leading blanks.
    QTest::newRow("after a blank") << " " + bom + "FtpUser=a" << QStringList{u"FtpUser=a"_s};
    QTest::newRow("between blanks, before a comment") << "\t" + bom + " #FtpUser=a" << QStringList{};
    QTest::newRow("two before a comment") << bom + bom + "#FtpUser=a" << QStringList{};
    QTest::newRow("after a CR LF line")
        << "\r\n" + bom + "FtpUser=a\r\n" + bom + " #FtpPassive=true" << QStringList{u"FtpUser=a"_s};
    // Only marks ahead of the key are dropped. One at the end of a value is content, and trimming
    // does not take it either.
    QTest::newRow("inside a value stays") << "FtpUser=a" + bom << QStringList{u"FtpUser=a\uFEFF"_s};
}

void TestSettings::byteOrderMarksAreDroppedFirst()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, entries);
    // FtpPort=21 takes the first line, so the mark under test begins a later line and is not the
    // one that decoding drops.
    const IniFile ini = IniFile::parse("FtpPort=21\n" + line);
    QStringList keys = ini.keys();
    keys.sort();
    QStringList read;
    for (const QString &key : std::as_const(keys))
        read << key + u'=' + ini.value(key);
    // Sorted, FtpPort comes before FtpUser, so the fixed entry belongs at the front of the
    // expected list.
    entries.prepend(u"FtpPort=21"_s);
    QCOMPARE(read, entries);
}

// With no settings file in either folder, load still succeeds: it falls back to SQLite and a
// store, both under the data folder.
void TestSettings::embeddedDefault()
{
    auto s = SettingsLoader::load(sources());
    QVERIFY2(s.ok(), qPrintable(s.message()));
    QVERIFY(s->embedded());
    // Taken from the "Zhang" in sources() and put in lower case.
    QCOMPARE(s->AccountName, u"zhang"_s);
    QCOMPARE(s->Driver, DatabaseDriver::Sqlite);
    QCOMPARE(s->DatabaseName, m_dir->filePath(u"data/library.sqlite"_s));
    QCOMPARE(s->StoreDir, m_dir->filePath(u"data/store"_s));
    QCOMPARE(s->UploadBaseUrl, QUrl::fromLocalFile(m_dir->filePath(u"data/store/"_s)).toString());
    QCOMPARE(s->ApplicationTitle, u"vossfelArdune"_s);
}

void TestSettings::serverSettings()
{
    // The driver name is given in lower case and must still be recognised.
    writeIni(m_dir->filePath(u"config"_s),
             "ServerHost=library.school.example\nAccountName=wanglao\nDatabaseDriver=qpsql\n"
             "DatabasePort=5433\nDatabasePassword=123456\nFtpPassive=true\nFtpConnections=1\n");
    auto s = SettingsLoader::load(sources());
    QVERIFY2(s.ok(), qPrintable(s.message()));
    QVERIFY(!s->embedded());
    QCOMPARE(s->Driver, DatabaseDriver::Postgres);
    QCOMPARE(s->DatabasePort, 5433);
    // The file names neither user nor database, so this value and the next are defaults.
    QCOMPARE(s->DatabaseUser, u"sa"_s);
    QCOMPARE(s->DatabaseName, u"database"_s);
    QVERIFY(s->FtpPassive);
    QCOMPARE(s->FtpConnections, 1);
    // Derived from ServerHost, as are the site and package addresses below.
    QCOMPARE(s->UploadBaseUrl, u"http://library.school.example/upload/"_s);
    QCOMPARE(s->SiteUrl, u"http://library.school.example"_s);
    QCOMPARE(s->UpdatePackageUrl, u"http://library.school.example/images/VossfelBOX.rar"_s);
    QCOMPARE(s->ServerUploadPath, u"f:\\vossfelzy\\web\\upload\\"_s);
}

// Both files set the same key to different values, so the result shows which one was used.
void TestSettings::iniBesideProgramWins()
{
    writeIni(m_dir->filePath(u"config"_s), "AccountName=fromconfig\n");
    writeIni(m_dir->filePath(u"program"_s), "AccountName=fromprogram\n");
    auto s = SettingsLoader::load(sources());
    QVERIFY(s.ok());
    QCOMPARE(s->AccountName, u"fromprogram"_s);
}

// The avatar, the update package and Download: in an unpacked folder beside the program;
// for a program the package installed, never there, even when the folder can be written.
void TestSettings::whereFilesGo_data()
{
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("programDir"); // relative to the test's folder
    QTest::addColumn<QString>("downloadDir");
    QTest::newRow("unpacked") << false << true << u"program"_s << u"program/Download"_s;
    // When the program folder cannot be written, ProgramDir moves to the data folder and downloads
    // go under the user's own download folder.
    QTest::newRow("unpacked, read-only") << false << false << u"data"_s << u"downloads/vossfelArduneTuvello"_s;
    QTest::newRow("packaged, writable as by root") << true << true << u"data"_s
                                               << u"downloads/vossfelArduneTuvello"_s;
    QTest::newRow("packaged") << true << false << u"data"_s << u"downloads/vossfelArduneTuvello"_s;
}

void TestSettings::whereFilesGo()
{
    QFETCH(bool, packaged);
    QFETCH(bool, writable);
    QFETCH(QString, programDir);
    QFETCH(QString, downloadDir);
    const QString program = m_dir->filePath(u"program"_s);
    if (packaged) {
        // The marker stays empty: its presence alone makes the program count as packaged. It must
        // be created before the folder loses its write permission below.
        QFile marker(QDir(program).filePath(SettingsLoader::PackageMarker));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    if (!writable)
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto s = SettingsLoader::load(sources());
    // Restored before the first check, since a failed check or a skip leaves the function at once,
    // and a read-only folder would keep QTemporaryDir from removing the marker inside it.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(s.ok(), qPrintable(s.message()));
    // Permission bits do not stop root, so the unpacked read-only row cannot be set up for it. The
    // packaged rows still run, because there the marker decides whatever the folder allows.
    if (!writable && !packaged && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    QCOMPARE(s->ProgramDir, m_dir->filePath(programDir));
    QCOMPARE(s->DownloadDir, m_dir->filePath(downloadDir));
}

void TestSettings::secretsMustBePrivate_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("perms");
    QTest::addColumn<bool>("accepted");
    const int owner = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Mode 644, against 600 for the owner alone.
    const int world = owner | int(QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QTest::newRow("private with secret") << "FtpPassword=654321\n"_ba << owner << true;
    QTest::newRow("readable by others with secret") << "FtpPassword=654321\n"_ba << world << false;
    // Mode 640: reading by the group is enough for a refusal, even with others shut out.
    QTest::newRow("readable by group with access code")
        << "ManageAccessCode=abcdef\n"_ba << int(owner | QFileDevice::ReadGroup) << false;
    // Wide permissions alone are no reason to refuse; the file must also hold a secret.
    QTest::newRow("readable by others without secrets") << "AccountName=li\n"_ba << world << true;
}

void TestSettings::secretsMustBePrivate()
{
    QFETCH(QByteArray, text);
    QFETCH(int, perms);
    QFETCH(bool, accepted);
    writeIni(m_dir->filePath(u"config"_s), text, QFileDevice::Permissions(perms));
    auto s = SettingsLoader::load(sources());
    QCOMPARE(s.ok(), accepted);
    if (!accepted) {
        QVERIFY(s.message().contains(u"其他用户也能读取"_s));
        QVERIFY(s.message().contains(u"chmod 600"_s));
        // The message names the file, never the secret.
        QVERIFY(!s.message().contains(u"654321"_s));
        QVERIFY(!s.message().contains(u"abcdef"_s));
    }
}

void TestSettings::badValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("driver") << "DatabaseDriver=MYSQL\n"_ba
                            << u"配置文件中 DatabaseDriver 的值“MYSQL”无效，应为 QSQLITE、QPSQL 或 QODBC。"_s;
    // Beyond 65535; cut to 16 bits it would pass as port 4464, so the range has to be checked on
    // the full number.
    QTest::newRow("port") << "FtpPort=70000\n"_ba
                          << u"配置文件中 FtpPort 的值“70000”无效，应为 1 到 65535 之间的整数。"_s;
    // Just below the lower bound of 1.
    QTest::newRow("connections") << "FtpConnections=0\n"_ba
                                 << u"配置文件中 FtpConnections 的值“0”无效，应为 1 到 8 之间的整数。"_s;
    QTest::newRow("tls mode") << "FtpTls=always\n"_ba
                              << u"配置文件中 FtpTls 的值“always”无效，应为 off、when-offered 或 required。"_s;
    QTest::newRow("bool") << "FtpRequireTls=maybe\n"_ba
                          << u"配置文件中 FtpRequireTls 的值“maybe”无效，应为 true 或 false。"_s;
    // The embedded default takes its account from the login name, but once a server is named the
    // account must be given.
    QTest::newRow("server without account") << "ServerHost=h\n"_ba
                                            << u"配置文件中没有设置 AccountName（本机使用的帐号）。"_s;
    // Code pages that cannot carry a name: unknown ones, and those whose bytes for ASCII
    // are not ASCII (NUL bytes in UTF-16 and UTF-32, EBCDIC, a leading shift).
    for (const char *codePage : {"KLINGON", "GBK//TRANSLIT", "UTF-16", "UTF-32", "WCHAR_T",
                                 "IBM930", "ISO-2022-KR"})
        QTest::addRow("code page %s", codePage)
            << "FtpNameEncoding="_ba + codePage + '\n'
            << u"配置文件中 FtpNameEncoding 的值“%1”不是可用的编码（例如 GB18030、GBK、BIG5），"
               u"请检查 FtpNameEncoding！"_s.arg(QLatin1StringView(codePage));
}

void TestSettings::badValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    writeIni(m_dir->filePath(u"config"_s), text);
    auto s = SettingsLoader::load(sources());
    QVERIFY(!s.ok());
    // The whole text is compared, so a change of wording in the loader must be made in these rows
    // too.
    QCOMPARE(s.message(), message);
}

void TestSettings::odbcStringQuotesValues()
{
    Settings s;
    s.ServerHost = u"db.school"_s;
    s.DatabasePort = 1433;
    s.DatabaseName = u"database"_s;
    s.DatabaseUser = u"sa"_s;
    // Unquoted, the semicolon would end the password and start a second DRIVER entry. Quoted, the
    // value stands in braces with its own closing brace doubled, hence the three at the end: two
    // for the one in the password, one to close.
    s.DatabasePassword = u"p;DRIVER={evil}"_s;
    QCOMPARE(LibraryConnection::odbcConnectionString(s),
             u"DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.school,1433;DATABASE=database;"
             "UID=sa;PWD={p;DRIVER={evil}}}"_s);
    // A leading blank calls for braces as well, though nothing in this value needs doubling.
    s.DatabasePassword = u" leading blank"_s;
    QVERIFY(LibraryConnection::odbcConnectionString(s).endsWith(u"PWD={ leading blank}"_s));
}


void TestSettings::ftpStoreSettings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<FtpTlsMode>("tls");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("nameEncoding");
    const QString gb = u"GB18030"_s;
    QTest::newRow("defaults") << ""_ba << FtpTlsMode::WhenOffered << QString() << gb;
    QTest::newRow("off") << "FtpTls=off\n"_ba << FtpTlsMode::Off << QString() << gb;
    QTest::newRow("when-offered, any case")
        << "FtpTls=When-Offered\n"_ba << FtpTlsMode::WhenOffered << QString() << gb;
    QTest::newRow("required") << "FtpTls=required\n"_ba << FtpTlsMode::Required << QString()
                              << gb;
    QTest::newRow("old FtpRequireTls=true")
        << "FtpRequireTls=true\n"_ba << FtpTlsMode::Required << QString() << gb;
    // false on the old key means when-offered, not off: it only lifts the demand for TLS.
    QTest::newRow("old FtpRequireTls=false")
        << "FtpRequireTls=false\n"_ba << FtpTlsMode::WhenOffered << QString() << gb;
    QTest::newRow("FtpTls wins over FtpRequireTls")
        << "FtpRequireTls=true\nFtpTls=off\n"_ba << FtpTlsMode::Off << QString() << gb;
    QTest::newRow("CA file and code page")
        << "FtpCaFile=/etc/school/ftp.pem\nFtpNameEncoding=GBK\n"_ba << FtpTlsMode::WhenOffered
        << u"/etc/school/ftp.pem"_s << u"GBK"_s;
    // An empty value counts as not set, unlike an unknown code page, which is refused.
    QTest::newRow("empty code page keeps the default")
        << "FtpNameEncoding=\n"_ba << FtpTlsMode::WhenOffered << QString() << gb;
}

void TestSettings::ftpStoreSettings()
{
    QFETCH(QByteArray, text);
    QFETCH(FtpTlsMode, tls);
    QFETCH(QString, caFile);
    QFETCH(QString, nameEncoding);
    // The account goes with the server because a server without one is refused before these values
    // could be compared.
    writeIni(m_dir->filePath(u"config"_s), "ServerHost=school\nAccountName=li\n" + text);
    const Outcome<Settings> loaded = SettingsLoader::load(sources());
    QVERIFY2(loaded.ok(), qPrintable(loaded.message()));
    QCOMPARE(loaded.value().FtpTls, tls);
    QCOMPARE(loaded.value().FtpCaFile, caFile);
    QCOMPARE(loaded.value().FtpNameEncoding, nameEncoding);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
