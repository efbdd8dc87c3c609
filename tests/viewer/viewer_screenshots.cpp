// Screenshots of the viewer for the README, taken under Xvfb with openbox managing the windows,
// as the program runs (shared OpenGL contexts): an FLV lesson in the video control, a 16:9 one
// in the window and in full screen with its bar, an SWF movie in Ruffle, an MP4 in the media
// player with its controls.
// Usage: xvfb-run -a -s "-screen 0 1280x800x24" viewer_screenshots OUTPUT_FOLDER

#include "ViewerTestSupport.h"
#include "WindowManager.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/VideoControlBar.h"
#include "viewer/flash/FlashPlayer.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include "mediaengine/MediaEngine.h"
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Keeps the event loop running while it polls, so loading and playback go on; returns as soon as
// the condition holds, or false at the time limit.
bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// What the X server shows of the window: video and web content included.
bool shoot(QWidget *window, const QString &path)
{
    // Gives the window time to put its latest picture on the screen, which is what gets read.
    QTest::qWait(500);
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    // Saving comes last, so a null or nearly uniform shot counts as a failure and writes no file.
    return !shot.isNull() && distinctColours(shot.toImage()) > 6 && shot.save(path);
}

// ffmpeg's test pattern at 640 x 360 with a tone, as an FLV.
QString wideFlv(const QString &folder, const QString &name)
{
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder);
    ffmpeg.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                               u"-i"_s, u"testsrc2=duration=20:size=640x360:rate=25"_s, u"-f"_s,
                               u"lavfi"_s, u"-i"_s, u"sine=duration=20"_s, u"-c:v"_s, u"flv1"_s,
                               u"-q:v"_s, u"2"_s, u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s,
                               u"-flvflags"_s, u"add_keyframe_index"_s, name});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return u"ffmpeg failed: "_s + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return {};
}

// The control's full-screen window, once shown.
QWidget *fullScreenWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == u"Form1"_s)
            return w;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    IsolatedSettings isolated;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // the manager takes the display before the application connects
    WindowManager manager;
    if (!manager.running()) {
        std::fprintf(stderr, "openbox did not take the display\n");
        return 1;
    }
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: viewer_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(app.arguments().at(1));
    UploadServer server;
    if (const QString problem = server.start(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    for (const QString &problem : {TestMedia::flv(server.folder(), u"第一课 古诗.flv"_s, 20),
                                   TestMedia::swf(server.folder(), u"课件.swf"_s, 20),
                                   TestMedia::mp4(server.folder(), u"实验 演示.mp4"_s, 20),
                                   wideFlv(server.folder(), u"第二课 宽银幕.flv"_s)})
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
    Settings settings;
    settings.UploadBaseUrl = server.uploadBaseUrl();
    int failures = 0;

    {
        Fo fo(ViewerContext{&settings}, u"第一课 古诗.flv"_s);
        fo.resize(640, 520);
        fo.show();
        QWidget *control = fo.reelpane()->control();
        const bool ok = control && waitUntil([&] { return control->property("CurrentTime").toFloat() > 3.0f; }, 20000)
            && shoot(&fo, out.filePath(u"viewer-flv.png"_s));
        failures += ok ? 0 : 1;
    }
    {
        Fo fo(ViewerContext{&settings}, u"第二课 宽银幕.flv"_s);
        fo.resize(800, 560);
        fo.show();
        QWidget *control = fo.reelpane()->control();
        bool ok = control && waitUntil([&] { return control->property("CurrentTime").toFloat() > 3.0f; }, 20000)
            && shoot(&fo, out.filePath(u"video-window.png"_s));
        failures += ok ? 0 : 1;
        // full screen as the bar's button goes there, then the mouse moved so the bar comes up
        ok = control && control->setProperty("FullScreen", true)
            && waitUntil([] { return fullScreenWindow() != nullptr; }, 5000);
        QWidget *full = fullScreenWindow();
        if (ok && full) {
            const QRect area = full->geometry();
            QCursor::setPos(area.center());
            QTest::qWait(100);
            QCursor::setPos(area.center() + QPoint(40, 30));
            const QWidget *bar = fo.reelpane()->bar();
            ok = waitUntil([&] { return bar->isVisible() && bar->window() != &fo; }, 5000);
            QTest::qWait(500);
            const QPixmap shot = full->screen()->grabWindow(0);
            ok = ok && !shot.isNull() && distinctColours(shot.toImage()) > 6
                && shot.save(out.filePath(u"video-fullscreen.png"_s));
        }
        failures += ok ? 0 : 1;
    }
    {
        Fo fo(ViewerContext{&settings}, u"课件.swf"_s);
        fo.resize(640, 520);
        QSignalSpy loaded(fo.flashPlayer(), &FlashPlayer::movieLoaded);
        fo.show();
        const bool ok = (loaded.wait(60000) || !loaded.isEmpty()) && (QTest::qWait(2000), true)
            && shoot(&fo, out.filePath(u"viewer-swf.png"_s));
        failures += ok ? 0 : 1;
    }
    {
        Fo fo(ViewerContext{&settings}, u"实验 演示.mp4"_s);
        fo.resize(640, 520);
        fo.show();
        MediaPlayerView *view = fo.mediaPlayer()->mediaPlayer();
        const bool ok = view && waitUntil([&] { return view->player()->position() > 3000; }, 20000)
            && (view->player()->pause(), shoot(&fo, out.filePath(u"viewer-mp4.png"_s)));
        failures += ok ? 0 : 1;
    }
    std::fprintf(stderr, "%d screenshot(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
