/*
 * Exercises two startup steps in temporary folders: writing a desktop launcher for the program,
 * and registering the component libraries found in its folder. The launcher tests read the file
 * back and compare its text, its permissions and what else lies beside it. The registration test
 * fills a folder from a table of file names and kinds, then checks the returned names against a
 * marker file to which the libraries write.
 */
#include "shell/startup/ComponentRegistration.h"
#include "shell/startup/DesktopShortcut.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the first matching line, or an empty string. A raw line break in the path would cut this
// line short and make the caller's comparison fail.
QString execLine(const QString &text)
{
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(u"Exec="_s))
            return line;
    return {};
}

enum class Kind
{
    Registering,
    WithoutExport,
    NotALibrary
};
using Files = QMap<QString, Kind>;

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestStartupRoutines : public QObject
{
    Q_OBJECT

private slots:
    void launcherWrittenTwiceLeavesOne();
    void launcherQuotesTheProgramPath_data();
    void launcherQuotesTheProgramPath();
    void launcherFailuresLeaveNothingBehind();
    void launcherGoesToTheUsersDesktop();
    void registration_data();
    void registration();
};

// The second write puts another program path into the same folder, so it must replace the first
// launcher, not add one or keep the old text. The character 新 checks that the path is stored as
// UTF-8.
void TestStartupRoutines::launcherWrittenTwiceLeavesOne()
{
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    QVERIFY(writeDesktopShortcut(desktop.path(), u"/opt/old/vossfelArduneTuvello"_s).ok());
    const Status second = writeDesktopShortcut(desktop.path(), u"/opt/新/vossfelArduneTuvello"_s);
    QVERIFY2(second.ok(), qPrintable(second.message()));

    // Hidden files are listed too, so a leftover whose name starts with a dot also fails the
    // comparison.
    const QStringList entries = QDir(desktop.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(entries, QStringList{u"vossfelArduneTuvello.desktop"_s});
    const QString path = desktop.filePath(u"vossfelArduneTuvello.desktop"_s);
    QCOMPARE(QString::fromUtf8(readAll(path)), u"[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Version=1.0\n"
                                               "Name=vossfelArduneTuvello\n"
                                               "Exec=\"/opt/新/vossfelArduneTuvello\"\n"
                                               "Terminal=false\n"_s);
    const auto permissions = QFile::permissions(path);
    QVERIFY(permissions.testFlag(QFile::ExeOwner));
    QVERIFY(permissions.testFlag(QFile::ReadOther));
    QVERIFY(!permissions.testFlag(QFile::WriteOther));
}

void TestStartupRoutines::launcherQuotesTheProgramPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << u"/usr/bin/vat"_s << u"Exec=\"/usr/bin/vat\""_s;
    QTest::newRow("space") << u"/home/u/My Apps/vat"_s << u"Exec=\"/home/u/My Apps/vat\""_s;
    // Each reserved character is escaped twice: quoting puts a backslash before it, and the
    // escaping of string values doubles that backslash. The file therefore holds two backslashes
    // before $, the quote and the backtick.
    QTest::newRow("reserved characters")
        << u"/tmp/a$b\"c`d"_s << u"Exec=\"/tmp/a\\\\$b\\\\\"c\\\\`d\""_s;
    // Quoting turns the one backslash into two, and string escaping turns those into four.
    QTest::newRow("backslash takes four") << u"/tmp/a\\b"_s << u"Exec=\"/tmp/a\\\\\\\\b\""_s;
    QTest::newRow("percent is not a field code") << u"/tmp/100%d"_s << u"Exec=\"/tmp/100%%d\""_s;
    QTest::newRow("line break stays on one line") << u"/tmp/a\nb"_s << u"Exec=\"/tmp/a\\nb\""_s;
}

void TestStartupRoutines::launcherQuotesTheProgramPath()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    const QString text = desktopEntryText(program);
    QCOMPARE(execLine(text), exec);
    QCOMPARE(text.count(u'\n'), 6); // nothing in the path breaks a line
}

