// Stores a batch of files the way a teacher does (several picked in the store's dialog:
// exists test, upload under a temporary name, rename, record, one summary), through the
// real transfer runner and busy window, against `curl -T "{a,b,...}"` storing the same
// files on one connection; the same loopback server for both (pyftpdlib answering at once
// and 10 ms late, a school network's round trip, then vsftpd as Debian ships it), active
// mode for both, alternating, medians, and the commands ours sent per file. While ours runs, a window repaints every frame and the longest
// gap between its paints is kept: a frozen window shows there. A third column runs the
// store's own exists test and put alone, to tell what the window and the records add.
//
//   bench_batch_store [rounds, default 3]

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "base/Clock.h"
#include "StoreTestFiles.h"
#include "fixtures/ftp/FixtureStoreConfig.h"
#include "fixtures/ftpservers/DebianFtpServer.h"
#include "operations/LibraryOperations.h"
#include "shell/ui/ForBar.h"
#include "shell/ui/TransferRunner.h"
#include "store/FtpFileStore.h"
#include "support/GapMeter.h"
#include "support/Timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Times three ways of storing the same files on one server, once for many small files and once for
// a few large ones, and prints medians against curl. Each turn first removes the files from the
// server and afterwards tests their sizes there, so no turn can profit from what another left.
// BenchWindow answers the store command with fixed values and hands its jobs to the transfer
// runner together with the busy window. The gap meter is reset just before our batch and read
// right after it, so it covers that batch alone.
constexpr qint64 kib = 1024;
constexpr qint64 mib = 1024 * kib;

// The main window as the store sees it, with the program's own busy window and runner.
class BenchWindow final : public MainWindowPort
{
public:
    std::optional<SelectedNode> selectedNode() const override { return SelectedNode{u"课件"_s, 7}; }
    QString ClickedNodePath() const override { return u"teacher\\课件"_s; }
    QString CurrentFolderName() const override { return u"课件"_s; }
    QString currentText() const override { return {}; }
    QString text1() const override { return m_note; }
    void setText1(const QString &text) override { m_note = text; }
    QString text2() const override { return {}; }
    void minimize() override {}
    void maximize() override {}
    // Owns the busy window from here until hideBusy. A second call puts a new window in place of
    // the old one.
    void showBusy() override
    {
        m_bar = std::make_unique<ForBar>();
        m_bar->show();
    }
    void hideBusy() override { m_bar.reset(); }
    void setBusyStep(const QString &step) override
    {
        // A step may arrive while no busy window is up and is then dropped.
        if (m_bar)
            m_bar->setStep(step);
    }
    // The runner gets a plain pointer, null when no busy window is up, so the window must outlive
    // the job.
    Status runTransfer(const std::function<Status(const TransferControl &)> &job) override
    {
        return TransferRunner::run(job, m_bar.get());
    }
    // Runs a call that has no result through the same runner: the wrapper returns a default Status
    // for it, and the null pointer means no busy window takes part.
    void runQuietly(const std::function<void()> &call) override
    {
        (void)TransferRunner::run(
            [&call](const TransferControl &) -> Status {
                call();
                return {};
            },
            nullptr);
    }
    void reloadFolderTree(bool) override {}
    void showAvatar(const QString &) override {}

private:
    std::unique_ptr<ForBar> m_bar;
    // Handed out as the first text until setText1 replaces it; what is written there stays for the
    // rounds that follow.
    QString m_note = u"第三单元"_s;
};

QStringList makeFiles(const QString &folder, int count, qint64 size)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // ASCII, so curl's names and ours land alike on a server without UTF-8 (vsftpd).
        const QString path = QDir(folder).filePath(u"lesson%1.bin"_s.arg(i, 3, 10, QChar(u'0')));
        if (!StoreTestFiles::writeRandomFile(path, size))
            return {};
        paths << path;
    }
    return paths;
}

// One shape of batch: the number of files and the size of each in bytes.
struct Batch
{
    int count;
    qint64 size;
};
} // namespace

// The server the batches go to, as the store and curl reach it.
struct Target
{
    QString label;
    FtpStoreConfig config;
    QString root;
    QString curlUrl;
    std::function<qsizetype()> commandsSoFar; // as the server logged them
};

