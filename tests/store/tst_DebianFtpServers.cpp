// The Debian FTP server fixture works: each of vsftpd, proftpd and pure-ftpd takes a login,
// an upload in passive and in active mode, a listing and TLS, logs the commands, freezes,
// thaws and stops with every process it forked.

#include "fixtures/ftpservers/DebianFtpServer.h"
#include "support/SelfSignedCertificate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>

using namespace Qt::StringLiterals;
using Kind = DebianFtpServer::Kind;

namespace {
struct CurlResult
{
    // Stays -1 for a curl that ended by a signal, so a crash can't pass a check for 0.
    int exitCode = -1;
    QByteArray output;
};

// Errors and data come back in one output, so a failed check can print curl's own words: -s hides
// the progress meter and -S keeps the error text. curl gives up by itself after 20 s, before the
// 30 s wait here runs out.
CurlResult curl(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"curl"_s, QStringList{u"-sS"_s, u"--max-time"_s, u"20"_s} + arguments);
    if (!process.waitForFinished(30000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

// curl lists a folder when an FTP URL ends in a slash. The URL is built for the one-letter name
// "x" and loses that letter again, which works only while the name is the last thing in the URL.
QString folderUrl(const DebianFtpServer &server)
{
    QString url = server.curlUrl(u"x"_s);
    url.chop(1);
    return url;
}

// One complete reply: its last line is "ddd text".
QByteArray readReply(QTcpSocket &socket, int timeoutMs)
{
    // A reply may span lines: "220-Welcome" has a hyphen after the code and does not match, the
    // closing "220 Ready" has a space and does. The final \n keeps a half-received last line from
    // counting as complete.
    static const QRegularExpression last(uR"((^|\n)\d{3} [^\n]*\r?\n$)"_s);
    QByteArray reply;
    while (!last.match(QString::fromLatin1(reply)).hasMatch()) {
        // The timeout counts anew for each wait, not for the whole reply. On a timeout or a closed
        // connection the caller gets what has come so far, and an empty result means the server
        // said nothing.
        if (!socket.waitForReadyRead(timeoutMs))
            return reply;
        reply += socket.readAll();
    }
    return reply;
}

// Each reply is read to its end before the next command goes out, so each code is checked against
// its own command. On success the socket stays logged in for the caller to go on with.
bool logIn(QTcpSocket &socket, const DebianFtpServer &server)
{
    socket.connectToHost(server.host(), quint16(server.port()));
    if (!socket.waitForConnected(5000) || !readReply(socket, 5000).startsWith("220"))
        return false;
    socket.write("USER " + server.user().toLatin1() + "\r\n");
    if (!readReply(socket, 5000).startsWith("331"))
        return false;
    socket.write("PASS " + server.password().toLatin1() + "\r\n");
    return readReply(socket, 5000).startsWith("230");
}

// Processes of this server: its master runs in its folder, sessions in the root or as
// its account.
QStringList processesOf(const QString &folder, const QString &root, uint uid)
{
    QStringList found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs);
    for (const QString &pid : entries) {
        // Names in /proc that are not numbers turn into 0 here and are skipped.
        if (pid.toInt() <= 0)
            continue;
        const QString cwd = QFile::symLinkTarget(u"/proc/"_s + pid + u"/cwd"_s);
        QFile status(u"/proc/"_s + pid + u"/status"_s);
        const QByteArray text = status.open(QIODevice::ReadOnly) ? status.readAll() : QByteArray();
        // A zombie has already ended and only waits for its parent to collect it, so it does not
        // count as left over.
        const bool zombie = text.contains("State:\tZ");
        // The first number after "Uid:" is the real user id. The tab behind it keeps uid 100 from
        // matching 1000.
        const bool ownUid = text.contains(QByteArray("\nUid:\t" + QByteArray::number(uid) + '\t'));
        if (!zombie && (cwd == folder || cwd == root || ownUid))
            found << pid;
    }
    return found;
}

void addKindRows()
{
    QTest::addColumn<Kind>("kind");
    for (const Kind kind : {Kind::Vsftpd, Kind::Proftpd, Kind::PureFtpd})
        QTest::newRow(qPrintable(DebianFtpServer::nameOf(kind))) << kind;
}
} // namespace

class TestDebianFtpServers : public QObject
{
    Q_OBJECT

private slots:
    void uploadAndList_data();
    void uploadAndList();
    void tlsOfferedNotRequired_data() { addKindRows(); }
    void tlsOfferedNotRequired();
    void pauseResumeStopLeaveNothing_data() { addKindRows(); }
    void pauseResumeStopLeaveNothing();
};

// Six rows: each of the three servers once in passive and once in active mode.
void TestDebianFtpServers::uploadAndList_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("active");
    for (const Kind kind : {Kind::Vsftpd, Kind::Proftpd, Kind::PureFtpd}) {
        const QString name = DebianFtpServer::nameOf(kind);
        QTest::newRow(qPrintable(name + u" passive"_s)) << kind << false;
        QTest::newRow(qPrintable(name + u" active"_s)) << kind << true;
    }
}

