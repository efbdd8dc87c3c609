// The main window's commands through the real window: toolbar dispatch and its
// yield, the folder lock behind its password, the update window, the mail, web
// and promotional links, the avatar's tool tip, left-button clicks.

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "UpdateServer.h"
#include "base/Clock.h"
#include "shell/ui/Formwl.h"
#include "store/LocalFileStore.h"
#include "utilities/core/LockPasswordStore.h"
#include "utilities/core/PasswordHash.h"
#include "utilities/ui/Forgl.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/FrmUpDate.h"
#include "utilities/ui/UtilityWindows.h"
#include "utilities/ui/forlock.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

// Each row gets a new database, connection, store and window from init, while the temporary home
// and the prompter last for the whole run. The prompter takes the place of message boxes: a test
// queues answers before the command that asks, then reads back what was shown, in order. The
// window is built from the objects declared above it, so it comes last here and goes first in
// cleanup.
class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void indexesOutsideDoNothing_data();
    void indexesOutsideDoNothing();
    void shareButtonsStayDisabled();
    void toolbarYieldsBeforeItsCommand();
    void folderLockDoor_data();
    void folderLockDoor();
    void folderLockAsksEveryTime();
    void passwordChangeWindowFramedOnTop();
    void updateMenuItem();
    void links_data();
    void links();
    void avatarToolTipAndLeftClicks();

private:
    QAction *action(const QString &name) const { return w->findChild<QAction *>(name); }
    QLabel *picture(const QString &name) const { return w->findChild<QLabel *>(name); }
    // "raw:" and what follows goes into the settings file as written, for values QSettings
    // would not write (and would deserialize if it read them).
    void storeClear(const QString &value)
    {
        // Starting without a file means that an empty value leaves nothing stored, and that any
        // other value is the sole entry.
        QFile::remove(LockPasswordStore::fileName());
        if (value.startsWith(u"raw:")) {
            QFile file(LockPasswordStore::fileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // mid(4) drops "raw:". The key "_ ps" stands in the file as "_%20ps", because the
            // settings format escapes the blank.
            file.write("[_System]\n_%20ps=" + value.mid(4).toUtf8() + '\n');
        } else if (!value.isEmpty()) {
            // The value reaches the file at the latest when s is destroyed at the end of this
            // block, before the caller goes on to click anything.
            QSettings s(QSettings::NativeFormat, QSettings::UserScope, LockPasswordStore::applicationName());
            s.setValue(u"_System/_ ps"_s, value);
        }
    }
    void rebuild()
    {
        // The old window has to go first; otherwise make_unique would build the new one while the
        // old one still exists.
        w.reset();
        w = std::make_unique<Formwl>(*settings, *conn, prompter, *store, clock);
        // Addresses are recorded here instead of being handed to the desktop, so links can compare
        // them and no browser or mail program starts.
        w->setUrlOpener([this](const QUrl &url) { opened << url.toString(); });
        w->load();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

    QTemporaryDir m_home;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LibraryConnection> conn;
    std::unique_ptr<Settings> settings;
    ScriptedPrompter prompter;
    SystemClock clock;
    std::unique_ptr<LocalFileStore> store;
    std::unique_ptr<Formwl> w;
    QStringList opened;
};

void TestCommands::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Home and settings folders move into the temporary directory before any window or settings
    // object exists. Without this the tests would delete and rewrite the password of the person
    // running them.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(u".config"_s).toUtf8());
    QDir(m_home.path()).mkpath(u"Desktop"_s);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.filePath(u".config"_s));
}

void TestCommands::init()
{
    // The password is cleared before rebuild, so no row inherits one from the row before. The
    // title is also set before the window is built, since the tests expect it on the prompts.
    storeClear({});
    db = std::make_unique<TestDatabase>();
    // A missing database fails the test here with the reason it gives, before anything tries to
    // connect.
    QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
    settings = std::make_unique<Settings>(db->settings());
    settings->ApplicationTitle = u"资源库"_s;
    conn = db->connect();
    prompter.clear();
    opened.clear();
    store = std::make_unique<LocalFileStore>(QDir(settings->DataDir).filePath(u"store"_s));
    rebuild();
}

void TestCommands::cleanup()
{
    // Users go before what they use: the window, then its connection, then the database behind
    // both.
    w.reset();
    conn.reset();
    db.reset();
}

