// One table of store behaviour, run against the local folder store and against a real
// FTP server in active and in passive mode.

#include "StoreTestFiles.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"
#include "store/StoreError.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
// Holds one set of tests in an abstract base class and runs it against three stores: a local
// folder, FTP in active mode and FTP in passive mode. A subclass supplies the store and the folder
// on disk behind it; the tests then act through the FileStore interface and check the result
// directly on disk, or plant files there and read them through the store. Each subclass object
// makes its store once, in initTestCase(), and uses it for all its rows, while cleanup() empties
// the store folder and the work folder between them. The main function at the end runs the three
// objects one after another and adds up their failures.
constexpr qint64 mib = 1024 * 1024;

// Records what a transfer reports. The callback made by control() keeps a pointer to this object,
// so the log must stay in place until the transfer has returned.
struct ProgressLog
{
    // Starts at -1 and not 0 so that silence shows: for an empty file the test expects a last
    // report of 0, which a transfer that reported nothing would not produce.
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    bool wentBack = false;
    TransferControl control()
    {
        TransferControl c;
        c.progress = [this](qint64 done, qint64 total) {
            // Once set it stays set, so one step back is remembered to the end. Equal values are
            // allowed: 0, 500, 500, 900 passes, while 0, 500, 400, 900 does not.
            wentBack = wentBack || done < lastDone;
            lastDone = done;
            lastTotal = total;
        };
        return c;
    }
};

// 251 letters and the four characters of ".txt" make 255, the longest file name common file
// systems take. A store that builds its temporary name by adding to the real one would fail here.
QString longName()
{
    return QString(251, u'n') + u".txt"_s;
}
} // namespace

class StoreBehaviourTest : public QObject
{
    Q_OBJECT

protected:
    // Called once per test object, from initTestCase(). An empty pointer means that the store
    // could not be set up and ends the run of that object.
    virtual std::unique_ptr<FileStore> makeStore() = 0;
    // The folder on disk where the store keeps its files (the server's root for FTP).
    virtual QString storeFolder() const = 0;

    QString workPath(const QString &name) const { return QDir(m_work.path()).filePath(name); }
    QString storedPath(const QString &name) const { return QDir(storeFolder()).filePath(name); }
    // Writes each file with its own name as content, so a test can later tell from the bytes which
    // file it is looking at. A failing QVERIFY returns only from seed(), not from the test that
    // called it, though the test is still marked as failed.
    void seed(const QStringList &names)
    {
        for (const QString &name : names)
            QVERIFY(writeBytes(storedPath(name), name.toUtf8()));
    }

    std::unique_ptr<FileStore> m_store;
    QTemporaryDir m_work;

private slots:
    void initTestCase();
    void cleanup();

    void putAndGetKeepEveryByte_data();
    void putAndGetKeepEveryByte();
    void getReplacesAnEarlierLocalFile();
    void exists_data();
    void exists();
    void namesListsEveryStoredFile_data();
    void namesListsEveryStoredFile();
    void remove_data();
    void remove();
    void rename_data();
    void rename();
    void missingFilesFail();
    void badNamesAreRefusedEverywhere_data();
    void badNamesAreRefusedEverywhere();
    void cancelLeavesNoPartialFile_data();
    void cancelLeavesNoPartialFile();
    void putNeverReplacesANameTakenMeanwhile_data();
    void putNeverReplacesANameTakenMeanwhile();
};

// The store is made here and not in the constructor because a virtual call from the base
// constructor would not reach the subclass's makeStore().
void StoreBehaviourTest::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_store = makeStore();
    QVERIFY(m_store);
    const Status opened = m_store->open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
}

// Empties the folders behind the store's back while the store stays open, so the rows pass only if
// the store looks at the folder afresh and does not rely on names it saw earlier.
void StoreBehaviourTest::cleanup()
{
    clearFolder(storeFolder());
    clearFolder(m_work.path());
}