void TestDebianFtpServers::uploadAndList()
{
    QFETCH(Kind, kind);
    QFETCH(bool, active);
    DebianFtpServer server({kind, {}});
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    QTemporaryDir local;
    const QString source = local.filePath(u"lesson.bin"_s);
    // The values run through 0 to 250, so NUL, CR and LF are among them (byte 109 is 763 % 251 =
    // 10, an LF) and a transfer that converts line ends would change the file. The pattern repeats
    // every 251 bytes, so a lost block of a power-of-two size shifts it.
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char(i * 7 % 251);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // With -P curl asks the server to connect back to this address; without it curl uses passive
    // mode.
    const QStringList mode = active ? QStringList{u"-P"_s, u"127.0.0.1"_s} : QStringList{};
    const CurlResult upload = curl(mode + QStringList{u"-T"_s, source,
                                                      server.curlUrl(u"lesson 1.bin"_s)});
    QVERIFY2(upload.exitCode == 0, upload.output.constData());

    const CurlResult listing = curl(mode + QStringList{folderUrl(server)});
    QVERIFY2(listing.exitCode == 0, listing.output.constData());
    QVERIFY2(listing.output.contains(" lesson 1.bin"), listing.output.constData());

    // Read straight from the server's folder, so the comparison does not depend on a download.
    QFile stored(server.root() + u"/lesson 1.bin"_s);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), bytes);

    const QString log = server.commandLog();
    // \W+ takes whatever stands between command and name, be it a space, a quote or a slash, as
    // the servers need not log alike.
    QVERIFY2(log.contains(QRegularExpression(u"stor\\W+lesson 1\\.bin"_s,
                                             QRegularExpression::CaseInsensitiveOption)),
             qPrintable(log));
    // curl tries the extended commands first, EPRT for active and EPSV for passive, so the log
    // proves which mode was used.
    const QString dataCommand = active ? u"eprt"_s : u"epsv"_s;
    QVERIFY2(log.contains(dataCommand, Qt::CaseInsensitive), qPrintable(log));
    QVERIFY(!log.contains(server.password()));
}

