// Downloads a large file whole (the yardstick), then breaks a download off at 80 % by
// killing the server, brings the server back and times the download that continues it.
// Prints both times and the ratio (resumed part / whole download; about 0.2 is ideal).
//
//   bench_resume [size in MiB, default 256] [rounds, default 3] [xmd5: digest-checked resume]

#include "StoreTestFiles.h"
#include "fixtures/ftp/FixtureStoreConfig.h"
#include "store/FtpFileStore.h"
#include "store/StoreError.h"
#include "support/Timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 mib = 1024 * 1024;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 size = (args.size() > 1 ? args.at(1).toLongLong() : 256) * mib;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 3;
    FtpServerFixture::Options options;
    options.offerXmd5 = args.size() > 3 && args.at(3) == u"xmd5"_s;

    QTemporaryDir work;
    FtpServerFixture server(options);
    if (!work.isValid() || !server.start()) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    const QString name = u"film.bin"_s;
    if (!StoreTestFiles::writeRandomFile(QDir(server.root()).filePath(name), size))
        return 1;
    const QString target = QDir(work.path()).filePath(name);

    FtpFileStore store(storeConfigFor(server));
    if (!store.open().ok())
        return 1;

    std::vector<double> whole, resumed;
    for (int round = 0; round < rounds; ++round) {
        // With the last round's copy gone, this get finds nothing at the target to continue. The
        // third get of the round passes the same arguments and differs only in what the broken one
        // left behind.
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        if (const Status got = store.get(name, target, {}); !got.ok()) {
            std::fprintf(stderr, "download failed: %s\n", qPrintable(got.message()));
            return 1;
        }
        whole.push_back(secondsOf(timer));

        QFile::remove(target);
        TransferControl killer;
        // Stops the server from inside the running get, at the first report that reaches the
        // limit. For 256 MiB that is 268435456 * 8 / 10 = 214748364 bytes; dividing last keeps the
        // rounding under one byte. isRunning keeps later reports from stopping it again.
        killer.progress = [&server, size](qint64 done, qint64) {
            if (server.isRunning() && done >= size * 8 / 10)
                server.stop();
        };
        const Status broken = store.get(name, target, killer);
        // A get that succeeds here leaves nothing to resume, so the run ends. The server comes
        // back before the timer restarts, which keeps its start-up out of the figure. The store is
        // not opened again, so any reconnecting counts as resumed time.
        if (broken.ok() || !server.start()) {
            std::fprintf(stderr, "the download did not break off\n");
            return 1;
        }
        timer.restart();
        if (const Status got = store.get(name, target, {}); !got.ok()) {
            std::fprintf(stderr, "resumed download failed: %s\n", qPrintable(got.message()));
            return 1;
        }
        resumed.push_back(secondsOf(timer));
        if (QFileInfo(target).size() != size)
            return 1;
    }
    // median reads the sorted element at size / 2, the middle one of 3 and the third of 4, without
    // checking for an empty list, so at least one round must have run.
    const double w = median(whole);
    const double r = median(resumed);
    std::printf("file %lld MiB, %d rounds, digest check %s\n", size / mib, rounds,
                options.offerXmd5 ? "XMD5" : "none (size only)");
    std::printf("whole download      %.3f s\n", w);
    std::printf("resumed from 80 %%   %.3f s\n", r);
    std::printf("ratio resumed/whole %.3f (target <= 0.3)\n", r / w);
    return 0;
}
