// The program's own windows stay above the (maximised) main window when the teacher clicks
// it: each is transient for it, under a real window manager (openbox, started by this test
// on its display) and real X clicks (xdotool); the order is the manager's own stacking list.

#include "WindowTestBase.h"
#include "utilities/core/LockPasswordStore.h"
#include "utilities/ui/Forgl.h"
#include "utilities/ui/Forxg.h"
#include "utilities/ui/FrmUpDate.h"
#include "utilities/ui/UtilityWindows.h"
#include "utilities/ui/forlock.h"
#include "viewer/Fo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

enum class Opened { Viewer, LockSetUp, FolderLock, PasswordWindow, Update };

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString hex(WId id)
{
    return u"0x"_s + QString::number(quint64(id), 16);
}

// The ids after "#" of an xprop line such as "NAME(WINDOW): window id # 0x1, 0x2".
QList<WId> windowIds(const QString &line)
{
    QList<WId> ids;
    const qsizetype hash = line.indexOf(u'#');
    if (hash < 0)
        return ids;
    for (const QString &part : line.mid(hash + 1).split(u',', Qt::SkipEmptyParts))
        ids << WId(part.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// Bottom first, as the window manager keeps it.
QList<WId> stacking()
{
    return windowIds(run(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s}));
}

WId transientFor(WId window)
{
    const QList<WId> ids = windowIds(run(u"xprop"_s, {u"-id"_s, hex(window), u"WM_TRANSIENT_FOR"_s}));
    return ids.isEmpty() ? 0 : ids.first();
}

QStringList wmState(WId window)
{
    const QString line = run(u"xprop"_s, {u"-id"_s, hex(window), u"_NET_WM_STATE"_s});
    const qsizetype equals = line.indexOf(u'=');
    QStringList states;
    if (equals >= 0)
        for (const QString &s : line.mid(equals + 1).split(u',', Qt::SkipEmptyParts))
            states << s.trimmed();
    return states;
}

// The click has been taken: nothing but the main window's own windows lies above it.
bool raisedOverOthers(WId main)
{
    const QList<WId> order = stacking();
    const qsizetype at = order.indexOf(main);
    if (at < 0)
        return false;
    for (qsizetype i = at + 1; i < order.size(); ++i)
        if (transientFor(order.at(i)) != main)
            return false;
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Opened)

class TestWindowStacking : public WindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(usePrivateHome());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.filePath(u".config"_s));
        QVERIFY2(!windowIds(run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s})).isEmpty(),
                 "no window manager on the display");
    }
    void init()
    {
        QFile::remove(LockPasswordStore::fileName());
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->unavailable().isEmpty(), qPrintable(db->unavailable()));
        db->insertFolder(0, u"语文"_s, u"teacher"_s);
        QVERIFY(db->insertFile(u"teacher"_s, u"板书.png"_s, u"语文teacher\\语文"_s));
        settings = std::make_unique<Settings>(db->settings());
        // nobody listens: the update fails at once and its window stays open
        settings->UpdatePackageUrl = u"http://127.0.0.1:1/VossfelBOX.rar"_s;
        QVERIFY(openWindow());
        w->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(w->windowState() & Qt::WindowMaximized, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stacking().contains(w->winId()), 10000);
    }
    void cleanup()
    {
        // the main window takes its windows with it
        closeWindow();
        QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void staysAboveTheMainWindowWhenItIsClicked_data()
    {
        QTest::addColumn<Opened>("opened");
        QTest::addColumn<bool>("aboveEverything"); // over other programs too, by design
        QTest::newRow("viewer Fo") << Opened::Viewer << false;
        QTest::newRow("lock set-up Forgl") << Opened::LockSetUp << false;
        QTest::newRow("folder lock forlock") << Opened::FolderLock << false;
        QTest::newRow("password window Forxg") << Opened::PasswordWindow << true;
        QTest::newRow("update window FrmUpDate") << Opened::Update << false;
    }
    void staysAboveTheMainWindowWhenItIsClicked()
    {
        QFETCH(Opened, opened);
        QFETCH(bool, aboveEverything);
        QWidget *window = open(opened);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const WId main = w->winId();
        const WId own = window->winId();
        QTRY_VERIFY_WITH_TIMEOUT(stacking().contains(own), 10000);
        // the manager gave it the focus, so the main window's taking it back shows the click
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 10000);

        // a real click on the main window's status bar, where the window does not lie
        const QStatusBar *bar = w->findChild<QStatusBar *>();
        QVERIFY(bar);
        QPoint at;
        for (int tenth = 1; tenth < 10 && at.isNull(); ++tenth) {
            const QPoint p = bar->mapToGlobal(QPoint(bar->width() * tenth / 10, bar->height() / 2));
            if (!window->frameGeometry().adjusted(-10, -10, 10, 10).contains(p))
                at = p;
        }
        QVERIFY2(!at.isNull(), "the window covers the whole status bar");
        run(u"xdotool"_s, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                           u"click"_s, u"1"_s});
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(raisedOverOthers(main), 10000);

        QCOMPARE(transientFor(own), main);
        QCOMPARE(window->parentWidget(), w.get());
        const QList<WId> order = stacking();
        QVERIFY2(order.indexOf(own) > order.indexOf(main),
                 qPrintable(u"stacking %1, main %2, window %3"_s.arg(
                     [&] {
                         QStringList s;
                         for (WId id : order)
                             s << hex(id);
                         return s.join(u' ');
                     }(),
                     hex(main), hex(own))));
        // its own entry in a task bar, and over other programs only where it always was
        const QStringList state = wmState(own);
        QVERIFY2(!state.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s), qPrintable(state.join(u' ')));
        QCOMPARE(state.contains(u"_NET_WM_STATE_ABOVE"_s), aboveEverything);
    }

