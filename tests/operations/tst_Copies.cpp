// Two teachers at once, and one teacher's two copies of the program: separate processes
// (operations_copy) started together against one database and one FTP server whose replies
// come 50 ms late, so their steps overlap as on a school's network. Judged by what each copy
// told, the files on the server's disk and the records.

#include "OperationsRig.h"
#include "StoreTestFiles.h"
#include "fixtures/ftp/FtpServerFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
const QString Stored = u"存储完毕!"_s;
const QString NameTaken = u"此文件已存在，请您换名后存储！"_s;
const QString Renamed = u"文件名修改完成！"_s;
const QString Colleague = u"colleague"_s;

FtpServerFixture::Options lateServer(qint64 clockOffset = 0, qint64 throttle = 0)
{
    FtpServerFixture::Options options;
    options.replyDelayMs = 50;
    // The moment between a look at a name and the rename onto it, widened: each RNFR waits
    // a second, so the other copy's look comes inside it.
    options.slowCommand = u"RNFR"_s;
    options.slowSeconds = 1.0;
    options.clockOffsetSeconds = clockOffset;
    options.throttleBytesPerSecond = throttle;
    return options;
}

// One copy of the program, told what to do, started but waiting for "go".
class Copy
{
public:
    Copy(const QStringList &arguments, const QString &ftpPassword, const QString &workFolder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VAT_COPY_FTP_PASSWORD"_s, ftpPassword);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workFolder);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(OPERATIONS_COPY), arguments);
    }
    ~Copy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool ready()
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < 20000 &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        return m_process.readLine().trimmed() == "ready";
    }
    // Sent at once: QProcess only writes when it is waited on.
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(5000);
    }
    // What the copy showed, one text per dialog; a copy that failed shows why.
    QStringList finished()
    {
        if (!m_process.waitForFinished(60000))
            return {u"<did not finish>"_s};
        const QList<QByteArray> lines = m_process.readAllStandardOutput().trimmed().split('\n');
        if (m_process.exitCode() != 0 || lines.isEmpty())
            return {u"<exit %1>"_s.arg(m_process.exitCode())};
        QStringList texts;
        for (const QJsonValue &text : QJsonDocument::fromJson(lines.last()).array())
            texts << text.toString();
        return texts;
    }

private:
    QProcess m_process;
};

} // namespace

class CopiesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<OperationsRig> m_rig;
    OperationsRig &rig() { return *m_rig; }

    void startWith(FtpServerFixture::Options options)
    {
        m_rig.reset();
        m_ftp = std::make_unique<FtpServerFixture>(options);
        QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
        m_rig = std::make_unique<OperationsRig>(m_ftp.get());
        if (!rig().unavailable().isEmpty())
            QSKIP(qPrintable(rig().unavailable()));
        QVERIFY(rig().db.exec(u"INSERT INTO name (us, password, jb) VALUES (?, '', 5)"_s,
                              {Colleague}));
    }

    QString databaseAddress()
    {
        return (TestDatabase::postgres() ? u"psql:"_s : u"sqlite:"_s) + rig().settings.DatabaseName;
    }
    QString ftpAddress() { return u"ftp:%1:%2:%3"_s.arg(m_ftp->host()).arg(m_ftp->port()).arg(m_ftp->user()); }

    // The account's folder, made in the database, as "--folder" names it.
    QString folderOf(const QString &account, const QString &name)
    {
        const qint64 iad = rig().db.insertFolder(0, name, account);
        return QString::number(iad) + u':' + name;
    }
    QStringList copyArguments(const QString &account, const QString &folder, const QString &op)
    {
        return {u"--account"_s, account, u"--database"_s, databaseAddress(), u"--store"_s,
                ftpAddress(),      u"--folder"_s, folder,  u"--op"_s,       op};
    }
    // A file of the account's on the server, with its record, as an earlier store left it.
    void storedEarlier(const QString &account, const QString &name, const QByteArray &bytes)
    {
        QVERIFY(writeBytes(QDir(m_ftp->root()).filePath(name), bytes));
        QVERIFY(rig().db.insertFile(account, name, u"课件"_s));
    }
    // Starts every copy, lets them go at one moment, and gives what each showed.
    QList<QStringList> together(const QList<QStringList> &arguments)
    {
        std::vector<std::unique_ptr<Copy>> copies;
        for (const QStringList &args : arguments)
            copies.push_back(std::make_unique<Copy>(args, m_ftp->password(), rig().work.path()));
        for (auto &copy : copies) {
            if (!copy->ready())
                return {{u"<not ready>"_s}};
        }
        for (auto &copy : copies)
            copy->go();
        QList<QStringList> shown;
        for (auto &copy : copies)
            shown << copy->finished();
        return shown;
    }
    // Every file on the server has exactly one record and every record its file, and no
    // temporary is left behind.
    void recordsMatchTheServer()
    {
        QCOMPARE(entriesOf(m_ftp->root()), rig().fileNames());
    }

