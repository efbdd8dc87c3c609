/*
 * Drives frmSplash with a callback standing in for the loading of the main window. Tests of its
 * look stop Timer1 straight after construction, so the steps do not begin; tests of the steps let
 * the event loop run until the splash is deleted, which a QPointer turning null shows. Creating a
 * splash writes a launcher to the desktop, so initTestCase() has to move HOME to a temporary
 * folder first.
 */
#include "shell/framing/WindowFrame.h"
#include "shell/layout/MainWindowLayout.h"
#include "shell/startup/frmSplash.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A label that is not there yields a text that no expectation contains, so the comparison fails
// instead of the test crashing. The window itself must not be null.
QString labelText(QWidget *window, const QString &name)
{
    const auto *label = window->findChild<QLabel *>(name);
    return label ? label->text() : u"<missing>"_s;
}

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadFramesAndWritesTheLauncher();
    void controls_data();
    void controls();
    void threeStepsThenTheMainWindow();
    void mainWindowLoadLettingEventsRunStillRunsOnce();

private:
    QTemporaryDir m_home;
};

void TestSplash::initTestCase()
{
    // The splash writes the launcher to the user's desktop: make that one of ours.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // A config folder set from outside could hold a user-dirs.dirs that names another desktop
    // folder.
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(QDir(m_home.path()).mkdir(u"Desktop"_s));
}

void TestSplash::loadFramesAndWritesTheLauncher()
{
    const QString launcher = m_home.filePath(u"Desktop/vossfelArduneTuvello.desktop"_s);
    // Clears what an earlier splash may have left, so the launcher found below comes from this
    // one.
    QFile::remove(launcher);
    frmSplash splash([] {});
    // No events have run yet, so the counter is still 0. This splash lives on the stack and must
    // not run through its steps, at whose end a splash gets deleted.
    splash.findChild<QTimer *>(u"Timer1"_s)->stop();

    QVERIFY(QFileInfo::exists(launcher));
    QCOMPARE(splash.counter(), 0);
    QVERIFY(!splash.isVisible());
    const int w = MainWindowLayout::twipsToPixels(5880, splash.logicalDpiX());
    const int h = MainWindowLayout::twipsToPixels(2730, splash.logicalDpiY());
    QCOMPARE(splash.size(), QSize(w, h));
    // One more than the window each way: at 96 dpi the window is 392 x 182 and the mask is built
    // for 393 x 183.
    QCOMPARE(splash.mask(), RoundWindowCorners(w + 1, h + 1, 10));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.windowType(), Qt::SplashScreen); // no taskbar entry
    QVERIFY(splash.windowTitle().isEmpty());

    // The frame shows through the background picture's see-through margin,
    // also after repaints.
    for (int pass = 0; pass < 2; ++pass) {
        splash.repaint();
        const QImage shot = splash.grab().toImage();
        QCOMPARE(QColor(shot.pixel(0, h / 2)), QColor(Qt::white));
        QCOMPARE(QColor(shot.pixel(w / 2, 0)), QColor(Qt::white));
        QVERIFY(qGray(shot.pixel(w - 1, h / 2)) < qGray(shot.pixel(w - 9, h / 2)));
    }

    // The background picture follows the client area.
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    splash.setFixedSize(300, 120);
    // The new size may arrive with a later event, so it is waited for before the picture's
    // geometry is read.
    QTRY_COMPARE(splash.size(), QSize(300, 120));
    QCOMPARE(splash.findChild<QLabel *>(u"Image2"_s)->geometry(), QRect(0, 0, 300, 120));
}

void TestSplash::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("bold");

    // The invalid colour marks a picture row: controls() then checks the pixmap and leaves out
    // text, colour and font.
    QTest::newRow("Image1") << u"Image1"_s << QRect(120, 120, 840, 720) << QString() << QColor()
                            << false;
    QTest::newRow("lblMain") << u"lblMain"_s << QRect(1200, 360, 3645, 300) << u"正在校验系统..."_s
                             << QColor(128, 128, 0) << true;
    QTest::newRow("Label1") << u"Label1"_s << QRect(960, 1320, 4365, 300)
                            << u"VossfelArdune提供基于云端网络服务..."_s << QColor(255, 255, 128)
                            << true;
    // Its top, 3435, is beyond the splash's height of 2730, so the label exists and takes text but
    // cannot be seen.
    QTest::newRow("lblSm below the client area")
        << u"lblSm"_s << QRect(120, 3435, 3645, 180) << QString() << QColor(64, 64, 64) << false;
}

