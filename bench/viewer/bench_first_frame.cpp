// Opening an FLV lesson to its first video frame, each opening in a fresh process: the viewer
// (Fo, the video control found by its ProgID), the control alone, and two yardsticks on the
// same loopback address: the bare engine (libmpv drawing into memory, no Qt at all) and a bare
// QMediaPlayer with a video widget (the former engine). A second opening in the same program
// shows what a warm viewer costs, and an opening after the video warmer has made the path ready
// (as the program does once a listing shows a video) what the first lesson costs a teacher who
// looked at the listing a moment; the plain first opening is one double-clicked before that.
// An MP4 lesson goes the same ways through the media player, against the bare engine on it.
// The Qt sides start their clock with a window already on screen, as the program has its main
// window when a file is double-clicked. Rounds alternate; medians and ratios are printed. Run
// under a display (xvfb-run -a on a machine without one) and a sound server, as a teacher's
// machine has: without one, every side waits on libmpv trying each sound output in turn.

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "videoctl/host/ComponentFactory.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/VideoWarmer.h"
#include "viewer/media/MediaPane.h"
#include "viewer/media/MediaPlayerView.h"
#include "mediaengine/MediaEngine.h"
#include "support/Timing.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QFile>
#include <QThread>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 15;

// Runs the event loop until done() says so, or the time is up; the elapsed milliseconds.
double waitFor(const QElapsedTimer &clock, const std::function<bool()> &done, int limit = 20000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limit)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done() ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
}

// Waits for the first picture the video control's engine draws.
double firstControlFrame(const QElapsedTimer &clock, const std::function<QWidget *()> &control)
{
    return waitFor(clock, [&] {
        QWidget *pane = control();
        auto *quick = pane ? pane->findChild<QQuickWidget *>() : nullptr;
        // the control's library has its own copy of the engine's class: known by its properties
        QObject *engine = quick && quick->rootObject()
            ? quick->rootObject()->findChild<QObject *>(u"ns"_s) : nullptr;
        return engine && engine->property("framesShown").toInt() > 0;
    });
}

// Fo opened for the name, to the first frame of its player: the control for an FLV, the
// media player for an MP4.
double viewerRound(const Settings &settings, const QString &name)
{
    QElapsedTimer clock;
    clock.start();
    auto fo = std::make_unique<Fo>(ViewerContext{&settings}, name);
    fo->resize(640, 480);
    fo->show();
    const double ms = name.endsWith(u".flv"_s)
        ? firstControlFrame(clock, [&] { return fo->reelpane()->control(); })
        : waitFor(clock, [&] {
              const MediaPlayerView *view = fo->mediaPlayer()->mediaPlayer();
              return view && view->player()->framesShown() > 0;
          });
    fo.reset();
    return ms;
}

// The control alone, made by its ProgID in a plain window: what the viewer adds to it.
double controlRound(const QUrl &address)
{
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(640, 480);
    const auto control = ComponentFactory::createControl(ReelpaneSlot::ProgId, &window);
    if (!control)
        return -1.0;
    control.value()->resize(640, 480);
    window.show();
    QMetaObject::invokeMethod(control.value(), "PlayMovie",
                              Q_ARG(QString, address.toString(QUrl::FullyEncoded)));
    return firstControlFrame(clock, [&] { return control.value(); });
}

// The yardstick: libmpv alone, drawing its first picture into memory as the control's engine
// does, with nothing of Qt around it.
double bareEngineRound(const QUrl &address)
{
    QElapsedTimer clock;
    clock.start();
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *core = mpv_create();
    if (!core)
        return -1.0;
    // what the engine's own core is spared too: configuration, scripts, the built-in Lua pages,
    // sound outputs other than the desktop's
    for (auto [name, value] : {std::pair{"config", "no"}, std::pair{"vo", "libmpv"},
                               std::pair{"audio-fallback-to-null", "yes"}, std::pair{"ytdl", "no"},
                               std::pair{"load-scripts", "no"}, std::pair{"osc", "no"},
                               std::pair{"load-stats-overlay", "no"}, std::pair{"load-osd-console", "no"},
                               std::pair{"ao", "pipewire,pulse,alsa"}})
        mpv_set_option_string(core, name, value);
    mpv_initialize(core);
    char api[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param create[] = {{MPV_RENDER_PARAM_API_TYPE, api}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context *render = nullptr;
    if (mpv_render_context_create(&render, core, create) < 0) {
        mpv_terminate_destroy(core);
        return -1.0;
    }
    const QByteArray url = address.toEncoded();
    const char *load[] = {"loadfile", url.constData(), nullptr};
    mpv_command(core, load);
    std::vector<unsigned char> pixels(size_t(240) * 200 * 4 + 64);
    double ms = -1.0;
    while (clock.elapsed() < 20000) {
        mpv_wait_event(core, 0.005);
        if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME))
            continue;
        int size[2] = {240, 200};
        char format[] = "rgb0";
        size_t stride = 240 * 4;
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size}, {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_render(render, params) >= 0) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    mpv_render_context_free(render);
    mpv_terminate_destroy(core);
    return ms;
}

