// A teacher's day against the FTP servers schools run, as Debian ships them: vsftpd,
// proftpd and pure-ftpd, in active and passive mode, in clear and over TLS with the
// school's self-signed certificate named in FtpCaFile. Judged by the bytes on the
// server's disk, the records and what the teacher is told.

#include "OperationsRig.h"
#include "SelfSignedCertificate.h"
#include "StoreTestFiles.h"
#include "fixtures/ftpservers/DebianFtpServer.h"
#include "base/CodePage.h"
#include "operations/OperationMessages.h"
#include "store/CurlFtpQuirks.h"
#include "store/PartFile.h"
#include "store/StoreMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

#include <dirent.h>
#include <fstream>
#include <vector>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

Q_DECLARE_METATYPE(DebianFtpServer::Kind)

namespace {
constexpr qint64 mib = 1024 * 1024;

// Names on the server's disk are bytes in its code page, which Qt's file names (UTF-8)
// cannot all carry: read them with the C library.
QList<QByteArray> rawEntriesOf(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return {QByteArrayLiteral("<unreadable folder>")};
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

QByteArray rawDigestOf(const QByteArray &path)
{
    std::ifstream in(path.constData(), std::ios::binary);
    if (!in)
        return "<missing " + path + '>';
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        hash.addData(QByteArrayView(buffer.data(), qsizetype(in.gcount())));
    }
    return hash.result().toHex();
}

bool copyRaw(const QString &from, const QByteArray &to)
{
    std::ifstream in(QFile::encodeName(from).constData(), std::ios::binary);
    std::ofstream out(to.constData(), std::ios::binary);
    out << in.rdbuf();
    return in && out.good();
}
const QString Lessons = u"课件teacher\\语文\\课件"_s;
// Blanks, '#' and Chinese: what a teacher's files are called.
const QStringList BatchNames{u"第2课 练习.doc"_s, u"朗读 #1.mp3"_s, u"板书#2.png"_s,
                             u"期末 复习 题.doc"_s, u"课程表.xls"_s};


QStringList partsIn(const QString &folder)
{
    QStringList names = entriesOf(folder);
    names.removeIf([](const QString &name) { return !PartFile::isPartName(name); });
    return names;
}

qint64 largestPart(const QString &folder)
{
    qint64 largest = -1;
    for (const QString &name : partsIn(folder))
        largest = std::max(largest, QFileInfo(QDir(folder).filePath(name)).size());
    return largest;
}

// Whether a command went to the server: its verb right after the quote (vsftpd, proftpd)
// or bracket (pure-ftpd) that opens a logged command, never inside a reply's text.
bool sent(const QString &log, const QString &command)
{
    static const QString opener = u"[\"\\[]"_s;
    QString pattern = command;
    pattern.replace(u' ', u"\\]? \\[?"_s);
    const QRegularExpression re(opener + pattern + u"\\b"_s,
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(log).hasMatch();
}

bool setAge(const QString &path, int hours)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-hours * 3600),
                            QFileDevice::FileModificationTime);
}

void addServerRows(bool withTls)
{
    QTest::addColumn<DebianFtpServer::Kind>("kind");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<bool>("tls");
    for (const auto kind : {DebianFtpServer::Kind::Vsftpd, DebianFtpServer::Kind::Proftpd,
                            DebianFtpServer::Kind::PureFtpd})
        for (const bool passive : {false, true})
            for (const bool tls : {false, true}) {
                if (tls && !withTls)
                    continue;
                QTest::addRow("%s %s%s", qPrintable(DebianFtpServer::nameOf(kind)),
                              passive ? "passive" : "active", tls ? " TLS" : "")
                    << kind << passive << tls;
            }
}
} // namespace

class FtpServersTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certificates;
    QString m_serverPem; // certificate and key, for the servers
    QString m_caFile;    // the certificate alone, for FtpCaFile
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<DebianFtpServer> m_server;
    std::unique_ptr<OperationsRig> m_rig;

    OperationsRig &rig() { return *m_rig; }
    DebianFtpServer &server() { return *m_server; }

    // A name as the server keeps it on its disk: vsftpd announces no UTF8, so the program
    // sends it in FtpNameEncoding's code page, and vsftpd writes those bytes as they come.
    QByteArray onDisk(const QString &name) const
    {
        if (m_server->kind() == DebianFtpServer::Kind::Vsftpd)
            return CodePage::encode(name, u"GB18030"_s).value_or(QByteArray());
        return name.toUtf8();
    }
    QByteArray serverPath(const QString &name) const
    {
        return QFile::encodeName(m_server->root()) + '/' + onDisk(name);
    }
    // Every entry of the server's folder, read back from its code page, sorted.
    QStringList serverEntries() const
    {
        QStringList names;
        for (const QByteArray &raw : rawEntriesOf(QFile::encodeName(m_server->root()))) {
            const std::optional<QString> name =
                m_server->kind() == DebianFtpServer::Kind::Vsftpd
                    ? CodePage::decode(raw, u"GB18030"_s)
                    : std::optional<QString>(QString::fromUtf8(raw));
            names << name.value_or(u"<undecodable>"_s);
        }
        names.sort();
        return names;
    }
    QStringList serverFiles() const
    {
        QStringList names = serverEntries();
        names.removeIf([](const QString &name) { return PartFile::isPartName(name); });
        return names;
    }
    QByteArray serverDigest(const QString &name) const { return rawDigestOf(serverPath(name)); }

    // The server of this row and the program's store on it, as a school's IT sets them.
    bool startRow(bool withCaFile = true)
    {
        QFETCH(DebianFtpServer::Kind, kind);
        QFETCH(bool, passive);
        QFETCH(bool, tls);
        m_server = std::make_unique<DebianFtpServer>(
            DebianFtpServer::Options{kind, tls ? m_serverPem : QString()});
        if (!m_server->start()) {
            qWarning("%s", qPrintable(m_server->errorString()));
            return false;
        }
        m_data = std::make_unique<QTemporaryDir>();
        FtpStoreConfig config;
        config.host = server().host();
        config.port = server().port();
        config.user = server().user();
        config.password = server().password();
        config.passive = passive;
        config.tls = FtpStoreConfig::Tls::WhenOffered;
        if (withCaFile)
            config.caFile = m_caFile;
        config.connectTimeoutSec = 5;
        config.stallTimeoutSec = 5;
        config.account = OperationsRig::Account;
        config.resumeJournal = m_data->filePath(u"upload-resume.json"_s);
        m_rig = std::make_unique<OperationsRig>(config, server().root());
        if (!rig().unavailable().isEmpty()) {
            qWarning("%s", qPrintable(rig().unavailable()));
            return false;
        }
        rig().clickFolder(7, u"课件"_s, u"teacher\\语文\\课件"_s);
        rig().window.note = u"第三单元"_s;
        return true;
    }
    QString picked(const QString &name, qint64 size)
    {
        const QString folder = rig().work.path() + u"/picked"_s;
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        return writeRandomFile(path, size) ? path : QString();
    }
    // What the teacher was told since the last look.
    QStringList told()
    {
        const QStringList shown = Shown::of(rig().prompter);
        rig().prompter.clear();
        return shown;
    }

private slots:
    void initTestCase();
    void cleanup();

    void lessonPreparationWorks_data() { addServerRows(true); }
    void lessonPreparationWorks();
    void brokenTransfersContinue_data() { addServerRows(true); }
    void brokenTransfersContinue();
    void oldTemporariesAreSwept_data() { addServerRows(false); }
    void oldTemporariesAreSwept();
    void unknownCertificateIsRefused_data();
    void unknownCertificateIsRefused();
};

