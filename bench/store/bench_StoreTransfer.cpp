// Stores and downloads a large file through FtpFileStore and through the curl command
// line, against the same loopback pyftpdlib server answering at once and 10 ms late (a
// school network's round trip), and prints throughput, the ratio of the times (ours /
// curl) and the process's peak memory before and after.
//
//   bench_store_transfer [size in MiB, default 256] [rounds, default 3]

#include "StoreTestFiles.h"
#include "fixtures/ftp/FixtureStoreConfig.h"
#include "store/FtpFileStore.h"
#include "support/Timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Each call of the benchmark starts its own server, writes a random source file, opens one store
// and then runs the rounds. In a round the store puts and gets its copy, and curl does the same
// with its own copy, each download fetching what that side has just uploaded. The seconds go into
// four lists, which are cut down to medians at the end. Sizes are compared after each round, and
// the first failure ends the program with exit code 1.
constexpr qint64 mib = 1024 * 1024;

// The kernel's high-water mark of resident memory, which does not go down when memory is freed.
// The second delay therefore starts from a peak that already contains the first one's. Gives -1
// where the file or the entry is not there.
qint64 peakMemoryKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For a line such as "VmHWM:   12345 kB", mid(6) drops the label, trimmed() the padding,
        // and the first part of the split is 12345.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The time covers starting the process as well as the transfer. A failure gives -1, which no
// elapsed time can be, so the caller can tell the two apart.
double runCurl(const QStringList &arguments)
{
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(u"curl"_s, arguments);
    // -1 waits without a limit, as a large file may outlast the default 30 seconds.
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return secondsOf(timer);
}

} // namespace

namespace {
int benchAt(int replyDelayMs, qint64 sizeMiB, int rounds)
{
    const qint64 size = sizeMiB * mib;
    QTemporaryDir work;
    FtpServerFixture::Options options;
    options.replyDelayMs = replyDelayMs;
    FtpServerFixture server(options);
    if (!work.isValid() || !server.start()) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString source = QDir(work.path()).filePath(u"source.bin"_s);
    const QString ours = QDir(work.path()).filePath(u"ours.bin"_s);
    const QString theirs = QDir(work.path()).filePath(u"curl.bin"_s);
    if (!StoreTestFiles::writeRandomFile(source, size))
        return 1;

    // One store serves all rounds and is opened before any timer starts, so this opening is not in
    // the figures.
    FtpFileStore store(storeConfigFor(server));
    if (!store.open().ok())
        return 1;
    QDir root(server.root());
    // Read after the source file is written and the store is open, so a rise in the later reading
    // comes from the rounds.
    const qint64 peakBefore = peakMemoryKiB();
    std::vector<double> ourPut, curlPut, ourGet, curlGet;
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so neither always meets a warm or a cold cache.
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs ours and then curl (sums 0 and 1); round 1 runs curl and then ours
            // (sums 1 and 2).
            if ((round + turn) % 2 == 0) {
                // Deleted directly in the server's folder and before the timer starts, so the put
                // meets a free name and the deletion costs it nothing.
                root.remove(u"ours.bin"_s);
                QElapsedTimer timer;
                timer.start();
                if (const Status put = store.put(source, u"ours.bin"_s, {}); !put) {
                    std::fprintf(stderr, "put failed: %s\n", qPrintable(put.message()));
                    return 1;
                }
                ourPut.push_back(secondsOf(timer));
                // Removed between the two timings, so the size check below can only see this
                // round's download.
                QFile::remove(ours);
                timer.restart();
                if (const Status got = store.get(u"ours.bin"_s, ours, {}); !got) {
                    std::fprintf(stderr, "get failed: %s\n", qPrintable(got.message()));
                    return 1;
                }
                ourGet.push_back(secondsOf(timer));
            } else {
                root.remove(u"curl.bin"_s);
                // Active mode, as the store uses by default.
                const double put = runCurl(
                    {u"-sS"_s, u"-P"_s, u"-"_s, u"-T"_s, source, server.curlUrl(u"curl.bin"_s)});
                QFile::remove(theirs);
                const double get = runCurl(
                    {u"-sS"_s, u"-P"_s, u"-"_s, u"-o"_s, theirs, server.curlUrl(u"curl.bin"_s)});
                // A -1 from either run must not reach the lists, where it would sort first and
                // shift the median.
                if (put < 0 || get < 0)
                    return 1;
                curlPut.push_back(put);
                curlGet.push_back(get);
            }
        }
        // The local copies vouch for both downloads, and the file in the server's folder for our
        // upload.
        if (QFileInfo(ours).size() != size || QFileInfo(theirs).size() != size ||
            QFileInfo(root.filePath(u"ours.bin"_s)).size() != size) {
            std::fprintf(stderr, "size mismatch\n");
            return 1;
        }
    }
    const qint64 peakAfter = peakMemoryKiB();

    const double mb = double(size) / double(mib);
    // 256 MiB in 2 s gives 128 MiB/s. The printed ratios compare times instead, so below 1 means
    // ours was faster.
    const auto rate = [mb](double s) { return mb / s; };
    std::printf("file %lld MiB, %d rounds, loopback pyftpdlib answering %d ms late, active mode, "
                "median times\n",
                static_cast<long long>(sizeMiB), rounds, replyDelayMs);
    std::printf("store:    ours %8.1f MiB/s   curl -T %8.1f MiB/s   time ours / curl %.2f\n",
                rate(median(ourPut)), rate(median(curlPut)), median(ourPut) / median(curlPut));
    std::printf("download: ours %8.1f MiB/s   curl -o %8.1f MiB/s   time ours / curl %.2f\n",
                rate(median(ourGet)), rate(median(curlGet)), median(ourGet) / median(curlGet));
    std::printf("peak memory (VmHWM): %lld KiB before the transfers, %lld KiB after\n",
                static_cast<long long>(peakBefore), static_cast<long long>(peakAfter));
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 sizeMiB = args.size() > 1 ? args.at(1).toLongLong() : 256;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 3;
    for (int delay : {0, 10}) {
        if (const int failed = benchAt(delay, sizeMiB, rounds))
            return failed;
    }
    return 0;
}