void TestStartupRoutines::launcherFailuresLeaveNothingBehind()
{
    QTemporaryDir base;
    const QString missing = base.filePath(u"Desktop"_s);
    const Status none = writeDesktopShortcut(missing, u"/usr/bin/vat"_s);
    QVERIFY(!none.ok());
    QVERIFY(!QFileInfo::exists(missing)); // not created

    // A folder in the launcher's place: the write fails and the folder stays.
    QVERIFY(QDir(base.path()).mkpath(u"taken/vossfelArduneTuvello.desktop"_s));
    const Status blocked = writeDesktopShortcut(base.filePath(u"taken"_s), u"/usr/bin/vat"_s);
    QVERIFY(!blocked.ok());
    QVERIFY(!blocked.message().isEmpty());
    QVERIFY(QFileInfo(base.filePath(u"taken/vossfelArduneTuvello.desktop"_s)).isDir());
    // Folders are not listed here, so an empty list means that no partly written file remains
    // beside the blocking folder.
    QCOMPARE(QDir(base.filePath(u"taken"_s)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestStartupRoutines::launcherGoesToTheUsersDesktop()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    // QVERIFY and QCOMPARE return from the function when they fail, so a scope guard puts the
    // variables back. A null old value means XDG_CONFIG_HOME was not set, which differs from set
    // but empty.
    auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (!oldConfig.isNull())
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });

    WriteDesktopShortcut(); // no desktop folder yet: skipped
    QVERIFY(!QFileInfo::exists(home.filePath(u"Desktop"_s)));

    QVERIFY(QDir(home.path()).mkdir(u"Desktop"_s));
    WriteDesktopShortcut();
    const QString text =
        QString::fromUtf8(readAll(home.filePath(u"Desktop/vossfelArduneTuvello.desktop"_s)));
    // The expected line adds nothing but the quotes, so it assumes that the test program's own
    // path holds no character the launcher escapes.
    QCOMPARE(execLine(text), u"Exec=\""_s + QCoreApplication::applicationFilePath() + u'"');
}

void TestStartupRoutines::registration_data()
{
    QTest::addColumn<Files>("present");
    QTest::addColumn<QStringList>("registered");

    QTest::newRow("none present") << Files{} << QStringList{};
    QTest::newRow("one of seven") << Files{{u"MSCOMCTL.OCX"_s, Kind::Registering}}
                                  << QStringList{u"MSCOMCTL.OCX"_s};
    // Names go in the reverse of the expected order, and QMap sorts them by key, with COMCT332.OCX
    // first. The expected order, which starts with Command.ocx, must come from registerComponents
    // itself.
    Files all;
    for (const QString &name :
         {u"vsflex8u.ocx"_s, u"wmp.dll"_s, u"COMDLG32.OCX"_s, u"COMCT332.OCX"_s, u"MSCOMCTL.OCX"_s,
          u"MSINET.OCX"_s, u"Command.ocx"_s})
        all.insert(name, Kind::Registering);
    QTest::newRow("all seven in order")
        << all
        << QStringList{u"Command.ocx"_s,  u"MSINET.OCX"_s, u"MSCOMCTL.OCX"_s, u"COMCT332.OCX"_s,
                       u"COMDLG32.OCX"_s, u"wmp.dll"_s,    u"vsflex8u.ocx"_s};
    // The two broken files come first in the registration order, so a failure that ended the run
    // would lose the two good ones.
    QTest::newRow("broken ones skipped, the rest registered")
        << Files{{u"Command.ocx"_s, Kind::NotALibrary},
                 {u"MSINET.OCX"_s, Kind::WithoutExport},
                 {u"COMDLG32.OCX"_s, Kind::Registering},
                 {u"vsflex8u.ocx"_s, Kind::Registering}}
        << QStringList{u"COMDLG32.OCX"_s, u"vsflex8u.ocx"_s};
    // Differs from Command.ocx by case alone, so this row relies on a file system that tells cases
    // apart.
    QTest::newRow("names are exact")
        << Files{{u"command.ocx"_s, Kind::Registering}} << QStringList{};
}

void TestStartupRoutines::registration()
{
    QFETCH(Files, present);
    QFETCH(QStringList, registered);

    QTemporaryDir program;
    QVERIFY(program.isValid());
    for (auto it = present.cbegin(); it != present.cend(); ++it) {
        const QString target = program.filePath(it.key());
        switch (it.value()) {
        case Kind::Registering:
            QVERIFY(QFile::copy(QStringLiteral(COMPONENT_WITH_EXPORT), target));
            break;
        case Kind::WithoutExport:
            QVERIFY(QFile::copy(QStringLiteral(COMPONENT_WITHOUT_EXPORT), target));
            break;
        // The braces give the file its own scope, so it is closed and its bytes are written out
        // before registerComponents runs.
        case Kind::NotALibrary: {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("MZ not really a library");
            break;
        }
        }
    }
    // Each row has a new folder, so the marker starts out missing. If nothing registers, readAll
    // gives an empty array and the count is 0.
    const QString marker = program.filePath(u"marker.txt"_s);
    qputenv("VAT_COMPONENT_MARKER", QFile::encodeName(marker));

    QCOMPARE(registerComponents(program.path()), registered);
    // Each registered file's DllRegisterServer ran exactly once.
    QCOMPARE(readAll(marker).count("registered\n"), registered.size());
}

QTEST_GUILESS_MAIN(TestStartupRoutines)
#include "tst_startuproutines.moc"
