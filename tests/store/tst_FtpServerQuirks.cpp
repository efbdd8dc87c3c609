// The FTP store against servers and networks as schools have them: a refused delete,
// proxy variables in the environment, names in the code page of Windows clients,
// temporaries left by broken uploads, TLS with the school's own certificate.

#include "StoreTestFiles.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "store/FtpFileStore.h"
#include "store/PartFile.h"
#include "store/ResumeJournal.h"
#include "store/StoreError.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

namespace {
// One number sets both limits, for connecting and for a stalled transfer. The callers start the
// server first and then read its host and port here. Settings not assigned keep their defaults,
// among them the name encoding and the TLS mode.
FtpStoreConfig configFor(const FtpServerFixture &server, int timeoutSec = 10)
{
    FtpStoreConfig config;
    config.host = server.host();
    config.port = server.port();
    config.user = server.user();
    config.password = server.password();
    config.connectTimeoutSec = timeoutSec;
    config.stallTimeoutSec = timeoutSec;
    return config;
}

// Moves the modification time back from now: 25 hours become -90000 seconds. setFileTime needs an
// open file, and ReadWrite would create a missing one, so write the content first. False means
// that opening or setting the time failed.
bool setAge(const QString &path, int hours)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-hours * 3600),
                            QFileDevice::FileModificationTime);
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment
{
public:
    // Gives each of the names the same value. The names must differ: a name listed twice would be
    // saved the second time with the new value, and the destructor, which goes through the list
    // forwards, would put that one back last.
    explicit ScopedEnvironment(const QStringList &names, const QByteArray &value)
    {
        for (const QString &name : names) {
            const QByteArray key = name.toLatin1();
            // Saved before qputenv overwrites it. qgetenv returns an empty array both for an unset
            // variable and for an empty one, so whether it was set is kept apart.
            m_saved.append({key, qgetenv(key.constData()), qEnvironmentVariableIsSet(key)});
            qputenv(key.constData(), value);
        }
    }
    // Runs on an early return too, so a failed QVERIFY does not leak the variables into the next
    // row. What was unset before is removed, not left empty.
    ~ScopedEnvironment()
    {
        for (const Saved &saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name.constData(), saved.value);
            else
                qunsetenv(saved.name.constData());
        }
    }
    // A copy would restore the old values a second time, at the end of its own scope.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    struct Saved
    {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};
} // namespace

class FtpServerQuirksTest : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps the other slots from running, so they can rely on the folder.
    void initTestCase() { QVERIFY(m_work.isValid()); }
    // Qt Test calls this after a failed row as well, so the next one can use the same file names.
    void cleanup() { clearFolder(m_work.path()); }

    void refusedDeleteIsNotAGoneFile_data();
    void refusedDeleteIsNotAGoneFile();
    void proxyVariablesAreNotUsed_data();
    void proxyVariablesAreNotUsed();
    void utf8IsToldOncePerConnection();
    void namesInTheServersCodePage_data();
    void namesInTheServersCodePage();
    void nameEncodingSetting_data();
    void nameEncodingSetting();
    void oldTemporariesAreRemovedOnOpen_data();
    void oldTemporariesAreRemovedOnOpen();
    void temporariesAreSweptOncePerStore();
    void callsOfOneOperationLogInOnce();

private:
    QString workPath(const QString &name) const { return QDir(m_work.path()).filePath(name); }

    // The local side of the transfers, apart from server.root(). QTemporaryDir deletes it with its
    // content when the test object goes.
    QTemporaryDir m_work;
};

// In pyftpdlib's permission letters "d" is the right to delete, which "elrawMT" lacks. The first
// and last rows have the same rights and differ only in whether the file exists, yet they expect
// different errors.
void FtpServerQuirksTest::refusedDeleteIsNotAGoneFile_data()
{
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("error");
    // pyftpdlib answers 550 both for a missing file and for a missing right.
    QTest::newRow("no delete right") << u"elrawMT"_s << true << int(StoreError::Refused);
    QTest::newRow("really absent") << u"elradfmwMT"_s << false << int(StoreError::NotFound);
    QTest::newRow("absent, no delete right") << u"elrawMT"_s << false << int(StoreError::NotFound);
}

