// The folder lock window on real temporary folders: names with Chinese, blanks and
// full stops; the locked name "N..", its access bits, and a rename that never
// replaces.

#include "ScriptedPrompter.h"
#include "TableFileSystem.h"
#include "base/LibraryConnection.h"
#include "base/Settings.h"
#include "utilities/core/PosixFolderFileSystem.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/UtilityWindows.h"
#include "utilities/ui/forlock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace Qt::StringLiterals;

namespace {
const QString ComesBackPrivate =
    u"\r\n此处的文件系统记不下它加锁前的访问权限，解密后只有它的所有者可以访问。"_s;
const QString NowPrivate = u"文件夹已解密，但无法恢复它加锁前的访问权限，现在只有它的所有者可以访问：\r\n"_s;
} // namespace

class TestForlock : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void initialState();
    void chooseFolder();
    void lockAndUnlock_data();
    void lockAndUnlock();
    void lockedNameTakenFailsSilently();
    void unlockTakesTheChosenFolder_data();
    void unlockTakesTheChosenFolder();
    void unlockGivesBackTheMode_data();
    void unlockGivesBackTheMode();
    void modeNotGivenBackIsSaid();
    void withoutExtendedAttributesTheFolderComesBackPrivate_data();
    void withoutExtendedAttributesTheFolderComesBackPrivate();
    void notFound_data();
    void notFound();
    void changePasswordOpensForxg();

private:
    // A folder with a file in it, under 资料 A.
    QString makeFolder(const QString &name)
    {
        // mkpath also creates 资料 A on first use. The text written into the file is what content
        // later looks for, to show that the folder came through with its file.
        const QString path = m_root.filePath(u"资料 A/"_s + name);
        QDir().mkpath(path);
        QFile f(path + u"/教案.txt"_s);
        f.open(QIODevice::WriteOnly);
        f.write("第一课");
        return path;
    }
    static unsigned mode(const QString &path)
    {
        struct stat st{};
        // A path that cannot be read gives 01000000, which lies outside the 07777 mask. A missing
        // folder therefore never passes for a locked one, whose mode is 0.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 01000000;
    }
    static QByteArray content(const QString &folder)
    {
        QFile f(folder + u"/教案.txt"_s);
        // A file that cannot be opened gives empty bytes, so a comparison with the lesson text
        // also shows that the folder may be entered again.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QPointer<forlock> open()
    {
        QPointer<forlock> w = new forlock(m_fs, m_prompter, u"lock77"_s, {});
        w->show();
        return w;
    }
    void click(QWidget *w, const QString &button)
    {
        auto *b = w->findChild<QPushButton *>(button);
        // A disabled button would swallow the click without a sign. The check reports it here, but
        // it leaves just this helper, not the test that called it.
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QLineEdit *text1(QWidget *w) const { return w->findChild<QLineEdit *>(u"Text1"_s); }

    QTemporaryDir m_root;
    PosixFolderFileSystem m_fs;
    ScriptedPrompter m_prompter;
};

void TestForlock::init()
{
    QVERIFY(m_root.isValid());
    // This removes the root as well as its content, so the next line makes it again under the same
    // path. Each row then starts without the folders of the one before.
    QDir(m_root.path()).removeRecursively();
    QDir().mkpath(m_root.path());
    m_prompter.clear();
}

void TestForlock::cleanup()
{
    // Locked folders have no access bits; give them back so the folder can go.
    QDirIterator it(m_root.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    ::chmod(QFile::encodeName(m_root.path()).constData(), 0700);
    while (it.hasNext())
        ::chmod(QFile::encodeName(it.next()).constData(), 0700);
}

void TestForlock::initialState()
{
    QPointer<forlock> w = open();
    QCOMPARE(w->windowTitle(), u"Vossfel文件夹保险锁"_s);
    QCOMPARE(text1(w)->text(), u"请点击右边按钮选择要加锁或解锁的文件夹"_s);
    // Locking and unlocking start disabled because no folder has been chosen yet; choosing one and
    // changing the password are open from the start.
    const std::tuple<const char16_t *, const char16_t *, bool> buttons[] = {
        {u"Command6", u"选择文件夹", true}, {u"Command4", u"加锁", false},
        {u"Command5", u"解锁", false}, {u"Command1", u"修改密码", true}};
    for (const auto &[name, caption, enabled] : buttons) {
        auto *b = w->findChild<QPushButton *>(QString::fromUtf16(name));
        QVERIFY(b);
        QCOMPARE(b->text(), QString::fromUtf16(caption));
        QCOMPARE(b->isEnabled(), enabled);
    }
    delete w;
}

void TestForlock::chooseFolder()
{
    const QString folder = makeFolder(u"课件"_s);
    QPointer<forlock> w = open();
    // With no answer queued, the folder prompt counts as cancelled. The text must stay as it was
    // and the lock button disabled.
    click(w, u"Command6"_s); // cancelled
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.shown().first().kind, ScriptedPrompter::Shown::Directory);
    QCOMPARE(m_prompter.shown().first().title, u"选择文件夹："_s);
    QCOMPARE(text1(w)->text(), u"请点击右边按钮选择要加锁或解锁的文件夹"_s);
    QVERIFY(!w->findChild<QPushButton *>(u"Command4"_s)->isEnabled());
    // The answer has to be queued before the click, since the prompt is answered while the click
    // is handled.
    m_prompter.answerFile(folder);
    click(w, u"Command6"_s);
    QCOMPARE(text1(w)->text(), folder);
    QVERIFY(w->findChild<QPushButton *>(u"Command4"_s)->isEnabled());
    QVERIFY(w->findChild<QPushButton *>(u"Command5"_s)->isEnabled());
    delete w;
}

void TestForlock::lockAndUnlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typedSuffix"); // what the teacher adds to the path
    QTest::newRow("Chinese") << u"课件"_s << QString();
    // The name itself ends in a full stop, so its locked form ends in three. Unlocking must take
    // off two and leave "v1.", not strip every stop at the end.
    QTest::newRow("blanks and full stops") << u"第 1.2 课 v1."_s << QString();
    QTest::newRow("trailing separator") << u"课件"_s << u"/"_s;
    QTest::newRow("blanks around the path") << u"课件"_s << u"  "_s;
}

