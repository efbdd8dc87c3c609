// Transfers that broke off continue where they stopped: a download from the partial kept
// beside its target, an upload from the temporary its journal entry names, each checked
// against the source, and each started over when what is there is stale or not ours.

#include "StoreTestFiles.h"
#include "fixtures/ftp/FixtureStoreConfig.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"
#include "store/PartFile.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
constexpr qint64 mib = 1024 * 1024;
// The throttled server sends a second's worth in one burst and then waits: killed during
// the first burst, it cannot have sent the whole file.
constexpr qint64 fileSize = 6 * mib;
// At 2 MiB a second the 6 MiB file needs three bursts, so a server stopped in the first one leaves
// at least 4 MiB unsent for the second try to fetch or send.
constexpr qint64 throttle = 2 * mib;
// The smallest partial worth breaking off at. Being above zero, it keeps a continued transfer,
// whose first report starts at the partial's size, distinct from one that starts over at 0.
constexpr qint64 firstBytes = 64 * 1024;
const QString stored = u"film.flv"_s;

using Reports = std::vector<std::pair<qint64, qint64>>;

QStringList partsIn(const QString &folder)
{
    QStringList names = entriesOf(folder);
    names.removeIf([](const QString &name) { return !PartFile::isPartName(name); });
    return names;
}

// Gives -1 unless exactly one partial is in the folder, so none and several both fail every "at
// least firstBytes" check. The size is read from disk anew on each call, which lets progress
// callbacks poll a growing file.
qint64 partSize(const QString &folder)
{
    const QStringList parts = partsIn(folder);
    return parts.size() == 1 ? QFileInfo(QDir(folder).filePath(parts.first())).size() : -1;
}

// Progress that stops the server once a partial in `folder` holds its first bytes.
TransferControl killWhenPartialGrows(FtpServerFixture &server, const QString &folder)
{
    TransferControl control;
    // Looks at the disk instead of the reported count, since for an upload bytes already reported
    // may not yet be in the server's folder. The isRunning() test keeps later reports from
    // stopping the server twice. The server is captured by reference and must outlive the control.
    control.progress = [&server, folder](qint64, qint64) {
        if (server.isRunning() && partSize(folder) >= firstBytes)
            server.stop();
    };
    return control;
}

// Appends each report in order to the caller's vector, held by reference, so the vector has to
// live until the transfer returns. The tests read the first pair as the starting offset and look
// for drops between neighbours.
TransferControl recording(Reports &reports)
{
    TransferControl control;
    control.progress = [&reports](qint64 done, qint64 total) { reports.emplace_back(done, total); };
    return control;
}

// The offsets of REST (download) and whether APPE (upload) appear in a stretch of the log.
qint64 largestRest(const QString &log)
{
    // Stays 0 both when the log holds no REST and when it holds only "REST 0", so 0 means that
    // nothing was skipped. A log with "REST 0" and then "REST 65536" gives 65536.
    qint64 largest = 0;
    for (const QRegularExpressionMatch &match : QRegularExpression(u"REST (\\d+)"_s).globalMatch(log))
        largest = std::max(largest, match.captured(1).toLongLong());
    return largest;
}

bool setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    // QFile sets times only on an open file. ReadWrite opens without truncating, so the content
    // stays as it was.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

bool corruptMiddle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() / 2))
        return false;
    // peek() leaves the position where seek() put it, so the write lands on the very bytes just
    // read. Inverting changes every one of them while the file keeps its size: a resume still
    // starts at the same offset, and only a check of the content can tell.
    QByteArray bytes = file.peek(16);
    for (char &c : bytes)
        c = char(~c);
    return file.write(bytes) == bytes.size();
}
} // namespace

// Qt Test runs each slot once per row of its _data twin, with init() before every row. The FTP
// tests share one pattern: let a first transfer leave something behind, change the circumstances,
// note the length of the command log, transfer again with recorded reports, then judge by digest,
// first report, new log lines and files left over. The local store tests plant their partials by
// hand or watch a single copy.
class StoreResumeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void brokenTransferContinues_data();
    void brokenTransferContinues();
    void changedServerFileIsFetchedAnew_data();
    void changedServerFileIsFetchedAnew();
    void temporaryNotOursOrOldIsNotContinued_data();
    void temporaryNotOursOrOldIsNotContinued();
    void cancelLeavesNothingToContinue_data();
    void cancelLeavesNothingToContinue();
    void localCopyLeftByAnEndedProgramContinues_data();
    void localCopyLeftByAnEndedProgramContinues();
    void partialStaysLockedUntilItIsTheFile();
    void fullDiskGetsItsRoomBack();
    void oldPartialsAreSwept_data();
    void oldPartialsAreSwept();