void TestCommands::indexesOutsideDoNothing_data()
{
    QTest::addColumn<int>("index");
    // The buttons run from 2 to 8. -1 and 0 lie below them, 1 is the separator, and 9 and 100 lie
    // above.
    for (int i : {-1, 0, 1, 9, 100})
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

void TestCommands::indexesOutsideDoNothing()
{
    QFETCH(int, index);
    storeClear(u"lock77"_s); // so that 7 would ask, were it reached
    w->toolbarClicked(index);
    QVERIFY(prompter.shown().isEmpty());
    UtilityWindows &u = w->utilityWindows();
    QVERIFY(!u.forglWindow() && !u.forlockWindow() && !u.updateWindow());
    if (index == 1) {
        QAction *separator = action(u"Toolbar1_1"_s);
        QVERIFY(separator && separator->isSeparator());
    }
}

void TestCommands::shareButtonsStayDisabled()
{
    // The actions are looked up again on each call, so the second check sees their state after the
    // other commands have run.
    auto disabled = [this] {
        return !action(u"Toolbar1_5"_s)->isEnabled() && !action(u"Toolbar1_6"_s)->isEnabled();
    };
    QVERIFY(disabled());
    for (int i = 2; i <= 8; ++i)
        if (i != 5 && i != 6)
            QVERIFY(action(u"Toolbar1_"_s + QString::number(i))->isEnabled());
    // A loopback address keeps the update started by "sj" on this machine.
    settings->UpdatePackageUrl = u"http://127.0.0.1:1/VossfelBOX.rar"_s;
    action(u"Toolbar1_7"_s)->trigger();
    action(u"Toolbar1_4"_s)->trigger();
    action(u"sj"_s)->trigger();
    QVERIFY(disabled());
}

// The order of the two messages is the proof. The timer is queued first, and its message must come
// before the search message although trigger is called directly; a command that ran at once would
// put them the other way round or leave the queued one out.
void TestCommands::toolbarYieldsBeforeItsCommand()
{
    // Something waiting in the event queue runs before the toolbar's command.
    QTimer::singleShot(0, w.get(), [this] { prompter.message(u"排队的事件"_s, u"t"_s, MessageButtons::Ok, MessageIcon::None); });
    action(u"Toolbar1_4"_s)->trigger();
    QCOMPARE(prompter.texts(), (QStringList{u"排队的事件"_s, u"请输入要搜索的资料的关键字！"_s}));
    QCOMPARE(prompter.shown().last().title, u"资源库"_s);
}

void TestCommands::folderLockDoor_data()
{
    QTest::addColumn<QString>("stored"); // "hash:" + password, or a value in clear
    // No value means a cancelled prompt in the "cancelled" row. In the set-up rows it merely fills
    // the column, as nothing is asked there.
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("opens"); // Forgl, forlock, or empty: refused
    using O = std::optional<QString>;
    QTest::newRow("nothing stored: set-up, nothing asked") << QString() << O() << u"Forgl"_s;
    QTest::newRow("right") << u"hash:lock77"_s << O(u"lock77"_s) << u"forlock"_s;
    QTest::newRow("letter case") << u"hash:lock77"_s << O(u"LOCK77"_s) << QString();
    QTest::newRow("leading blank") << u"hash:lock77"_s << O(u" lock77"_s) << QString();
    QTest::newRow("trailing blank") << u"hash:lock77"_s << O(u"lock77 "_s) << QString();
    QTest::newRow("cancelled") << u"hash:lock77"_s << O() << QString();
    QTest::newRow("in clear from an older build") << u"lock77"_s << O(u"lock77"_s) << u"forlock"_s;
    QTest::newRow("in clear, wrong") << u"lock77"_s << O(u"lock7"_s) << QString();
    // Values that are not ours: set-up, as when nothing is stored.
    const QString salt = QString::fromLatin1(QByteArray(16, 's').toBase64());
    const QString hash = QString::fromLatin1(QByteArray(32, 'h').toBase64());
    // Salt and hash are well formed, 16 and 32 bytes in base64, so the count alone makes this
    // value unacceptable. Were it taken for a password, the window would ask instead of going to
    // set-up.
    QTest::newRow("count past the limit: set-up")
        << u"raw:pbkdf2-sha256$10000000$%1$%2"_s.arg(salt, hash) << O() << u"Forgl"_s;
    QTest::newRow("serialized value: set-up")
        << u"raw:@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xff)"_s << O() << u"Forgl"_s;
}

void TestCommands::folderLockDoor()
{
    QFETCH(QString, stored);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, opens);
    // "hash:lock77" becomes a hash of "lock77" made with a count of 1000, which keeps each check
    // short. Other values are stored as they stand, including those with "raw:", which storeClear
    // handles.
    storeClear(stored.startsWith(u"hash:") ? PasswordHash::make(stored.mid(5), 1000) : stored);
    const bool setUp = opens == u"Forgl";
    if (!setUp) // answers not taken would carry over to the next row
        prompter.answerInput(typed);
    // The click goes to the tool button that shows the action, so the path from the mouse to the
    // command is tested as well.
    QTest::mouseClick(w->findChild<QToolBar *>(u"Toolbar1"_s)->widgetForAction(action(u"Toolbar1_7"_s)),
                      Qt::LeftButton);
    UtilityWindows &u = w->utilityWindows();
    if (setUp) {
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(u.forglWindow() && u.forglWindow()->isVisible());
        QVERIFY(!u.forlockWindow());
        return;
    }
    QVERIFY(!prompter.shown().isEmpty());
    const auto &asked = prompter.shown().first();
    QCOMPARE(asked.kind, ScriptedPrompter::Shown::Input);
    QCOMPARE(asked.text, u"请指定权限！"_s);
    QCOMPARE(asked.title, u"资源库"_s);
    QVERIFY(asked.masked);
    QVERIFY(!u.forglWindow());
    // A wrong password and a cancelled prompt end alike: the question, then one refusal, and no
    // window.
    if (opens.isEmpty()) {
        QCOMPARE(prompter.texts(), (QStringList{u"请指定权限！"_s, u"权限不够，不能进行此项操作！"_s}));
        const auto &refused = prompter.shown().last();
        QCOMPARE(refused.title, u"资源库"_s);
        QCOMPARE(refused.icon, MessageIcon::None);
        QCOMPARE(refused.buttons, MessageButtons::Ok);
        QVERIFY(!u.forlockWindow());
        return;
    }
    QCOMPARE(prompter.texts(), QStringList{u"请指定权限！"_s});
    QVERIFY(u.forlockWindow() && u.forlockWindow()->isVisible());
    // Whatever was there before, what stays is a hash.
    QVERIFY(PasswordHash::isHash(LockPasswordStore().storedValue()));
}