void FtpServerQuirksTest::refusedDeleteIsNotAGoneFile()
{
    QFETCH(QString, permissions);
    QFETCH(bool, present);
    QFETCH(int, error);
    FtpServerFixture::Options options;
    options.permissions = permissions;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString stored = QDir(server.root()).filePath(u"教案.doc"_s);
    if (present)
        QVERIFY(writeBytes(stored, "plan"));
    FtpFileStore store(configFor(server));

    // The server's reply is the same in all three rows, so the store has to learn in another way
    // whether the file is there before it names the error.
    const Status removed = store.remove(u"教案.doc"_s);
    QVERIFY(!removed.ok());
    QCOMPARE(removed.failure().code, error);
    QVERIFY2(removed.message().contains(u"教案.doc"_s), qPrintable(removed.message()));
    // A refused delete must leave the file in place, and an absent file must not appear.
    QCOMPARE(QFileInfo::exists(stored), present);
}

void FtpServerQuirksTest::proxyVariablesAreNotUsed_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::newRow("ftp_proxy") << QStringList{u"ftp_proxy"_s};
    QTest::newRow("all_proxy") << QStringList{u"all_proxy"_s};
    QTest::newRow("ALL_PROXY and FTP_PROXY") << QStringList{u"ALL_PROXY"_s, u"FTP_PROXY"_s};
}

void FtpServerQuirksTest::proxyVariablesAreNotUsed()
{
    QFETCH(QStringList, variables);
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(writeBytes(QDir(server.root()).filePath(u"a.txt"_s), "a"));
    const QString source = workPath(u"b.txt"_s);
    QVERIFY(writeBytes(source, "b"));
    // A proxy that never answers: whoever goes through it waits until the timeout.
    QTcpServer proxy;
    QVERIFY(proxy.listen(QHostAddress::LocalHost));
    // Declared before the store and so destroyed after it: the variables are set while the store
    // is built, at each call and when it closes.
    const ScopedEnvironment environment(
        variables, "http://127.0.0.1:" + QByteArray::number(proxy.serverPort()));
    // Three seconds instead of ten keep the run short if a call does go to the proxy.
    FtpFileStore store(configFor(server, 3));

    const Status opened = store.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    const Outcome<bool> found = store.exists(u"a.txt"_s);
    QVERIFY2(found.ok() && found.value(), qPrintable(found.message()));
    const Status put = store.put(source, u"b.txt"_s, {});
    QVERIFY2(put.ok(), qPrintable(put.message()));
    const Status renamed = store.rename(u"b.txt"_s, u"c.txt"_s);
    QVERIFY2(renamed.ok(), qPrintable(renamed.message()));
    const Status removed = store.remove(u"a.txt"_s);
    QVERIFY2(removed.ok(), qPrintable(removed.message()));
    // The folder began with a.txt and received b.txt; after the rename and the delete only c.txt
    // may be left, with no temporary beside it.
    QCOMPARE(entriesOf(server.root()), QStringList{u"c.txt"_s});
    // Looks for a waiting connection without blocking. This also catches a store that tried the
    // proxy first and then went direct, which the checks above would let through.
    QVERIFY(!proxy.waitForNewConnection(0));
}

void FtpServerQuirksTest::namesInTheServersCodePage_data()
{
    QTest::addColumn<QString>("serverEncoding"); // empty: UTF-8, announced in FEAT
    QTest::addColumn<bool>("answerSize");
    QTest::newRow("utf-8 server") << QString() << true;
    QTest::newRow("gb18030 server") << u"gb18030"_s << true;
    // Without SIZE, exists() goes by the NLST name list, so the names that come back have to be
    // read in GB18030 too, not only the ones sent.
    QTest::newRow("gb18030 server without SIZE") << u"gb18030"_s << false;
}