private:
    // Every config made within one row names the same journal file, whatever the account. A second
    // store can therefore find what the first one wrote down, and a store for "bob" is pointed at
    // the journal "alice" used.
    FtpStoreConfig configFor(const FtpServerFixture &server, const QString &account = u"alice"_s) const
    {
        FtpStoreConfig config = storeConfigFor(server);
        config.connectTimeoutSec = 10;
        config.stallTimeoutSec = 10;
        config.account = account;
        config.resumeJournal = m_data->filePath(u"upload-resume.json"_s);
        return config;
    }
    // Breaks a transfer off by killing the server once the partial grew, then brings the
    // server back on the same root. Returns the partial's size.
    qint64 breakOff(FtpServerFixture &server, FtpFileStore &store, bool upload);

    // Holds the source and the download target, and so the download's partial too, which lies
    // beside the target.
    std::unique_ptr<QTemporaryDir> m_work;
    // Holds the upload journal, apart from m_work so that listings of the work folder show
    // transfer files only.
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_source;
    QString m_target;
};

// Assigning new QTemporaryDir objects deletes the folders of the row before, so no partial or
// journal entry carries over. If a check fails here, Qt Test skips the test function for that row.
void StoreResumeTest::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid() && m_data->isValid());
    m_source = m_work->filePath(u"source.flv"_s);
    m_target = m_work->filePath(u"film.flv"_s);
    QVERIFY(writeRandomFile(m_source, fileSize));
}

qint64 StoreResumeTest::breakOff(FtpServerFixture &server, FtpFileStore &store, bool upload)
{
    // The partial grows on the receiving side: in the server's root for an upload, beside the
    // target for a download.
    const QString partFolder = upload ? server.root() : m_work->path();
    const TransferControl killer = killWhenPartialGrows(server, partFolder);
    const Status broken = upload ? store.put(m_source, stored, killer)
                                 : store.get(stored, m_target, killer);
    // Only a lost connection counts as broken off. A transfer that finished, or failed for some
    // other reason, gives -1, which the callers' check against firstBytes turns into a test
    // failure.
    if (broken.ok() || storeErrorOf(broken.failure()) != StoreError::ConnectionLost) {
        qWarning() << "the transfer did not break off:" << broken.message();
        return -1;
    }
    // Callers go on using the same store, so the server must be answering again before this
    // returns.
    if (!server.start())
        return -1;
    return partSize(partFolder);
}

void StoreResumeTest::brokenTransferContinues_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("xmd5");
    QTest::addColumn<bool>("corrupt");
    QTest::addColumn<bool>("refused"); // the server refuses REST and APPE
    // The corrupt rows also offer XMD5, because a damaged partial has the right length and only
    // the digest gives it away. The refused rows leave XMD5 off, so there the refusal alone causes
    // the new start.
    QTest::newRow("get") << false << false << false << false;
    QTest::newRow("put") << true << false << false << false;
    QTest::newRow("get, digest checked") << false << true << false << false;
    QTest::newRow("put, digest checked") << true << true << false << false;
    QTest::newRow("get, corrupted partial") << false << true << true << false;
    QTest::newRow("put, corrupted temporary") << true << true << true << false;
    QTest::newRow("get, continuing refused") << false << false << false << true;
    QTest::newRow("put, continuing refused") << true << false << false << true;
}