void StoreBehaviourTest::putAndGetKeepEveryByte_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    // 3 * 1048576 + 17 gives 3145745 bytes, an odd length that ends in a partly filled block, so a
    // lost or padded tail would change the digest.
    QTest::newRow("random megabytes") << u"课件.flv"_s << 3 * mib + 17;
    QTest::newRow("empty file") << u"empty.txt"_s << qint64(0);
    QTest::newRow("spaces") << u"my lesson plan.doc"_s << qint64(1000);
    QTest::newRow("chinese") << u"语文 第一课 教案.ppt"_s << qint64(1000);
    QTest::newRow("quotes") << u"it's \"final\".txt"_s << qint64(1000);
    QTest::newRow("percent") << u"100% done.txt"_s << qint64(1000);
    // Decoded once too often, this name would turn into one with a slash and a line break; it has
    // to reach the disk with its percent signs intact.
    QTest::newRow("encoded slash stays text") << u"a%2Fb%0D%0A.txt"_s << qint64(1000);
    QTest::newRow("hash") << u"#1 notes.txt"_s << qint64(1000);
    QTest::newRow("question mark") << u"why?.txt"_s << qint64(1000);
    QTest::newRow("leading dot") << u".profile"_s << qint64(1000);
    QTest::newRow("255 characters") << longName() << qint64(1000);
}

void StoreBehaviourTest::putAndGetKeepEveryByte()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    const QString source = workPath(u"source.bin"_s);
    QVERIFY(writeRandomFile(source, size));

    ProgressLog up;
    const Status put = m_store->put(source, name, up.control());
    QVERIFY2(put.ok(), qPrintable(put.message()));
    // The last report must be exactly the file size, so a transfer may not end silently at, say,
    // the last full block.
    QCOMPARE(up.lastDone, size);
    QCOMPARE(up.lastTotal, size);
    QVERIFY(!up.wentBack);
    // Exactly one file, under exactly that name, byte for byte.
    QCOMPARE(entriesOf(storeFolder()), QStringList{name});
    QCOMPARE(digestOf(storedPath(name)), digestOf(source));

    const Outcome<bool> found = m_store->exists(name);
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QVERIFY(found.value());

    ProgressLog down;
    const QString target = workPath(u"fetched.bin"_s);
    const Status got = m_store->get(name, target, down.control());
    QVERIFY2(got.ok(), qPrintable(got.message()));
    QCOMPARE(down.lastDone, size);
    QVERIFY(!down.wentBack);
    QCOMPARE(digestOf(target), digestOf(source));
    // Lists the whole work folder, so a temporary file left over from the download would fail the
    // test, as would a source that went missing.
    QCOMPARE(entriesOf(m_work.path()), (QStringList{u"fetched.bin"_s, u"source.bin"_s}));
}

void StoreBehaviourTest::getReplacesAnEarlierLocalFile()
{
    seed({u"notes.txt"_s});
    const QString target = workPath(u"notes.txt"_s);
    // The old copy has 30 bytes and the stored file only 9 (its name, written by seed), so writing
    // over the old file without cutting it short would leave a visible tail.
    QVERIFY(writeBytes(target, "an older and longer local copy"));
    const Status got = m_store->get(u"notes.txt"_s, target, {});
    QVERIFY2(got.ok(), qPrintable(got.message()));
    QCOMPARE(readBytes(target), "notes.txt");
    QCOMPARE(entriesOf(m_work.path()), QStringList{u"notes.txt"_s});
}

void StoreBehaviourTest::exists_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("present") << QStringList{u"a.txt"_s} << u"a.txt"_s << true;
    QTest::newRow("empty store") << QStringList{} << u"a.txt"_s << false;
    // Together with the next row this demands a match of the whole name, in both directions:
    // neither a stored name that begins with the wanted one nor one that is merely its beginning
    // counts.
    QTest::newRow("longer name only") << QStringList{u"a.txt.bak"_s} << u"a.txt"_s << false;
    QTest::newRow("shorter name only") << QStringList{u"a.txt"_s} << u"a.txt.bak"_s << false;
    QTest::newRow("chinese with space")
        << QStringList{u"数学 课件.ppt"_s} << u"数学 课件.ppt"_s << true;
    QTest::newRow("hash and question mark") << QStringList{u"#1?.txt"_s} << u"#1?.txt"_s << true;
    QTest::newRow("255 characters") << QStringList{longName()} << longName() << true;
}