// The files of the school's other clients are found, fetched, renamed and deleted under
// their names, and a stored file carries its name as those clients read it.
// "OPTS UTF8 ON" costs a round trip: a kept connection is told once, and a connection made
// again (the server restarted under the kept one) is told before it carries a name.
void FtpServerQuirksTest::utf8IsToldOncePerConnection()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpFileStore store(configFor(server));
    QVERIFY(store.open().ok());
    const QString source = workPath(u"plan.doc"_s);
    QVERIFY(writeBytes(source, "plan"));
    for (int i = 0; i < 6; ++i) {
        if (i == 3) {
            // The kept connection dies; the next call, a look at a name, connects anew.
            QVERIFY(server.restart());
            const Outcome<bool> there = store.exists(u"第3课 教案.doc"_s);
            QVERIFY2(there.ok() && !there.value(), qPrintable(there.message()));
        }
        const Status put = store.put(source, u"第%1课 教案.doc"_s.arg(i), {});
        QVERIFY2(put.ok(), qPrintable(put.message()));
    }
    store.close();

    // Per session (the client's address and port): the commands it sent, in order.
    QMap<QString, QStringList> sessions;
    static const QRegularExpression sent(u"(\\S+:\\d+)-\\[[^\\]]*\\] <- (.*)$"_s);
    for (const QString &line : server.commandLog().split(u'\n')) {
        if (const QRegularExpressionMatch m = sent.match(line); m.hasMatch())
            sessions[m.captured(1)] << m.captured(2);
    }
    int withNames = 0;
    for (const QStringList &commands : std::as_const(sessions)) {
        const qsizetype told = commands.indexOf(u"OPTS UTF8 ON"_s);
        QVERIFY2(commands.count(u"OPTS UTF8 ON"_s) <= 1, qPrintable(commands.join(u", ")));
        for (qsizetype i = 0; i < commands.size(); ++i) {
            if (!commands[i].contains(u"教案"_s))
                continue;
            ++withNames;
            QVERIFY2(told >= 0 && told < i, qPrintable(commands.join(u", ")));
        }
    }
    QVERIFY(withNames >= 12); // each put looks and renames
    QCOMPARE(entriesOf(server.root()).size(), 6);
}

// The files of the school's other clients are found, fetched, renamed and deleted under
// their names, and a stored file carries its name as those clients read it.
void FtpServerQuirksTest::namesInTheServersCodePage()
{
    QFETCH(QString, serverEncoding);
    QFETCH(bool, answerSize);
    FtpServerFixture::Options options;
    options.nameEncoding = serverEncoding;
    options.answerSize = answerSize;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QDir root(server.root());
    QVERIFY(writeBytes(root.filePath(u"语文 第一课.ppt"_s), "lesson one"));
    // Unlike nameEncodingSetting, this slot sets no encoding in the config: the default has to
    // serve the UTF-8 server and the GB18030 one alike.
    FtpFileStore store(configFor(server));

    const Status opened = store.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    const Outcome<bool> found = store.exists(u"语文 第一课.ppt"_s);
    QVERIFY2(found.ok(), qPrintable(found.message()));
    QVERIFY(found.value());
    // Differs from the stored name in one Chinese character. If such characters were folded into
    // "?" on the way, both names would look alike and this one would be found.
    const Outcome<bool> other = store.exists(u"语文 第二课.ppt"_s);
    QVERIFY2(other.ok(), qPrintable(other.message()));
    QVERIFY(!other.value());

    const QString fetched = workPath(u"fetched.ppt"_s);
    const Status got = store.get(u"语文 第一课.ppt"_s, fetched, {});
    QVERIFY2(got.ok(), qPrintable(got.message()));
    QCOMPARE(readBytes(fetched), "lesson one");

    const QString source = workPath(u"plan.doc"_s);
    QVERIFY(writeBytes(source, "plan"));
    const Status put = store.put(source, u"数学 教案.doc"_s, {});
    QVERIFY2(put.ok(), qPrintable(put.message()));
    const Status renamed = store.rename(u"语文 第一课.ppt"_s, u"语文 复习.ppt"_s);
    QVERIFY2(renamed.ok(), qPrintable(renamed.message()));
    // The names are read from the server's own folder, so they show how the server understood the
    // bytes it was sent.
    QCOMPARE(entriesOf(server.root()), (QStringList{u"数学 教案.doc"_s, u"语文 复习.ppt"_s}));
    QCOMPARE(readBytes(root.filePath(u"数学 教案.doc"_s)), "plan");
    const Status removed = store.remove(u"数学 教案.doc"_s);
    QVERIFY2(removed.ok(), qPrintable(removed.message()));
    QCOMPARE(entriesOf(server.root()), QStringList{u"语文 复习.ppt"_s});

    // UTF-8 is switched on only where the server announced it.
    QCOMPARE(server.commandLog().contains(u"<- OPTS UTF8 ON"_s), serverEncoding.isEmpty());
}