void TestForlock::lockAndUnlock()
{
    QFETCH(QString, name);
    QFETCH(QString, typedSuffix);
    const QString plain = makeFolder(name);
    const QString locked = plain + u".."_s;
    // Read before locking, as the mode is 0 afterwards and could not be compared.
    const unsigned before = mode(plain);

    QPointer<forlock> w = open();
    m_prompter.answerFile(plain);
    click(w, u"Command6"_s);
    // The suffix is added to the chosen path as if typed. The messages below are expected without
    // it, so the separator or the blanks must be dropped before the path is used.
    text1(w)->setText(text1(w)->text() + typedSuffix);
    click(w, u"Command4"_s);
    QCOMPARE(m_prompter.texts().last(), u"加密成功：\r\n"_s + plain);
    QCOMPARE(m_prompter.shown().last().title, u"Vossfel文件保险箱"_s);
    QCOMPARE(m_prompter.shown().last().icon, MessageIcon::Information);
    // The window is deleted some time after the click returns. Waiting for that here also proves
    // that success closes it.
    QTRY_VERIFY(w.isNull()); // done: the window closes
    QVERIFY(!QFileInfo::exists(plain));
    QVERIFY(QFileInfo(locked).isDir());
    QCOMPARE(mode(locked), 0u); // no access bits while locked

    // Unlocked from the name the folder browser shows.
    w = open();
    m_prompter.answerFile(locked);
    click(w, u"Command6"_s);
    text1(w)->setText(text1(w)->text() + typedSuffix);
    click(w, u"Command5"_s);
    // The text shows the name that was looked for: "课件.." plus "./", and none of the typed suffix.
    QCOMPARE(m_prompter.texts().last(), u"解密成功：\r\n"_s + locked + u"./"_s);
    QTRY_VERIFY(w.isNull());
    QVERIFY(!QFileInfo::exists(locked));
    QCOMPARE(mode(plain), before);
    QCOMPARE(content(plain), QByteArray("第一课"));

    // A path typed in its locked form locks the plain folder.
    w = open();
    // "课件../" is cut back to "课件" before locking. Otherwise the lock would look for a folder that
    // was renamed back a moment ago.
    text1(w)->setText(plain + u"../"_s);
    w->LockFolder(true);
    QCOMPARE(m_prompter.texts().last(), u"加密成功：\r\n"_s + plain);
    QVERIFY(QFileInfo(locked).isDir());
    // If the window has already deleted itself, the QPointer is null and this does nothing.
    delete w;
}