// Covers three states of the window: not yet open, already open, and closed again. The password is
// asked in each, which gives the count of 3 at the end, so an open window is no way round the
// question.
void TestCommands::folderLockAsksEveryTime()
{
    storeClear(PasswordHash::make(u"lock77"_s, 1000));
    UtilityWindows &u = w->utilityWindows();
    prompter.answerInput(u"lock77"_s);
    w->toolbarClicked(7);
    QPointer<forlock> first = u.forlockWindow();
    QVERIFY(first);
    prompter.answerInput(u"lock77"_s);
    w->toolbarClicked(7); // asked again; the open window comes forward
    QCOMPARE(u.forlockWindow(), first.data());
    first->close();
    // The pointer turns null when the closed window is deleted, which may need the event loop.
    // Without the wait, the third command could still meet the old window.
    QTRY_VERIFY(first.isNull());
    prompter.answerInput(u"lock77"_s);
    w->toolbarClicked(7);
    QVERIFY(u.forlockWindow());
    QCOMPARE(prompter.texts().count(u"请指定权限！"_s), 3);
}

void TestCommands::passwordChangeWindowFramedOnTop()
{
    storeClear(PasswordHash::make(u"lock77"_s, 1000));
    UtilityWindows &u = w->utilityWindows();
    int ended = 0;
    // Counts requests to end the program. Going from the lock window to the password window closes
    // the first, and that must not count as leaving, so the number stays 0.
    u.setProgramEnd([&] { ++ended; });
    prompter.answerInput(u"lock77"_s);
    w->toolbarClicked(7);
    QVERIFY(u.forlockWindow());
    QTest::mouseClick(u.forlockWindow()->findChild<QPushButton *>(u"Command1"_s), Qt::LeftButton);
    QPointer<Forxg> x = u.forxgWindow();
    QVERIFY(x);
    // The new window is there as soon as the click returns, while the old one may take a few
    // events more to disappear.
    QTRY_VERIFY(!u.forlockWindow());
    QVERIFY(x->windowFlags() & Qt::WindowStaysOnTopHint);
    // Rounded: the corners are outside the window's outline.
    const QRegion outline = x->mask();
    QVERIFY(!outline.isEmpty());
    QVERIFY(!outline.contains(QPoint(0, 0)));
    QVERIFY(outline.contains(QPoint(x->width() / 2, x->height() / 2)));
    QCOMPARE(ended, 0);
}

