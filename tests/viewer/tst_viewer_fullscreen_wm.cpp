// Full screen under a real window manager (openbox, started by this test on its Xvfb display),
// as a teacher has it: the first full-screen frame is the whole picture, as large as the screen
// allows (and in the viewer as large as the control's area allows), and a full-screen
// window closed by the manager (Alt+F4, or a task bar's close) brings the picture back to the
// viewer as Esc does, after which the bar's button goes full screen again. For the video
// control and the media player alike.
//
// By default the control's movie is built anew on every move into or out of full screen (its
// stream carried over); with --shared-contexts, as the program starts, it stays as it is.

#include "DiscPicture.h"
#include "ShownFrames.h"
#include "ViewerTestSupport.h"
#include "WindowManager.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"
#include "viewer/media/VideoSurface.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QSize ClipSize(640, 360);

// The picture with the control's logo caption (red and yellow letters) painted out.
QImage withoutLogo(QWidget *shown, QImage image)
{
    image = image.convertToFormat(QImage::Format_RGB32);
    for (const QWidget *logo : shown->findChildren<QWidget *>(u"Logo1"_s)) {
        QPainter painter(&image);
        painter.fillRect(QRect(logo->mapTo(shown, QPoint(0, 0)), logo->size()), Qt::black);
    }
    return image;
}

// The disc's height when a clip of that size fills the screen as far as its shape allows.
int wholeDisc(QSize screen, QSize clip)
{
    const QRect video = fittedIn(clip, QRect(QPoint(0, 0), screen));
    return qRound(0.8 * std::min(video.width(), video.height()));
}

QString spans(QRect box)
{
    return u"%1,%2 to %3,%4"_s.arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom());
}

bool isWhole(const QImage &frame, int whole)
{
    const QRect box = discBox(frame);
    // the disc's soft edge, enlarged, takes a pixel or two a side
    const int slack = std::max(4, whole / 50);
    return box.isValid() && qAbs(box.height() - whole) <= slack && qAbs(box.width() - whole) <= slack
        && isDisc(frame.pixelColor(box.center()));
}

QString describe(const QImage &frame)
{
    const QRect box = discBox(frame);
    return box.isValid() ? u"a disc %1 x %2"_s.arg(box.width()).arg(box.height()) : u"no disc"_s;
}

} // namespace

class TestViewerFullScreenWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstFrameIsWhole_data();
    void firstFrameIsWhole();
    void closedByTheWindowManager_data();
    void closedByTheWindowManager();

private:
    // The viewer playing the file, shown, and the bar's full-screen button.
    struct Playing
    {
        std::unique_ptr<Fo> fo;
        QWidget *place = nullptr;
        QToolButton *fullScreen = nullptr;
    };
    Playing open(const QString &name);
    // The visible window that fills the screen: the control's own, or the media player's picture.
    static QWidget *screenWindow(bool control);

    std::unique_ptr<IsolatedSettings> m_private;
    UploadServer m_server;
    Settings m_settings;
};

void TestViewerFullScreenWm::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs under xvfb-run");
    m_private = std::make_unique<IsolatedSettings>();
    QVERIFY(m_private->ok());
    const QString problem = m_server.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const auto &[name, size] : {std::pair{u"课.flv"_s, ClipSize}, std::pair{u"课.mp4"_s, ClipSize},
                                     std::pair{u"四比三.flv"_s, QSize(480, 360)},
                                     std::pair{u"四比三.mp4"_s, QSize(480, 360)}}) {
        const QString made = TestMedia::circle(m_server.folder(), name, size, 30);
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
    m_settings.UploadBaseUrl = m_server.uploadBaseUrl();
}

TestViewerFullScreenWm::Playing TestViewerFullScreenWm::open(const QString &name)
{
    Playing p;
    p.fo = std::make_unique<Fo>(ViewerContext{&m_settings}, name);
    p.fo->resize(640, 480);
    p.fo->show();
    if (!QTest::qWaitForWindowExposed(p.fo.get()))
        return {};
    p.place = name.endsWith(u".flv"_s) ? static_cast<QWidget *>(p.fo->reelpane())
                                       : static_cast<QWidget *>(p.fo->mediaPlayer());
    if (!QTest::qWaitFor([&] { return p.place->findChild<QToolButton *>(u"fullScreen"_s); }, 5000))
        return {};
    p.fullScreen = p.place->findChild<QToolButton *>(u"fullScreen"_s);
    // playing, its picture in the viewer
    const bool shows = QTest::qWaitFor([&] {
        return discBox(withoutLogo(p.place, p.place->grab().toImage())).height() > 100;
    }, 15000);
    return shows ? std::move(p) : Playing{};
}

QWidget *TestViewerFullScreenWm::screenWindow(bool control)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == (control ? u"Form1"_s : u"video"_s))
            return w;
    return nullptr;
}

void TestViewerFullScreenWm::firstFrameIsWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("clip");
    QTest::newRow("video control, 16:9") << u"课.flv"_s << ClipSize;
    QTest::newRow("video control, 4:3") << u"四比三.flv"_s << QSize(480, 360);
    QTest::newRow("media player, 16:9") << u"课.mp4"_s << ClipSize;
    QTest::newRow("media player, 4:3") << u"四比三.mp4"_s << QSize(480, 360);
}

