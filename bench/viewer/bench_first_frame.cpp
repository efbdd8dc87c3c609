// Opening an FLV lesson in the viewer, to its first video frame, against a bare QMediaPlayer
// with a video widget on the same loopback address. Rounds alternate; medians and their
// ratio are printed. Run under a display (xvfb-run -a on a machine without one).

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "viewer/Fo.h"
#include "videoctl/host/ComponentFactory.h"
#include "viewer/ReelpaneSlot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 7;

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

// Waits for the first frame in the video control's own video sink.
double firstControlFrame(const QElapsedTimer &clock, const std::function<QWidget *()> &control)
{
    bool framed = false;
    QVideoSink *sink = nullptr;
    return waitFor(clock, [&] {
        if (!sink) {
            QWidget *pane = control();
            auto *quick = pane ? pane->findChild<QQuickWidget *>() : nullptr;
            QObject *output = quick && quick->rootObject()
                ? quick->rootObject()->findChild<QObject *>(u"videoDisplay"_s) : nullptr;
            sink = output ? output->property("videoSink").value<QVideoSink *>() : nullptr;
            if (sink) {
                QObject::connect(sink, &QVideoSink::videoFrameChanged, sink,
                                 [&](const QVideoFrame &frame) { framed |= frame.isValid(); });
                framed |= sink->videoFrame().isValid();
            }
        }
        return framed;
    });
}

// Fo opened for the name, to the control's first frame.
double viewerRound(const Settings &settings, const QString &name)
{
    QElapsedTimer clock;
    clock.start();
    auto fo = std::make_unique<Fo>(ViewerContext{&settings}, name);
    fo->resize(640, 480);
    fo->show();
    const double ms = firstControlFrame(clock, [&] { return fo->reelpane()->control(); });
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

// The yardstick: a bare player and video widget in a window of the same size.
double bareRound(const QUrl &address)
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One side, one opening, in a fresh process: a second pipeline in the same process stalls
// now and then on this platform's GStreamer, which would measure that instead.
int measureOne(const QString &side, const QString &uploadBaseUrl)
{
    Settings settings;
    settings.UploadBaseUrl = uploadBaseUrl;
    const QUrl address(uploadBaseUrl + u"lesson.flv"_s);
    const auto round = [&] {
        if (side == u"viewer"_s)
            return viewerRound(settings, u"lesson.flv"_s);
        return side == u"control"_s ? controlRound(address) : bareRound(address);
    };
    const double ms = round();
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    std::_Exit(ms < 0 ? 1 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    const bool child = argc == 4 && qstrcmp(argv[1], "--one") == 0;
    // the control is registered here, not in the user's settings; children inherit it
    std::unique_ptr<IsolatedSettings> isolated = child ? nullptr : std::make_unique<IsolatedSettings>();
    QApplication app(argc, argv);
    if (child)
        return measureOne(app.arguments().at(2), app.arguments().at(3));
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(u"Reelkit"_s);
    if (const Status registered = ComponentFactory::registerLibrary(library); !registered) {
        std::fprintf(stderr, "%s\n", qPrintable(registered.message()));
        return 1;
    }

    UploadServer server;
    if (const QString problem = server.start(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    if (const QString problem = TestMedia::flv(server.folder(), u"lesson.flv"_s, 20); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    const auto runOne = [&](const QString &side) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(app.applicationFilePath(), {u"--one"_s, side, server.uploadBaseUrl()});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return -1.0;
        return process.readAllStandardOutput().trimmed().toDouble();
    };

    std::vector<double> viewer;
    std::vector<double> control;
    std::vector<double> bare;
    int missed = 0;
    for (int round = 0; round < Rounds; ++round) {
        const double v = runOne(u"viewer"_s);
        const double c = runOne(u"control"_s);
        const double b = runOne(u"bare"_s);
        std::printf("  round %d: viewer %.1f ms, control alone %.1f ms, bare %.1f ms\n", round + 1, v, c, b);
        std::fflush(stdout);
        // a round without a frame in 20 s is counted and left out of the medians
        for (auto [value, list] : {std::pair{v, &viewer}, std::pair{c, &control}, std::pair{b, &bare}}) {
            if (value < 0)
                ++missed;
            else
                list->push_back(value);
        }
    }
    if (viewer.empty() || control.empty() || bare.empty()) {
        std::fprintf(stderr, "no frame at all: is a display there (xvfb-run -a)?\n");
        return 1;
    }
    const double v = median(viewer);
    const double b = median(bare);
    std::printf("FLV over loopback HTTP, opening to first video frame (fresh process each), median of %d:\n", Rounds);
    std::printf("  viewer (Fo, Reelpane by ProgID)  %8.1f ms\n", v);
    std::printf("  control alone (by ProgID)        %8.1f ms\n", median(control));
    std::printf("  bare QMediaPlayer + QVideoWidget %8.1f ms\n", b);
    std::printf("  openings without a frame in 20 s %8d\n", missed);
    std::printf("  ratio viewer / bare              %8.2f\n", v / b);
    return 0;
}
