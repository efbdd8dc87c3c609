// The operations when the world fails them: the FTP server stopped before or during
// a transfer, a refused FTP login, the database lost between the upload and its row.
// Each ends in a clear message, with nothing recorded and nothing lost, and the next
// operation works once the server is back. On SQLite and PostgreSQL.

#include "OperationsRig.h"
#include "PrivatePgServer.h"
#include "StoreTestFiles.h"
#include "library/LibrarySchema.h"
#include "store/PartFile.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
// Typed qint64 so that sizes built from it are 64-bit like the progress counts they are compared
// with: 4 * mib is 4,194,304 bytes.
constexpr qint64 mib = 1024 * 1024;
// The window calls expected, in this order, once an operation has reached its transfer. Comparing
// the whole list also proves that hideBusy and maximize still follow when the transfer fails.
const QStringList TransferCalls{u"minimize"_s, u"showBusy"_s, u"transfer"_s, u"hideBusy"_s,
                                u"maximize"_s};
// The same bracket without "transfer": the operation gave up before any bytes were due, yet the
// window still has to be restored.
const QStringList NoTransferCalls{u"minimize"_s, u"showBusy"_s, u"hideBusy"_s, u"maximize"_s};

// Leaves out the names PartFile recognises, so that a partial file from a broken transfer does not
// count as a stored one. Tests that stop the server mid-transfer compare with this; tests that
// expect the partial file to be gone as well use entriesOf directly.
QStringList realNames(const QString &folder)
{
    QStringList names = entriesOf(folder);
    names.removeIf([](const QString &name) { return PartFile::isPartName(name); });
    return names;
}
} // namespace

class OperationFaultsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpServerFixture> m_ftp;
    // Built from the raw pointer in m_ftp. Declared after it, so it is destroyed first.
    std::unique_ptr<OperationsRig> m_rig;
    OperationsRig &rig() { return *m_rig; }

    QString bigFile(const QString &name)
    {
        const QString path = rig().work.path() + u"/picked/"_s + name;
        QDir().mkpath(rig().work.path() + u"/picked"_s);
        return writeRandomFile(path, 4 * mib) ? path : QString();
    }
    void clickLessons() { rig().clickFolder(7, u"课件"_s, u"teacher\\课件"_s); }
    // Stops the server now, or once the first bytes have moved.
    void stopServer(bool during)
    {
        if (!during) {
            m_ftp->stop();
            return;
        }
        rig().window.onProgress = [this](qint64 done, qint64, std::atomic<bool> &) {
            if (done > 0 && m_ftp->isRunning())
                m_ftp->stop();
        };
    }
    void restartServer()
    {
        rig().window.onProgress = nullptr;
        QVERIFY2(m_ftp->restart(), qPrintable(m_ftp->errorString()));
        rig().prompter.clear();
        rig().window.calls.clear();
    }