void FtpServerQuirksTest::nameEncodingSetting_data()
{
    QTest::addColumn<QString>("serverEncoding");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error"); // 0: stored under that name
    // Left empty in the rows that succeed, where the slot returns before it looks at it.
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("GBK") << u"gbk"_s << u"GBK"_s << u"数学 教案.doc"_s << 0 << QString();
    QTest::newRow("BIG5") << u"big5"_s << u"BIG5"_s << u"國語 講義.doc"_s << 0 << QString();
    // The store must refuse the emoji rather than send a substitute for it. The same name is
    // stored in the last row, where the server speaks UTF-8.
    QTest::newRow("a character GBK lacks")
        << u"gbk"_s << u"GBK"_s << u"教案 😀.doc"_s << int(StoreError::InvalidName)
        << u"GBK"_s;
    QTest::newRow("no such code page")
        << u"gbk"_s << u"KLINGON"_s << u"教案.doc"_s << int(StoreError::BadSettings)
        << u"FtpNameEncoding"_s;
    // In iconv the suffix //TRANSLIT asks for similar characters in place of those the code page
    // lacks, which would store the file under another name without a word.
    QTest::newRow("not a code page name")
        << u"gbk"_s << u"GBK//TRANSLIT"_s << u"教案.doc"_s << int(StoreError::BadSettings)
        << u"FtpNameEncoding"_s;
    // UTF-16 gives each ASCII character a zero byte, the dot being 2E 00 or 00 2E, and a C string
    // ends at the first of these.
    QTest::newRow("a code page with NUL bytes")
        << u"gbk"_s << u"UTF-16"_s << u"教案.doc"_s << int(StoreError::BadSettings)
        << u"FtpNameEncoding"_s;
    // CP932 writes "—¥" as 81 5C 5C, which the server reads as "―\": another name, with a
    // backslash in it. A name that only holds a 5C byte inside a character reads back whole.
    QTest::newRow("CP932, a name that reads back as another")
        << u"cp932"_s << u"CP932"_s << u"—¥.doc"_s << int(StoreError::InvalidName) << u"CP932"_s;
    // In CP932 "ソ" is 83 5C and "表" is 95 5C: both end in the byte of a backslash, yet they read
    // back as the same characters, so the name is accepted.
    QTest::newRow("CP932, a 5C byte inside a character")
        << u"cp932"_s << u"CP932"_s << u"ソ表.doc"_s << 0 << QString();
    // A server that announces UTF-8 is spoken to in UTF-8 whatever the setting.
    QTest::newRow("utf-8 server, GBK setting")
        << QString() << u"GBK"_s << u"教案 😀.doc"_s << 0 << QString();
}