void StoreBehaviourTest::exists()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    seed(stored);
    const Outcome<bool> found = m_store->exists(name);
    // Checked before the value, so that a failed query cannot pass as the expected false in the
    // rows where the file is absent.
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QCOMPARE(found.value(), expected);
}

void StoreBehaviourTest::namesListsEveryStoredFile_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("empty store") << QStringList{};
    QTest::newRow("names a batch meets")
        << QStringList{u"a.txt"_s, u"a.txt.bak"_s, u"数学 课件.ppt"_s, u"#1?.txt"_s, longName()};
}

// What a batch looks at once instead of asking exists() before each file.
void StoreBehaviourTest::namesListsEveryStoredFile()
{
    QFETCH(QStringList, stored);
    seed(stored);
    const Outcome<QSet<QString>> names = m_store->names();
    QVERIFY2(names.ok(), qPrintable(names.message()));
    // Compared as sets because the order of the listing is not part of the contract; a missing or
    // an extra name still fails.
    QCOMPARE(names.value(), QSet<QString>(stored.begin(), stored.end()));
}

void StoreBehaviourTest::remove_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // 0: success
    QTest::addColumn<QStringList>("left");
    QTest::newRow("present") << QStringList{u"a.txt"_s, u"b.txt"_s} << u"a.txt"_s << 0
                             << QStringList{u"b.txt"_s};
    QTest::newRow("odd characters")
        << QStringList{u"教案 #2?%.doc"_s} << u"教案 #2?%.doc"_s << 0 << QStringList{};
    QTest::newRow("missing") << QStringList{u"b.txt"_s} << u"a.txt"_s << int(StoreError::NotFound)
                             << QStringList{u"b.txt"_s};
}

void StoreBehaviourTest::remove()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QStringList, left);
    seed(stored);
    const Status removed = m_store->remove(name);
    // Folds success and failure into one number so that a row can state either: 0 for success,
    // otherwise the code of the StoreError expected.
    QCOMPARE(removed.ok() ? 0 : removed.failure().code, error);
    if (!removed.ok())
        QVERIFY(removed.message().contains(name));
    // Compares the whole folder, so removing a neighbour as well, or instead, would be noticed.
    QCOMPARE(entriesOf(storeFolder()), left);
}

void StoreBehaviourTest::rename_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<int>("error"); // 0: success
    QTest::newRow("free name") << QStringList{u"a.txt"_s} << u"a.txt"_s << u"b.txt"_s << 0;
    QTest::newRow("odd characters")
        << QStringList{u"a.txt"_s} << u"a.txt"_s << u"新 名字 #1?100%.txt"_s << 0;
    QTest::newRow("onto another file") << QStringList{u"a.txt"_s, u"b.txt"_s} << u"a.txt"_s
                                       << u"b.txt"_s << int(StoreError::AlreadyExists);
    // Renaming a file to its own name counts as a taken name, not as a success that does nothing,
    // and the file has to survive it.
    QTest::newRow("onto itself") << QStringList{u"a.txt"_s} << u"a.txt"_s << u"a.txt"_s
                                 << int(StoreError::AlreadyExists);
    QTest::newRow("missing") << QStringList{u"c.txt"_s} << u"a.txt"_s << u"b.txt"_s
                             << int(StoreError::NotFound);
}

void StoreBehaviourTest::rename()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(int, error);
    seed(stored);
    const Status renamed = m_store->rename(oldName, newName);
    QCOMPARE(renamed.ok() ? 0 : renamed.failure().code, error);
    if (error == 0) {
        QVERIFY(!QFileInfo::exists(storedPath(oldName)));
        // The content is still the old name because seed() wrote it: after a.txt becomes b.txt,
        // b.txt holds "a.txt". That proves the file was moved and not created anew.
        QCOMPARE(readBytes(storedPath(newName)), oldName.toUtf8());
    } else {
        // Nothing moved, nothing overwritten: every file still holds its own name.
        QCOMPARE(entriesOf(storeFolder()), [&] {
            // The rows may list names in any order while the folder listing is expected in sorted
            // order, so the expected list is sorted first.
            stored.sort();
            return stored;
        }());
        for (const QString &name : std::as_const(stored))
            QCOMPARE(readBytes(storedPath(name)), name.toUtf8());
    }
}

