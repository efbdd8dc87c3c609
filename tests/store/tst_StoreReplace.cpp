// Putting an edited file back over its stored name, on the FTP server and in the local
// store folder: the name holds the whole new file afterwards, or the old one untouched.

#include "StoreTestFiles.h"
#include "fixtures/ftp/FtpServerFixture.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"
#include "store/PartFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace StoreTestFiles;

// Checks that replace either swaps in the complete edited file or leaves the stored bytes as they
// were, with no part file left in either case. Data rows pick the backend by a kind string, which
// the helpers turn into a store and the folder on disk behind it. Tests plant the old file and
// read the result straight from that folder, not through the store. A fresh server and fresh
// folders are made before each row, so a row may stop its server without affecting the next.
class StoreReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replacesTheStoredFile_data();
    void replacesTheStoredFile();
    void failedReplaceLeavesTheOldFile_data();
    void failedReplaceLeavesTheOldFile();

private:
    std::unique_ptr<FileStore> store(const QString &kind);
    QString folder(const QString &kind) const;
    QStringList leftovers(const QString &kind) const;

    std::unique_ptr<FtpServerFixture> m_ftp;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<QTemporaryDir> m_work;
};

void StoreReplaceTest::init()
{
    m_ftp = std::make_unique<FtpServerFixture>();
    QVERIFY2(m_ftp->start(), qPrintable(m_ftp->errorString()));
    m_local = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
}

// Builds a new store on each call and does not open it, so replace has to work on a store that was
// never opened. A kind other than "local" gives the FTP store; folder() must follow the same rule.
std::unique_ptr<FileStore> StoreReplaceTest::store(const QString &kind)
{
    if (kind == u"local"_s)
        return std::make_unique<LocalFileStore>(m_local->path());
    FtpStoreConfig config;
    config.host = m_ftp->host();
    config.port = m_ftp->port();
    config.user = m_ftp->user();
    config.password = m_ftp->password();
    config.connectTimeoutSec = 5;
    config.stallTimeoutSec = 5;
    return std::make_unique<FtpFileStore>(config);
}

QString StoreReplaceTest::folder(const QString &kind) const
{
    return kind == u"local"_s ? m_local->path() : m_ftp->root();
}

// Hidden entries are included because a part name starting with a dot would otherwise be skipped
// on Unix.
QStringList StoreReplaceTest::leftovers(const QString &kind) const
{
    QStringList parts;
    for (const QString &name : QDir(folder(kind)).entryList(QDir::Files | QDir::Hidden))
        if (PartFile::isPartName(name))
            parts.append(name);
    return parts;
}

void StoreReplaceTest::replacesTheStoredFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("ftp") << u"ftp"_s << u"教案 第1课.doc"_s;
    QTest::newRow("local") << u"local"_s << u"教案 第1课.doc"_s;
}

void StoreReplaceTest::replacesTheStoredFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    const QString stored = QDir(folder(kind)).filePath(name);
    // 5000 equal bytes are replaced by 307200 random ones, so neither old content nor a cut-off
    // upload can pass for the new file.
    QVERIFY(writeBytes(stored, QByteArray(5000, 'o')));
    const QString edited = m_work->filePath(u"edited.doc"_s);
    QVERIFY(writeRandomFile(edited, 300 * 1024));

    const Status result = store(kind)->replace(edited, name);
    QVERIFY2(result.ok(), qPrintable(result.message()));
    QCOMPARE(readBytes(stored), readBytes(edited));
    QCOMPARE(leftovers(kind), QStringList());
}

void StoreReplaceTest::failedReplaceLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("serverGone");
    QTest::newRow("ftp server gone") << u"ftp"_s << true;
    QTest::newRow("ftp, edited copy unreadable") << u"ftp"_s << false;
    QTest::newRow("local, edited copy unreadable") << u"local"_s << false;
}

void StoreReplaceTest::failedReplaceLeavesTheOldFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, serverGone);
    const QString name = u"plan.doc"_s;
    const QString stored = QDir(folder(kind)).filePath(name);
    const QByteArray old(5000, 'o');
    QVERIFY(writeBytes(stored, old));
    QString edited = m_work->filePath(u"edited.doc"_s);
    if (serverGone) {
        QVERIFY(writeRandomFile(edited, 300 * 1024));
        // Stopped before the store is created, so replace meets an absent server from its first
        // connection, not a break midway.
        m_ftp->stop();
    } else {
        // This path is never created, so reading the edited copy fails while the backend itself
        // works.
        edited = m_work->filePath(u"not there.doc"_s);
    }

    const Status result = store(kind)->replace(edited, name);
    QVERIFY(!result.ok());
    QVERIFY(!result.message().isEmpty());
    // The path in stored was worked out before the stop, so the server's folder and its files must
    // survive stop and restart for the checks below.
    if (serverGone)
        QVERIFY2(m_ftp->restart(), qPrintable(m_ftp->errorString()));
    QCOMPARE(readBytes(stored), old);
    QCOMPARE(leftovers(kind), QStringList());
}

QTEST_GUILESS_MAIN(StoreReplaceTest)
#include "tst_StoreReplace.moc"