void FtpServerQuirksTest::nameEncodingSetting()
{
    QFETCH(QString, serverEncoding);
    QFETCH(QString, setting);
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QString, messagePart);
    FtpServerFixture::Options options;
    options.nameEncoding = serverEncoding;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FtpStoreConfig config = configFor(server);
    config.nameEncoding = setting;
    FtpFileStore store(config);
    const QString source = workPath(u"plan.doc"_s);
    QVERIFY(writeBytes(source, "plan"));

    // There is no open() before this, so a bad setting has to come out of put() itself.
    const Status put = store.put(source, name, {});
    if (error == 0) {
        QVERIFY2(put.ok(), qPrintable(put.message()));
        // The whole listing is compared, so a second name or a leftover temporary fails the row as
        // well.
        QCOMPARE(entriesOf(server.root()), QStringList{name});
        return;
    }
    QVERIFY(!put.ok());
    QCOMPARE(put.failure().code, error);
    QVERIFY2(put.message().contains(messagePart), qPrintable(put.message()));
    // A refused name or setting must leave nothing on the server, not even a temporary.
    QCOMPARE(entriesOf(server.root()), QStringList());
}

void FtpServerQuirksTest::oldTemporariesAreRemovedOnOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageHours");   // in the server's clock
    QTest::addColumn<int>("clockOffHours"); // the server's clock against this computer's
    QTest::addColumn<bool>("journalled");   // this teacher's journal names it
    QTest::addColumn<bool>("stays");
    QTest::newRow("ours, two days old") << PartFile::partName() << 48 << 0 << false << false;
    QTest::newRow("ours, 31 hours old") << PartFile::partName() << 31 << 0 << false << false;
    QTest::newRow("ours, 25 hours old: within the margin")
        << PartFile::partName() << 25 << 0 << false << true;
    QTest::newRow("ours, an upload in progress") << PartFile::partName() << 0 << 0 << false << true;
    QTest::newRow("ours, 23 hours old") << PartFile::partName() << 23 << 0 << false << true;
    QTest::newRow("running upload, server's clock two days behind")
        << PartFile::partName() << 0 << -48 << false << true;
    QTest::newRow("old upload, server's clock two days behind")
        << PartFile::partName() << 40 << -48 << false << false;
    QTest::newRow("running upload, server's clock two days ahead")
        << PartFile::partName() << 0 << 48 << false << true;
    QTest::newRow("old upload, server's clock two days ahead")
        << PartFile::partName() << 40 << 48 << false << false;
    QTest::newRow("old, but this teacher may continue it")
        << PartFile::partName() << 48 << 0 << true << true;
    QTest::newRow("a teacher's old file") << u"课件.ppt"_s << 48 << 0 << false << true;
    QTest::newRow("an old file named alike") << u"vat-part-0123"_s << 48 << 0 << false << true;
    QTest::newRow("an old file with our prefix") << u".vat-part-plan.doc"_s << 48 << 0 << false << true;
    QTest::newRow("an old folder with our prefix") << u".vat-part-folder"_s << -48 << 0 << false << true;
}

void FtpServerQuirksTest::oldTemporariesAreRemovedOnOpen()
{
    QFETCH(QString, name);
    QFETCH(int, ageHours);
    QFETCH(int, clockOffHours);
    QFETCH(bool, journalled);
    QFETCH(bool, stays);
    FtpServerFixture::Options options;
    options.clockOffsetSeconds = qint64(clockOffHours) * 3600;
    FtpServerFixture server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString path = QDir(server.root()).filePath(name);
    if (ageHours < 0) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QVERIFY(writeBytes(path, "part"));
        // The disk's time; a skewed server reports it moved by its offset, as it does the
        // time of a file it writes now.
        QVERIFY(setAge(path, ageHours));
    }
    const QString young = QDir(server.root()).filePath(u"lesson.flv"_s);
    QVERIFY(writeBytes(young, "lesson"));
    FtpStoreConfig config = configFor(server);
    config.account = u"alice"_s;
    config.resumeJournal = workPath(u"upload-resume.json"_s);
    if (journalled) {
        const ResumeJournal::Key key{u"store"_s, u"alice"_s, workPath(u"film.flv"_s), 5, 7,
                                     u"film.flv"_s};
        QVERIFY(ResumeJournal(config.resumeJournal).record(key, name));
    }
    FtpFileStore store(config);

    const Status opened = store.open();
    QVERIFY2(opened.ok(), qPrintable(opened.message()));
    QCOMPARE(QFileInfo::exists(path), stays);
    QVERIFY(QFileInfo::exists(young));
    // The probe that read the server's clock is gone again.
    QStringList left = entriesOf(server.root());
    left.removeAll(name);
    QCOMPARE(left, QStringList{u"lesson.flv"_s});
}