void StoreBehaviourTest::missingFilesFail()
{
    const QString target = workPath(u"earlier.txt"_s);
    // An existing target shows whether get() touches the local file before it knows that the
    // stored one is there.
    QVERIFY(writeBytes(target, "earlier"));

    const Status got = m_store->get(u"nothing.txt"_s, target, {});
    QVERIFY(!got.ok());
    QCOMPARE(storeErrorOf(got.failure()), StoreError::NotFound);
    QCOMPARE(readBytes(target), "earlier");
    QCOMPARE(entriesOf(m_work.path()), QStringList{u"earlier.txt"_s});

    const Status put = m_store->put(workPath(u"no such file"_s), u"x.txt"_s, {});
    QCOMPARE(storeErrorOf(put.failure()), StoreError::LocalReadFailed);
    QVERIFY(entriesOf(storeFolder()).isEmpty());

    // The stored file exists this time, so the missing local folder is the only thing that can
    // make the download fail.
    seed({u"x.txt"_s});
    const Status intoNowhere = m_store->get(u"x.txt"_s, workPath(u"no folder/x.txt"_s), {});
    QCOMPARE(storeErrorOf(intoNowhere.failure()), StoreError::LocalWriteFailed);
}

void StoreBehaviourTest::badNamesAreRefusedEverywhere_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("parent path") << u"../escaped.txt"_s;
    QTest::newRow("parent path, backslash") << u"..\\escaped.txt"_s;
    QTest::newRow("folder") << u"sub/x.txt"_s;
    // Sent as it stands, the line break would end the first FTP command and make the rest a
    // command of its own; keep.txt is among the stored files so that its loss would show.
    QTest::newRow("command injection") << u"x.txt\r\nDELE keep.txt"_s;
    QTest::newRow("control character") << u"x\u0001.txt"_s;
    // Sent as UTF-8, each would become "a?": the name of the file beside keep.txt.
    QTest::newRow("lone high surrogate") << u"a"_s + QChar(0xD800);
    QTest::newRow("lone low surrogate") << u"a"_s + QChar(0xDC00);
}

void StoreBehaviourTest::badNamesAreRefusedEverywhere()
{
    QFETCH(QString, name);
    // Given in sorted order, since it is compared with the folder listing below as it is.
    const QStringList kept = {u"a?"_s, u"keep.txt"_s};
    seed(kept);
    const QString source = workPath(u"source.txt"_s);
    QVERIFY(writeBytes(source, "data"));
    // Asks for a message as well as the right code, so that no operation refuses a name without
    // saying why.
    const auto refused = [](const Failure &failure) {
        return storeErrorOf(failure) == StoreError::InvalidName && !failure.message.isEmpty();
    };

    QVERIFY(refused(m_store->exists(name).failure()));
    QVERIFY(refused(m_store->put(source, name, {}).failure()));
    QVERIFY(refused(m_store->get(name, workPath(u"target.txt"_s), {}).failure()));
    QVERIFY(refused(m_store->remove(name).failure()));
    // Both positions of rename() are tried, each time beside a valid name, so only the bad one can
    // be the cause of the refusal.
    QVERIFY(refused(m_store->rename(u"keep.txt"_s, name).failure()));
    QVERIFY(refused(m_store->rename(name, u"other.txt"_s).failure()));

    // Nothing replaced, removed or renamed, and the stored files keep their bytes.
    QCOMPARE(entriesOf(storeFolder()), kept);
    for (const QString &stored : kept)
        QCOMPARE(readBytes(storedPath(stored)), stored.toUtf8());
    QCOMPARE(entriesOf(m_work.path()), QStringList{u"source.txt"_s});
    // The listings above look only inside the store folder, so a file written one level up has to
    // be looked for separately.
    QVERIFY(!QFileInfo::exists(QDir(storeFolder()).absoluteFilePath(u"../escaped.txt"_s)));
}

void StoreBehaviourTest::cancelLeavesNoPartialFile_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("put") << true;
    QTest::newRow("get") << false;
}