// The former engine: a bare QMediaPlayer and video widget in a window of the same size.
double qtPlayerRound(const QUrl &address)
{
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(640, 480);
    auto *video = new QVideoWidget(&window);
    video->resize(640, 480);
    QMediaPlayer player;
    player.setVideoOutput(video);
    bool framed = false;
    QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, &window,
                     [&](const QVideoFrame &frame) { framed |= frame.isValid(); });
    window.show();
    player.setSource(address);
    player.play();
    const double ms = waitFor(clock, [&] { return framed; });
    player.stop();
    return ms;
}

// The viewer opened and closed once, then opened again in the same program: the second opening.
double warmViewerRound(const Settings &settings, const QString &name)
{
    if (viewerRound(settings, name) < 0)
        return -1.0;
    return viewerRound(settings, name);
}

// The warmer told of a listing with the lesson, left to finish, then the viewer opened: the
// first opening once the path is ready. longestGap: the longest wait between two turns of the
// event loop while it warmed, what the grid would have felt.
double aheadViewerRound(const Settings &settings, const QString &name, double &longestGap)
{
    VideoWarmer warmer;
    warmer.setIdleDelay(100);
    QElapsedTimer gaps;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &warmer, [&] {
        longest = std::max(longest, gaps.restart());
    });
    warmer.noticeNames({u"课件.swf"_s, name});
    QElapsedTimer clock;
    clock.start();
    gaps.start();
    tick.start(1);
    const VideoWarmer::Path path = *VideoWarmer::pathFor(name);
    if (waitFor(clock, [&] { return warmer.state(path) != VideoWarmer::State::Cold
                                    && warmer.state(path) != VideoWarmer::State::Warming; }) < 0
        || warmer.state(path) != VideoWarmer::State::Warm)
        return -1.0;
    tick.stop();
    longestGap = double(longest);
    return viewerRound(settings, name);
}

// What the program has made by the time a teacher double-clicks a file: a window on screen
// with Chinese text and a button, so fonts and the window system are up before the clock starts.
bool showStandInMainWindow(QWidget &window)
{
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(u"教学资源库 课件.flv 2026-12-18"_s));
    auto *button = new QPushButton(u"存储"_s);
    button->setFont(QFont(u"宋体"_s));
    layout->addWidget(button);
    window.show();
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    QCoreApplication::processEvents();
    return exposed;
}

// A sound server of the bench's own with a null sink, when the machine has none running and
// has PulseAudio: a teacher's machine plays into one. Its runtime folder is handed to every
// opening through the environment. Says what the openings play into.
QString startSoundServer(QProcess &server, QTemporaryDir &runtime)
{
    QProcess probe;
    probe.start(u"pactl"_s, {u"info"_s});
    if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        return u"the machine's sound server"_s;
    if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty() || !runtime.isValid())
        return u"none (every opening waits on libmpv trying each sound output)"_s;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(u"pulseaudio"_s, {u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"-n"_s,
                                   u"--load=module-null-sink sink_name=speakers"_s,
                                   u"--load=module-native-protocol-unix"_s, u"--log-level=error"_s});
    const QString socket = QDir(runtime.path()).filePath(u"pulse/native"_s);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(socket) && clock.elapsed() < 10000 && server.state() != QProcess::NotRunning)
        QThread::msleep(20);
    return QFileInfo::exists(socket) ? u"a PulseAudio server of the bench's own, null sink"_s
                                     : u"none (PulseAudio did not start)"_s;
}