void StoreResumeTest::brokenTransferContinues()
{
    QFETCH(bool, upload);
    QFETCH(bool, xmd5);
    QFETCH(bool, corrupt);
    QFETCH(bool, refused);
    FtpServerFixture::Options options;
    options.throttleBytesPerSecond = throttle;
    options.offerXmd5 = xmd5;
    options.refuseRestart = refused;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    const QString onServer = QDir(server.root()).filePath(stored);
    if (!upload)
        QVERIFY(QFile::copy(m_source, onServer));

    const qint64 kept = breakOff(server, store, upload);
    // The lower bound also catches the -1 of breakOff(). The upper bound makes sure there is still
    // something left to continue.
    QVERIFY2(kept >= firstBytes && kept < fileSize, qPrintable(QString::number(kept)));
    // Never under the real name: a download's partial lies beside the target, hidden.
    QVERIFY(!QFileInfo::exists(upload ? onServer : m_target));
    const QString partFolder = upload ? server.root() : m_work->path();
    if (corrupt)
        QVERIFY(corruptMiddle(QDir(partFolder).filePath(partsIn(partFolder).first())));

    // The log still holds the commands of the broken transfer. Cutting at this length leaves only
    // those of the second try.
    const qsizetype logBefore = server.commandLog().size();
    Reports reports;
    const Status again = upload ? store.put(m_source, stored, recording(reports))
                                : store.get(stored, m_target, recording(reports));
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QCOMPARE(digestOf(upload ? onServer : m_target), digestOf(m_source));
    QVERIFY(partsIn(server.root()).isEmpty());
    QVERIFY(partsIn(m_work->path()).isEmpty());

    // The resumed bytes count as done from the first report on, of the whole size.
    QVERIFY(!reports.empty());
    // This holds in the corrupt and refused rows as well: the resume is tried first, and the fall
    // back to zero shows only in later reports. With 2 MiB kept, the first pair is (2097152,
    // 6291456) and the last (6291456, 6291456).
    QCOMPARE(reports.front(), std::make_pair(kept, fileSize));
    QCOMPARE(reports.back(), std::make_pair(fileSize, fileSize));
    const QString log = server.commandLog().mid(logBefore);
    if (upload)
        QVERIFY2(log.contains(u"APPE "_s), qPrintable(log.right(3000)));
    else
        QCOMPARE(largestRest(log), kept);
    // A corrupted resume shows in the digest and goes again from zero, once; so does a
    // resume the server refuses.
    const bool startedOver =
        std::adjacent_find(reports.begin(), reports.end(), [](const auto &a, const auto &b) {
            // Finds the first place where the done count falls. 2097152, 4194304, 6291456 has
            // none, while 2097152 followed by 0 is a new start.
            return b.first < a.first;
        }) != reports.end();
    QCOMPARE(startedOver, corrupt || refused);
    QCOMPARE(log.contains(u"not permitted"_s), refused);
    QCOMPARE(log.contains(u"XMD5 "_s), xmd5);
}

void StoreResumeTest::changedServerFileIsFetchedAnew_data()
{
    QTest::addColumn<qint64>("grownBy");
    QTest::addColumn<int>("olderBySec");
    QTest::newRow("another size") << qint64(1000) << 0;
    QTest::newRow("another time") << qint64(0) << 3600;
    // The new size is fileSize + 1000 - fileSize = 1000 bytes, below the 65536 the partial has at
    // least, so the partial's size lies past the end of the new file.
    QTest::newRow("shorter than the partial") << (1000 - fileSize) << 0;
}

void StoreResumeTest::changedServerFileIsFetchedAnew()
{
    QFETCH(qint64, grownBy);
    QFETCH(int, olderBySec);
    FtpServerFixture::Options options;
    options.throttleBytesPerSecond = throttle;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    const QString onServer = QDir(server.root()).filePath(stored);
    QVERIFY(QFile::copy(m_source, onServer));
    QVERIFY(breakOff(server, store, false) >= firstBytes);

    const QString newer = m_work->filePath(u"newer.flv"_s);
    QVERIFY(writeRandomFile(newer, fileSize + grownBy));
    // Read before the file is replaced. Putting the old time back on the new copy makes size the
    // only difference in the rows with olderBySec 0; the 3600 row keeps the size and moves the
    // time an hour back.
    const QDateTime modified = QFileInfo(onServer).lastModified().addSecs(-olderBySec);
    // QFile::copy() does not overwrite, so the old file has to go first.
    QVERIFY(QFile::remove(onServer) && QFile::copy(newer, onServer));
    QVERIFY(setModified(onServer, modified));

    const qsizetype logBefore = server.commandLog().size();
    Reports reports;
    const Status again = store.get(stored, m_target, recording(reports));
    QVERIFY2(again.ok(), qPrintable(again.message()));
    // Compared with the newer file, not m_source: old bytes continued with new ones would match
    // neither.
    QCOMPARE(digestOf(m_target), digestOf(newer));
    QCOMPARE(reports.front().first, 0);
    QCOMPARE(largestRest(server.commandLog().mid(logBefore)), 0);
    // The stale partial went with the new download.
    QCOMPARE(entriesOf(m_work->path()), (QStringList{u"film.flv"_s, u"newer.flv"_s, u"source.flv"_s}));
}

