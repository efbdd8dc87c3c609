// What the control's 50 ms poll costs its host.
//  1. Events a paused video raises in 10 seconds (the poll goes on; nothing changes).
//  2. CPU time of the poll per second of playback: the process's CPU time over the same
//     stretch of playback with the poll running and with it stopped (the yardstick), and the
//     thread CPU time of the poll requests themselves.

#include "Reelpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        runFor(20);
    }
    return true;
}

struct Playback
{
    double processCpu = 0.0;
    double wall = 0.0;
};

// Plays from the start and measures the process over `seconds` of playback.
Playback measurePlayback(const QString &url, bool poll, int seconds)
{
    Reelpane control;
    control.resize(480, 400);
    control.show();
    auto *timer1 = control.findChild<QTimer *>(u"Timer1"_s);
    control.PlayMovie(url);
    // the position moves once the stream runs; with the poll stopped, ask once by hand
    waitUntil([&] {
        if (!poll)
            control.InvokePlayer(u"getinfo"_s);
        return control.CurrentTime() > 0.2f;
    }, 15000);
    if (!poll)
        timer1->stop();
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    Playback p;
    p.processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    p.wall = double(wall.elapsed()) / 1000.0;
    control.StopMovie();
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir.path());
    ffmpeg.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s,
                               u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=duration=30:size=240x200:rate=25"_s,
                               u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=30"_s,
                               u"-c:v"_s, u"flv1"_s, u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s,
                               u"-flvflags"_s, u"add_keyframe_index"_s, u"bench.flv"_s});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    const QString url = QUrl::fromLocalFile(dir.filePath(u"bench.flv"_s)).toString();

    // 1. a paused video
    {
        Reelpane control;
        control.resize(480, 400);
        control.show();
        int events = 0;
        QObject::connect(&control, &Reelpane::PlayProgress, [&] { ++events; });
        QObject::connect(&control, &Reelpane::ButterProgress, [&] { ++events; });
        QObject::connect(&control, &Reelpane::OnReadyStateChange, [&] { ++events; });
        int polls = 0;
        QObject::connect(control.findChild<QTimer *>(u"Timer1"_s), &QTimer::timeout, [&] { ++polls; });
        control.PlayMovie(url);
        waitUntil([&] { return control.CurrentTime() > 1.0f; }, 15000);
        control.PauseMovie();
        // let the last position of the running stream arrive
        int before = -1;
        waitUntil([&] {
            const bool settled = before == events;
            before = events;
            return settled;
        }, 5000);
        runFor(500);
        events = 0;
        polls = 0;
        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        runFor(10000);
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        std::printf("paused video, 10 s: %d events raised over %d polls; process CPU %.1f ms\n",
                    events, polls, cpu * 1000.0);
        control.StopMovie();
    }

    // 2. the poll during playback
    const int seconds = 8;
    const Playback withPoll = measurePlayback(url, true, seconds);
    const Playback withoutPoll = measurePlayback(url, false, seconds);
    std::printf("playback, %d s: process CPU %.1f ms with the poll, %.1f ms without (yardstick)\n",
                seconds, withPoll.processCpu * 1000.0, withoutPoll.processCpu * 1000.0);
    std::printf("  poll share: %.2f ms CPU per second of playback; ratio with/without %.3f\n",
                (withPoll.processCpu - withoutPoll.processCpu) * 1000.0 / seconds,
                withPoll.processCpu / withoutPoll.processCpu);

    // the poll requests alone, on the window thread, while a stream plays
    {
        Reelpane control;
        control.resize(480, 400);
        control.show();
        control.PlayMovie(url);
        waitUntil([&] { return control.CurrentTime() > 0.2f; }, 15000);
        control.findChild<QTimer *>(u"Timer1"_s)->stop();
        const int requests = 2000;
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < requests; ++i)
            control.InvokePlayer(u"getinfo"_s);
        const double perPoll = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0) / requests;
        std::printf("one poll (request + five notifications): %.1f us thread CPU; "
                    "20 polls a second: %.2f ms CPU per second of playback (%.2f %% of one core)\n",
                    perPoll * 1e6, perPoll * 20 * 1000.0, perPoll * 20 * 100.0);
        control.StopMovie();
    }
    return 0;
}