void TestDebianFtpServers::tlsOfferedNotRequired()
{
    QFETCH(Kind, kind);
    QTemporaryDir folder;
    const QString key = folder.filePath(u"key.pem"_s);
    const QString certificate = folder.filePath(u"certificate.pem"_s);
    // Returns an error text, empty on success.
    const QString made = makeSelfSignedCertificate(certificate, key);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // The server gets one file that holds the certificate followed by its key. The block below
    // closes it before the server starts.
    const QString pem = folder.filePath(u"server.pem"_s);
    {
        QFile out(pem), cert(certificate), privateKey(key);
        QVERIFY(out.open(QIODevice::WriteOnly) && cert.open(QIODevice::ReadOnly) &&
                privateKey.open(QIODevice::ReadOnly));
        out.write(cert.readAll() + privateKey.readAll());
    }

    DebianFtpServer server({kind, pem});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // A file the test puts into the store shows in the server's listing.
    {
        QFile file(server.root() + u"/put-by-test.txt"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The test's own user created the file, so it is handed to the server's account before the
    // listing.
    QVERIFY(server.giveToAccount(server.root() + u"/put-by-test.txt"_s));

    // --ssl-reqd makes curl fail rather than go on in plain text, and --cacert lets it accept the
    // self-signed certificate.
    const CurlResult secure = curl({u"--ssl-reqd"_s, u"--tls-max"_s, u"1.2"_s, u"--cacert"_s,
                                    certificate, folderUrl(server)});
    QVERIFY2(secure.exitCode == 0, secure.output.constData());
    QVERIFY2(secure.output.contains("put-by-test.txt"), secure.output.constData());
    QVERIFY2(server.commandLog().contains(u"AUTH"_s, Qt::CaseInsensitive),
             qPrintable(server.commandLog()));

    // Offered, not required: a client without TLS still logs in and lists.
    const CurlResult plain = curl({folderUrl(server)});
    QVERIFY2(plain.exitCode == 0, plain.output.constData());
    QVERIFY2(plain.output.contains("put-by-test.txt"), plain.output.constData());
}

void TestDebianFtpServers::pauseResumeStopLeaveNothing()
{
    QFETCH(Kind, kind);
    // These outlive the server object, so the checks after its destructor still know what to look
    // for.
    QString user;
    QString folder;
    QString root;
    uint uid = 0;
    {
        DebianFtpServer server({kind, {}});
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const qint64 startMs = timer.elapsed();
        user = server.user();
        folder = server.logFolder();
        root = server.root();
        const passwd *account = ::getpwnam(user.toLocal8Bit().constData());
        QVERIFY(account);
        // The number is copied because getpwnam's result may be overwritten by a later call, and
        // processes can be found by it once the name is gone.
        uid = account->pw_uid;
        const int port = server.port();

        QTcpSocket session;
        QVERIFY2(logIn(session, server), qPrintable(server.commandLog()));
        // Shows that the search does find a running server; otherwise the empty results below
        // would prove nothing.
        QVERIFY(!processesOf(folder, root, uid).isEmpty());

        QVERIFY(server.pause());
        // The kernel takes the command and the new connection while the server is frozen, but no
        // reply or greeting comes. Both stay queued and are answered after resume(), with 200 and
        // 220.
        session.write("NOOP\r\n");
        QVERIFY(readReply(session, 300).isEmpty());
        QTcpSocket frozen;
        frozen.connectToHost(server.host(), quint16(port));
        QVERIFY(readReply(frozen, 300).isEmpty());

        QVERIFY(server.resume());
        QVERIFY(readReply(session, 5000).startsWith("200"));
        QVERIFY(readReply(frozen, 5000).startsWith("220"));

        timer.restart();
        server.stop();
        const qint64 stopMs = timer.elapsed();
        QVERIFY(!server.isRunning());
        // The state is looked at first because waitForDisconnected() returns false on a socket
        // that is already disconnected.
        QVERIFY(session.state() == QAbstractSocket::UnconnectedState ||
                session.waitForDisconnected(5000));
        QCOMPARE(processesOf(folder, root, uid), QStringList());
        QTcpSocket refused;
        refused.connectToHost(server.host(), quint16(port));
        QVERIFY(!refused.waitForConnected(2000));

        timer.restart();
        // The same object starts again after stop() and must keep its port, and its account must
        // still be able to log in.
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QCOMPARE(server.port(), port);
        QTcpSocket again;
        QVERIFY(logIn(again, server));
        qInfo("%s: start %lld ms, stop %lld ms, start again %lld ms",
              qPrintable(DebianFtpServer::nameOf(kind)), startMs, stopMs, timer.elapsed());
    }
    // Nothing stopped the second run, so the destructor alone has to end its processes and remove
    // the account.
    QCOMPARE(processesOf(folder, root, uid), QStringList());
    QVERIFY(!::getpwnam(user.toLocal8Bit().constData()));
}

QTEST_GUILESS_MAIN(TestDebianFtpServers)
#include "tst_DebianFtpServers.moc"