private:
    QWidget *open(Opened opened)
    {
        UtilityWindows &u = w->utilityWindows();
        switch (opened) {
        case Opened::Viewer: {
            QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                              tree()->visualItemRect(tree()->topLevelItem(0)).center());
            if (!QTest::qWaitFor([this] { return grid()->model()->rowCount() == 1; }, 10000))
                return nullptr;
            const QPoint cell = grid()->visualRect(grid()->model()->index(0, 0)).center();
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell);
            return w->findChild<Fo *>();
        }
        case Opened::LockSetUp:
            w->toolbarClicked(7);
            return u.forglWindow();
        case Opened::FolderLock:
        case Opened::PasswordWindow: {
            QSettings(QSettings::NativeFormat, QSettings::UserScope, LockPasswordStore::applicationName())
                .setValue(u"_System/_ ps"_s, u"lock77"_s);
            prompter.answerInput(u"lock77"_s);
            w->toolbarClicked(7);
            if (opened == Opened::FolderLock || !u.forlockWindow())
                return u.forlockWindow();
            QWidget *lock = u.forlockWindow();
            lock->findChild<QPushButton *>(u"Command1"_s)->click(); // "修改密码"
            return u.forxgWindow();
        }
        case Opened::Update:
            w->findChild<QAction *>(u"sj"_s)->trigger();
            return u.updateWindow();
        }
        return nullptr;
    }
};

// The window manager runs on the display before the application connects to it, so Qt
// sees what the manager supports from its start.
int main(int argc, char **argv)
{
    pid_t manager = 0;
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char *managerArgs[] = {program, noSession, nullptr};
    if (posix_spawnp(&manager, program, nullptr, nullptr, managerArgs, environ) != 0) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool managed = false;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        managed = std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#'") == 0;
        if (!managed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 1;
    if (managed) {
        QApplication app(argc, argv);
        TestWindowStacking test;
        status = QTest::qExec(&test, argc, argv);
    } else {
        std::fprintf(stderr, "openbox did not take the display\n");
    }
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
    return status;
}

#include "tst_windowstacking.moc"
