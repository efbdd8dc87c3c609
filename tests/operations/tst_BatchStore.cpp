// Several files stored in one go, picked in the dialog or dropped on a folder: every
// case on the local store and on a real FTP server (global data), each on SQLite and
// on PostgreSQL (one CTest test each).

#include "OperationsRig.h"
#include "StoreTestFiles.h"
#include "store/PartFile.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
constexpr qint64 FileSize = 3 * 1024 * 1024 + 5; // several progress reports per file
const QString Lessons = u"课件teacher\\语文\\课件"_s;

QStringList realNames(const QString &folder)
{
    QStringList names = entriesOf(folder);
    names.removeIf([](const QString &name) { return PartFile::isPartName(name); });
    return names;
}
} // namespace

class BatchStoreTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<OperationsRig> m_rig;

    OperationsRig &rig() { return *m_rig; }
    void clickLessons() { rig().clickFolder(7, u"课件"_s, u"teacher\\语文\\课件"_s); }
    QString picked(const QString &name)
    {
        const QString folder = rig().work.path() + u"/picked"_s;
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        return writeRandomFile(path, FileSize) ? path : QString();
    }
    // Small files named stem00, stem01, ... in the picked folder, each holding its name; the
    // paths, with their names in `names`.
    QStringList smallFiles(const QString &stem, int count, QStringList &names)
    {
        const QString folder = rig().work.path() + u"/picked"_s;
        QDir().mkpath(folder);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            names << stem + u"%1.doc"_s.arg(i, 2, 10, QChar(u'0'));
            paths << QDir(folder).filePath(names.last());
            if (!writeBytes(paths.last(), names.last().toUtf8()))
                paths.last().clear();
        }
        return paths;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<bool>("ftp");
        QTest::newRow("local store") << false;
        QTest::newRow("ftp store") << true;
    }
    void initTestCase()
    {
        m_ftp = std::make_unique<FtpServerFixture>();
        QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    }
    void init()
    {
        QFETCH_GLOBAL(bool, ftp);
        clearFolder(m_ftp->root());
        m_rig = std::make_unique<OperationsRig>(ftp ? m_ftp.get() : nullptr);
        if (!rig().unavailable().isEmpty())
            QSKIP(qPrintable(rig().unavailable()));
        clickLessons();
        rig().window.note = u"第三单元"_s;
        rig().clock.readings = {100.0, 112.2};
    }
    void cleanup() { m_rig.reset(); }

    // A file that fails does not stop the others; the summary names each that was not
    // stored under its reason; cancel ends the batch after the current file.
    void batchStoresEachFileAndSumsUp_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("takenName"); // stored by another teacher before
        QTest::addColumn<int>("cancelAt");      // the file whose transfer is cancelled, one at a time
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<MessageIcon>("icon");

        QTest::newRow("all fine")
            << QStringList{u"第1课.ppt"_s, u"练习.doc"_s, u"朗读.mp3"_s} << QString() << -1
            << QStringList{u"第1课.ppt"_s, u"练习.doc"_s, u"朗读.mp3"_s}
            << u"存储完毕!\n共存储 3 个文件。\n此次存储耗时12秒！"_s << MessageIcon::Information;
        QTest::newRow("one name taken, one refused, one missing")
            << QStringList{u"第1课.ppt"_s, u"plan.doc"_s, u"why?.doc"_s, u"gone.doc"_s,
                           u"朗读.mp3"_s}
            << u"plan.doc"_s << -1 << QStringList{u"第1课.ppt"_s, u"朗读.mp3"_s}
            << u"有 3 个文件没有存储：\n共 5 个文件，已存储 2 个，以下 3 个没有存储：\n"
               u"why?.doc："_s + StoreMessages::nameWithReserved(u"why?.doc"_s) +
                   u"\ngone.doc：没有可以传送的文件!\nplan.doc：此文件已存在，请您换名后存储！\n"
                   u"此次存储耗时12秒！"_s
            << MessageIcon::Warning;
        QTest::newRow("cancel during the second")
            << QStringList{u"第1课.ppt"_s, u"练习.doc"_s, u"朗读.mp3"_s} << QString() << 1
            << QStringList{u"第1课.ppt"_s}
            << u"有 2 个文件没有存储：\n共 3 个文件，已存储 1 个，以下 2 个没有存储：\n"
               u"练习.doc、朗读.mp3：存储已取消，没有传送\n此次存储耗时12秒！"_s
            << MessageIcon::Warning;
        QTest::newRow("cancel during the only file left")
            << QStringList{u"plan.doc"_s, u"练习.doc"_s} << u"plan.doc"_s << 1 << QStringList()
            << u"没有存储任何文件，以下 2 个文件都没有存储：\n"
               u"plan.doc：此文件已存在，请您换名后存储！\n练习.doc：存储已取消，没有传送\n"
               u"此次存储耗时12秒！"_s
            << MessageIcon::Warning;
    }
    void batchStoresEachFileAndSumsUp()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, takenName);
        QFETCH(int, cancelAt);
        QFETCH(QStringList, stored);
        QFETCH(QString, summary);
        QFETCH(MessageIcon, icon);
        // A cancel meets one file only when files go one at a time.
        QFETCH_GLOBAL(bool, ftp);
        if (cancelAt >= 0 && ftp) {
            m_rig = std::make_unique<OperationsRig>(m_ftp.get(), QString(), 1);
            clickLessons();
            rig().window.note = u"第三单元"_s;
            rig().clock.readings = {100.0, 112.2};
        }
        QStringList paths;
        for (const QString &name : names)
            paths << (name == u"gone.doc" ? rig().work.path() + u"/picked/gone.doc"_s : picked(name));
        // The bytes sent before the file at cancelAt: those of the files before it that travel.
        qint64 cancelFrom = 0;
        for (int i = 0; i < cancelAt; ++i) {
            if (names[i] != takenName && names[i] != u"gone.doc" && names[i] != u"why?.doc")
                cancelFrom += FileSize;
        }
        if (!takenName.isEmpty()) {
            QVERIFY(writeBytes(rig().storedPath(takenName), "the other teacher's plan"));
            QVERIFY(rig().db.insertFile(u"other"_s, takenName, u"教案other\\教案"_s));
        }
        // Counts the files that reach the store: the cancel goes to the one at cancelAt.
        RecordingMainWindow &window = rig().window;
        QList<qint64> totals;
        qint64 lastDone = -1;
        bool backwards = false;
        window.onProgress = [&](qint64 done, qint64 total, std::atomic<bool> &cancel) {
            backwards = backwards || done < lastDone;
            lastDone = done;
            totals << total;
            if (cancelAt >= 0 && done > cancelFrom)
                cancel = true;
        };
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::fileAsked(), Shown::captioned(summary, icon)}));
        // One busy window for the whole batch; the main window comes back at the end.
        QCOMPARE(window.calls.first(), u"minimize"_s);
        QCOMPARE(window.calls.count(u"showBusy"_s), 1);
        QCOMPARE(window.calls.count(u"hideBusy"_s), 1);
        QCOMPARE(window.calls.last(), u"maximize"_s);
        QVERIFY(!window.steps.isEmpty());
        QCOMPARE(window.steps.last(), QString());
        const qsizetype tried = names.size() - names.count(u"why?.doc"_s) - names.count(u"gone.doc"_s);
        // The busy window names a file that travels: a taken name is refused before.
        QString firstSent;
        for (const QString &name : names) {
            if (firstSent.isEmpty() && name != takenName && name != u"gone.doc" &&
                name != u"why?.doc")
                firstSent = name;
        }
        QCOMPARE(window.steps.first(),
                 u"已存储 0 / %1 个文件，正在传送：%2"_s.arg(tried).arg(firstSent));
        // The progress is the batch's: one total, never going back.
        QVERIFY(!totals.isEmpty());
        QVERIFY(!backwards);
        for (qint64 total : totals)
            QCOMPARE(total, totals.first());

        const QList<FileRecord> rows = rig().files();
        QStringList recorded;
        for (const FileRecord &row : rows) {
            if (row.us != u"teacher")
                continue;
            recorded << row.name;
            QCOMPARE(row.lx, Lessons);
            QCOMPARE(row.bz, u"第三单元"_s);
        }
        QCOMPARE(recorded, stored);
        for (const QString &name : stored)
            QCOMPARE(digestOf(rig().storedPath(name)),
                     digestOf(rig().work.path() + u"/picked/"_s + name));
        QStringList onServer = stored;
        if (!takenName.isEmpty())
            onServer << takenName;
        onServer.sort();
        // A cancelled file leaves no temporary behind.
        QCOMPARE(entriesOf(rig().storeFolder), onServer);
        QCOMPARE(window.note, stored.isEmpty() ? u"第三单元"_s : QString());
    }

    // Records go in one transaction per group of files: a group whose transaction fails
    // takes its uploads back and lists them as not stored; the groups before keep theirs.
    void aGroupWhoseRecordsFailIsTakenBack()
    {
        QStringList names;
        const QStringList paths = smallFiles(u"学案"_s, 25, names);
        const QStringList first = names.mid(0, 20);
        int transfers = 0;
        rig().window.afterTransfer = [this, &transfers] {
            if (++transfers == 2)
                QVERIFY(rig().refuse(u"INSERT"_s, u"lbname"_s));
        };
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(transfers, 2);
        const QString summary = rig().prompter.shown().last().text;
        QVERIFY2(summary.startsWith(u"有 5 个文件没有存储：\n共 25 个文件，已存储 20 个"_s),
                 qPrintable(summary));
        QVERIFY2(summary.contains(u"学案20.doc、学案21.doc、学案22.doc、学案23.doc、学案24.doc："
                                  "存储失败：写入资料库失败，请稍后再试！"_s),
                 qPrintable(summary));
        QCOMPARE(rig().fileNames(), first);
        QCOMPARE(entriesOf(rig().storeFolder), first);
    }

    // A database server far away (here each insert waits 50 ms): the group's records go in
    // on the batch's own connection and thread, and the window's thread keeps running.
    void recordsDoNotHoldTheWindow()
    {
        if (!TestDatabase::postgres())
            QSKIP("a database that answers late is PostgreSQL's case here");
        QVERIFY(rig().db.exec(u"CREATE FUNCTION slow_insert() RETURNS trigger AS $$ BEGIN "
                              "PERFORM pg_sleep(0.05); RETURN NEW; END $$ LANGUAGE plpgsql"_s));
        QVERIFY(rig().db.exec(u"CREATE TRIGGER slow_insert BEFORE INSERT ON lbname FOR EACH ROW "
                              "EXECUTE FUNCTION slow_insert()"_s));
        QStringList names;
        const QStringList paths = smallFiles(u"学案"_s, 20, names);
        rig().window.loopDuringTransfer = true;
        rig().prompter.answerFiles(paths);
        // The window's thread: the longest it went without running a timer.
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        sinceTick.start();
        tick.start();

        rig().ops->StoreFile();

        longest = std::max(longest, sinceTick.elapsed()); // a wait at the end has no tick after it
        tick.stop();
        QCOMPARE(rig().fileNames(), names);
        // The 20 inserts alone take a second; the window's thread never waited that long.
        QVERIFY2(longest < 500, qPrintable(QString::number(longest)));
    }

    // Over several connections a cancel stops every file in flight: what was stored by then
    // is whole and recorded, the rest is listed as cancelled, no temporary stays.
    void cancelOverSeveralConnections()
    {
        QFETCH_GLOBAL(bool, ftp);
        if (!ftp)
            QSKIP("the local store copies one file at a time");
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << picked(u"练习%1.doc"_s.arg(i));
        rig().window.onProgress = [](qint64 done, qint64, std::atomic<bool> &cancel) {
            if (done > FileSize * 5 / 2)
                cancel = true;
        };
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        const QString summary = rig().prompter.shown().last().text;
        const QStringList stored = rig().fileNames();
        QVERIFY2(stored.size() < 6, qPrintable(summary));
        QVERIFY2(summary.contains(u"存储已取消，没有传送"_s), qPrintable(summary));
        QVERIFY2(summary.contains(u"已存储 %1 个"_s.arg(stored.size())) ||
                     (stored.isEmpty() && summary.startsWith(u"没有存储任何文件"_s)),
                 qPrintable(summary));
        QCOMPARE(entriesOf(rig().storeFolder), stored);
        for (const QString &name : stored)
            QCOMPARE(digestOf(rig().storedPath(name)), digestOf(rig().work.path() + u"/picked/"_s + name));
    }

    // While a group travels the busy window's line follows its files: a count between the
    // group's start and its end, naming a file of the batch.
    void theBusyLineFollowsTheFiles()
    {
        QFETCH_GLOBAL(bool, ftp);
        if (!ftp)
            QSKIP("the local store copies a small group faster than the line changes");
        FtpServerFixture::Options options;
        options.replyDelayMs = 30; // a group then takes about a second: several lines
        FtpServerFixture late(options);
        QVERIFY2(late.start(), qPrintable(late.errorString()));
        m_rig = std::make_unique<OperationsRig>(&late);
        clickLessons();
        rig().window.loopDuringTransfer = true;
        QStringList names;
        const QStringList paths = smallFiles(u"练习"_s, 18, names);
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(rig().fileNames(), names);
        static const QRegularExpression line(u"^已存储 (\\d+) / 18 个文件，正在传送：(.+)$"_s);
        bool between = false;
        for (const QString &step : std::as_const(rig().window.steps)) {
            const QRegularExpressionMatch m = line.match(step);
            if (!m.hasMatch())
                continue;
            QVERIFY2(names.contains(m.captured(2)), qPrintable(step));
            const int count = m.captured(1).toInt();
            between = between || (count > 0 && count < 18);
        }
        QVERIFY2(between, qPrintable(rig().window.steps.join(u" | ")));
        m_rig.reset(); // before the server it speaks to
    }

    // A server that takes one session at a time: the further logins are refused, and the
    // batch goes on over the one connection it has, said nowhere but the log.
    void aServerThatTakesOneLogin()
    {
        QFETCH_GLOBAL(bool, ftp);
        if (!ftp)
            QSKIP("a login limit is an FTP server's");
        FtpServerFixture::Options options;
        options.maxLogins = 1;
        FtpServerFixture single(options);
        QVERIFY2(single.start(), qPrintable(single.errorString()));
        m_rig = std::make_unique<OperationsRig>(&single);
        clickLessons();
        rig().clock.readings = {100.0, 112.2};
        QStringList paths;
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names << u"练习%1.doc"_s.arg(i);
            paths << picked(names.last());
        }
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::captioned(u"存储完毕!\n共存储 5 个文件。\n此次存储耗时12秒！"_s,
                                  MessageIcon::Information));
        QCOMPARE(rig().fileNames(), names);
        QCOMPARE(entriesOf(single.root()), names);
        QVERIFY(single.commandLog().contains(u"421"_s));
        m_rig.reset(); // before the server it speaks to
    }

    // A single file picked keeps the single store's conversation (its own tests cover it);
    // a second store of the same files refuses each name, and the teacher sees why.
    void secondBatchOfTheSameFilesIsRefused()
    {
        const QStringList paths{picked(u"a.doc"_s), picked(u"b.doc"_s)};
        rig().prompter.answerFiles(paths);
        rig().ops->StoreFile();
        rig().prompter.clear();
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::fileAsked(),
                              Shown::captioned(u"没有存储任何文件，以下 2 个文件都没有存储：\n"
                                               u"a.doc、b.doc：此文件已存在，请您换名后存储！\n"
                                               u"此次存储耗时0秒！"_s,
                                               MessageIcon::Warning)}));
        QCOMPARE(rig().files().size(), 2);
    }

    // Another teacher stores the same name while this batch's upload of it runs, or another
    // copy of the program holds it: theirs stays, this one is refused as a taken name, and
    // the rest of the batch goes on.
    void aNameTakenMeanwhileIsRefused_data()
    {
        QTest::addColumn<bool>("storedMeanwhile"); // else held by another copy's claim
        QTest::addColumn<QStringList>("onServer");
        QTest::newRow("stored while ours travels") << true << QStringList{u"a.doc"_s, u"b.doc"_s};
        QTest::newRow("held by another copy") << false << QStringList{u"b.doc"_s};
    }
    void aNameTakenMeanwhileIsRefused()
    {
        QFETCH(bool, storedMeanwhile);
        QFETCH(QStringList, onServer);
        const QStringList paths{picked(u"a.doc"_s), picked(u"b.doc"_s)};
        RecordingMainWindow &window = rig().window;
        if (storedMeanwhile) {
            window.onProgress = [&](qint64 done, qint64, std::atomic<bool> &) {
                if (done > 0 && !QFileInfo::exists(rig().storedPath(u"a.doc"_s)))
                    writeBytes(rig().storedPath(u"a.doc"_s), "the other teacher's a.doc");
            };
        } else {
            QVERIFY(rig().db.claimAsAnotherCopy(u"a.doc"_s));
        }
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::captioned(u"有 1 个文件没有存储：\n共 2 个文件，已存储 1 个，以下 1 个没有存储：\n"
                                  u"a.doc：此文件已存在，请您换名后存储！\n此次存储耗时12秒！"_s,
                                  MessageIcon::Warning));
        if (storedMeanwhile)
            QCOMPARE(readBytes(rig().storedPath(u"a.doc"_s)), QByteArray("the other teacher's a.doc"));
        QCOMPARE(entriesOf(rig().storeFolder), onServer);
        QCOMPARE(rig().fileNames(), QStringList{u"b.doc"_s});
    }

    // The folder is deleted by another window while the first file travels: that file goes
    // again, and the rest are not sent, since no record could go under a folder that is gone.
    void folderDeletedWhileTheBatchRuns()
    {
        const QStringList paths{picked(u"a.doc"_s), picked(u"b.doc"_s), picked(u"c.doc"_s)};
        rig().window.afterTransfer = [this] {
            QVERIFY(rig().db.exec(u"DELETE FROM fwjj WHERE iad = 7"_s));
        };
        rig().prompter.answerFiles(paths);

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::captioned(u"没有存储任何文件，以下 3 个文件都没有存储：\n"
                                  u"a.doc、b.doc、c.doc：目录“课件”已不存在，文件没有存储！\n"
                                  u"此次存储耗时12秒！"_s,
                                  MessageIcon::Warning));
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(entriesOf(rig().storeFolder), QStringList());
    }

    // Every file refused before it travels: only the summary, no busy window, nothing sent.
    void batchWithNothingToSend()
    {
        const QString refused = picked(u"why?.doc"_s);
        rig().prompter.answerFiles({refused, rig().work.path() + u"/picked/gone.doc"_s});

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::fileAsked(),
                              Shown::captioned(u"没有存储任何文件，以下 2 个文件都没有存储：\n"
                                               u"why?.doc："_s +
                                                   StoreMessages::nameWithReserved(u"why?.doc"_s) +
                                                   u"\ngone.doc：没有可以传送的文件!\n此次存储耗时12秒！"_s,
                                               MessageIcon::Warning)}));
        QCOMPARE(rig().window.calls, (QStringList{u"minimize"_s, u"maximize"_s}));
        QCOMPARE(entriesOf(rig().storeFolder), QStringList());
        QCOMPARE(rig().window.note, u"第三单元"_s);
    }

    // Dropped from the desktop: the folder checks first, a folder gives its files only.
    void dropStoresFilesAndTheFilesOfFolders_data()
    {
        QTest::addColumn<qint64>("iad");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("on a folder")
            << qint64(7) << u"课件"_s
            << QStringList{Shown::said(u"只存储文件夹“第三单元”中的文件，其中的子文件夹不存储。"_s),
                           Shown::captioned(u"存储完毕!\n共存储 3 个文件。\n此次存储耗时12秒！"_s,
                                            MessageIcon::Information)}
            << QStringList{u"单元测验.doc"_s, u"学案.doc"_s, u"板书.png"_s};
        QTest::newRow("on the root") << qint64(0) << u"teacher"_s
                                     << QStringList{Shown::said(u"请将文件存储到子目录下！"_s)}
                                     << QStringList();
        QTest::newRow("on 分享")
            << qint64(3) << u"分享"_s
            << QStringList{Shown::said(u"不能存储文件到'共享'或'分享'文件夹中！"_s)} << QStringList();
    }
    void dropStoresFilesAndTheFilesOfFolders()
    {
        QFETCH(qint64, iad);
        QFETCH(QString, node);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        rig().clickFolder(iad, node, iad ? u"teacher\\语文\\"_s + node : u"teacher"_s);
        rig().window.currentFolderName = u"课件"_s;
        rig().window.clickedNodePath = u"teacher\\语文\\课件"_s;
        const QString unit = rig().work.path() + u"/第三单元"_s;
        QVERIFY(QDir().mkpath(unit + u"/旧稿"_s));
        QVERIFY(writeBytes(unit + u"/学案.doc"_s, "plan"));
        QVERIFY(writeBytes(unit + u"/单元测验.doc"_s, "test"));
        QVERIFY(writeBytes(unit + u"/旧稿/草稿.doc"_s, "draft"));
        QVERIFY(writeBytes(unit + u"/.hidden"_s, "not for the library"));
        const QString picture = picked(u"板书.png"_s);

        rig().ops->StoreDroppedFiles({unit, picture});

        QCOMPARE(Shown::of(rig().prompter), shown);
        QCOMPARE(rig().fileNames(), stored);
        QCOMPARE(realNames(rig().storeFolder), stored);
        // A drop never minimises the window it landed on.
        QVERIFY(!rig().window.calls.contains(u"minimize"_s));
    }

    // A link is not followed out of a dropped folder: it could lead to a key in ~/.ssh or to
    // another teacher's file. A link the teacher picked or dropped alone is their choice.
    void linksInADroppedFolderAreNotStored_data()
    {
        QTest::addColumn<QString>("how"); // "drop folder", "drop link", "pick link"
        QTest::addColumn<QStringList>("links"); // in the folder: name, then its target
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("summary");
        const QStringList all{u"id_rsa"_s, u"../secret/id_rsa"_s,      // out of the folder
                              u"old-plan.doc"_s, u"plan.doc"_s,       // beside it
                              u"gone.doc"_s, u"../secret/nothing"_s}; // to nothing
        QTest::newRow("links beside files")
            << u"drop folder"_s << all << QStringList{u"plan.doc"_s}
            << u"有 3 个文件没有存储：\n共 4 个文件，已存储 1 个，以下 3 个没有存储：\n"
               u"gone.doc、id_rsa、old-plan.doc：链接不存储\n此次存储耗时12秒！"_s;
        QTest::newRow("nothing but a link")
            << u"drop folder"_s << QStringList{u"id_rsa"_s, u"../secret/id_rsa"_s} << QStringList()
            << u"没有存储任何文件，以下 1 个文件都没有存储：\nid_rsa：链接不存储\n此次存储耗时12秒！"_s;
        QTest::newRow("a link dropped alone")
            << u"drop link"_s << all << QStringList{u"id_rsa"_s}
            << u"存储完毕!\n共存储 1 个文件。\n此次存储耗时12秒！"_s;
        QTest::newRow("a link picked with another file")
            << u"pick link"_s << all << QStringList{u"id_rsa"_s, u"plan.doc"_s}
            << u"存储完毕!\n共存储 2 个文件。\n此次存储耗时12秒！"_s;
    }
    void linksInADroppedFolderAreNotStored()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, links);
        QFETCH(QStringList, stored);
        QFETCH(QString, summary);
        const QString secret = rig().work.path() + u"/secret"_s;
        const QString unit = rig().work.path() + u"/unit"_s;
        QVERIFY(QDir().mkpath(secret));
        QVERIFY(QDir().mkpath(unit));
        QVERIFY(writeBytes(secret + u"/id_rsa"_s, "-----BEGIN OPENSSH PRIVATE KEY-----"));
        if (links.size() > 2)
            QVERIFY(writeBytes(unit + u"/plan.doc"_s, "plan"));
        for (qsizetype i = 0; i + 1 < links.size(); i += 2)
            QVERIFY(QFile::link(links.at(i + 1), unit + u'/' + links.at(i)));
        const QString key = unit + u"/id_rsa"_s;

        QStringList shown;
        if (how == u"drop folder") {
            rig().ops->StoreDroppedFiles({unit});
            shown << Shown::said(u"只存储文件夹“unit”中的文件，其中的子文件夹不存储。"_s);
        } else if (how == u"drop link") {
            rig().ops->StoreDroppedFiles({key});
        } else {
            rig().prompter.answerFiles({key, unit + u"/plan.doc"_s});
            rig().ops->StoreFile();
            shown << Shown::fileAsked();
        }
        const MessageIcon icon = summary.startsWith(u"存储完毕!"_s) ? MessageIcon::Information
                                                                    : MessageIcon::Warning;
        shown << Shown::captioned(summary, icon);
        QCOMPARE(Shown::of(rig().prompter), shown);
        QCOMPARE(rig().fileNames(), stored);
        QCOMPARE(realNames(rig().storeFolder), stored);
        // what went into the library under the link's name is what the teacher chose
        if (stored.contains(u"id_rsa"_s))
            QCOMPARE(readBytes(rig().storedPath(u"id_rsa"_s)), QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----"));
    }

    // A dropped folder is listed off the window thread, under the busy window; one of more
    // than 1,000 files asks first, and No stores nothing.
    void aLargeDroppedFolderAsksFirst_data()
    {
        QTest::addColumn<int>("files"); // in the folder when it is listed
        QTest::addColumn<bool>("asked");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<int>("stored");
        QTest::newRow("1,000 files: no question") << 1000 << false << MessageAnswer::Yes << 1000;
        QTest::newRow("1,001 files, No") << 1001 << true << MessageAnswer::No << 0;
        QTest::newRow("1,001 files, Yes") << 1001 << true << MessageAnswer::Yes << 1001;
    }
    void aLargeDroppedFolderAsksFirst()
    {
        QFETCH(int, files);
        QFETCH(bool, asked);
        QFETCH(MessageAnswer, answer);
        QFETCH(int, stored);
        const QString unit = rig().work.path() + u"/第三单元"_s;
        QVERIFY(QDir().mkpath(unit));
        for (int i = 1; i < files; ++i) // and one more just before the listing
            QVERIFY(writeBytes(unit + u"/练习%1.doc"_s.arg(i, 4, 10, QChar(u'0')), QByteArray::number(i)));
        if (asked)
            rig().prompter.answerMessage(answer);
        // The first short call off the window thread is the listing: a file that comes into the
        // folder just before it is listed too, which a listing made on the window thread, before
        // the call, would miss. The busy window is up meanwhile.
        rig().window.quietOffThread = true;
        const std::thread::id windowThread = std::this_thread::get_id();
        bool listedOffWindow = false;
        QStringList callsAtListing;
        rig().window.beforeQuiet = [&](int call) {
            if (call != 0)
                return;
            listedOffWindow = std::this_thread::get_id() != windowThread;
            callsAtListing = rig().window.calls;
            (void)writeBytes(unit + u"/迟到.doc"_s, "late");
        };

        const int result = rig().ops->StoreDroppedFiles({unit});

        QVERIFY(listedOffWindow);
        QCOMPARE(callsAtListing, QStringList{u"showBusy"_s});
        QStringList shown;
        if (asked)
            shown << Shown::asked(u"文件夹“第三单元”中有 %1 个文件，确定全部存储吗？"_s.arg(files));
        if (stored > 0)
            shown << Shown::said(u"只存储文件夹“第三单元”中的文件，其中的子文件夹不存储。"_s)
                  << Shown::captioned(u"存储完毕!\n共存储 %1 个文件。\n此次存储耗时12秒！"_s.arg(stored),
                                      MessageIcon::Information);
        QCOMPARE(Shown::of(rig().prompter), shown);
        QCOMPARE(result, stored);
        QCOMPARE(rig().files().size(), stored);
        QCOMPARE(realNames(rig().storeFolder).size(), stored);
        if (stored > 0)
            QCOMPARE(readBytes(rig().storedPath(u"迟到.doc"_s)), QByteArray("late"));
        // the busy window is down again whatever the answer
        QCOMPARE(rig().window.calls.count(u"showBusy"_s), rig().window.calls.count(u"hideBusy"_s));
        QVERIFY(!rig().window.calls.contains(u"minimize"_s));
    }
};

QTEST_GUILESS_MAIN(BatchStoreTest)
#include "tst_BatchStore.moc"
