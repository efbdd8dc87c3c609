// What a person sees: video frames and the logo caption on the default (OpenGL) Quick backend
// under Xvfb, and playback that goes on through a full-screen round trip.

#include "Form1.h"
#include "Logo.h"
#include "PlayerView.h"
#include "Reelpane.h"
#include "ReelkitTestSupport.h"

#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Distinct colours on a coarse grid over the rectangle: a test pattern has many, black one.
int distinctColours(const QImage &image, const QRect &area)
{
    // Masking keeps the top four bits of each channel and drops alpha, so 0x12 and 0x1F both count
    // as 0x10 and slight noise adds few colours. A 240 by 240 area gives 30 by 30 samples.
    QSet<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 8)
        for (int x = area.left(); x < area.right(); x += 8)
            colours.insert(image.pixel(x, y) & 0xF0F0F0u);
    return int(colours.size());
}

// Scans every pixel, since thin glyph strokes could slip through an 8-pixel grid. The bounds are
// inclusive because bottom() and right() are the last row and column inside a QRect.
bool hasCaptionColours(const QImage &image, const QRect &area)
{
    bool red = false;
    bool yellow = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red |= c.red() > 200 && c.green() < 60 && c.blue() < 60;
            // Blue must lie between 91 and 169, so neither white (255) nor pure yellow (0) passes.
            yellow |= c.red() > 220 && c.green() > 220 && c.blue() > 90 && c.blue() < 170;
        }
    }
    return red && yellow;
}

} // namespace

// Settings and media server are set up once and shared; each test builds its own host and control.
class TestReelpaneFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsVideoAndCaption();
    void fullScreenRoundTripKeepsPlaying();

private:
    std::unique_ptr<IsolatedSettings> m_settings;
    MediaServer m_media;
};

void TestReelpaneFrames::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip both tests.
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    m_settings = std::make_unique<IsolatedSettings>();
    QVERIFY(m_settings->ok());
    // The temporary QSettings writes its value out when destroyed at the end of this statement,
    // before either test creates a control.
    QSettings(QSettings::UserScope, u"Reelkit"_s, u"Reelkit"_s).setValue(u"LogoCaption"_s, u"教学资源库"_s);
    const QString problem = m_media.start(10);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestReelpaneFrames::showsVideoAndCaption()
{
    QWidget host;
    // The host owns the control and deletes it on leaving the test.
    auto *control = new Reelpane(&host);
    control->resize(480, 400);
    host.resize(480, 400);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(QMetaObject::invokeMethod(control, "PlayMovie",
                                      Q_ARG(QString, m_media.url(u"test.flv"_s).toString())));
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 1.0f, 15000);

    // Centred in the 480 by 400 control: margins of 120 at the sides, 80 above and below.
    const QRect video(120, 80, 240, 240);
    QImage frame;
    // The comma expression grabs afresh on each retry, and the frame that passes is kept for the
    // caption check below.
    QTRY_VERIFY_WITH_TIMEOUT((frame = control->grab().toImage(), distinctColours(frame, video) > 6), 10000);
    const Logo *logo = control->findChild<Logo *>(u"Logo1"_s);
    QVERIFY(logo);
    QVERIFY(logo->x() > 240 && logo->y() < 40); // the top-right corner
    QVERIFY(hasCaptionColours(frame, logo->geometry()));
    QMetaObject::invokeMethod(control, "StopMovie");
}

void TestReelpaneFrames::fullScreenRoundTripKeepsPlaying()
{
    QWidget host;
    auto *control = new Reelpane(&host);
    control->resize(480, 400);
    host.resize(480, 400);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Attached before PlayMovie so that it also records states emitted while opening.
    QSignalSpy states(control, SIGNAL(OnReadyStateChange(QString)));
    QMetaObject::invokeMethod(control, "PlayMovie", Q_ARG(QString, m_media.url(u"test.flv"_s).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > 1.5f, 15000);

    control->setProperty("FullScreen", true);
    Form1 *form = control->fullScreenWindow();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Read once the window is exposed, so the extra second has to play in full screen.
    const float entered = control->CurrentTime();
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > entered + 1.0f, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(distinctColours(form->grab().toImage(), QRect(QPoint(0, 0), form->size())) > 6, 10000);

    const float beforeEsc = control->CurrentTime();
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_COMPARE(control->property("FullScreen").toBool(), false);
    // The form pointer is still used here, so leaving full screen must hide the window, not delete
    // it.
    QVERIFY(!form->isVisible());
    // the stream goes on where it was, not from the start
    QTRY_VERIFY_WITH_TIMEOUT(control->CurrentTime() > beforeEsc + 0.5f, 10000);
    QCOMPARE(control->property("State").toString(), u"Play"_s);
    // Each spy entry holds one emission's arguments; at(0) is the state string.
    for (const auto &s : states)
        QVERIFY(s.at(0).toString() != u"FlvNotFound"_s);
}

QTEST_MAIN(TestReelpaneFrames)
#include "tst_reelpane_frames.moc"