private slots:
    void initTestCase()
    {
        FtpServerFixture::Options options;
        options.throttleBytesPerSecond =
            2 * mib; // a fault after the first bytes lands mid-transfer
        m_ftp = std::make_unique<FtpServerFixture>(options);
        QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    }
    void init()
    {
        // A test may end with the shared server stopped, so it is brought back before the next rig
        // is built on it.
        if (!m_ftp->isRunning())
            QVERIFY(m_ftp->restart());
        // The server's folder outlives the rig; files from the previous test would upset the exact
        // listings compared below.
        clearFolder(m_ftp->root());
        m_rig = std::make_unique<OperationsRig>(m_ftp.get());
        if (!rig().unavailable().isEmpty())
            QSKIP(qPrintable(rig().unavailable()));
    }
    // Qt Test also calls this after a failed test, so a rig with its hooks does not reach the next
    // one.
    void cleanup() { m_rig.reset(); }

    void storeWithTheServerStopped_data()
    {
        QTest::addColumn<bool>("during");
        QTest::newRow("before") << false;
        QTest::newRow("during the put") << true;
    }
    // Stores the same file twice, first against the fault and then with the server back. The first
    // attempt must leave neither a row nor a finished file, or the second would find the name
    // taken.
    void storeWithTheServerStopped()
    {
        QFETCH(bool, during);
        clickLessons();
        const QString path = bigFile(u"film.flv"_s);
        rig().prompter.answerFile(path);
        stopServer(during);

        rig().ops->StoreFile();

        const ScriptedPrompter::Shown last = rig().prompter.shown().last();
        QVERIFY2(last.text.startsWith(u"存储失败："_s), qPrintable(last.text));
        QVERIFY2(last.text.endsWith(u"\n文件没有存储。"_s), qPrintable(last.text));
        QCOMPARE(last.icon, MessageIcon::Critical);
        QCOMPARE(last.title, u"vossfelArdune"_s);
        // Stopped beforehand, the server fails the store before the transfer step; stopped by the
        // hook, the transfer has already begun.
        QCOMPARE(rig().window.calls, during ? TransferCalls : NoTransferCalls);
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(realNames(m_ftp->root()), QStringList());

        restartServer();
        rig().prompter.answerFile(path);
        rig().ops->StoreFile();
        // The success message is the third thing shown in the retry.
        QCOMPARE(rig().prompter.shown().at(2).text, u"存储完毕!"_s);
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(digestOf(rig().storedPath(u"film.flv"_s)), digestOf(path));
    }

    // A batch whose server is killed during its second file: the first stays stored and
    // recorded, no record is without its file, and once the server is unreachable the
    // rest is not tried.
    // The server dies while a batch runs over several connections: what was stored by then
    // keeps its records, every other file is named as not stored, and no record is
    // without its whole file.
    void batchWithTheServerKilledMidway()
    {
        clickLessons();
        const QStringList names{u"a.flv"_s, u"b.flv"_s, u"c.flv"_s, u"d.flv"_s,
                                u"e.flv"_s, u"f.flv"_s, u"g.flv"_s};
        QStringList paths;
        for (const QString &name : names)
            paths << bigFile(name);
        // The progress is the batch's: past three files' worth of bytes, the server goes. The
        // callback comes from the batch's connections' threads: a kill, not the QProcess.
        const pid_t server = pid_t(m_ftp->processId());
        std::atomic<bool> killed{false};
        rig().window.onProgress = [server, &killed](qint64 done, qint64, std::atomic<bool> &) {
            if (done > 3 * 4 * mib && !killed.exchange(true))
                ::kill(server, SIGKILL);
        };
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        const ScriptedPrompter::Shown last = rig().prompter.shown().last();
        const QStringList lines = last.text.split(u'\n');
        QCOMPARE(last.icon, MessageIcon::Warning);
        const QStringList stored = rig().fileNames();
        QVERIFY2(stored.size() < names.size(), qPrintable(last.text));
        const qsizetype missing = names.size() - stored.size();
        QCOMPARE(lines.at(0), u"有 %1 个文件没有存储："_s.arg(missing));
        QCOMPARE(lines.at(1), u"共 %1 个文件，已存储 %2 个，以下 %3 个没有存储："_s
                                  .arg(names.size())
                                  .arg(stored.size())
                                  .arg(missing));
        // Every file not stored is named, under the connection's failure (the ones in flight,
        // and those tried against the server gone), or as not sent after it.
        for (const QString &name : names) {
            if (!stored.contains(name))
                QVERIFY2(last.text.contains(name), qPrintable(last.text));
        }
        for (qsizetype i = 2; i + 1 < lines.size(); ++i)
            QVERIFY2(lines.at(i).contains(u"连接"_s) || lines.at(i).contains(u"存储已中止"_s),
                     qPrintable(last.text));
        QVERIFY(lines.last().startsWith(u"此次存储耗时"_s));
        QCOMPARE(realNames(m_ftp->root()), stored);
        for (const QString &name : stored)
            QCOMPARE(digestOf(rig().storedPath(name)), digestOf(paths.at(names.indexOf(name))));
    }

    void downloadWithTheServerStopped_data()
    {
        QTest::addColumn<bool>("during");
        QTest::newRow("before") << false;
        QTest::newRow("during the get") << true;
    }
    void downloadWithTheServerStopped()
    {
        QFETCH(bool, during);
        // Written straight into the server's folder, with no row in the database: the download is
        // given its file by name through window.current.
        QVERIFY(writeRandomFile(rig().storedPath(u"film.flv"_s), 4 * mib));
        QVERIFY(QDir().mkpath(rig().downloadFolder()));
        const QString local = QDir(rig().downloadFolder()).filePath(u"film.flv"_s);
        QVERIFY(writeBytes(local, "the earlier copy"));
        rig().window.current = u"film.flv"_s;
        // Each attempt needs its own Yes. The question comes first, which is why the retry's
        // success message is at(1).
        rig().prompter.answerMessage(MessageAnswer::Yes);
        stopServer(during);

        rig().ops->DownloadFile();

        const ScriptedPrompter::Shown last = rig().prompter.shown().last();
        QVERIFY2(last.text.startsWith(u"下载失败："_s), qPrintable(last.text));
        QCOMPARE(last.icon, MessageIcon::Critical);
        QCOMPARE(rig().window.calls, during ? TransferCalls : NoTransferCalls);
        QCOMPARE(realNames(rig().downloadFolder()), QStringList{u"film.flv"_s});
        // The copy already there must survive byte for byte, so a download may not replace it
        // before the new content has arrived completely.
        QCOMPARE(readBytes(local), QByteArray("the earlier copy"));

        restartServer();
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DownloadFile();
        QCOMPARE(rig().prompter.shown().at(1).text, u"下载成功"_s);
        QCOMPARE(digestOf(local), digestOf(rig().storedPath(u"film.flv"_s)));
    }

    // Both commands change a file and its row together. With the server down neither half may
    // happen, so the one row and the one file keep the name plan.doc throughout.
    void deleteAndRenameWithTheServerStopped()
    {
        QVERIFY(writeBytes(rig().storedPath(u"plan.doc"_s), "plan"));
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"plan.doc"_s, u"课件"_s));
        rig().window.current = u"plan.doc"_s;
        m_ftp->stop();

        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().ops->DeleteFile();
        QVERIFY(rig().prompter.shown().last().text.startsWith(u"删除失败："_s));
        QCOMPARE(rig().prompter.shown().last().icon, MessageIcon::Critical);

        // Inputs are handed out in the order queued: the access code first, then the new name.
        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerInput(u"new.doc"_s);
        rig().ops->RenameFile();
        QVERIFY(rig().prompter.shown().last().text.startsWith(u"修改文件名失败："_s));

        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().files().first().name, u"plan.doc"_s);
        // The folder is read directly from disk, so it can be checked while the server is stopped.
        // No transfer ran, so the listing needs no filtering.
        QCOMPARE(entriesOf(m_ftp->root()), QStringList{u"plan.doc"_s});
    }

    void wrongPasswordShowsAtTheFirstOperation()
    {
        // Released before its successor is built; plain assignment would construct the second rig
        // while the first still existed.
        m_rig.reset();
        m_rig = std::make_unique<OperationsRig>(m_ftp.get(), u"not-the-password"_s);
        clickLessons();
        rig().prompter.answerFile(rig().localFile(u"a.txt"_s, "a"));
        rig().ops->StoreFile();
        QCOMPARE(
            Shown::of(rig().prompter).last(),
            Shown::failed(u"存储失败："_s + StoreMessages::loginRefused() + u"\n文件没有存储。"_s));
        // The login is refused before the transfer step, so a one-byte file is enough here.
        QCOMPARE(rig().window.calls, NoTransferCalls);
        QVERIFY(rig().files().isEmpty());
    }

    // The server refuses the delete (no right to it) although the file is there: the row
    // stays and the refusal is shown, never "删除完成！".
    void refusedDeleteKeepsTheRowAndTheFile()
    {
        FtpServerFixture::Options options;
        options.permissions = u"elrawMT"_s; // everything but delete
        FtpServerFixture guarded(options);
        QVERIFY2(guarded.start(), qPrintable(guarded.errorString()));
        m_rig.reset();
        // From here on storedPath() leads into this server's folder, so the listing below is taken
        // from guarded.root() and not from m_ftp.
        m_rig = std::make_unique<OperationsRig>(&guarded);
        QVERIFY(writeBytes(rig().storedPath(u"教案.doc"_s), "plan"));
        QVERIFY(rig().db.insertFile(u"teacher"_s, u"教案.doc"_s, u"课件teacher\\课件"_s));
        clickLessons();
        rig().window.current = u"教案.doc"_s;
        rig().prompter.answerInput(OperationsRig::ManageCode);
        rig().prompter.answerMessage(MessageAnswer::Yes);

        rig().ops->DeleteFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed(u"删除失败："_s + StoreMessages::refused(u"教案.doc"_s) +
                               u"\n文件和它的记录都没有删除。"_s));
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(entriesOf(guarded.root()), QStringList{u"教案.doc"_s});
        QCOMPARE(readBytes(rig().storedPath(u"教案.doc"_s)), "plan");
    }

    // Another teacher stores the same name while this upload runs: theirs is kept, this
    // store is refused as if the name had been taken from the start.
    void nameTakenDuringTheUploadIsRefused()
    {
        clickLessons();
        const QString path = bigFile(u"film.flv"_s);
        rig().prompter.answerFile(path);
        const QByteArray theirs = "the other teacher's film";
        // Puts the rival file directly into the server's folder once bytes are moving, which is
        // after the store found the name free. The exists() test makes it a single write, however
        // often progress is reported.
        rig().window.onProgress = [this, theirs](qint64 done, qint64, std::atomic<bool> &) {
            if (done > 0 && !QFileInfo::exists(rig().storedPath(u"film.flv"_s)))
                QVERIFY(writeBytes(rig().storedPath(u"film.flv"_s), theirs));
        };

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::said(u"此文件已存在，请您换名后存储！"_s));
        // Shows that the upload had really begun, so the refusal comes from a second look at the
        // name and not from the check at the start.
        QCOMPARE(rig().window.calls, TransferCalls);
        QVERIFY(rig().files().isEmpty());
        // Unfiltered on purpose: the server is still up, so the refused upload must not leave its
        // partial file either.
        QCOMPARE(entriesOf(m_ftp->root()), QStringList{u"film.flv"_s});
        QCOMPARE(readBytes(rig().storedPath(u"film.flv"_s)), theirs);
    }

    // A server that can say neither yes nor no is not taken to mean "free".
    void storeRefusesWhenTheStoreCannotTell()
    {
        FtpServerFixture::Options options;
        // With both answers switched off, the server gives no evidence either way about a.txt, and
        // the store has to stop before sending anything.
        options.answerSize = false;
        options.answerNameList = false;
        FtpServerFixture mute(options);
        QVERIFY2(mute.start(), qPrintable(mute.errorString()));
        m_rig.reset();
        m_rig = std::make_unique<OperationsRig>(&mute);
        clickLessons();
        rig().prompter.answerFile(rig().localFile(u"a.txt"_s, "a"));
        rig().ops->StoreFile();
        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed(u"存储失败："_s + StoreMessages::cannotTell(u"a.txt"_s) +
                               u"\n文件没有存储。"_s));
        QCOMPARE(rig().window.calls, NoTransferCalls);
        QCOMPARE(entriesOf(mute.root()), QStringList());
        QVERIFY(rig().files().isEmpty());
    }

    // The row cannot be written after the upload: the upload goes again.
    void rowRefusedAfterTheUploadRemovesIt()
    {
        clickLessons();
        const QString path = bigFile(u"film.flv"_s);
        rig().prompter.answerFile(path);
        // Inserts into lbname are blocked only when the transfer is over, so the upload itself
        // succeeds and writing the row is the step that fails.
        rig().window.afterTransfer = [this] { QVERIFY(rig().refuse(u"INSERT"_s, u"lbname"_s)); };

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed(u"存储失败：写入资料库失败，请稍后再试！\n"
                               "文件的记录无法写入资料库，已从文件库中删除刚上传的文件。"_s));
        QCOMPARE(rig().window.calls, TransferCalls);
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(entriesOf(m_ftp->root()), QStringList());
    }

    // The database server itself goes away between the upload and the row.
    void databaseServerLostAfterTheUpload()
    {
        if (!TestDatabase::postgres())
            QSKIP("a database server to stop is PostgreSQL's case");
        PrivatePgServer pg;
        QVERIFY(pg.started());
        rig().ops.reset();
        rig().connection.reset();
        Settings settings = rig().settings;
        settings.DatabasePort = pg.port();
        settings.DatabaseUser = pg.user();
        settings.DatabasePassword = pg.password();
        settings.DatabaseName = u"postgres"_s;
        LibraryConnection connection(settings, [](QSqlDatabase &db, DatabaseDriver d) {
            return LibrarySchema::create(db, d);
        });
        QVERIFY(connection.ConnectLibrary().ok());
        LibraryOperations ops(settings, connection, *rig().store, rig().prompter, rig().clock,
                              rig().window);
        // The clicked folder is in this database, as the tree shows only those.
        QSqlQuery folder(connection.database());
        QVERIFY(folder.exec(u"INSERT INTO fwjj (iad, ind, wjj, us) VALUES (7, 0, '课件', 'teacher')"_s));
        rig().window.clickFolder(7, u"课件"_s, u"teacher\\课件"_s);
        const QString path = bigFile(u"film.flv"_s);
        rig().prompter.answerFile(path);
        rig().window.afterTransfer = [&pg] { QVERIFY(pg.stop()); };

        ops.StoreFile();

        const ScriptedPrompter::Shown last = rig().prompter.shown().last();
        QVERIFY2(last.text.startsWith(u"存储失败："_s), qPrintable(last.text));
        QVERIFY2(last.text.endsWith(u"已从文件库中删除刚上传的文件。"_s), qPrintable(last.text));
        QCOMPARE(last.icon, MessageIcon::Critical);
        QCOMPARE(entriesOf(m_ftp->root()), QStringList());

        // Back again: the next store reconnects and records.
        rig().window.afterTransfer = nullptr;
        QVERIFY(pg.resume());
        rig().prompter.clear();
        rig().prompter.answerFile(path);
        ops.StoreFile();
        QCOMPARE(rig().prompter.shown().at(2).text, u"存储完毕!"_s);
        QSqlQuery q(connection.database());
        QVERIFY(q.exec(u"SELECT name FROM lbname"_s));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"film.flv"_s);
        QVERIFY(!q.next());
    }
};

QTEST_GUILESS_MAIN(OperationFaultsTest)
#include "tst_OperationFaults.moc"
