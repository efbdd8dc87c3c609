// Full screen as a teacher uses it, under Xvfb: the bar comes up along the bottom of the screen
// when the mouse moves and goes, the cursor with it, 2 s after it rests; it drives the video
// there; Esc brings the picture and the bar back to the viewer. For the video control and the
// media player alike.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/FullScreenBar.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/media/VideoSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

class TestViewerFullScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void barComesWithTheMouse_data();
    void barComesWithTheMouse();

private:
    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    Settings m_settings;
};

void TestViewerFullScreen::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::flv(m_server.folder(), u"课.flv"_s, 30).isEmpty());
    QVERIFY(TestMedia::mp4(m_server.folder(), u"课.mp4"_s, 30).isEmpty());
    m_settings.UploadBaseUrl = m_server.uploadBaseUrl();
}

void TestViewerFullScreen::barComesWithTheMouse_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("video control") << u"课.flv"_s;
    QTest::newRow("media player") << u"课.mp4"_s;
}

void TestViewerFullScreen::barComesWithTheMouse()
{
    QFETCH(QString, name);
    Fo fo(ViewerContext{&m_settings}, name);
    fo.resize(640, 480);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    const bool flv = name.endsWith(u".flv"_s);
    QWidget *place = flv ? static_cast<QWidget *>(fo.reelpane()) : fo.mediaPlayer();
    QTRY_VERIFY(place->findChild<QToolButton *>(u"fullScreen"_s));
    QWidget *bar = place->findChild<QToolButton *>(u"fullScreen"_s)->parentWidget();
    auto *playPause = bar->findChild<QToolButton *>(u"playPause"_s);
    QTRY_COMPARE_WITH_TIMEOUT(playPause->toolTip(), u"暂停"_s, 15000);

    bar->findChild<QToolButton *>(u"fullScreen"_s)->click();
    // the window that fills the screen: the control's own, or the media player's picture
    QWidget *screenWindow = nullptr;
    QTRY_VERIFY((screenWindow = [&]() -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (flv ? w->objectName() == u"Form1"_s : w->objectName() == u"video"_s))
                return w;
        return nullptr;
    }()));
    QVERIFY(QTest::qWaitForWindowExposed(screenWindow));
    const QRect screen = fo.screen()->geometry();

    for (int round = 0; round < 2; ++round) {
        QElapsedTimer resting;
        resting.start();
        QTest::mouseMove(screenWindow, QPoint(screenWindow->width() / 2, screenWindow->height() / 3 + round));
        QTRY_VERIFY(bar->isVisible());
        QWidget *carrier = bar->window();
        QVERIFY(carrier != &fo && carrier != screenWindow);
        // along the bottom of the screen, the whole width, above the picture
        QCOMPARE(carrier->geometry().bottom(), screen.bottom());
        QCOMPARE(carrier->width(), screen.width());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), FullScreenBar::HideAfterMs + 3000);
        QVERIFY2(resting.elapsed() >= FullScreenBar::HideAfterMs - 100, qPrintable(QString::number(resting.elapsed())));
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    }

    // the bar drives the video in full screen
    QTest::mouseMove(screenWindow, QPoint(10, 10));
    QTRY_VERIFY(bar->isVisible());
    playPause->click();
    QTRY_COMPARE(playPause->toolTip(), u"播放"_s);

    QTest::keyClick(flv ? screenWindow->focusWidget() : screenWindow, Qt::Key_Escape);
    QTRY_COMPARE(bar->window(), &fo);
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QVERIFY(!screenWindow->isVisible() || !screenWindow->isWindow());
}

QTEST_MAIN(TestViewerFullScreen)
#include "tst_viewer_fullscreen.moc"