void StoreBehaviourTest::cancelLeavesNoPartialFile()
{
    QFETCH(bool, upload);
    const QString big = upload ? workPath(u"big.bin"_s) : storedPath(u"big.bin"_s);
    // Large enough that plenty is left to send when the first progress report raises the flag; a
    // small file might be complete before the cancel is noticed.
    QVERIFY(writeRandomFile(big, 16 * mib));
    const QString target = workPath(u"target.bin"_s);
    QVERIFY(writeBytes(target, "earlier"));
    const QStringList storeBefore = entriesOf(storeFolder());
    const QStringList workBefore = entriesOf(m_work.path());

    std::atomic<bool> cancel = false;
    TransferControl control;
    // The store gets only a pointer to the flag, so the flag must outlive the call. The callback
    // raises it in mid-transfer, and the store has to look at it again after that.
    control.cancel = &cancel;
    control.progress = [&cancel](qint64 done, qint64) {
        if (done > 0)
            cancel = true;
    };
    const Status status = upload ? m_store->put(big, u"big.bin"_s, control)
                                 : m_store->get(u"big.bin"_s, target, control);
    QVERIFY(!status.ok());
    QCOMPARE(storeErrorOf(status.failure()), StoreError::Cancelled);
    // Compares full listings: unlike a lost connection, where a part file may wait to be
    // continued, a cancelled transfer has to clear away its partial file too.
    QCOMPARE(entriesOf(storeFolder()), storeBefore);
    QCOMPARE(entriesOf(m_work.path()), workBefore);
    QCOMPARE(readBytes(target), "earlier");
}

void StoreBehaviourTest::putNeverReplacesANameTakenMeanwhile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"plan.doc"_s;
    QTest::newRow("chinese") << u"语文 教案.doc"_s;
}

// Another teacher stores the same name while our upload runs: theirs stays, ours is
// refused and leaves nothing behind.
void StoreBehaviourTest::putNeverReplacesANameTakenMeanwhile()
{
    QFETCH(QString, name);
    const QString source = workPath(u"ours.bin"_s);
    QVERIFY(writeRandomFile(source, 3 * mib));
    const QByteArray theirs = "the other teacher's file";
    bool planted = false;
    TransferControl control;
    // By the time bytes are moving, a check for a free name made at the start is already out of
    // date, so put() passes only if it also guards the moment its file gets the real name. If the
    // write fails, planted stays false and the next report tries again.
    control.progress = [&](qint64 done, qint64) {
        if (done > 0 && !planted)
            planted = writeBytes(storedPath(name), theirs);
    };

    const Status put = m_store->put(source, name, control);
    QVERIFY(planted);
    QVERIFY(!put.ok());
    QCOMPARE(storeErrorOf(put.failure()), StoreError::AlreadyExists);
    QCOMPARE(readBytes(storedPath(name)), theirs);
    // Only the other file is left, which also rules out a part file of the refused upload.
    QCOMPARE(entriesOf(storeFolder()), QStringList{name});
}

// Adds no tests of its own: Qt Test also runs the private slots inherited from the base class.
class LocalStoreBehaviourTest : public StoreBehaviourTest
{
    Q_OBJECT

protected:
    std::unique_ptr<FileStore> makeStore() override
    {
        // The store sits one level below the temporary folder, so a file escaping through "../"
        // would land in m_base, where it can be found and is deleted with it.
        return std::make_unique<LocalFileStore>(m_base.filePath(u"store"_s));
    }
    QString storeFolder() const override { return m_base.filePath(u"store"_s); }

private:
    QTemporaryDir m_base;
};

// Runs the inherited tests over a real FTP connection and adds some that only make sense there.
// The mode is fixed at construction, and one server serves all tests of the object.
class FtpStoreBehaviourTest : public StoreBehaviourTest
{
    Q_OBJECT

public:
    explicit FtpStoreBehaviourTest(bool passive) : m_passive(passive) {}

protected:
    std::unique_ptr<FileStore> makeStore() override
    {
        // The server must be running before its host and port are copied into the config. On
        // failure the reason is logged here, since the empty pointer carries none to
        // initTestCase().
        if (!m_server.start()) {
            qWarning("%s", qPrintable(m_server.errorString()));
            return {};
        }
        FtpStoreConfig config;
        config.host = m_server.host();
        config.port = m_server.port();
        config.user = m_server.user();
        config.password = m_server.password();
        config.passive = m_passive;
        config.connectTimeoutSec = 10;
        config.stallTimeoutSec = 10;
        return std::make_unique<FtpFileStore>(config);
    }
    QString storeFolder() const override { return m_server.root(); }

private slots:
    void dataConnectionsUseTheConfiguredMode();
    void curlCommandLineFetchesTheSameBytes_data();
    void curlCommandLineFetchesTheSameBytes();

private:
    bool m_passive;
    FtpServerFixture m_server;
};

