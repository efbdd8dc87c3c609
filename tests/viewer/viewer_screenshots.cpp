// Screenshots of the viewer for the README, taken under Xvfb: an FLV lesson in the video
// control, an SWF movie in Ruffle, an MP4 in the media player with its controls.
// Usage: xvfb-run -a -s "-screen 0 1280x800x24" viewer_screenshots OUTPUT_FOLDER

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/flash/FlashPlayer.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"

#include <QApplication>
#include <QDir>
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

} // namespace

int main(int argc, char **argv)
{
    IsolatedSettings isolated;
    QApplication app(argc, argv);
    // QApplication has already removed the options it handles itself, leaving the program name and
    // the folder. The folder is not created here; if it does not exist, saving fails and the shot
    // is counted as failed.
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
                                   TestMedia::mp4(server.folder(), u"实验 演示.mp4"_s, 20)})
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
    Settings settings;
    settings.UploadBaseUrl = server.uploadBaseUrl();
    int failures = 0;

    {
        // Each viewer lives in its own block, so it is destroyed before the next one opens and
        // cannot cover it in a screen grab.
        Fo fo(ViewerContext{&settings}, u"第一课 古诗.flv"_s);
        fo.resize(640, 520);
        fo.show();
        QWidget *control = fo.reelpane()->control();
        // CurrentTime is in seconds, unlike the engine position used for the MP4, which is in
        // milliseconds. A missing control ends the chain before the lambda could use it.
        const bool ok = control && waitUntil([&] { return control->property("CurrentTime").toFloat() > 3.0f; }, 20000)
            && shoot(&fo, out.filePath(u"viewer-flv.png"_s));
        failures += ok ? 0 : 1;
    }
    {
        Fo fo(ViewerContext{&settings}, u"课件.swf"_s);
        fo.resize(640, 520);
        // Connected before show() so that an early signal is recorded too. wait() notices only new
        // signals, which is why the recorded list is checked after it.
        QSignalSpy loaded(fo.flashPlayer(), &FlashPlayer::movieLoaded);
        fo.show();
        // The comma expression lets the movie run for two seconds and then yields true, so the
        // chain goes on to the shot.
        const bool ok = (loaded.wait(60000) || !loaded.isEmpty()) && (QTest::qWait(2000), true)
            && shoot(&fo, out.filePath(u"viewer-swf.png"_s));
        failures += ok ? 0 : 1;
    }
    {
        Fo fo(ViewerContext{&settings}, u"实验 演示.mp4"_s);
        fo.resize(640, 520);
        fo.show();
        MediaPlayerView *view = fo.mediaPlayer()->mediaPlayer();
        // Pausing first holds the picture still during the delay inside shoot(), whose result is
        // the value of the comma expression.
        const bool ok = view && waitUntil([&] { return view->player()->position() > 3000; }, 20000)
            && (view->player()->pause(), shoot(&fo, out.filePath(u"viewer-mp4.png"_s)));
        failures += ok ? 0 : 1;
    }
    std::fprintf(stderr, "%d screenshot(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