void StoreResumeTest::temporaryNotOursOrOldIsNotContinued_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("journalLost");
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<bool>("foreignStays");
    QTest::newRow("another teacher's") << u"bob"_s << false << 0 << true;
    QTest::newRow("not in the journal") << u"alice"_s << true << 0 << true;
    // 25 and 23 hours lie on either side of the 24-hour limit. In both rows the temporary is gone
    // afterwards, either replaced by a fresh upload or turned into the stored file.
    QTest::newRow("ours, a day old") << u"alice"_s << false << 25 << false;
    QTest::newRow("ours, 23 hours old") << u"alice"_s << false << 23 << false;
}

void StoreResumeTest::temporaryNotOursOrOldIsNotContinued()
{
    QFETCH(QString, account);
    QFETCH(bool, journalLost);
    QFETCH(int, ageHours);
    QFETCH(bool, foreignStays);
    FtpServerFixture::Options options;
    options.throttleBytesPerSecond = throttle;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString onServer = QDir(server.root()).filePath(stored);
    QString left;
    {
        // The first store is destroyed at the end of this block, so the second can learn of the
        // temporary only from the journal file and the server, not from memory.
        FtpFileStore alice(configFor(server));
        QVERIFY(breakOff(server, alice, true) >= firstBytes);
        left = partsIn(server.root()).value(0);
    }
    const QString leftPath = QDir(server.root()).filePath(left);
    if (journalLost)
        QVERIFY(QFile::remove(m_data->filePath(u"upload-resume.json"_s)));
    // The age is set through the file's modification time: 25 hours puts it 90000 seconds back.
    QVERIFY(setModified(leftPath, QDateTime::currentDateTimeUtc().addSecs(-ageHours * 3600)));

    FtpFileStore store(configFor(server, account));
    const qsizetype logBefore = server.commandLog().size();
    Reports reports;
    const Status again = store.put(m_source, stored, recording(reports));
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QCOMPARE(digestOf(onServer), digestOf(m_source));
    // All three conditions must hold. Of the four rows only "ours, 23 hours old" meets them, so
    // only there may the first report be above zero and APPE appear.
    const bool continued = ageHours < 24 && !journalLost && account == u"alice"_s;
    QCOMPARE(reports.front().first > 0, continued);
    QCOMPARE(server.commandLog().mid(logBefore).contains(u"APPE "_s), continued);
    // Someone else's temporary is left to them; ours goes, continued or not.
    QCOMPARE(QFileInfo::exists(leftPath), foreignStays);
}

void StoreResumeTest::cancelLeavesNothingToContinue_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("put") << true;
    QTest::newRow("get") << false;
}

void StoreResumeTest::cancelLeavesNothingToContinue()
{
    QFETCH(bool, upload);
    FtpServerFixture::Options options;
    options.throttleBytesPerSecond = throttle;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    const QString onServer = QDir(server.root()).filePath(stored);
    if (!upload)
        QVERIFY(QFile::copy(m_source, onServer));
    const QString partFolder = upload ? server.root() : m_work->path();

    std::atomic<bool> cancel = false;
    TransferControl canceller;
    canceller.cancel = &cancel;
    // Cancels only once the partial is on disk with its first bytes, so that there is something to
    // remove. An earlier cancel would let the check for leftovers pass without proving anything.
    canceller.progress = [&](qint64, qint64) {
        if (partSize(partFolder) >= firstBytes)
            cancel = true;
    };
    const Status cancelled = upload ? store.put(m_source, stored, canceller)
                                    : store.get(stored, m_target, canceller);
    QCOMPARE(storeErrorOf(cancelled.failure()), StoreError::Cancelled);
    // Unlike a lost connection, a cancel takes the partial away, which is why the next transfer
    // has to start at zero.
    QVERIFY(partsIn(partFolder).isEmpty());

    const qsizetype logBefore = server.commandLog().size();
    Reports reports;
    const Status again = upload ? store.put(m_source, stored, recording(reports))
                                : store.get(stored, m_target, recording(reports));
    QVERIFY2(again.ok(), qPrintable(again.message()));
    QCOMPARE(digestOf(upload ? onServer : m_target), digestOf(m_source));
    QCOMPARE(reports.front().first, 0);
    const QString log = server.commandLog().mid(logBefore);
    QVERIFY(!log.contains(u"APPE "_s));
    QCOMPARE(largestRest(log), 0);
}


