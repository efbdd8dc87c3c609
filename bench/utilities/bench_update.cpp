// The update download of a 200 MiB package against `curl -o` on the same loopback
// address, in one run, with the window's event loop turning: reports the
// throughput ratio and the worst gap between two paints of the window.

#include "base/Prompter.h"
#include "UpdateServer.h"
#include "utilities/ui/FrmUpDate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 PackageSize = 200LL * 1024 * 1024;

// Watches paint events from outside the widgets. The clock must be started before running is set,
// since each paint reads it. Paints at 10, 26 and 76 ms make gaps of 16 and 50 ms, so 50 is kept,
// in nanoseconds.
class PaintClock : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && running) {
            const qint64 now = clock.nsecsElapsed();
            // -1 means no paint seen yet: the first one has nothing to be measured against and
            // only sets the starting point.
            if (last >= 0)
                worstGap = std::max(worstGap, now - last);
            last = now;
            // Counts paint events per widget, so one refresh of the window and two children adds
            // three.
            ++paints;
        }
        // False lets the event go on to its widget, which would otherwise not be painted.
        return false;
    }
    QElapsedTimer clock;
    bool running = false;
    qint64 last = -1;
    qint64 worstGap = 0;
    int paints = 0;
};

double curlSeconds(const QString &url, const QString &out)
{
    QFile::remove(out);
    QElapsedTimer t;
    t.start();
    QProcess curl;
    curl.start(u"curl"_s, {u"-s"_s, u"-o"_s, out, url});
    curl.waitForFinished(-1);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (curl.exitCode() != 0 || QFileInfo(out).size() != PackageSize)
        std::fprintf(stderr, "curl failed\n");
    return s;
}

// Notes when the window tells the end, and what it says.
class TimingPrompter final : public Prompter
{
public:
    MessageAnswer message(const QString &text, const QString &, MessageButtons, MessageIcon) override
    {
        // Only the first message sets the time and the text; later ones are answered but leave
        // both alone.
        if (at < 0) {
            at = clock.nsecsElapsed();
            said = text;
        }
        return MessageAnswer::Ok;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return {}; }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &) override { return {}; }
    QElapsedTimer clock;
    qint64 at = -1;
    QString said;
};

struct WindowRun
{
    double seconds = 0;
    double worstGapMs = 0;
    int paints = 0;
    bool ok = false;
};

// Runs one download in a fresh window. The result is ok only if the first message is the success
// text and the file has the full size.
WindowRun windowSeconds(const QString &url, const QString &out)
{
    QFile::remove(out);
    TimingPrompter prompter;
    UpdateDownload::Options o;
    o.url = url;
    o.target = out;
    QPointer<FrmUpDate> w = new FrmUpDate(o, prompter);
    PaintClock paints;
    // Qt sends each widget its own paint events, so a filter on the window alone would miss a
    // child that repaints by itself.
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(&paints);
    w->installEventFilter(&paints);
    w->show();
    WindowRun r;
    paints.clock.start();
    paints.running = true;
    prompter.clock.start();
    w->load();
    QEventLoop loop; // waits as the program's own loop does, without spinning
    // The loop ends only when the window is destroyed, which nothing in this function does itself.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    paints.running = false;
    // Runs from just before load() to the first message, so the time the window takes to close
    // afterwards is left out.
    r.seconds = double(prompter.at) / 1e9;
    r.ok = prompter.said == u"升级完成，您可以解压升级包替换原程序";
    r.worstGapMs = double(paints.worstGap) / 1e6;
    r.paints = paints.paints;
    r.ok = r.ok && QFileInfo(out).size() == PackageSize;
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform when constructed. A value already
    // set is kept, so the run can also be made on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    {
        // The inner block closes the file at its end, so all of it is written out before the
        // server starts.
        QFile f(dir.filePath(u"VossfelBOX.rar"_s));
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        // The product wraps at 32 bits and its top byte is kept: i = 0, 1, 2 gives 0, 158, 60. The
        // 1 MiB block is then written 200 times.
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 2654435761u) >> 24);
        for (qint64 n = 0; n < PackageSize; n += block.size())
            f.write(block);
    }
    UpdateServer server(dir.path());
    if (!server.ok()) {
        std::fprintf(stderr, "no server\n");
        return 1;
    }
    const QString url = server.url(u"/file/VossfelBOX.rar"_s);
    // A folder of its own, because the download has the same file name as the package being
    // served.
    QTemporaryDir outDir;
    const QString out = outDir.filePath(u"VossfelBOX.rar"_s);

    std::vector<double> curlRuns;
    std::vector<WindowRun> windowRuns;
    for (int round = 0; round < 3; ++round) { // alternated, so both see the same machine
        curlRuns.push_back(curlSeconds(url, out));
        windowRuns.push_back(windowSeconds(url, out));
    }
    const double curlBest = *std::min_element(curlRuns.begin(), curlRuns.end());
    const auto best = std::min_element(windowRuns.begin(), windowRuns.end(),
                                       [](const WindowRun &a, const WindowRun &b) { return a.seconds < b.seconds; });
    double worstGap = 0;
    bool ok = true;
    for (const WindowRun &r : windowRuns) {
        worstGap = std::max(worstGap, r.worstGapMs);
        ok = ok && r.ok;
    }
    const double mib = double(PackageSize) / (1024.0 * 1024.0);
    std::printf("update download of %.0f MiB over loopback, best of 3 each\n", mib);
    std::printf("  curl -o:     %.3f s  (%.0f MiB/s)\n", curlBest, mib / curlBest);
    std::printf("  FrmUpDate:   %.3f s  (%.0f MiB/s), %d paints\n", best->seconds, mib / best->seconds,
                best->paints);
    // The size cancels out, so the throughput ratio is curl's time over ours: 0.20 s against 0.25
    // s gives 0.80.
    std::printf("  ratio (throughput, ours / curl): %.2f\n", curlBest / best->seconds);
    std::printf("  worst gap between two paints during a download: %.1f ms\n", worstGap);
    std::printf("  every package complete: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