// One side, one opening, in a fresh process.
int measureOne(const QString &side, const QString &uploadBaseUrl)
{
    QWidget mainWindow;
    if (!side.startsWith(u"engine"_s) && !showStandInMainWindow(mainWindow))
        std::_Exit(1);
    Settings settings;
    settings.UploadBaseUrl = uploadBaseUrl;
    // "viewer", "ahead", "warm" and "engine" open the FLV; with " mp4" the MP4
    const bool mp4 = side.endsWith(u" mp4"_s);
    const QString kind = side.section(u' ', 0, 0);
    const QString name = mp4 ? u"lesson.mp4"_s : u"lesson.flv"_s;
    const QUrl address(uploadBaseUrl + name);
    double longestGap = -1.0;
    const auto round = [&] {
        if (kind == u"viewer"_s)
            return viewerRound(settings, name);
        if (kind == u"warm"_s)
            return warmViewerRound(settings, name);
        if (kind == u"ahead"_s)
            return aheadViewerRound(settings, name, longestGap);
        if (kind == u"control"_s)
            return controlRound(address);
        return kind == u"engine"_s ? bareEngineRound(address) : qtPlayerRound(address);
    };
    const double ms = round();
    std::printf("%.3f %.0f\n", ms, longestGap);
    std::fflush(stdout);
    std::_Exit(ms < 0 ? 1 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    const bool child = argc == 4 && qstrcmp(argv[1], "--one") == 0;
    // the control is registered here, not in the user's settings; children inherit it
    std::unique_ptr<IsolatedSettings> isolated = child ? nullptr : std::make_unique<IsolatedSettings>();
    // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (child)
        return measureOne(app.arguments().at(2), app.arguments().at(3));
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(u"Reelkit"_s);
    if (const Status registered = ComponentFactory::registerLibrary(library); !registered) {
        std::fprintf(stderr, "%s\n", qPrintable(registered.message()));
        return 1;
    }

    QTemporaryDir soundRuntime;
    QProcess soundServer;
    const QString sound = startSoundServer(soundServer, soundRuntime);
    std::printf("sound output: %s\n", qPrintable(sound));
    UploadServer server;
    if (const QString problem = server.start(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    for (const QString &problem : {TestMedia::flv(server.folder(), u"lesson.flv"_s, 20),
                                   TestMedia::mp4(server.folder(), u"lesson.mp4"_s, 20)}) {
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
    }
    std::vector<double> warmingGaps;
    const auto runOne = [&](const QString &side) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(app.applicationFilePath(), {u"--one"_s, side, server.uploadBaseUrl()});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return -1.0;
        const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() == 2 && figures.at(1).toDouble() >= 0)
            warmingGaps.push_back(figures.at(1).toDouble());
        return figures.first().toDouble();
    };

    const QStringList sides{u"viewer"_s, u"ahead"_s, u"warm"_s, u"control"_s, u"engine"_s,
                            u"qtplayer"_s, u"viewer mp4"_s, u"ahead mp4"_s, u"warm mp4"_s,
                            u"engine mp4"_s};
    std::vector<std::vector<double>> times(size_t(sides.size()));
    std::vector<int> missed(size_t(sides.size()), 0);
    for (int round = 0; round < Rounds; ++round) {
        std::printf("  round %d:", round + 1);
        for (qsizetype i = 0; i < sides.size(); ++i) {
            const double ms = runOne(sides.at(i));
            std::printf(" %s %.1f ms%s", qPrintable(sides.at(i)), ms, i + 1 < sides.size() ? "," : "\n");
            std::fflush(stdout);
            // a round without a frame in 20 s is counted and left out of the medians
            if (ms < 0)
                ++missed[size_t(i)];
            else
                times[size_t(i)].push_back(ms);
        }
    }
    for (const auto &list : times) {
        if (list.empty()) {
            std::fprintf(stderr, "no frame at all: is a display there (xvfb-run -a)?\n");
            return 1;
        }
    }
    const double viewer = median(times[0]);
    const double ahead = median(times[1]);
    const double warm = median(times[2]);
    const double engine = median(times[4]);
    const double qtPlayer = median(times[5]);
    std::printf("FLV over loopback HTTP, opening to first video frame (fresh process each), median of %d:\n", Rounds);
    std::printf("  viewer (Fo, Reelpane by ProgID)    %8.1f ms\n", viewer);
    std::printf("  viewer, path warmed ahead          %8.1f ms\n", ahead);
    std::printf("  viewer, second opening in program  %8.1f ms\n", warm);
    std::printf("  control alone (by ProgID)          %8.1f ms\n", median(times[3]));
    std::printf("  bare engine (libmpv, no Qt)        %8.1f ms\n", engine);
    std::printf("  bare QMediaPlayer + QVideoWidget   %8.1f ms\n", qtPlayer);
    std::printf("  openings without a frame in 20 s  ");
    for (qsizetype i = 0; i < sides.size(); ++i)
        std::printf(" %s %d%s", qPrintable(sides.at(i)), missed[size_t(i)], i + 1 < sides.size() ? "," : "\n");
    std::printf("  longest gap in the event loop while warming: %.0f ms (median %.0f)\n",
                warmingGaps.empty() ? -1.0 : *std::max_element(warmingGaps.begin(), warmingGaps.end()),
                warmingGaps.empty() ? -1.0 : median(warmingGaps));
    std::printf("  ratio viewer / bare engine         %8.2f\n", viewer / engine);
    std::printf("  ratio warmed ahead / bare engine   %8.2f\n", ahead / engine);
    std::printf("  ratio second opening / bare engine %8.2f\n", warm / engine);
    std::printf("  ratio viewer / bare QMediaPlayer   %8.2f\n", viewer / qtPlayer);
    const double viewerMp4 = median(times[6]);
    const double aheadMp4 = median(times[7]);
    const double warmMp4 = median(times[8]);
    const double engineMp4 = median(times[9]);
    std::printf("MP4 (the media player), the same way:\n");
    std::printf("  viewer (Fo, media player)          %8.1f ms\n", viewerMp4);
    std::printf("  viewer, path warmed ahead          %8.1f ms\n", aheadMp4);
    std::printf("  viewer, second opening in program  %8.1f ms\n", warmMp4);
    std::printf("  bare engine (libmpv, no Qt)        %8.1f ms\n", engineMp4);
    std::printf("  ratio viewer / bare engine         %8.2f\n", viewerMp4 / engineMp4);
    std::printf("  ratio warmed ahead / bare engine   %8.2f\n", aheadMp4 / engineMp4);
    std::printf("  ratio second opening / bare engine %8.2f\n", warmMp4 / engineMp4);
    soundServer.terminate();
    soundServer.waitForFinished(3000);
    return 0;
}