int benchOn(const Target &target, int rounds, TestDatabase &db, QTemporaryDir &work)
{
    db.exec(u"DELETE FROM name"_s);
    db.exec(u"INSERT INTO name (us, password, jb) VALUES ('teacher', '', 5)"_s);
    // The clicked folder, which a store checks is still there.
    db.exec(u"DELETE FROM fwjj"_s);
    db.exec(u"INSERT INTO fwjj (iad, ind, wjj, us) VALUES (7, 0, '课件', 'teacher')"_s);
    Settings settings = db.settings();
    std::unique_ptr<LibraryConnection> connection = db.connect();
    if (!connection->ConnectLibrary())
        return 1;
    FtpFileStore store(target.config);
    ScriptedPrompter prompter;
    SystemClock clock;
    BenchWindow window;
    LibraryOperations operations(settings, *connection, store, prompter, clock, window);
    GapMeter gaps;
    QDir root(target.root);

    std::printf("loopback %s, active mode, %d rounds alternating, medians; "
                "ours: the store command's batch with records in %s\n",
                qPrintable(target.label), rounds,
                TestDatabase::postgres() ? "PostgreSQL" : "SQLite");
    for (const Batch batch : {Batch{200, 256 * kib}, Batch{20, 50 * mib}}) {
        const QString folder = work.filePath(u"batch-%1"_s.arg(batch.count));
        QDir(folder).removeRecursively();
        const QStringList paths = makeFiles(folder, batch.count, batch.size);
        if (paths.isEmpty())
            return 1;
        QStringList names;
        for (const QString &path : paths)
            names << QFileInfo(path).fileName();
        const QString curlSet = u"{"_s + paths.join(u',') + u"}"_s;

        std::vector<double> ours, theirs, bare;
        double commandsPerFile = 0;
        double longestGap = 0;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 3; ++turn) {
                for (const QString &name : names)
                    root.remove(name);
                QElapsedTimer timer;
                if ((round + turn) % 3 == 2) {
                    // The store's own steps alone, on this thread: no window, no records.
                    timer.start();
                    for (qsizetype i = 0; i < paths.size(); ++i) {
                        const Outcome<bool> taken = store.exists(names.at(i));
                        if (!taken || taken.value() || !store.put(paths.at(i), names.at(i), {})) {
                            std::fprintf(stderr, "bare store failed\n");
                            return 1;
                        }
                    }
                    store.close();
                    bare.push_back(secondsOf(timer));
                } else if ((round + turn) % 3 == 0) {
                    db.exec(u"DELETE FROM lbname"_s);
                    prompter.clear();
                    prompter.answerFiles(paths);
                    gaps.reset();
                    const qsizetype commandsBefore = target.commandsSoFar();
                    timer.start();
                    operations.StoreFile();
                    ours.push_back(secondsOf(timer));
                    commandsPerFile =
                        double(target.commandsSoFar() - commandsBefore) / batch.count;
                    longestGap = std::max(longestGap, gaps.longestMs());
                    const QString summary = prompter.texts().value(1);
                    if (!summary.contains(u"共存储 %1 个文件"_s.arg(batch.count))) {
                        std::fprintf(stderr, "our batch failed: %s\n", qPrintable(summary));
                        return 1;
                    }
                } else {
                    QProcess curl;
                    timer.start();
                    curl.start(u"curl"_s,
                               {u"-sS"_s, u"-P"_s, u"-"_s, u"-T"_s, curlSet, target.curlUrl});
                    // The window keeps painting meanwhile, as ours must.
                    while (!curl.waitForFinished(10))
                        QCoreApplication::processEvents();
                    if (curl.exitCode() != 0) {
                        std::fprintf(stderr, "curl failed: %s\n",
                                     curl.readAllStandardError().constData());
                        return 1;
                    }
                    theirs.push_back(secondsOf(timer));
                }
                for (const QString &name : names) {
                    if (QFileInfo(root.filePath(name)).size() != batch.size) {
                        std::fprintf(stderr, "%s did not arrive whole\n", qPrintable(name));
                        return 1;
                    }
                }
            }
        }
        std::printf("%3d files of %6lld KiB: ours %7.2f s   curl -T one connection %7.2f s   "
                    "ratio %.2f   longest gap between paints %.1f ms\n"
                    "                        the store's exists and put alone %7.2f s   ratio %.2f"
                    "   commands per file (ours) %.1f\n",
                    batch.count, static_cast<long long>(batch.size / kib), median(ours),
                    median(theirs), median(ours) / median(theirs), longestGap, median(bare),
                    median(bare) / median(theirs), commandsPerFile);
    }
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir work;
    FtpServerFixture pyftpdlib;
    FtpServerFixture::Options late;
    late.replyDelayMs = 10;
    FtpServerFixture pyftpdlibLate(late);
    DebianFtpServer vsftpd({DebianFtpServer::Kind::Vsftpd, {}});
    TestDatabase db;
    if (!work.isValid() || !pyftpdlib.start() || !pyftpdlibLate.start() || !vsftpd.start() ||
        !db.unavailable().isEmpty()) {
        std::fprintf(stderr, "setup failed: %s %s %s %s\n", qPrintable(pyftpdlib.errorString()),
                     qPrintable(pyftpdlibLate.errorString()), qPrintable(vsftpd.errorString()),
                     qPrintable(db.unavailable()));
        return 1;
    }
    FtpStoreConfig onVsftpd;
    onVsftpd.host = vsftpd.host();
    onVsftpd.port = vsftpd.port();
    onVsftpd.user = vsftpd.user();
    onVsftpd.password = vsftpd.password();
    const auto pyftpdlibCommands = [](const FtpServerFixture &server) {
        return [&server] { return server.commandLog().count(u"] <- "_s); };
    };
    const Target targets[] = {
        {u"pyftpdlib"_s, storeConfigFor(pyftpdlib), pyftpdlib.root(), pyftpdlib.curlUrl({}),
         pyftpdlibCommands(pyftpdlib)},
        {u"pyftpdlib answering 10 ms late"_s, storeConfigFor(pyftpdlibLate), pyftpdlibLate.root(),
         pyftpdlibLate.curlUrl({}), pyftpdlibCommands(pyftpdlibLate)},
        {u"vsftpd"_s, onVsftpd, vsftpd.root(), vsftpd.curlUrl({}),
         [&vsftpd] { return vsftpd.commandLog().count(u"FTP command:"_s); }},
    };
    for (const Target &target : targets)
        if (const int failed = benchOn(target, rounds, db, work))
            return failed;
    return 0;
}