private slots:
    // The same name stored by two copies at one moment: one wins, the other is told, and
    // the winner's bytes are what the server keeps under the one record.
    void sameNameStoredAtOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("two teachers") << Colleague;
        QTest::newRow("one teacher's two copies") << OperationsRig::Account;
    }
    void sameNameStoredAtOnce()
    {
        QFETCH(QString, second);
        startWith(lateServer());
        const QString name = u"复习题.doc"_s;
        const QStringList accounts{OperationsRig::Account, second};
        // Of one size, so the two uploads keep step.
        const QList<QByteArray> bytes{QByteArray(300 * 1024, 'a'), QByteArray(300 * 1024, 'b')};
        QList<QStringList> arguments;
        for (int i = 0; i < 2; ++i) {
            const QString picked = QDir(rig().work.path()).filePath(u"copy%1/"_s.arg(i) + name);
            QVERIFY(QDir().mkpath(QFileInfo(picked).absolutePath()));
            QVERIFY(writeBytes(picked, bytes[i]));
            arguments << (copyArguments(accounts[i], folderOf(accounts[i], u"复习%1"_s.arg(i)),
                                        u"store"_s)
                          << picked);
        }

        const QList<QStringList> shown = together(arguments);

        const int winner = shown[0].contains(Stored) ? 0 : 1;
        const int loser = 1 - winner;
        QVERIFY2(shown[winner].contains(Stored), qPrintable(shown[winner].join(u" | ")));
        QVERIFY2(shown[loser].contains(NameTaken), qPrintable(shown[loser].join(u" | ")));
        QVERIFY(!shown[loser].contains(Stored));
        recordsMatchTheServer();
        QCOMPARE(readBytes(QDir(m_ftp->root()).filePath(name)), bytes[winner]);
        QCOMPARE(rig().files().size(), 1);
        QCOMPARE(rig().files().first().us, accounts[winner]);
    }

    // A rename onto a name another copy stores at the same moment: the name is won by one,
    // and neither the renamed lesson nor the stored file is replaced.
    void renameOntoANameBeingStored()
    {
        startWith(lateServer());
        const QString oldName = u"课件.doc"_s;
        const QString newName = u"课件（定稿）.doc"_s;
        const QByteArray lesson(250 * 1024, 'L');
        const QByteArray fresh(250 * 1024, 'F');
        storedEarlier(OperationsRig::Account, oldName, lesson);
        const QString picked = QDir(rig().work.path()).filePath(u"picked/"_s + newName);
        QVERIFY(QDir().mkpath(QFileInfo(picked).absolutePath()));
        QVERIFY(writeBytes(picked, fresh));
        QStringList rename = copyArguments(OperationsRig::Account,
                                           folderOf(OperationsRig::Account, u"课件"_s),
                                           u"rename"_s);
        rename << u"--name"_s << oldName << u"--new-name"_s << newName;
        QStringList store =
            copyArguments(Colleague, folderOf(Colleague, u"教案"_s), u"store"_s) << picked;

        const QList<QStringList> shown = together({rename, store});

        const bool renamed = shown[0].contains(Renamed);
        const bool stored = shown[1].contains(Stored);
        QVERIFY2(renamed != stored, qPrintable(shown[0].join(u" | ") + u" || "_s +
                                               shown[1].join(u" | ")));
        recordsMatchTheServer();
        const QDir root(m_ftp->root());
        QCOMPARE(readBytes(root.filePath(newName)), renamed ? lesson : fresh);
        if (stored)
            QCOMPARE(readBytes(root.filePath(oldName)), lesson);
        QCOMPARE(rig().fileNames().count(newName), 1);
    }

    // One copy deletes the file another copy of the same teacher renames: one of them acts,
    // the other is told, and no file is left without its record.
    void deleteWhileRenaming()
    {
        startWith(lateServer());
        const QString oldName = u"课件.doc"_s;
        const QString newName = u"课件（定稿）.doc"_s;
        const QByteArray lesson(100 * 1024, 'L');
        storedEarlier(OperationsRig::Account, oldName, lesson);
        const QString folder = folderOf(OperationsRig::Account, u"课件"_s);
        QStringList remove = copyArguments(OperationsRig::Account, folder, u"delete"_s);
        remove << u"--name"_s << oldName;
        QStringList rename = copyArguments(OperationsRig::Account, folder, u"rename"_s);
        rename << u"--name"_s << oldName << u"--new-name"_s << newName;

        const QList<QStringList> shown = together({remove, rename});

        const bool deleted = shown[0].contains(oldName + u"删除完成！"_s);
        const bool renamed = shown[1].contains(Renamed);
        QVERIFY2(deleted != renamed, qPrintable(shown[0].join(u" | ") + u" || "_s +
                                                shown[1].join(u" | ")));
        recordsMatchTheServer();
        QCOMPARE(entriesOf(m_ftp->root()), renamed ? QStringList{newName} : QStringList());
        if (renamed)
            QCOMPARE(readBytes(QDir(m_ftp->root()).filePath(newName)), lesson);
    }

    // A copy that starts while another uploads sweeps old temporaries at its first store:
    // the running upload is not old, whichever way the server's clock is off.
    void sweepSparesARunningUpload_data()
    {
        QTest::addColumn<qint64>("clockOffset");
        QTest::newRow("server two days behind") << qint64(-2 * 86400);
        QTest::newRow("server two days ahead") << qint64(2 * 86400);
    }
    void sweepSparesARunningUpload()
    {
        QFETCH(qint64, clockOffset);
        startWith(lateServer(clockOffset, 1024 * 1024));
        const QByteArray film(3 * 1024 * 1024, 'v');
        const QString filmPath = QDir(rig().work.path()).filePath(u"a/课堂实录.flv"_s);
        const QString notePath = QDir(rig().work.path()).filePath(u"b/通知.txt"_s);
        QVERIFY(QDir().mkpath(QFileInfo(filmPath).absolutePath()));
        QVERIFY(QDir().mkpath(QFileInfo(notePath).absolutePath()));
        QVERIFY(writeBytes(filmPath, film));
        QVERIFY(writeBytes(notePath, "明天停课"));
        Copy uploader(copyArguments(OperationsRig::Account,
                                    folderOf(OperationsRig::Account, u"课件"_s), u"store"_s)
                          << filmPath,
                      m_ftp->password(), rig().work.path());
        Copy starter(copyArguments(Colleague, folderOf(Colleague, u"通知"_s), u"store"_s)
                         << notePath,
                     m_ftp->password(), rig().work.path());
        QVERIFY(uploader.ready());
        QVERIFY(starter.ready());
        uploader.go();
        // The second copy starts once the upload's temporary is on the server.
        QTRY_VERIFY_WITH_TIMEOUT(!entriesOf(m_ftp->root()).isEmpty(), 20000);
        starter.go();

        const QStringList started = starter.finished();
        const QStringList uploaded = uploader.finished();

        QVERIFY2(started.contains(Stored), qPrintable(started.join(u" | ")));
        QVERIFY2(uploaded.contains(Stored), qPrintable(uploaded.join(u" | ")));
        recordsMatchTheServer();
        QCOMPARE(readBytes(QDir(m_ftp->root()).filePath(u"课堂实录.flv"_s)), film);
    }

    // The embedded default: three copies of one teacher store eight files each at once into
    // one SQLite file and the local store; SQLite's busy wait lets every record in.
    void threeCopiesOnTheEmbeddedDefault()
    {
        if (TestDatabase::postgres())
            QSKIP("the embedded default is SQLite's");
        startWith(lateServer());
        const QString store = QDir(rig().work.path()).filePath(u"store"_s);
        QVERIFY(QDir().mkpath(store));
        const QString folder = folderOf(OperationsRig::Account, u"课件"_s);
        QList<QStringList> arguments;
        QStringList expected;
        for (int copy = 0; copy < 3; ++copy) {
            QStringList args{u"--account"_s, OperationsRig::Account, u"--database"_s,
                             databaseAddress(),  u"--store"_s,          u"local:"_s + store,
                             u"--folder"_s,   folder,                u"--op"_s,
                             u"store"_s};
            for (int i = 0; i < 8; ++i) {
                const QString name = u"第%1份学案%2.doc"_s.arg(copy).arg(i);
                const QString path = QDir(rig().work.path()).filePath(u"c%1/"_s.arg(copy) + name);
                QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
                QVERIFY(writeBytes(path, QByteArray(64 * 1024, char('a' + i))));
                args << path;
                expected << name;
            }
            arguments << args;
        }

        const QList<QStringList> shown = together(arguments);

        for (const QStringList &texts : shown)
            QVERIFY2(texts.contains(u"存储完毕!\n共存储 8 个文件。\n此次存储耗时0秒！"_s),
                     qPrintable(texts.join(u" | ")));
        expected.sort();
        QCOMPARE(entriesOf(store), expected);
        QCOMPARE(rig().fileNames(), expected);
    }
};

QTEST_GUILESS_MAIN(CopiesTest)
#include "tst_Copies.moc"