void FtpServersTest::initTestCase()
{
    QVERIFY(m_certificates.isValid());
    const QString key = m_certificates.filePath(u"key.pem"_s);
    m_caFile = m_certificates.filePath(u"certificate.pem"_s);
    m_serverPem = m_certificates.filePath(u"server.pem"_s);
    const QString made = makeSelfSignedCertificate(m_caFile, key);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QByteArray pem = readBytes(m_caFile) + readBytes(key);
    QVERIFY(writeBytes(m_serverPem, pem));
    // The servers read it after they gave up root.
    QVERIFY(QFile::setPermissions(m_serverPem, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
}

void FtpServersTest::cleanup()
{
    m_rig.reset();
    m_server.reset();
    m_data.reset();
}

// Store one file, store a batch, download, rename, delete: each told as it should be,
// each leaving the server's folder and the records in step.
void FtpServersTest::lessonPreparationWorks()
{
    QFETCH(bool, passive);
    QFETCH(bool, tls);
    QVERIFY(startRow());

    const QString lesson = u"第一课 课件.ppt"_s;
    const QString lessonPath = picked(lesson, 3 * mib + 17);
    rig().prompter.answerFile(lessonPath);
    // The store, the batch and the download each read the clock at start and end.
    rig().clock.readings = {100.0, 112.2, 200.0, 212.2, 300.0, 303.0};
    rig().ops->StoreFile();
    QCOMPARE(told(), (QStringList{Shown::fileAsked(),
                                  Shown::said(u"您要存储的文件为"_s + lessonPath + lesson),
                                  Shown::captioned(u"存储完毕!"_s, MessageIcon::Information),
                                  Shown::said(u"此次存储耗时12秒！"_s)}));
    QCOMPARE(serverDigest(lesson), rawDigestOf(QFile::encodeName(lessonPath)));

    QStringList paths;
    for (const QString &name : BatchNames)
        paths << picked(name, 256 * 1024 + name.size());
    rig().window.note = u"第三单元"_s;
    rig().prompter.answerFiles(paths);
    rig().ops->StoreFile();
    QCOMPARE(told(), (QStringList{Shown::fileAsked(),
                                  Shown::captioned(u"存储完毕!\n共存储 5 个文件。\n此次存储耗时12秒！"_s,
                                                   MessageIcon::Information)}));
    QStringList all = BatchNames;
    all << lesson;
    all.sort();
    QCOMPARE(serverEntries(), all);
    QCOMPARE(rig().fileNames(), all);
    for (const QString &path : paths)
        QCOMPARE(serverDigest(QFileInfo(path).fileName()), rawDigestOf(QFile::encodeName(path)));
    for (const FileRecord &row : rig().files())
        QCOMPARE(row.lx, Lessons);

    rig().window.current = BatchNames[1];
    rig().prompter.answerMessage(MessageAnswer::Yes);
    rig().ops->DownloadFile();
    QCOMPARE(told(), (QStringList{Shown::asked(u"确定要下载文件？"_s),
                                  Shown::said(u"您下载的文件为"_s + BatchNames[1]),
                                  Shown::said(u"下载成功"_s), Shown::said(u"此次下载耗时3秒！"_s)}));
    QCOMPARE(digestOf(QDir(rig().downloadFolder()).filePath(BatchNames[1])), digestOf(paths[1]));

    const QString renamed = u"第一课 课件（定稿）#1.ppt"_s;
    rig().window.current = lesson;
    rig().prompter.answerInput(OperationsRig::ManageCode);
    rig().prompter.answerInput(renamed);
    rig().ops->RenameFile();
    QCOMPARE(told(), (QStringList{Shown::codeAsked(), Shown::inputAsked(u"请输入新文件名！"_s),
                                  Shown::said(u"文件名修改完成！"_s)}));
    QCOMPARE(serverDigest(renamed), rawDigestOf(QFile::encodeName(lessonPath)));

    rig().window.current = BatchNames[2];
    rig().prompter.answerInput(OperationsRig::ManageCode);
    rig().prompter.answerMessage(MessageAnswer::Yes);
    rig().ops->DeleteFile();
    QCOMPARE(told(), (QStringList{Shown::codeAsked(), Shown::asked(u"确定要删除文件？"_s),
                                  Shown::said(u"您要删除的文件为"_s + BatchNames[2]),
                                  Shown::said(BatchNames[2] + u"删除完成！"_s)}));
    all.removeOne(BatchNames[2]);
    all.removeOne(lesson);
    all << renamed;
    all.sort();
    QCOMPARE(serverEntries(), all);
    QCOMPARE(rig().fileNames(), all);

    // What went over the wire: encrypted where the server offers it, in the mode chosen,
    // unless this libcurl cannot carry TLS in active mode.
    const QString log = server().commandLog();
    QVERIFY2(sent(log, u"PROT P"_s) == tls, qPrintable(log.right(3000)));
    const bool goesPassive =
        passive || (tls && CurlFtpQuirks::activeDataSkipsTls(CurlFtpQuirks::linkedVersion()));
    const bool sawActive = sent(log, u"EPRT"_s) || sent(log, u"PORT"_s);
    const bool sawPassive = sent(log, u"EPSV"_s) || sent(log, u"PASV"_s);
    QVERIFY2(sawActive != goesPassive && sawPassive == goesPassive, qPrintable(log.right(3000)));
}

// A download and a store whose session broke off are continued by the next try; a server
// that refuses to continue (proftpd's APPE) gets the file whole.
void FtpServersTest::brokenTransfersContinue()
{
    QVERIFY(startRow());
    // Big enough that the socket buffers (loopback's grow to 32 MiB) cannot hold the rest
    // when the session is cut.
    const qint64 size = 64 * mib + 3;
    const QString film = u"公开课 #1.flv"_s;
    const QString filmPath = picked(film, size);
    QVERIFY(copyRaw(filmPath, serverPath(u"范例.flv"_s)));
    QVERIFY(rig().db.insertFile(OperationsRig::Account, u"范例.flv"_s, Lessons));

    // The download: the session is cut once the partial beside the target has grown.
    bool cut = false;
    const QString downloads = rig().downloadFolder();
    rig().window.onProgress = [&](qint64 done, qint64, std::atomic<bool> &) {
        if (!cut && done >= 2 * mib)
            cut = server().dropSessions();
    };
    rig().window.current = u"范例.flv"_s;
    rig().prompter.answerMessage(MessageAnswer::Yes);
    rig().ops->DownloadFile();
    QVERIFY(cut);
    const QStringList brokenOff = told();
    QVERIFY2(!brokenOff.contains(Shown::said(u"下载成功"_s)), qPrintable(brokenOff.join(u'\n')));
    const qint64 partial = largestPart(downloads);
    QVERIFY2(partial > 0 && partial < size, qPrintable(QString::number(partial)));
    rig().window.onProgress = nullptr;
    qsizetype logBefore = server().commandLog().size();
    rig().prompter.answerMessage(MessageAnswer::Yes);
    rig().ops->DownloadFile();
    QVERIFY(told().contains(Shown::said(u"下载成功"_s)));
    QCOMPARE(digestOf(QDir(downloads).filePath(u"范例.flv"_s)), digestOf(filmPath));
    QVERIFY(partsIn(downloads).isEmpty());
    QVERIFY2(sent(server().commandLog().mid(logBefore), u"REST"_s),
             qPrintable(server().commandLog().mid(logBefore).left(3000)));

    // The store: the session is cut once the server's temporary has grown.
    cut = false;
    rig().window.onProgress = [&](qint64, qint64, std::atomic<bool> &) {
        if (!cut && largestPart(server().root()) >= 256 * 1024)
            cut = server().dropSessions();
    };
    rig().prompter.answerFile(filmPath);
    rig().ops->StoreFile();
    QVERIFY(cut);
    QVERIFY(!told().contains(Shown::captioned(u"存储完毕!"_s, MessageIcon::Information)));
    QVERIFY(!serverEntries().contains(film));
    rig().window.onProgress = nullptr;
    logBefore = server().commandLog().size();
    rig().prompter.answerFile(filmPath);
    rig().ops->StoreFile();
    const QStringList again = told();
    QVERIFY2(again.contains(Shown::captioned(u"存储完毕!"_s, MessageIcon::Information)),
             qPrintable(again.join(u'\n') + u'\n' + server().commandLog().mid(logBefore).left(4000)));
    QCOMPARE(serverDigest(film), rawDigestOf(QFile::encodeName(filmPath)));
    QVERIFY(partsIn(server().root()).isEmpty());
    QCOMPARE(rig().fileNames(), (QStringList{film, u"范例.flv"_s}));
    const QString log = server().commandLog().mid(logBefore);
    QVERIFY2(sent(log, u"APPE"_s), qPrintable(log.left(3000)));
}

// The first operation of a run removes upload temporaries more than a day old, dot files
// that a plain NLST hides on vsftpd and proftpd; a young one may be an upload in progress.
void FtpServersTest::oldTemporariesAreSwept()
{
    QVERIFY(startRow());
    const QString old = QDir(server().root()).filePath(PartFile::partName());
    const QString young = QDir(server().root()).filePath(PartFile::partName());
    QVERIFY(writeBytes(old, "three days old") && setAge(old, 72));
    QVERIFY(writeBytes(young, "an upload running") && setAge(young, 2));

    const QString plan = u"教案.doc"_s;
    rig().prompter.answerFile(picked(plan, 1000));
    rig().ops->StoreFile();
    QVERIFY(told().contains(Shown::captioned(u"存储完毕!"_s, MessageIcon::Information)));
    QVERIFY2(!QFileInfo::exists(old), qPrintable(server().commandLog().right(3000)));
    QVERIFY(QFileInfo::exists(young));
    QCOMPARE(serverFiles(), QStringList{plan});
}

void FtpServersTest::unknownCertificateIsRefused_data()
{
    QTest::addColumn<DebianFtpServer::Kind>("kind");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<bool>("tls");
    for (const auto kind : {DebianFtpServer::Kind::Vsftpd, DebianFtpServer::Kind::Proftpd,
                            DebianFtpServer::Kind::PureFtpd})
        QTest::newRow(qPrintable(DebianFtpServer::nameOf(kind))) << kind << true << true;
}

// Without FtpCaFile the school's own certificate is not trusted: nothing goes out.
void FtpServersTest::unknownCertificateIsRefused()
{
    QVERIFY(startRow(false));
    const QString plan = u"教案.doc"_s;
    const QString path = picked(plan, 1000);
    rig().prompter.answerFile(path);
    rig().ops->StoreFile();
    QCOMPARE(told(), (QStringList{Shown::fileAsked(), Shown::said(u"您要存储的文件为"_s + path + plan),
                                  Shown::failed(OperationMessages::storeFailed(
                                      StoreMessages::certificateUnverified()))}));
    QCOMPARE(serverEntries(), QStringList());
    QVERIFY(rig().files().isEmpty());
    QVERIFY2(!sent(server().commandLog(), u"PASS"_s), qPrintable(server().commandLog()));
}

QTEST_GUILESS_MAIN(FtpServersTest)
#include "tst_FtpServers.moc"
