// StoreFile and DownloadFile, every case run on the local store and on a real FTP
// server (global data), each on SQLite and on PostgreSQL (one CTest test each).

#include "OperationsRig.h"
#include "StoreTestFiles.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
const QString UploadPath = u"f:\\vossfelzy\\web\\upload\\"_s;
const QStringList StoreCalls{u"minimize"_s, u"showBusy"_s, u"transfer"_s, u"hideBusy"_s,
                             u"maximize"_s};
} // namespace

class FileTransfersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<OperationsRig> m_rig;

    OperationsRig &rig() { return *m_rig; }
    // The teacher has clicked 课件 below 语文.
    void clickLessons() { rig().clickFolder(7, u"课件"_s, u"teacher\\语文\\课件"_s); }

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
    }
    void cleanup() { m_rig.reset(); }

    void storeChecksTheSelectedNodeFirst_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no node") << false << QString() << u"请将文件存储到子目录下！"_s;
        QTest::newRow("root") << true << u"teacher"_s << u"请将文件存储到子目录下！"_s;
        QTest::newRow("empty text") << true << QString() << u"请在左下角输入备注或选定存储位置！"_s;
        QTest::newRow("共享") << true << u"共享"_s << u"不能存储文件到'共享'或'分享'文件夹中！"_s;
        QTest::newRow("分享") << true << u"分享"_s << u"不能存储文件到'共享'或'分享'文件夹中！"_s;
    }
    void storeChecksTheSelectedNodeFirst()
    {
        QFETCH(bool, selected);
        QFETCH(QString, text);
        QFETCH(QString, message);
        if (selected)
            rig().clickFolder(text == u"teacher" ? 0 : 3, text, u"teacher"_s);
        rig().prompter.answerFile(rig().localFile(u"a.txt"_s, "a"));
        rig().ops->StoreFile();
        QCOMPARE(Shown::of(rig().prompter), QStringList{Shown::said(message)});
        QVERIFY(rig().window.calls.isEmpty());
        QVERIFY(rig().files().isEmpty());
    }

    void storeWithoutAFileMaximisesAgain_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::newRow("cancelled") << QString();
        QTest::newRow("missing file") << u"/nonexistent/lesson.doc"_s;
        QTest::newRow("folder") << u"."_s;
        QTest::newRow("hidden file") << u".hidden"_s;
    }
    void storeWithoutAFileMaximisesAgain()
    {
        QFETCH(QString, picked);
        clickLessons();
        QString path = picked;
        if (picked == u".hidden")
            path = rig().localFile(picked, "hidden");
        else if (picked == u".")
            path = rig().work.path();
        rig().prompter.answerFile(path);
        rig().ops->StoreFile();
        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::fileAsked(),
                              Shown::captioned(u"没有可以传送的文件!"_s, MessageIcon::Critical)}));
        QCOMPARE(rig().window.calls, (QStringList{u"minimize"_s, u"maximize"_s}));
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(rig().storedNames(), QStringList());
    }

    void storeRecordsTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sx");
        QTest::addColumn<QString>("siz");
        QTest::addColumn<QString>("bz");
        QTest::newRow("no dot, empty, placeholder note")
            << u"README"_s << qint64(0) << u"目录或资料备注"_s << u"REA"_s << u"0.000"_s << u""_s;
        QTest::newRow("two dots, one MiB, note")
            << u"a.b.doc"_s << qint64(1048576) << u"第一课的讲义"_s << u"b.d"_s << u"1.000"_s
            << u"第一课的讲义"_s;
        QTest::newRow("short type, one byte, empty note")
            << u"x.c"_s << qint64(1) << u""_s << u"c"_s << u"0.000"_s << u""_s;
        QTest::newRow("one-letter type, rounds up")
            << u"notes.x"_s << qint64(1048576 * 2 + 1048) << u"备注"_s << u"x"_s << u"2.001"_s
            << u"备注"_s;
    }
    void storeRecordsTheFile()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, note);
        QFETCH(QString, sx);
        QFETCH(QString, siz);
        QFETCH(QString, bz);
        clickLessons();
        rig().window.note = note;
        const QString path = rig().work.path() + u"/picked/"_s + name;
        QDir().mkpath(rig().work.path() + u"/picked"_s);
        QVERIFY(writeRandomFile(path, size));
        rig().prompter.answerFile(path);
        // Started three seconds before midnight, ended three after it.
        rig().clock.readings = {86397.4, 3.9};

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::fileAsked(), Shown::said(u"您要存储的文件为"_s + path + name),
                              Shown::captioned(u"存储完毕!"_s, MessageIcon::Information),
                              Shown::said(u"此次存储耗时6秒！"_s)}));
        QCOMPARE(rig().window.calls, StoreCalls);
        QCOMPARE(rig().window.note, u""_s);
        const QList<FileRecord> rows = rig().files();
        QCOMPARE(rows.size(), 1);
        const FileRecord &r = rows.first();
        QCOMPARE(r.us, u"teacher"_s);
        QCOMPARE(r.name, name);
        QCOMPARE(r.url, name);
        QCOMPARE(r.sx, sx);
        QCOMPARE(r.path, UploadPath + name);
        QCOMPARE(r.lx, u"课件teacher\\语文\\课件"_s);
        QCOMPARE(r.siz, siz);
        QCOMPARE(r.bz, bz);
        QCOMPARE(r.date, QDate(2026, 9, 1));
        QCOMPARE(rig().storedNames(), QStringList{name});
        QCOMPARE(digestOf(rig().storedPath(name)), digestOf(path));
    }

    // Another window or teacher deletes the clicked folder, before the store or while the
    // file travels: nothing is recorded under a folder that is gone, the upload goes again,
    // and the teacher is told why.
    void storeIntoAFolderDeletedMeanwhile_data()
    {
        QTest::addColumn<bool>("duringTransfer");
        QTest::addColumn<QStringList>("shown");
        const QString gone = u"目录“课件”已不存在，文件没有存储！"_s;
        QTest::newRow("before the store")
            << false << QStringList{Shown::failed(gone)};
        QTest::newRow("while the file travels")
            << true << QStringList{Shown::fileAsked(), u"chosen"_s, Shown::failed(gone)};
    }
    void storeIntoAFolderDeletedMeanwhile()
    {
        QFETCH(bool, duringTransfer);
        QFETCH(QStringList, shown);
        clickLessons();
        const QString path = rig().localFile(u"lesson.doc"_s, QByteArray(200000, 'x'));
        rig().prompter.answerFile(path);
        auto deleteFolder = [this] { QVERIFY(rig().db.exec(u"DELETE FROM fwjj WHERE iad = 7"_s)); };
        if (duringTransfer)
            rig().window.afterTransfer = deleteFolder;
        else
            deleteFolder();

        rig().ops->StoreFile();

        shown.replaceInStrings(u"chosen"_s, Shown::said(u"您要存储的文件为"_s + path + u"lesson.doc"_s));
        QCOMPARE(Shown::of(rig().prompter), shown);
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(rig().storedNames(), QStringList());
    }

    // The window stays usable during an upload: what the teacher types or clicks
    // meanwhile belongs to the next store, not to the one running.
    void storeKeepsWhatWasChosenWhenItStarted_data()
    {
        QTest::addColumn<QString>("noteAtStart");
        QTest::addColumn<QString>("bz");
        QTest::newRow("note") << u"第一课的讲义"_s << u"第一课的讲义"_s;
        QTest::newRow("placeholder") << u"目录或资料备注"_s << u""_s;
    }
    void storeKeepsWhatWasChosenWhenItStarted()
    {
        QFETCH(QString, noteAtStart);
        QFETCH(QString, bz);
        clickLessons();
        rig().window.note = noteAtStart;
        const QString path = rig().localFile(u"lesson.doc"_s, QByteArray(200000, 'x'));
        rig().prompter.answerFile(path);
        rig().window.afterTransfer = [this] {
            rig().window.note = u"下一个文件的备注"_s;
            rig().clickFolder(9, u"英语"_s, u"teacher\\英语"_s);
        };

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter).at(2),
                 Shown::captioned(u"存储完毕!"_s, MessageIcon::Information));
        const QList<FileRecord> rows = rig().files();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().lx, u"课件teacher\\语文\\课件"_s);
        QCOMPARE(rows.first().bz, bz);
        QCOMPARE(rig().window.note, u"下一个文件的备注"_s);
    }

    // A local file may carry a name the school's Windows machines cannot save; it is
    // refused before the busy window, the store or the database see it.
    void storeRefusesNamesWindowsCannotSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("question mark")
            << u"why?.doc"_s << StoreMessages::nameWithReserved(u"why?.doc"_s);
        QTest::newRow("colon") << u"10:30 课表.doc"_s
                               << StoreMessages::nameWithReserved(u"10:30 课表.doc"_s);
        QTest::newRow("asterisk") << u"*.txt"_s << StoreMessages::nameWithReserved(u"*.txt"_s);
        QTest::newRow("trailing dot")
            << u"notes."_s << StoreMessages::nameWithTrailingDot(u"notes."_s);
        QTest::newRow("trailing blank")
            << u"plan.doc "_s << StoreMessages::nameWithTrailingDot(u"plan.doc "_s);
        QTest::newRow("device name") << u"CON.doc"_s << StoreMessages::deviceName(u"CON.doc"_s);
        QTest::newRow("device name, lower case, no extension")
            << u"com1"_s << StoreMessages::deviceName(u"com1"_s);
    }
    void storeRefusesNamesWindowsCannotSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        clickLessons();
        rig().prompter.answerFile(rig().localFile(name, "lesson"));

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter), (QStringList{Shown::fileAsked(), Shown::failed(message)}));
        QCOMPARE(rig().window.calls, (QStringList{u"minimize"_s, u"maximize"_s}));
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(rig().storedNames(), QStringList());
    }

    void storeRefusesANameAnotherAccountStored()
    {
        clickLessons();
        QVERIFY(writeBytes(rig().storedPath(u"plan.doc"_s), "the other teacher's plan"));
        QVERIFY(rig().db.insertFile(u"other"_s, u"plan.doc"_s, u"教案other\\教案"_s));
        const QString path = rig().localFile(u"plan.doc"_s, "my plan");
        rig().prompter.answerFile(path);

        rig().ops->StoreFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::fileAsked(),
                              Shown::said(u"您要存储的文件为"_s + path + u"plan.doc"_s),
                              Shown::said(u"此文件已存在，请您换名后存储！"_s)}));
        QCOMPARE(rig().window.calls,
                 (QStringList{u"minimize"_s, u"showBusy"_s, u"hideBusy"_s, u"maximize"_s}));
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().files().first().us, u"other"_s);
        QCOMPARE(readBytes(rig().storedPath(u"plan.doc"_s)),
                 QByteArray("the other teacher's plan"));
    }

    void cancelledStoreRecordsNothing()
    {
        clickLessons();
        const QString path = rig().work.path() + u"/big.bin"_s;
        QVERIFY(writeRandomFile(path, 3 * 1048576));
        rig().prompter.answerFile(path);
        rig().window.onProgress = [](qint64, qint64, std::atomic<bool> &cancel) { cancel = true; };

        rig().ops->StoreFile();

        const QStringList shown = Shown::of(rig().prompter);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.last(), Shown::failed(u"存储失败："_s + StoreMessages::cancelled() +
                                             u"\n文件没有存储。"_s));
        QCOMPARE(rig().window.calls, StoreCalls);
        QVERIFY(rig().files().isEmpty());
        QCOMPARE(rig().storedNames(), QStringList());
        QCOMPARE(rig().window.note, u"目录或资料备注"_s);
    }

    void downloadAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no") << false << u"plan.doc"_s
                            << QStringList{Shown::asked(u"确定要下载文件？"_s)};
        QTest::newRow("nothing selected") << true << QString()
                                          << QStringList{Shown::asked(u"确定要下载文件？"_s),
                                                         Shown::said(u"请选定要下载的文件！"_s)};
    }
    void downloadAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(QString, selected);
        QFETCH(QStringList, expected);
        QVERIFY(writeBytes(rig().storedPath(u"plan.doc"_s), "plan"));
        rig().window.current = selected;
        rig().prompter.answerMessage(yes ? MessageAnswer::Yes : MessageAnswer::No);
        rig().ops->DownloadFile();
        QCOMPARE(Shown::of(rig().prompter), expected);
        QVERIFY(rig().window.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(rig().downloadFolder()));
    }

    void downloadFetchesTheSelectedFile_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("earlierCopy");
        QTest::newRow("own file, no Download folder yet") << u"teacher"_s << false;
        QTest::newRow("another account's file over an earlier copy") << u"other"_s << true;
    }
    void downloadFetchesTheSelectedFile()
    {
        QFETCH(QString, owner);
        QFETCH(bool, earlierCopy);
        const QString name = u"课件 第1课.ppt"_s;
        QVERIFY(writeRandomFile(rig().storedPath(name), 2 * 1048576 + 17));
        QVERIFY(rig().db.insertFile(owner, name, u"课件"_s));
        if (earlierCopy) {
            QVERIFY(QDir().mkpath(rig().downloadFolder()));
            QVERIFY(writeBytes(QDir(rig().downloadFolder()).filePath(name), "older copy"));
        }
        rig().window.current = name;
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().clock.readings = {86399.0, 2.5};

        rig().ops->DownloadFile();

        QStringList expected{Shown::asked(u"确定要下载文件？"_s)};
        if (owner == u"teacher")
            expected << Shown::said(u"您下载的文件为"_s + name);
        expected << Shown::said(u"下载成功"_s) << Shown::said(u"此次下载耗时3秒！"_s);
        QCOMPARE(Shown::of(rig().prompter), expected);
        QCOMPARE(rig().window.calls, StoreCalls);
        QCOMPARE(entriesOf(rig().downloadFolder()), QStringList{name});
        QCOMPARE(digestOf(QDir(rig().downloadFolder()).filePath(name)),
                 digestOf(rig().storedPath(name)));
    }

    void failedDownloadKeepsTheEarlierFile()
    {
        const QString name = u"gone.doc"_s;
        QVERIFY(rig().db.insertFile(u"teacher"_s, name, u"课件"_s));
        QVERIFY(QDir().mkpath(rig().downloadFolder()));
        QVERIFY(writeBytes(QDir(rig().downloadFolder()).filePath(name), "older copy"));
        rig().window.current = name;
        rig().prompter.answerMessage(MessageAnswer::Yes);

        rig().ops->DownloadFile();

        QCOMPARE(Shown::of(rig().prompter),
                 (QStringList{Shown::asked(u"确定要下载文件？"_s),
                              Shown::said(u"您下载的文件为"_s + name),
                              Shown::failed(u"下载失败："_s + StoreMessages::notFound(name) +
                                            u"\n原有的本地文件没有改动。"_s)}));
        QCOMPARE(rig().window.calls, StoreCalls);
        QCOMPARE(entriesOf(rig().downloadFolder()), QStringList{name});
        QCOMPARE(readBytes(QDir(rig().downloadFolder()).filePath(name)), QByteArray("older copy"));
    }

    void cancelledDownloadLeavesNoFile()
    {
        const QString name = u"film.flv"_s;
        QVERIFY(writeRandomFile(rig().storedPath(name), 3 * 1048576));
        rig().window.current = name;
        rig().prompter.answerMessage(MessageAnswer::Yes);
        rig().window.onProgress = [](qint64, qint64, std::atomic<bool> &cancel) { cancel = true; };

        rig().ops->DownloadFile();

        QCOMPARE(Shown::of(rig().prompter).last(),
                 Shown::failed(u"下载失败："_s + StoreMessages::cancelled() +
                               u"\n原有的本地文件没有改动。"_s));
        QCOMPARE(rig().window.calls, StoreCalls);
        QCOMPARE(entriesOf(rig().downloadFolder()), QStringList());
    }
    // The download folder is the teacher's own: a copy edited there is never lost to a
    // second download of the same file.
    void downloadKeepsAnEditedCopy_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QStringList>("beside");   // already in the folder
        QTest::addColumn<QStringList>("afterwards"); // the folder afterwards
        QTest::addColumn<QString>("keptAs");       // where the earlier bytes went
        const QByteArray edited = "my own notes in the lesson plan";
        QTest::newRow("edited copy to the trash")
            << edited << true << QStringList() << QStringList{u"教案.doc"_s} << u"trash"_s;
        QTest::newRow("no trash: beside")
            << edited << false << QStringList()
            << QStringList{u"教案 (1).doc"_s, u"教案.doc"_s} << u"教案 (1).doc"_s;
        QTest::newRow("no trash, (1) taken: (2)")
            << edited << false << QStringList{u"教案 (1).doc"_s}
            << QStringList{u"教案 (1).doc"_s, u"教案 (2).doc"_s, u"教案.doc"_s}
            << u"教案 (2).doc"_s;
        QTest::newRow("same bytes: nothing to keep")
            << QByteArray("the stored plan") << true << QStringList() << QStringList{u"教案.doc"_s}
            << QString();
    }
    void downloadKeepsAnEditedCopy()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(bool, trash);
        QFETCH(QStringList, beside);
        QFETCH(QStringList, afterwards);
        QFETCH(QString, keptAs);
        // The desktop's trash is XDG_DATA_HOME's; under a plain file none can be made.
        QTemporaryDir data;
        QVERIFY(writeBytes(data.filePath(u"not-a-folder"_s), "x"));
        const QString dataHome = trash ? data.path() : data.filePath(u"not-a-folder/data"_s);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        const auto restore = qScopeGuard([&] {
            if (wasSet)
                qputenv("XDG_DATA_HOME", saved);
            else
                qunsetenv("XDG_DATA_HOME");
        });

        const QString name = u"教案.doc"_s;
        QVERIFY(writeBytes(rig().storedPath(name), "the stored plan"));
        QVERIFY(rig().db.insertFile(u"teacher"_s, name, u"课件"_s));
        const QDir folder(rig().downloadFolder());
        QVERIFY(QDir().mkpath(folder.path()));
        QVERIFY(writeBytes(folder.filePath(name), earlier));
        for (const QString &other : beside)
            QVERIFY(writeBytes(folder.filePath(other), "an older copy, kept before"));
        rig().window.current = name;
        rig().prompter.answerMessage(MessageAnswer::Yes);

        rig().ops->DownloadFile();

        QCOMPARE(Shown::of(rig().prompter).at(2), Shown::said(u"下载成功"_s));
        QCOMPARE(entriesOf(folder.path()), afterwards);
        QCOMPARE(readBytes(folder.filePath(name)), QByteArray("the stored plan"));
        for (const QString &other : beside)
            QCOMPARE(readBytes(folder.filePath(other)), QByteArray("an older copy, kept before"));
        const QDir trashDir(dataHome + u"/Trash"_s);
        if (keptAs == u"trash") {
            QCOMPARE(entriesOf(trashDir.filePath(u"files"_s)), QStringList{name});
            QCOMPARE(readBytes(trashDir.filePath(u"files/"_s + name)), earlier);
            const QByteArray info = readBytes(trashDir.filePath(u"info/"_s + name + u".trashinfo"_s));
            // Qt writes the path as it is; the desktop's rules ask it percent-encoded.
            const QString path = folder.filePath(name);
            const QByteArray raw = "\nPath=" + path.toUtf8() + '\n';
            const QByteArray encoded = "\nPath=" + QUrl::toPercentEncoding(path, "/") + '\n';
            QVERIFY2(info.contains(raw) || info.contains(encoded), info.constData());
        } else {
            QVERIFY(entriesOf(trashDir.filePath(u"files"_s)).isEmpty());
            if (!keptAs.isEmpty())
                QCOMPARE(readBytes(folder.filePath(keptAs)), earlier);
        }
    }
};

QTEST_GUILESS_MAIN(FileTransfersTest)
#include "tst_FileTransfers.moc"
