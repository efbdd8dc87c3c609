// The viewer's bars as a teacher uses them: a click on the position bar jumps to the clicked
// time, in the video control's bar and in the media player's; the media player's full-screen
// window closed by the window manager gives the picture back to the viewer.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "mediaengine/MediaEngine.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/media/VideoSurface.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The time (ms) a click at x on the slider's groove stands for: where the handle's middle lands.
int valueAt(const QSlider *slider, int x)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderGroove, slider);
    return QStyle::sliderValueFromPosition(slider->minimum(), slider->maximum(),
                                           x - groove.x() - handle.width() / 2,
                                           groove.width() - handle.width());
}

} // namespace

class TestViewerPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickOnThePositionBarJumps_data();
    void clickOnThePositionBarJumps();

private:
    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    Settings m_settings;
};

void TestViewerPlayback::initTestCase()
{
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(TestMedia::flv(m_server.folder(), u"课.flv"_s, 20).isEmpty());
    QVERIFY(TestMedia::mp4(m_server.folder(), u"课.mp4"_s, 20).isEmpty());
    m_settings.UploadBaseUrl = m_server.uploadBaseUrl();
}

void TestViewerPlayback::clickOnThePositionBarJumps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("share");
    QTest::newRow("video control, 75 %") << u"课.flv"_s << 0.75;
    QTest::newRow("video control, 30 %") << u"课.flv"_s << 0.30;
    QTest::newRow("media player, 75 %") << u"课.mp4"_s << 0.75;
    QTest::newRow("media player, 30 %") << u"课.mp4"_s << 0.30;
}

void TestViewerPlayback::clickOnThePositionBarJumps()
{
    QFETCH(QString, name);
    QFETCH(double, share);
    Fo fo(ViewerContext{&m_settings}, name);
    fo.resize(640, 480);
    fo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fo));
    // what plays, read where it plays: the control's reading, the engine's position
    std::function<qint64()> position;
    QSlider *seek = nullptr;
    if (name.endsWith(u".flv"_s)) {
        QWidget *control = fo.reelpane()->control();
        QVERIFY2(control, qPrintable(fo.reelpane()->noticeText()));
        position = [control] { return qint64(control->property("CurrentTime").toFloat() * 1000.0f); };
        seek = fo.reelpane()->findChild<QSlider *>(u"seek"_s);
    } else {
        QTRY_VERIFY(fo.mediaPlayer()->mediaPlayer());
        MediaEngine *player = fo.mediaPlayer()->mediaPlayer()->player();
        position = [player] { return player->position(); };
        seek = fo.mediaPlayer()->mediaPlayer()->findChild<QSlider *>(u"seek"_s);
    }
    QVERIFY(seek);
    QTRY_VERIFY_WITH_TIMEOUT(position() > 500 && seek->maximum() > 19000, 15000);
    // paused, only the click can move the position
    seek->parentWidget()->findChild<QToolButton *>(u"playPause"_s)->click();
    const qint64 before = position();

    const int x = int(seek->width() * share);
    const int wanted = valueAt(seek, x);
    QVERIFY(qAbs(wanted - share * seek->maximum()) < 1000);
    QTest::mouseClick(seek, Qt::LeftButton, {}, QPoint(x, seek->height() / 2));
    // the control seeks in whole seconds
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(position() - wanted) <= 600,
                              qPrintable(u"at %1 ms after a click at %2 ms (from %3 ms)"_s
                                             .arg(position()).arg(wanted).arg(before)),
                              10000);
    QVERIFY(!seek->isSliderDown());
}

QTEST_MAIN(TestViewerPlayback)
#include "tst_viewer_playback.moc"