void FtpStoreBehaviourTest::dataConnectionsUseTheConfiguredMode()
{
    const QString source = workPath(u"source.bin"_s);
    QVERIFY(writeBytes(source, "mode"));
    QVERIFY(m_store->put(source, u"mode.txt"_s, {}).ok());
    const QString log = m_server.commandLog();
    // In active mode the client names an address for the server to connect to (EPRT or PORT); in
    // passive mode it asks the server for one (EPSV or PASV). Either spelling counts.
    const bool sawActive = log.contains(u"<- EPRT"_s) || log.contains(u"<- PORT"_s);
    const bool sawPassive = log.contains(u"<- EPSV"_s) || log.contains(u"<- PASV"_s);
    // Both are compared, so falling back to the other mode fails even if the configured one was
    // tried as well.
    QCOMPARE(sawActive, !m_passive);
    QCOMPARE(sawPassive, m_passive);
    // The file goes binary, never ASCII (name listings may go as ASCII, as they should).
    const qsizetype stor = log.lastIndexOf(u"<- STOR"_s);
    QVERIFY(stor >= 0);
    // A TYPE setting holds until the next one, so the last one before the STOR decides how the
    // file was sent.
    const qsizetype type = log.lastIndexOf(u"<- TYPE "_s, stor);
    QVERIFY(type >= 0);
    QCOMPARE(log.mid(type, 9), u"<- TYPE I"_s);
}

void FtpStoreBehaviourTest::curlCommandLineFetchesTheSameBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"video.flv"_s;
    QTest::newRow("odd characters") << u"课件 #1?100%.flv"_s;
}

// Fetches the upload with a separate client, so a mistake in names or bytes that put() and get()
// make alike, and that would cancel out between them, still shows.
void FtpStoreBehaviourTest::curlCommandLineFetchesTheSameBytes()
{
    QFETCH(QString, name);
    const QString source = workPath(u"source.bin"_s);
    QVERIFY(writeRandomFile(source, 2 * mib + 3));
    const Status put = m_store->put(source, name, {});
    QVERIFY2(put.ok(), qPrintable(put.message()));

    const QString fetched = workPath(u"by-curl.bin"_s);
    QProcess curl;
    curl.start(u"curl"_s,
               {u"-s"_s, u"--max-time"_s, u"60"_s, u"-o"_s, fetched, m_server.curlUrl(name)});
    // Waits 90 seconds, longer than the 60 that curl allows itself, so a stalled download ends
    // with an exit code from curl and not with this wait running out.
    QVERIFY(curl.waitForFinished(90000));
    QCOMPARE(curl.exitCode(), 0);
    QCOMPARE(digestOf(fetched), digestOf(source));
}

// Written by hand because the QTEST macros run a single test object, while here three take turns
// in one process.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LocalStoreBehaviourTest local;
    FtpStoreBehaviourTest active(false);
    FtpStoreBehaviourTest passive(true);
    // The names serve only to announce the mode before each FTP run; the local test has none and
    // starts without a notice.
    active.setObjectName(u"active"_s);
    passive.setObjectName(u"passive"_s);
    int failed = 0;
    for (QObject *test : std::initializer_list<QObject *>{&local, &active, &passive}) {
        if (!test->objectName().isEmpty())
            qInfo("FTP store, %s mode", qPrintable(test->objectName()));
        // qExec returns 0 when all tests of an object pass, so the sum is 0 only if all three
        // objects pass, and a failure in one does not keep the others from running.
        failed += QTest::qExec(test, argc, argv);
    }
    return failed;
}

#include "tst_StoreBehaviour.moc"
