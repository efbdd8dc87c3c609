// Time to the first painted document tile, and memory of an open document: the document
// frame (a fresh helper process each round, the kit in it, tiles over the pipe, painted
// in the widget) against the office kit alone in a fresh process of its own (yardstick),
// and the frame once more with its helper started ahead and ready (as after a listing that
// showed a document); alternating, same document, both profiles warmed first.

#include "OfficeSamples.h"
#include "support/GapMeter.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/document/OfficeKit.h"
#include "support/Timing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
constexpr int Rounds = 7;

GapMeter *gapMeter = nullptr;
const QString Install = u"/usr/lib/libreoffice/program"_s;

struct Reading
{
    double ms = -1;
    long rssKiB = -1;
    long idleRssKiB = -1; // of a helper started ahead, before the document
    double warmingGapMs = -1; // the longest gap between paints while it started
};

long residentKiB(qint64 pid)
{
    QFile status(u"/proc/"_s + QString::number(pid) + u"/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

Reading yardstick(const QString &profileUrl, const QString &document)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(u"bench_lok_first_tile"_s);
    const auto start = std::chrono::system_clock::now().time_since_epoch();
    const qint64 startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start).count();
    QProcess process;
    process.start(program, {Install, profileUrl, QUrl::fromLocalFile(document).toString(),
                            QString::number(startNs)});
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return {};
    Reading reading;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("tile "))
            reading.ms = line.mid(5).toDouble() / 1e6;
        else if (line.startsWith("rss "))
            reading.rssKiB = line.mid(4).toLong();
    }
    return reading;
}

// `warm`: the helper started ahead in the background with the kit's text part loaded, as after
// a listing that showed a .doc; the clock starts at the opening.
Reading frame(const QString &document, bool warm = false)
{
    OfficeKit &kit = OfficeKit::shared();
    kit.stop(); // every round pays for a fresh process, as the yardstick does
    if (warm) {
        gapMeter->reset();
        kit.startInBackground();
        if (!QTest::qWaitFor([&kit] { return kit.state() == OfficeKit::State::Ready; }, 300000))
            return {};
        QSignalSpy warmed(&kit, &OfficeKit::warmed);
        kit.warm(u"swriter"_s);
        if (!warmed.wait(300000))
            return {};
    }
    const long idleRssKiB = warm ? residentKiB(kit.processId()) : -1;
    const double warmingGapMs = warm ? gapMeter->longestMs() : -1;
    QElapsedTimer clock;
    clock.start();
    DocumentFrame view;
    view.resize(900, 700);
    view.show();
    QSignalSpy shown(&view, &DocumentFrame::shown);
    view.load(QUrl::fromLocalFile(document));
    if (!shown.wait(300000))
        return {};
    Reading reading;
    reading.ms = double(clock.nsecsElapsed()) / 1e6;
    reading.rssKiB = residentKiB(kit.processId());
    reading.idleRssKiB = idleRssKiB;
    reading.warmingGapMs = warmingGapMs;
    kit.stop(); // nothing of the frame's runs while the yardstick does
    return reading;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    OfficeSamples samples;
    QString text;
    for (int i = 0; i < 40; ++i)
        text += u"Paragraph %1 of the lesson plan, with enough words to fill a line or two. "_s.arg(i);
    const QString document = work.filePath(u"lesson.doc"_s);
    if (const QString error = samples.make(work.path(), u"lesson.doc"_s, text); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The same profile as the frame's helper, so both start from the same state.
    const QString profile = QUrl::fromLocalFile(
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
        u"/vossfelArduneTuvello/officekit"_s).toString();

    // Warm the profile and the file cache; not counted.
    if (frame(document).ms < 0 || yardstick(profile, document).ms < 0) {
        std::fprintf(stderr, "warm-up failed\n");
        return 1;
    }
    // the yardstick of smoothness: the same window over the same time with nothing starting
    GapMeter meter;
    gapMeter = &meter;
    QTest::qWait(5000);
    meter.reset();
    QTest::qWait(5000);
    const double quietGapMs = meter.longestMs();
    std::vector<double> kitMs, frameMs, warmMs, kitRss, frameRss, idleRss, gaps;
    for (int round = 0; round < Rounds; ++round) {
        const Reading k = yardstick(profile, document);
        const Reading f = frame(document);
        const Reading w = frame(document, true);
        if (k.ms < 0 || f.ms < 0 || w.ms < 0) {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        std::printf("round %d: kit alone %.0f ms (%ld KiB), frame %.0f ms (helper %ld KiB), warm helper %.0f ms\n",
                    round, k.ms, k.rssKiB, f.ms, f.rssKiB, w.ms);
        kitMs.push_back(k.ms);
        frameMs.push_back(f.ms);
        warmMs.push_back(w.ms);
        idleRss.push_back(double(w.idleRssKiB));
        gaps.push_back(w.warmingGapMs);
        kitRss.push_back(double(k.rssKiB));
        frameRss.push_back(double(f.rssKiB));
    }
    OfficeKit::shared().stop();
    std::printf("first tile, median of %d: kit alone %.0f ms, frame %.0f ms, ratio %.2f\n", Rounds,
                median(kitMs), median(frameMs), median(frameMs) / median(kitMs));
    std::printf("first tile with the helper started ahead, median: %.0f ms, ratio to a cold frame %.2f\n",
                median(warmMs), median(warmMs) / median(frameMs));
    std::printf("longest gap between paints of a window while the helper started ahead: median %.0f ms, "
                "worst %.0f ms (the same window idle: %.0f ms)\n",
                median(gaps), *std::max_element(gaps.begin(), gaps.end()), quietGapMs);
    std::printf("memory of a helper started ahead, before any document, median: %.0f MiB\n",
                median(idleRss) / 1024);
    std::printf("memory with the document open, median: kit alone %.0f MiB, frame's helper %.0f MiB, ratio %.2f\n",
                median(kitRss) / 1024, median(frameRss) / 1024, median(frameRss) / median(kitRss));
    return 0;
}
