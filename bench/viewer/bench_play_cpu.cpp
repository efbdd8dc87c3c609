// CPU a 720p H.264 lesson costs while it plays: the viewer's media player against the mpv
// command (Debian's mpv, its own OpenGL output) playing the same file for the same time.
// Each side runs in a fresh process; its user and system CPU seconds over the run are read
// from the kernel when it ends. Rounds alternate; medians and their ratio are printed. Run
// under a display (xvfb-run -a on a machine without one).

#include "ViewerTestSupport.h"
#include "base/Settings.h"
#include "mediaengine/MediaEngine.h"
#include "viewer/Fo.h"
#include "support/Timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rounds = 5;
constexpr int PlaySeconds = 10;

double cpuSeconds(const rusage &usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the command to its end; the CPU seconds it and its children used.
double runMeasured(const QString &program, const QStringList &arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<QByteArray> storage{program.toLocal8Bit()};
        for (const QString &a : arguments)
            storage.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return cpuSeconds(usage);
}

// The viewer playing the file for the set time, in this process.
int playInViewer(const QString &folder, const QString &name)
{
    Settings settings;
    settings.UploadBaseUrl = QUrl::fromLocalFile(folder + u"/"_s).toString();
    Fo fo(ViewerContext{&settings}, name);
    fo.resize(1280, 760);
    fo.show();
    QTest::qWait(PlaySeconds * 1000);
    // a side that skips pictures costs less: what it drew is part of the figure
    const auto *engine = fo.findChild<MediaEngine *>();
    std::printf("    viewer drew %d pictures in %d s\n", engine ? engine->framesShown() : 0, PlaySeconds);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--play"_s)
        return playInViewer(args.at(2), args.at(3));

    QTemporaryDir dir;
    const QString name = u"lesson720.mp4"_s;
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s,
                               u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=duration=20:size=1280x720:rate=30"_s,
                               u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=20"_s,
                               u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"veryfast"_s, u"-pix_fmt"_s, u"yuv420p"_s,
                               u"-c:a"_s, u"aac"_s, dir.filePath(name)});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    std::vector<double> viewer;
    std::vector<double> mpv;
    for (int round = 0; round < Rounds; ++round) {
        const double v = runMeasured(app.applicationFilePath(), {u"--play"_s, dir.path(), name});
        const double m = runMeasured(u"mpv"_s, {u"--no-config"_s, u"--really-quiet"_s, u"--geometry=1280x720"_s,
                                                // its OpenGL output on a software driver, and
                                                // no sound device is no error, as in the viewer
                                                u"--vo=gpu"_s, u"--gpu-sw"_s, u"--audio-fallback-to-null=yes"_s,
                                                u"--end=%1"_s.arg(PlaySeconds), dir.filePath(name)});
        std::printf("  round %d: viewer %.2f s CPU, mpv %.2f s CPU\n", round + 1, v, m);
        std::fflush(stdout);
        if (v < 0 || m < 0) {
            std::fprintf(stderr, "a side did not run to its end\n");
            return 1;
        }
        viewer.push_back(v);
        mpv.push_back(m);
    }
    const double v = median(viewer);
    const double m = median(mpv);
    std::printf("720p H.264 MP4 (30 fps), %d s of play, CPU seconds (user + system), median of %d:\n",
                PlaySeconds, Rounds);
    std::printf("  viewer's media player   %6.2f s  (%.0f %% of a core)\n", v, 100.0 * v / PlaySeconds);
    std::printf("  mpv command             %6.2f s  (%.0f %% of a core)\n", m, 100.0 * m / PlaySeconds);
    std::printf("  ratio viewer / mpv      %6.2f\n", v / m);
    return 0;
}