void TestSplash::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(bool, bold);

    frmSplash splash([] {});
    splash.findChild<QTimer *>(u"Timer1"_s)->stop();
    QCOMPARE(splash.findChild<QTimer *>(u"Timer1"_s)->interval(), 150);

    const auto *label = splash.findChild<QLabel *>(name);
    QVERIFY(label);
    const qreal dpi = splash.logicalDpiX();
    auto px = [dpi](int t) { return MainWindowLayout::twipsToPixels(float(t), dpi); };
    // Position and size are rounded one by one, as in the layout. At 96 dpi lblMain comes to 80,
    // 24, 243 x 20.
    QCOMPARE(label->geometry(),
             QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
    if (!color.isValid()) {
        QVERIFY(!label->pixmap().isNull());
        return;
    }
    QCOMPARE(label->text(), text);
    QCOMPARE(label->palette().color(QPalette::WindowText), color);
    QCOMPARE(label->font().bold(), bold);
    if (bold)
        QCOMPARE(label->font().pointSize(), 12);
    QVERIFY(!label->autoFillBackground());
}

void TestSplash::threeStepsThenTheMainWindow()
{
    int mainWindowShown = 0;
    QString statusWhileLoading;
    bool visibleWhileLoading = false;
    QPointer<frmSplash> splash;
    // The callback holds the pointer by reference because it is assigned after the constructor
    // returns; a copy taken here would stay null.
    splash = new frmSplash([&] {
        ++mainWindowShown;
        statusWhileLoading = labelText(splash, u"lblMain"_s);
        visibleWhileLoading = splash->isVisible();
    });

    QStringList seen;
    QSignalSpy steps(splash.data(), &frmSplash::stepShown);
    // The spy keeps just the counter, so the label texts are read here, at the moment the step is
    // announced.
    connect(splash.data(), &frmSplash::stepShown, this, [&](int counter) {
        seen << QString::number(counter) + u' ' + labelText(splash, u"lblMain"_s) + u'|' +
                    labelText(splash, u"lblSm"_s);
        if (counter == 1)
            seen << (splash->isVisible() ? u"visible"_s : u"hidden"_s);
    });

    // Nothing in the test deletes the splash; it has to go by itself after its steps, which at 150
    // ms each take about half a second.
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 5000);
    QCOMPARE(steps.size(), 3);
    QCOMPARE(seen, (QStringList{u"1 组件注册...|"_s, u"visible"_s, u"2 正在验证...|"_s,
                                u"3 正在准备启动系统...|............"_s}));
    QCOMPARE(mainWindowShown, 1);
    // Still the second step's text: the main window loads before the third text is set and the
    // third step announced.
    QCOMPARE(statusWhileLoading, u"正在验证..."_s);
    QVERIFY(visibleWhileLoading);
}

void TestSplash::mainWindowLoadLettingEventsRunStillRunsOnce()
{
    // A main window whose load lets events run for longer than three timer
    // periods, as a message box during its load would.
    int mainWindowShown = 0;
    QPointer<frmSplash> splash;
    QList<int> counters;
    splash = new frmSplash([&] {
        ++mainWindowShown;
        QEventLoop loop;
        // 600 ms is four periods of the 150 ms timer, so a timer still running would tick again
        // inside this loop and raise the counter or call the callback a second time.
        QTimer::singleShot(600, &loop, &QEventLoop::quit);
        loop.exec();
        // Read after the loop, so it would show extra ticks; it also needs the splash to be alive
        // still while the main window loads.
        counters << splash->counter();
    });
    QSignalSpy steps(splash.data(), &frmSplash::stepShown);

    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 5000);
    QCOMPARE(mainWindowShown, 1);
    QCOMPARE(counters, QList<int>{3});
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps.last().at(0).toInt(), 3);
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