// The embedded default's store is a folder: a copy cut short (the program ended, the
// share went away) leaves its partial, which the next copy continues and reads back.
void StoreResumeTest::localCopyLeftByAnEndedProgramContinues_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("corrupt");
    QTest::addColumn<QString>("account"); // whose upload left the partial
    QTest::addColumn<bool>("continued");
    QTest::newRow("get") << false << false << u"alice"_s << true;
    QTest::newRow("put") << true << false << u"alice"_s << true;
    // "continued" says only where the first report starts. A partial that differs is still taken
    // up at its full size, and the digest check then demands that the finished file is right all
    // the same.
    QTest::newRow("get, partial differs") << false << true << u"alice"_s << true;
    QTest::newRow("put, partial differs") << true << true << u"alice"_s << true;
    QTest::newRow("put, another teacher's partial") << true << false << u"bob"_s << false;
}

void StoreResumeTest::localCopyLeftByAnEndedProgramContinues()
{
    QFETCH(bool, upload);
    QFETCH(bool, corrupt);
    QFETCH(QString, account);
    QFETCH(bool, continued);
    const QString folder = m_work->filePath(u"store"_s);
    QVERIFY(QDir().mkpath(folder));
    LocalFileStore store(folder, u"alice"_s);
    const QString storedPath = QDir(folder).filePath(stored);
    if (!upload)
        QVERIFY(QFile::copy(m_source, storedPath));

    // What the ended copy left: the first bytes of its source under the partial's name.
    const QString from = upload ? m_source : storedPath;
    const QFileInfo source(from);
    // Must match the key the store builds for the same copy, or the partial is not found and the
    // continued rows fail. In the "bob" row the key differs from that of the store's own upload in
    // the account alone.
    const QString key = upload ? QString(account + u'\n' + source.absoluteFilePath() + u'\n' + stored)
                               : QString(stored + u'\n' + QFileInfo(m_target).fileName());
    const QString partFolder = upload ? folder : m_work->path();
    // The source's size and its modification time in whole seconds go into the name too, so they
    // are taken from the file as it is now.
    const QString partial = QDir(partFolder).filePath(PartFile::resumablePartName(
        key, source.size(), source.lastModified().toSecsSinceEpoch()));
    // 2097169 bytes, an odd count, so the copy has to go on from an offset that falls on no block
    // boundary.
    const qint64 left = 2 * mib + 17;
    QVERIFY(writeBytes(partial, readBytes(from).left(left)));
    if (corrupt)
        QVERIFY(corruptMiddle(partial));

    Reports reports;
    const Status copied = upload ? store.put(m_source, stored, recording(reports))
                                 : store.get(stored, m_target, recording(reports));

    QVERIFY2(copied.ok(), qPrintable(copied.message()));
    QCOMPARE(digestOf(upload ? storedPath : m_target), digestOf(m_source));
    QVERIFY(!reports.empty());
    // For a continued copy the first pair is (2097169, 6291456), for bob's partial (0, 6291456).
    QCOMPARE(reports.front(), std::make_pair(continued ? left : qint64(0), fileSize));
    // Continued and read back, or not ours and left alone: nothing of ours stays behind.
    QCOMPARE(partsIn(partFolder), continued ? QStringList() : QStringList{QFileInfo(partial).fileName()});
}