void TestCommands::updateMenuItem()
{
    UpdateServer server;
    QVERIFY(server.ok());
    QTemporaryDir program;
    settings->ProgramDir = program.path();
    // The answer is asked for in pieces with a delay, so the download's window is still open when
    // the menu item is triggered again. That second trigger must find the same window and not
    // start another.
    settings->UpdatePackageUrl = server.url(u"/slow?size=4000&pieces=4&delay=100"_s);
    QCOMPARE(action(u"sj"_s)->text(), u"升级"_s);
    action(u"sj"_s)->trigger();
    QPointer<FrmUpDate> up = w->utilityWindows().updateWindow();
    QVERIFY(up);
    action(u"sj"_s)->trigger();
    QCOMPARE(w->utilityWindows().updateWindow(), up.data());
    // The window goes away by itself once the package is saved; 20 seconds is the limit for the
    // wait.
    QTRY_VERIFY_WITH_TIMEOUT(up.isNull(), 20000);
    QCOMPARE(prompter.texts(), QStringList{u"升级完成，您可以解压升级包替换原程序"_s});
    // The address ends in "/slow", yet the file is called VossfelBOX.rar: the saved name does not
    // come from the address. The size must equal the 4000 asked for.
    QCOMPARE(QFileInfo(program.filePath(u"VossfelBOX.rar"_s)).size(), 4000);
}

void TestCommands::links_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // empty: nothing opened
    QTest::addColumn<bool>("told");        // a box says what there is instead (its texts: shell_formwl)
    QTest::newRow("em") << u"em"_s << u"SupportMailAddress"_s << u"help@school.cn"_s << u"mailto:help@school.cn"_s << false;
    QTest::newRow("em, no address") << u"em"_s << u"SupportMailAddress"_s << QString() << QString() << true;
    QTest::newRow("gy") << u"gy"_s << u"SiteUrl"_s << u"http://school.cn/about"_s << u"http://school.cn/about"_s << false;
    QTest::newRow("gy, no address") << u"gy"_s << u"SiteUrl"_s << QString() << QString() << true;
    QTest::newRow("Image4") << u"Image4"_s << u"PromoDownloadUrl"_s << u"http://school.cn/movies?id=7"_s
                            << u"http://school.cn/movies?id=7"_s << false;
    QTest::newRow("Image4, no address") << u"Image4"_s << u"PromoDownloadUrl"_s << QString() << QString() << false;
    QTest::newRow("Image4, right button") << u"Image4 right"_s << u"PromoDownloadUrl"_s
                                          << u"http://school.cn/movies"_s << QString() << false;
}

void TestCommands::links()
{
    QFETCH(QString, control);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, told);
    if (setting == u"SupportMailAddress")
        settings->SupportMailAddress = value;
    else if (setting == u"SiteUrl")
        settings->SiteUrl = value;
    else
        settings->PromoDownloadUrl = value;
    if (control.startsWith(u"Image4")) {
        QLabel *image = picture(u"Image4"_s);
        QCOMPARE(image->toolTip(), u"全球最大网络电影点击下载"_s);
        QTest::mouseClick(image, control.endsWith(u"right") ? Qt::RightButton : Qt::LeftButton);
    } else {
        action(control)->trigger();
    }
    QCOMPARE(opened, expected.isEmpty() ? QStringList() : QStringList{expected});
    QCOMPARE(prompter.shown().size(), told ? 1 : 0);
}

void TestCommands::avatarToolTipAndLeftClicks()
{
    QLabel *avatar = picture(u"Image3"_s);
    // Emptied first, so the text waited for below can come only from the mouse move.
    avatar->setToolTip(QString());
    QTest::mouseMove(avatar, QPoint(5, 5));
    QTRY_COMPARE(avatar->toolTip(), u"共享升级"_s);
    settings->ManageAccessCode = u"abcdef"_s;
    QTest::mouseClick(avatar, Qt::RightButton);
    QVERIFY(prompter.shown().isEmpty()); // no avatar change on the right button
    QTest::mouseClick(avatar, Qt::LeftButton);
    // value(0) gives an empty string if nothing was shown, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(prompter.texts().value(0), u"请指定权限！"_s);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
