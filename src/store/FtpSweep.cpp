// The sweep of old upload temporaries at the first operation, judged in the server's clock.
#include "store/FtpFileStore.h"

#include "store/CurlEasy.h"
#include "store/FtpCall.h"
#include "store/FtpStoreCommands.h"
#include "store/PartFile.h"
#include "store/ResumeJournal.h"

#include <QDateTime>
#include <QTemporaryFile>
#include <QLoggingCategory>


using namespace Qt::StringLiterals;
using namespace FtpStoreCommands;

void FtpFileStore::sweepTemporaries()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_swept)
            return;
        m_swept = true;
    }
    FtpStoreConfig config = m_config;
    config.connectTimeoutSec = std::min(config.connectTimeoutSec, sweepTimeoutSec);
    config.stallTimeoutSec = std::min(config.stallTimeoutSec, sweepTimeoutSec);
    Lease lease(*this);
    CurlEasy &connection = *lease;
    const auto temporaries = listTemporaries(config, lease);
    if (!temporaries)
        return;
    if (temporaries->isEmpty()) {
        lease.keep();
        return;
    }
    // Ages in the server's clock, which may be days off this computer's: the time the
    // server gives a file it has just written is its now.
    const qint64 now = serverNow(config, connection);
    if (now < 0) {
        qCWarning(lcFtpStore) << "the server's clock could not be read: no temporary is removed";
        return;
    }
    lease.keep();
    const qint64 cutoff = now - temporaryLifetimeSec - sweepMarginSec;
    const QStringList ours = m_journal ? m_journal->temporaries() : QStringList();
    for (const auto &[name, listedTime] : *temporaries) {
        // An upload this teacher may still continue stays, however old.
        if (ours.contains(QString::fromLatin1(name)))
            continue;
        qint64 modified = listedTime;
        if (modified < 0) {
            FtpCall age(config, urlOf(name), &connection);
            prepare(age);
            age.askModificationTime();
            // A folder or a file gone meanwhile has no time: left alone.
            modified = age.perform() == CURLE_OK ? age.modificationTime() : -1;
        }
        if (modified >= 0 && modified < cutoff)
            removeQuietly(name, &connection);
    }
}

qint64 FtpFileStore::serverNow(const FtpStoreConfig &config, CurlEasy &connection)
{
    QTemporaryFile empty;
    if (!empty.open())
        return -1;
    const QByteArray probe = PartFile::partName().toLatin1();
    FtpCall put(config, urlOf(probe), &connection);
    prepare(put);
    put.uploadFrom(empty, 0);
    if (put.perform() != CURLE_OK)
        return -1;
    FtpCall age(config, urlOf(probe), &connection);
    prepare(age);
    age.askModificationTime();
    const qint64 now = age.perform() == CURLE_OK ? age.modificationTime() : -1;
    removeQuietly(probe, &connection);
    return now;
}

namespace {
bool isTemporary(const QByteArray &name)
{
    return PartFile::isPartName(QString::fromLatin1(name));
}

// "type=file;size=5;modify=20270101120000.123; name" (RFC 3659): the name after the first
// blank, the time in UTC. Only files count; -1 where the server gave no time.
std::optional<std::pair<QByteArray, qint64>> mlsdFile(const QByteArray &line)
{
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return std::nullopt;
    bool file = false;
    qint64 modified = -1;
    for (const QByteArray &fact : line.left(blank).split(';')) {
        const qsizetype equals = fact.indexOf('=');
        const QByteArray key = fact.left(equals).toLower();
        const QByteArray value = fact.mid(equals + 1);
        if (key == "type")
            file = value.toLower() == "file";
        if (key == "modify") {
            QDateTime time = QDateTime::fromString(QString::fromLatin1(value.left(14)),
                                                   u"yyyyMMddHHmmss"_s);
            time.setTimeSpec(Qt::UTC);
            if (time.isValid())
                modified = time.toSecsSinceEpoch();
        }
    }
    if (!file)
        return std::nullopt;
    return std::pair{line.mid(blank + 1), modified};
}

// A name listing or "ls -l" line's last word; a temporary's name has no blank.
QByteArray lastWord(const QByteArray &line)
{
    QByteArray name = line.mid(line.lastIndexOf(' ') + 1);
    return name.mid(name.lastIndexOf('/') + 1);
}
} // namespace

std::optional<QList<std::pair<QByteArray, qint64>>>
FtpFileStore::listTemporaries(const FtpStoreConfig &config, Lease &lease)
{
    CurlEasy &connection = *lease;
    bool mlsd = false;
    {
        const std::lock_guard lock(m_mutex);
        mlsd = m_mlsd;
    }
    // A plain NLST leaves dot files out on vsftpd and proftpd. MLSD lists every entry with
    // its time; "-a" is an ls option that not every server takes, so its answer counts
    // only when it shows the folder's own "." or "..", as an ls -a listing does.
    QList<QByteArray> requests;
    if (mlsd)
        requests << "MLSD";
    requests << "NLST -a" << "LIST -a";
    for (const QByteArray &request : requests) {
        FtpCall list(config, urlOf({}), &connection);
        prepare(list);
        list.listLines(request);
        if (const CURLcode code = list.perform(); code != CURLE_OK) {
            qCInfo(lcFtpStore) << "listing the store with" << request << "failed: curl" << code
                               << "reply" << list.reply();
            // A refused command may have a sibling that works; a broken connection has not.
            if (code != CURLE_FTP_COULDNT_RETR_FILE && code != CURLE_REMOTE_FILE_NOT_FOUND)
                return std::nullopt;
            // libcurl may lose step with the replies after a refused listing whose data
            // connection was already open (active mode): the next try on a fresh one.
            lease.renew();
            continue;
        }
        QList<std::pair<QByteArray, qint64>> temporaries;
        bool showsDots = false;
        for (const QByteArray &line : list.names()) {
            if (request == "MLSD") {
                if (const auto file = mlsdFile(line); file && isTemporary(file->first))
                    temporaries.append(*file);
                continue;
            }
            const QByteArray name = lastWord(line);
            showsDots = showsDots || name == "." || name == "..";
            if (isTemporary(name))
                temporaries.append({name, -1});
        }
        if (request == "MLSD" || showsDots)
            return temporaries;
    }
    qCWarning(lcFtpStore) << "no listing of this server shows dot files: old upload temporaries"
                             " are not removed";
    return std::nullopt;
}