// The store's partial is locked against a second copy of the program, which would take it
// up: the lock (held by the open file) must still hold when the partial becomes the stored
// file. The folder's events tell the order: a close under the partial's name came first.
void StoreResumeTest::partialStaysLockedUntilItIsTheFile()
{
    const QString folder = m_work->filePath(u"store"_s);
    QVERIFY(QDir().mkpath(folder));
    LocalFileStore store(folder, u"alice"_s);
    // Without IN_NONBLOCK the read loop below would wait forever once the queue is empty; with it,
    // read() returns -1 and the loop ends.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    // The watch must be in place before the copy starts, or its events are lost. Creation and
    // writes are not asked for, so the list holds just closes and renames.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO) >= 0);

    const Status put = store.put(m_source, stored, {});
    QVERIFY2(put.ok(), qPrintable(put.message()));

    QStringList events;
    // The kernel writes inotify_event records into the buffer, which are then read in place, so it
    // needs their alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            const QString name = QFile::decodeName(event->len ? event->name : "");
            const QString kind = (event->mask & IN_CLOSE_WRITE) ? u"close"_s
                                 : (event->mask & IN_MOVED_FROM) ? u"from"_s
                                                                 : u"to"_s;
            events << kind + u' ' + (PartFile::isPartName(name) ? u"partial"_s : name);
            // One read can return several records. Each is a fixed header followed by len bytes of
            // name, padding included, so the next one starts after both.
            at += sizeof(inotify_event) + event->len;
        }
    }
    // inotify reports a close under the name the file has at that moment. Closing before the
    // rename would put "close partial" at the front; this order shows that the writing handle
    // stayed open across the rename.
    QCOMPARE(events, (QStringList{u"from partial"_s, u"to "_s + stored, u"close "_s + stored}));
}

// A copy into the embedded store that fills the disk takes its partial away again and
// says the disk is full, rather than keep the disk full for a next try.
void StoreResumeTest::fullDiskGetsItsRoomBack()
{
    const QString folder = m_work->filePath(u"small"_s);
    QVERIFY(QDir().mkpath(folder));
    // A small disk of its own: tmpfs, mounted here (the tests run as root).
    QVERIFY2(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=2m") == 0,
             "cannot mount a tmpfs: the store tests run as root");
    // Declared before the store, so it runs after the store is destroyed. MNT_DETACH takes the
    // mount off the folder even if something in it is still open, and the temporary folder can
    // then be removed.
    const auto unmount = qScopeGuard([&folder] { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); });
    LocalFileStore store(folder, u"alice"_s);

    // 6 MiB cannot fit on a 2 MiB disk, so the copy runs out of room partway.
    const Status put = store.put(m_source, stored, {});
    QVERIFY(!put.ok());
    QCOMPARE(storeErrorOf(put.failure()), StoreError::StoreFull);
    // Neither a partial nor a cut-off file under the real name may remain.
    QCOMPARE(entriesOf(folder), QStringList());
}

void StoreResumeTest::oldPartialsAreSwept_data()
{
    QTest::addColumn<bool>("download"); // swept by a download into the folder, else by open()
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<bool>("swept");
    // A week is 168 hours. The rows show that this age is swept and one hour is not; they do not
    // pin the limit in between.
    QTest::newRow("store: a week old") << false << 24 * 7 << true;
    QTest::newRow("store: an hour old") << false << 1 << false;
    QTest::newRow("download folder: a week old") << true << 24 * 7 << true;
    QTest::newRow("download folder: an hour old") << true << 1 << false;
}

void StoreResumeTest::oldPartialsAreSwept()
{
    QFETCH(bool, download);
    QFETCH(int, ageHours);
    QFETCH(bool, swept);
    const QString folder = m_work->filePath(u"store"_s);
    const QString downloads = m_work->filePath(u"downloads"_s);
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(downloads));
    LocalFileStore store(folder, u"alice"_s);
    QVERIFY(QFile::copy(m_source, QDir(folder).filePath(stored)));
    // The name is a well-formed partial's, but its key, size and time belong to no copy made here.
    // The download cannot take it up as its own, so if it disappears, that is the sweep's doing.
    const QString left = QDir(download ? downloads : folder)
                             .filePath(PartFile::resumablePartName(u"other\nfile"_s, 5, 7));
    QVERIFY(writeBytes(left, "what a broken copy left"));
    QVERIFY(setModified(left, QDateTime::currentDateTimeUtc().addSecs(-ageHours * 3600)));

    // A download sweeps the folder it writes into, open() the store's own folder, so the leftover
    // was put in whichever of the two this row exercises.
    const Status done = download ? store.get(stored, QDir(downloads).filePath(stored), {})
                                 : store.open();
    QVERIFY2(done.ok(), qPrintable(done.message()));
    QCOMPARE(QFileInfo::exists(left), !swept);
}

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StoreResumeTest)
#include "tst_StoreResume.moc"