void TestForlock::lockedNameTakenFailsSilently()
{
    const QString plain = makeFolder(u"课件"_s);
    const QString locked = makeFolder(u"课件.."_s);
    // makeFolder gave both folders the same text. Changing it in the locked one makes the two
    // distinguishable, so a replaced or swapped folder would show in the comparisons below.
    QFile marker(locked + u"/教案.txt"_s);
    QVERIFY(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
    marker.write("已锁的");
    marker.close();
    // An empty folder of the locked name is not replaced either.
    const QString emptyPlain = makeFolder(u"空"_s);
    // A plain POSIX rename replaces an empty target folder without complaint, so this case needs
    // its own check; a target with files in it would be refused anyway.
    QDir().mkpath(emptyPlain + u".."_s);

    for (const QString &path : {plain, emptyPlain}) {
        QPointer<forlock> w = open();
        text1(w)->setText(path);
        w->LockFolder(true);
        QVERIFY(m_prompter.shown().isEmpty());
        QVERIFY(w->isVisible()); // open for another try
        delete w;
    }
    QCOMPARE(content(plain), QByteArray("第一课"));
    QCOMPARE(content(locked), QByteArray("已锁的"));
    QVERIFY(QFileInfo(emptyPlain + u".."_s).isDir());
    QCOMPARE(content(emptyPlain), QByteArray("第一课"));
    // The failed lock must not leave the plain folder without access bits.
    QVERIFY(mode(plain) != 0u);

    // Unlocking onto a plain name that exists fails the same way.
    QPointer<forlock> w = open();
    // The other direction: "课件.." would become "课件", which is taken.
    text1(w)->setText(locked);
    w->UnlockFolder(false);
    QVERIFY(m_prompter.shown().isEmpty());
    QCOMPARE(content(locked), QByteArray("已锁的"));
    delete w;
}

// A file system that keeps names in every case holds "Unit 3.." and "unit 3.." side by
// side: the chosen one is unlocked, never the other.
void TestForlock::unlockTakesTheChosenFolder_data()
{
    QTest::addColumn<QStringList>("locked");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("unlocked"); // the name afterwards; empty: not found
    const QStringList both{u"Unit 3.."_s, u"unit 3.."_s};
    QTest::newRow("the exact name, capital") << both << u"Unit 3.."_s << u"Unit 3"_s;
    QTest::newRow("the exact name, small") << both << u"unit 3.."_s << u"unit 3"_s;
    // Neither folder matches exactly and both match when case is ignored, so there is no telling
    // which was meant, and nothing is unlocked.
    QTest::newRow("two in other cases") << both << u"UNIT 3.."_s << QString();
    // A single match in another case is accepted, and the result takes the spelling typed: "unit
    // 3.." on disk becomes "UNIT 3".
    QTest::newRow("one in another case") << QStringList{u"unit 3.."_s} << u"UNIT 3.."_s << u"UNIT 3"_s;
}

void TestForlock::unlockTakesTheChosenFolder()
{
    QFETCH(QStringList, locked);
    QFETCH(QString, chosen);
    QFETCH(QString, unlocked);
    // locked by this build: the mode they had is kept with them
    for (const QString &name : locked)
        QCOMPARE(::setxattr(QFile::encodeName(makeFolder(name)).constData(), PosixFolderFileSystem::ModeAttribute,
                            "755", 3, 0),
                 0);
    const QString folder = m_root.filePath(u"资料 A"_s);
    QPointer<forlock> w = open();
    text1(w)->setText(folder + u'/' + chosen);
    w->UnlockFolder(false);
    const QString oldPath = folder + u'/' + chosen + u"./"_s;
    QStringList left = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (unlocked.isEmpty()) {
        QCOMPARE(m_prompter.texts(), QStringList{u"文件没有找到：\r\n"_s + oldPath});
        QVERIFY(w->isVisible());
        delete w;
        QCOMPARE(left, locked);
        return;
    }
    QCOMPARE(m_prompter.texts(), QStringList{u"解密成功：\r\n"_s + oldPath});
    QVERIFY(left.removeOne(unlocked));
    QStringList others = locked;
    others.removeOne(chosen);
    if (others.size() == locked.size()) // the one there was, in another case
        others.clear();
    QCOMPARE(left, others);
    QCOMPARE(content(folder + u'/' + unlocked), QByteArray("第一课"));
}

// Unlocking gives the folder the access it had before locking; a folder whose mode was
// not recorded (locked elsewhere) gets owner-only access, never more.
void TestForlock::unlockGivesBackTheMode_data()
{
    QTest::addColumn<unsigned>("before"); // 0: locked elsewhere, nothing recorded
    QTest::addColumn<unsigned>("after");
    QTest::addColumn<bool>("restored"); // the message says "解密成功"
    QTest::newRow("private") << 0700u << 0700u << true;
    QTest::newRow("group may read") << 0750u << 0750u << true;
    QTest::newRow("everybody may read") << 0755u << 0755u << true;
    // what it had is not known: the teacher is told it is private now
    QTest::newRow("locked elsewhere") << 0u << 0700u << false;
}

void TestForlock::unlockGivesBackTheMode()
{
    QFETCH(unsigned, before);
    QFETCH(unsigned, after);
    QFETCH(bool, restored);
    const QString plain = makeFolder(u"私人"_s);
    const QString locked = plain + u".."_s;
    if (before) {
        QVERIFY(::chmod(QFile::encodeName(plain).constData(), before) == 0);
        QPointer<forlock> w = open();
        text1(w)->setText(plain);
        w->LockFolder(true);
        QCOMPARE(m_prompter.texts().last(), u"加密成功：\r\n"_s + plain);
        delete w;
    } else {
        QVERIFY(QDir().rename(plain, locked));
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    }
    QCOMPARE(mode(locked), 0u);
    QPointer<forlock> w = open();
    text1(w)->setText(locked);
    w->UnlockFolder(false);
    QCOMPARE(m_prompter.texts().last(), (restored ? u"解密成功：\r\n"_s : NowPrivate) + locked + u"./"_s);
    QCOMPARE(m_prompter.shown().last().icon, restored ? MessageIcon::Information : MessageIcon::Warning);
    QTRY_VERIFY(w.isNull()); // done either way: the window closes
    QCOMPARE(mode(plain), after);
    QCOMPARE(content(plain), QByteArray("第一课"));
}

// A folder back under its name that nobody may open yet is no success: the window says
// why, with no "解密成功", and stays open.
void TestForlock::modeNotGivenBackIsSaid()
{
    // The table lets the rename through and then refuses the access change, a pair of results that
    // is hard to bring about on a real disk.
    TableFileSystem fs({u"/d/课件.."_s});
    fs.failAccess = true;
    forlock w(fs, m_prompter, u"lock77"_s, {});
    w.show();
    text1(&w)->setText(u"/d/课件.."_s);
    w.UnlockFolder(false);
    QCOMPARE(m_prompter.texts(),
             QStringList{u"文件夹已改回原名，但无法恢复它加锁前的访问权限（mode refused）：\r\n/d/课件.../"_s});
    // The warning icon sets this half-finished result apart from success and from "not found",
    // which both show the information icon.
    QCOMPARE(m_prompter.shown().first().title, u"Vossfel文件保险箱"_s);
    QCOMPARE(m_prompter.shown().first().icon, MessageIcon::Warning);
    QVERIFY(w.isVisible());
}

// A volume without user extended attributes (ramfs) cannot keep the mode: the lock says the
// folder will come back private to its owner, and the unlock says it is so now.
void TestForlock::withoutExtendedAttributesTheFolderComesBackPrivate_data()
{
    QTest::addColumn<unsigned>("before");
    QTest::newRow("group may read") << 0750u;
    QTest::newRow("everybody may read") << 0755u;
    QTest::newRow("private") << 0700u;
}

void TestForlock::withoutExtendedAttributesTheFolderComesBackPrivate()
{
    QFETCH(unsigned, before);
    const QString volume = m_root.filePath(u"无属性卷"_s);
    QVERIFY(QDir().mkpath(volume));
    if (::mount("none", QFile::encodeName(volume).constData(), "ramfs", 0, "mode=0755") != 0)
        QSKIP(qPrintable(u"a ramfs cannot be mounted here: "_s + QString::fromLocal8Bit(std::strerror(errno))));
    struct Unmount
    {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(volume)};
    const QString plain = volume + u"/教研组 共享"_s;
    QVERIFY(QDir().mkpath(plain));
    QVERIFY(::chmod(QFile::encodeName(plain).constData(), before) == 0);
    // that the volume really keeps no user attribute
    QCOMPARE(::setxattr(QFile::encodeName(plain).constData(), "user.probe", "1", 1, 0), -1);

    QPointer<forlock> w = open();
    text1(w)->setText(plain);
    w->LockFolder(true);
    QCOMPARE(m_prompter.texts(), QStringList{u"加密成功：\r\n"_s + plain + ComesBackPrivate});
    QCOMPARE(m_prompter.shown().last().icon, MessageIcon::Warning);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(mode(plain + u".."_s), 0u);

    w = open();
    text1(w)->setText(plain + u".."_s);
    w->UnlockFolder(false);
    QCOMPARE(m_prompter.texts().last(), NowPrivate + plain + u".../"_s);
    QCOMPARE(m_prompter.shown().last().title, u"Vossfel文件保险箱"_s);
    QCOMPARE(m_prompter.shown().last().icon, MessageIcon::Warning);
    QTRY_VERIFY(w.isNull());
    QCOMPARE(mode(plain), 0700u);
}

void TestForlock::notFound_data()
{
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("relative"); // under the temporary root; empty: the prompt text
    QTest::addColumn<QString>("shown");    // the old path in the message, under the root
    QTest::newRow("lock a missing folder") << true << u"资料 A/没有"_s << u"资料 A/没有"_s;
    // The plain name with "./" added is one full stop short of a locked name, so the existing
    // folder is not taken for a locked one.
    QTest::newRow("unlock a plain folder") << false << u"资料 A/课件"_s << u"资料 A/课件./"_s;
    // The inner folder does exist on disk. Its path runs through a folder that has itself a locked
    // name, and is answered with "not found" all the same.
    QTest::newRow("unlock inside a locked folder") << false << u"锁住../内层.."_s << u"锁住../内层.../"_s;
    // Nothing is typed, so the hint in Text1 is itself taken as the path and comes back in the
    // message.
    QTest::newRow("the prompt text") << true << QString() << QString();
}

void TestForlock::notFound()
{
    QFETCH(bool, lock);
    QFETCH(QString, relative);
    QFETCH(QString, shown);
    makeFolder(u"课件"_s);
    QDir().mkpath(m_root.filePath(u"锁住../内层.."_s));
    QPointer<forlock> w = open();
    if (!relative.isEmpty())
        text1(w)->setText(m_root.filePath(relative));
    if (lock)
        w->LockFolder(true);
    else
        w->UnlockFolder(false);
    // The hint is no path under the root, so it is compared as it stands.
    const QString oldPath = relative.isEmpty() ? u"请点击右边按钮选择要加锁或解锁的文件夹"_s : m_root.filePath(shown);
    QCOMPARE(m_prompter.texts(), QStringList{u"文件没有找到：\r\n"_s + oldPath});
    QCOMPARE(m_prompter.shown().first().title, u"Vossfel文件保险箱"_s);
    QCOMPARE(m_prompter.shown().first().icon, MessageIcon::Information);
    QVERIFY(w->isVisible());
    // The bystander folder must still be there under its plain name, above all in the row that
    // tries to unlock it.
    QVERIFY(QFileInfo(m_root.filePath(u"资料 A/课件"_s)).isDir());
    delete w;
}

void TestForlock::changePasswordOpensForxg()
{
    Settings settings;
    settings.AccountName = u"teacher"_s;
    LibraryConnection connection(settings);
    // The change from the lock window to the password window goes through UtilityWindows, so a
    // bare forlock as in the other tests would not do.
    UtilityWindows windows(settings, connection, m_prompter);
    int framed = 0;
    // Adds up the radii instead of counting calls. The total of 10 checked at the end covers both
    // the radius and the number of framings: a second one with the same radius would make 20.
    windows.setFramer([&](QWidget *, int radius) { framed += radius; });
    windows.showForlock(u"lock77"_s);
    QPointer<forlock> w = windows.forlockWindow();
    QVERIFY(w);
    windows.showForlock(u"lock77"_s); // brought forward, not a second one
    QCOMPARE(windows.forlockWindow(), w.data());
    click(w, u"Command1"_s);
    // The lock window has to be gone before the password window is judged, so the two are not left
    // open side by side.
    QTRY_VERIFY(w.isNull());
    QVERIFY(windows.forxgWindow());
    QVERIFY(windows.forxgWindow()->isVisible());
    QCOMPARE(framed, 10);
}

QTEST_MAIN(TestForlock)
#include "tst_forlock.moc"