void FtpServerQuirksTest::temporariesAreSweptOncePerStore()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QDir root(server.root());
    const QString first = root.filePath(PartFile::partName());
    QVERIFY(writeBytes(first, "part") && setAge(first, 48));
    FtpFileStore store(configFor(server));
    QVERIFY(store.open().ok());
    QVERIFY(!QFileInfo::exists(first));

    // Later opens in the same session leave the folder alone.
    const QString second = root.filePath(PartFile::partName());
    QVERIFY(writeBytes(second, "part") && setAge(second, 48));
    QVERIFY(store.open().ok());
    QVERIFY(store.open().ok());
    QVERIFY(QFileInfo::exists(second));
    const QString log = server.commandLog();
    QCOMPARE(log.count(u"<- MLSD"_s) + log.count(u"<- NLST"_s) + log.count(u"<- LIST"_s), 1);
}

// A batch stores many files: the calls between open() and close() share one login, and
// one broken by a server that went away is not kept for the next.
void FtpServerQuirksTest::callsOfOneOperationLogInOnce()
{
    FtpServerFixture server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString local = QDir(m_work.path()).filePath(u"lesson.doc"_s);
    QVERIFY(writeBytes(local, "lesson"));
    FtpFileStore store(configFor(server));
    // Each login sends one USER command, so this is the number of logins so far. The log is read
    // anew at each call.
    const auto logins = [&server] { return server.commandLog().count(u"<- USER "_s); };

    QVERIFY(store.open().ok());
    for (const QString &name : {u"a.doc"_s, u"b.doc"_s, u"c.doc"_s}) {
        const Outcome<bool> taken = store.exists(name);
        // The Outcome itself says whether the server gave an answer; value() is that answer and is
        // read only after it.
        QVERIFY(taken && !taken.value());
        QVERIFY(store.put(local, name, {}).ok());
    }
    QVERIFY(store.rename(u"c.doc"_s, u"d.doc"_s).ok());
    QVERIFY(store.remove(u"d.doc"_s).ok());
    // Six calls in the loop and two after it have all used the login made by open().
    QCOMPARE(logins(), 1);
    // The server may log the QUIT a little after close() has returned, so the count that follows
    // is polled rather than read once.
    store.close();
    // The one kept connection says goodbye (the fixture's own look never logs in).
    QTRY_COMPARE(server.commandLog().count(u"[teacher] <- QUIT"_s), 1);

    // After close() the next call logs in anew; a server gone meanwhile is only a failure.
    QVERIFY(store.exists(u"a.doc"_s).value());
    QCOMPARE(logins(), 2);
    // Stops the server while the store still keeps its second login, so the next call meets a dead
    // connection.
    server.stop();
    // Tests for a failed question and not for the answer "no", which would make the name look
    // free.
    QVERIFY(!store.exists(u"a.doc"_s));
    // The store still holds the host and port from its config, so the server has to come back at
    // the same address.
    QVERIFY(server.restart());
    const Outcome<bool> again = store.exists(u"a.doc"_s);
    QVERIFY2(again && again.value(), qPrintable(again ? QString() : again.message()));
}

// Starts a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(FtpServerQuirksTest)
#include "tst_FtpServerQuirks.moc"