void TestViewerFullScreenWm::firstFrameIsWhole()
{
    QFETCH(QString, name);
    QFETCH(QSize, clip);
    const bool control = name.endsWith(u".flv"_s);
    Playing p = open(name);
    QVERIFY2(p.fo, "the viewer never showed the clip");
    // in the viewer the picture fills the control's area (the player's picture) as far as its
    // shape allows
    const QWidget *area = control ? static_cast<QWidget *>(p.fo->reelpane()->control())
                                  : static_cast<QWidget *>(p.fo->mediaPlayer()->mediaPlayer()->video());
    QVERIFY(area);
    const QRect inWindow = pictureBox(withoutLogo(p.place, p.place->grab().toImage()));
    const QRect windowExpected = fittedIn(clip, QRect(area->mapTo(p.place, QPoint(0, 0)), area->size()));
    QVERIFY2(sameBox(inWindow, windowExpected, 3),
             qPrintable(u"in the viewer the picture spans %1, not %2"_s.arg(spans(inWindow), spans(windowExpected))));
    const QSize screen = p.fo->screen()->geometry().size();
    const int whole = wholeDisc(screen, clip);
    ShownFrames shown([control] { return screenWindow(control); }, 20, withoutLogo);
    const std::vector<QImage> &frames = shown.frames();
    p.fullScreen->click();
    // A movie built anew opens its stream again and shows no picture until then: its first
    // picture is the one to judge. Later frames may have the full-screen bar over them.
    const bool rebuilt = control && !QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts);
    const auto judged = [&] {
        return std::find_if(frames.begin(), frames.end(),
                            [rebuilt](const QImage &f) { return !rebuilt || discBox(f).isValid(); });
    };
    QVERIFY2(QTest::qWaitFor([&] { return judged() != frames.end(); }, 10000),
             qPrintable(u"%1 frames, none with a picture"_s.arg(frames.size())));
    const QImage &frame = *judged();
    const int index = int(judged() - frames.begin());
    QVERIFY2(frame.size() == p.fo->screen()->geometry().size(),
             qPrintable(u"frame %1 is %2 x %3"_s.arg(index).arg(frame.width()).arg(frame.height())));
    QVERIFY2(isWhole(frame, whole), qPrintable(u"frame %1 shows %2; the whole picture, a disc of %3"_s
                                                   .arg(index).arg(describe(frame)).arg(whole)));
    // as large as the screen allows: a 16:9 clip spans the whole width, a 4:3 one the height;
    // judged above the bar's place, where the bar lies over the picture while the mouse moves
    const QWidget *barWindow = p.fullScreen->window();
    QVERIFY(barWindow != p.fo.get());
    const int barTop = barWindow->geometry().top();
    QVERIFY2(barTop > screen.height() / 2, qPrintable(QString::number(barTop)));
    const QRect onScreen = pictureBox(frame.copy(0, 0, frame.width(), barTop));
    QRect screenExpected = fittedIn(clip, QRect(QPoint(0, 0), screen));
    screenExpected.setBottom(std::min(screenExpected.bottom(), barTop - 1));
    QVERIFY2(sameBox(onScreen, screenExpected, 3),
             qPrintable(u"frame %1: the picture spans %2, not %3"_s.arg(index).arg(spans(onScreen), spans(screenExpected))));
}

void TestViewerFullScreenWm::closedByTheWindowManager_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("keys");
    for (const auto &[tag, file] : {std::pair{"video control", u"课.flv"_s}, std::pair{"media player", u"课.mp4"_s}}) {
        QTest::addRow("%s, Alt+F4", tag) << file << true;
        QTest::addRow("%s, a task bar's close", tag) << file << false;
    }
}

void TestViewerFullScreenWm::closedByTheWindowManager()
{
    QFETCH(QString, name);
    QFETCH(bool, keys);
    const bool control = name.endsWith(u".flv"_s);
    Playing p = open(name);
    QVERIFY2(p.fo, "the viewer never showed the clip");
    const int whole = wholeDisc(p.fo->screen()->geometry().size(), ClipSize);
    const auto wholeOnScreen = [&] {
        QWidget *w = screenWindow(control);
        return w && isWhole(withoutLogo(w, w->screen()->grabWindow(w->winId()).toImage()), whole);
    };
    QWidget *bar = p.fullScreen->parentWidget();

    for (int round = 0; round < 2; ++round) {
        p.fullScreen->click();
        QTRY_VERIFY_WITH_TIMEOUT(wholeOnScreen(), 10000);
        QWidget *window = screenWindow(control);
        QVERIFY(window);
        if (keys) {
            // the manager's own key, on the window it has focused
            QTRY_VERIFY(window->isActiveWindow());
            QProcess xdotool;
            xdotool.start(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, u"alt+F4"_s});
            QVERIFY(xdotool.waitForFinished(10000));
            QCOMPARE(xdotool.exitCode(), 0);
        } else {
            QVERIFY(WindowManager::askToClose(window->winId()));
        }
        // the picture is back in the viewer, and the bar under it
        QTRY_VERIFY_WITH_TIMEOUT(!screenWindow(control), 5000);
        QTRY_COMPARE(bar->window(), p.fo.get());
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(discBox(withoutLogo(p.place, p.place->grab().toImage())).height() > 100, 5000);
        QVERIFY(p.fo->isVisible());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
}

int main(int argc, char **argv)
{
    std::vector<char *> args = takeSharedContextsFlag(argc, argv);
    // the manager takes the display before the application connects
    WindowManager manager;
    if (!manager.running()) {
        std::fprintf(stderr, "openbox did not take the display\n");
        return 1;
    }
    QApplication app(argc, argv);
    TestViewerFullScreenWm test;
    return QTest::qExec(&test, int(args.size()), args.data());
}

#include "tst_viewer_fullscreen_wm.moc"
