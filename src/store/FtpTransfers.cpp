// Uploads and downloads: temporaries, resume, and the checks that a file arrived whole.
#include "store/FtpFileStore.h"

#include "store/CurlEasy.h"
#include "store/CurlFailure.h"
#include "store/FtpCall.h"
#include "store/FtpStoreCommands.h"
#include "store/PartFile.h"
#include "store/ResumeJournal.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>


using namespace Qt::StringLiterals;
using namespace FtpStoreCommands;

FtpFileStore::Digest FtpFileStore::digestOf(const QList<QByteArray> &features)
{
    const QList<std::pair<QByteArray, QCryptographicHash::Algorithm>> known{
        {"SHA-256", QCryptographicHash::Sha256},
        {"SHA-512", QCryptographicHash::Sha512},
        {"SHA-1", QCryptographicHash::Sha1},
        {"MD5", QCryptographicHash::Md5}};
    for (const QByteArray &feature : features)
        if (feature == "XMD5")
            return {"XMD5", {}, QCryptographicHash::Md5};
    for (const QByteArray &feature : features) {
        if (!feature.startsWith("HASH "))
            continue;
        // "HASH SHA-256*;SHA-1;MD5": the starred one is in use; another must be chosen.
        Digest chosen;
        for (QByteArray name : feature.mid(5).split(';')) {
            const bool current = name.endsWith('*');
            if (current)
                name.chop(1);
            for (const auto &[known_name, algorithm] : known) {
                if (name.trimmed() != known_name || (!current && !chosen.command.isEmpty()))
                    continue;
                chosen = {"HASH", current ? QByteArray() : "OPTS HASH " + known_name, algorithm};
            }
        }
        return chosen;
    }
    return {};
}

QByteArray FtpFileStore::serverDigest(CurlEasy *connection, const QByteArray &wire,
                                      const Digest &digest)
{
    FtpCall call(m_config, urlOf({}), connection);
    prepare(call);
    call.probeOnly();
    if (!digest.selector.isEmpty())
        call.addCommand(digest.selector);
    call.addCommand(command(digest.command.constData(), wire));
    if (const CURLcode code = call.perform(); code != CURLE_OK) {
        qCWarning(lcFtpStore) << "the server gave no digest: curl" << code << "reply" << call.reply();
        return {};
    }
    // "250 <hex>" (XMD5) or "213 SHA-256 0-99 <hex> name" (HASH): the hex of the right length.
    const qsizetype length = QCryptographicHash::hashLength(digest.algorithm) * 2;
    const QList<QByteArray> &lines = call.replyLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->startsWith("250 ") && !line->startsWith("213 "))
            continue;
        for (const QByteArray &word : line->split(' '))
            if (word.size() == length && isHex(word))
                return word.toLower();
    }
    return {};
}

Outcome<bool> FtpFileStore::sameAsLocal(CurlEasy *connection, const QByteArray &wire,
                                        qint64 storedSize, const QString &localFile,
                                        qint64 localSize, bool resumed)
{
    if (storedSize >= 0 && storedSize != localSize)
        return false;
    if (!resumed)
        return true;
    Digest digest;
    {
        const std::lock_guard lock(m_mutex);
        digest = m_digest;
    }
    const QByteArray remote = digest.command.isEmpty() ? QByteArray()
                                                       : serverDigest(connection, wire, digest);
    if (remote.isEmpty())
        return true; // the size is all this server lets us check
    return localDigest(localFile, digest.algorithm) == remote;
}

Outcome<bool> FtpFileStore::sendChecked(CurlEasy &connection, QFile &source,
                                        const QByteArray &part, qint64 offset,
                                        const TransferControl &control, const QString &name,
                                        const QString &localPath)
{
    const qint64 size = source.size();
    FtpCall upload(m_config, urlOf(part), &connection);
    prepare(upload);
    upload.setControl(control);
    upload.uploadFrom(source, size);
    upload.resumeFrom(offset, size);
    if (const CURLcode code = upload.perform(); code != CURLE_OK) {
        if (upload.localFailed())
            return storeFailure(StoreError::LocalReadFailed,
                                StoreMessages::localReadFailed(localPath));
        // Under TLS, libcurl may take a refused APPE for a failed data connection.
        if (offset > 0 && !upload.cancelled() && refusesCommand(upload.reply()))
            return storeFailure(StoreError::Refused, StoreMessages::refused(name));
        return failureOf(upload, code, name);
    }
    // A whole upload is proven by its own end: libcurl refuses one that sent other than the
    // announced size, and the server's 226 says it kept every byte. A continued one is
    // asked, since its first bytes went in another session.
    if (offset == 0 && upload.uploadedBytes() == size)
        return true;
    FtpCall stored(m_config, urlOf(part), &connection);
    prepare(stored);
    stored.probeOnly();
    if (const CURLcode code = stored.perform(); code != CURLE_OK)
        return failureOf(stored, code, name);
    return sameAsLocal(&connection, part, stored.contentLength(), localPath, size, offset > 0);
}

Outcome<qint64> FtpFileStore::resumableUpload(CurlEasy &connection, const QByteArray &part,
                                              qint64 localSize)
{
    FtpCall age(m_config, urlOf(part), &connection);
    prepare(age);
    age.askModificationTime();
    const CURLcode code = age.perform();
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return qint64(-1);
    if (code != CURLE_OK) {
        const Failure failure = failureOf(age, code, {});
        if (brokeOff(failure))
            return failure;
        return qint64(-1);
    }
    const qint64 size = age.contentLength();
    const qint64 modified = age.modificationTime();
    // The sweep of another program's first open takes a temporary a day old: not worth a race.
    const bool fresh = modified >= 0 &&
                       QDateTime::currentSecsSinceEpoch() - modified < ResumeJournal::lifetimeSec;
    if (!fresh || size < 0 || size > localSize)
        return qint64(-1);
    return size;
}

Status FtpFileStore::upload(const QString &localPath, const QString &name,
                            const TransferControl &control, Taken taken)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    QFile source(localPath);
    const QFileInfo info(localPath);
    if (!info.isFile() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));
    const qint64 size = source.size();

    // Upload under a temporary name and rename only once the server has confirmed every
    // byte; a broken upload never sits under the real name. All on one connection.
    Lease lease(*this);
    CurlEasy &connection = *lease;
    // A new file may continue the temporary its broken-off upload left; a replace is a
    // document saved back, small enough to send again.
    const ResumeJournal::Key key{storeId(),
                                 m_config.account,
                                 info.absoluteFilePath(),
                                 size,
                                 info.lastModified().toMSecsSinceEpoch(),
                                 name};
    std::unique_ptr<QLockFile> claim;
    // A small file is sent again sooner than its journal entry is written.
    if (taken == Taken::Refuse && m_journal && size >= resumeWorthFrom)
        claim = m_journal->claim(key);
    QByteArray part;
    qint64 offset = 0;
    if (claim) {
        if (const std::optional<QString> recorded = m_journal->find(key)) {
            const Outcome<qint64> kept = resumableUpload(connection, recorded->toLatin1(), size);
            if (!kept)
                return kept.failure();
            if (kept.value() >= 0) {
                part = recorded->toLatin1();
                offset = kept.value();
            } else {
                removeQuietly(recorded->toLatin1(), &connection);
            }
        }
        if (part.isEmpty()) {
            part = PartFile::partName().toLatin1();
            if (!m_journal->record(key, QString::fromLatin1(part)))
                claim.reset(); // unrecorded, it could never be continued
        }
    } else {
        part = PartFile::partName().toLatin1();
    }
    const auto dropPart = [&](CurlEasy *on) {
        removeQuietly(part, on);
        if (claim)
            m_journal->forget(key);
    };

    if (offset > 0)
        qCInfo(lcFtpStore) << "resuming the upload of" << name << "at byte" << offset << "of"
                           << size;
    Outcome<bool> sent = sendChecked(connection, source, part, offset, control, name, localPath);
    if (sent && !sent.value() && offset > 0) {
        // What was continued differs from the file: once more, whole, into the same temporary.
        qCWarning(lcFtpStore) << "the resumed upload of" << name << "differs; sending it whole";
        offset = 0;
        sent = sendChecked(connection, source, part, offset, control, name, localPath);
    } else if (!sent && offset > 0 && storeErrorOf(sent.failure()) == StoreError::Refused) {
        // A server may refuse to append (proftpd without AllowStoreRestart): a fresh store,
        // under a new temporary, and the old one goes.
        qCWarning(lcFtpStore) << "the server refused to continue the upload of" << name
                              << "; sending it whole";
        // libcurl may have lost step with the replies of a refused APPE under TLS.
        lease.renew();
        removeQuietly(part, &connection);
        part = PartFile::partName().toLatin1();
        if (claim && !m_journal->record(key, QString::fromLatin1(part)))
            claim.reset();
        offset = 0;
        sent = sendChecked(connection, source, part, offset, control, name, localPath);
    }
    if (!sent) {
        if (!(claim && brokeOff(sent.failure())))
            dropPart(nullptr);
        return sent.failure();
    }
    if (!sent.value()) {
        dropPart(&connection);
        return storeFailure(StoreError::ConnectionLost, StoreMessages::connectionLost());
    }

    // RNTO replaces a file of that name, and another teacher may have stored one while
    // this upload ran: look again right before the rename. FTP has no rename that refuses
    // to replace, so a store in the moment between the look and the rename still wins.
    if (taken == Taken::Refuse) {
        const Outcome<bool> there = existsOn(&connection, name, wire.value());
        if (!there || there.value()) {
            dropPart(&connection);
            if (!there)
                return there.failure();
            return storeFailure(StoreError::AlreadyExists, StoreMessages::alreadyExists(name));
        }
    }
    FtpCall rename(m_config, urlOf({}), &connection);
    prepare(rename);
    rename.probeOnly();
    rename.addCommand(command("RNFR", part));
    rename.addCommand(command("RNTO", wire.value()));
    if (const CURLcode code = rename.perform(); code != CURLE_OK) {
        const Failure failure = failureOf(rename, code, name);
        dropPart(nullptr);
        return failure;
    }
    if (claim)
        m_journal->forget(key);
    lease.keep();
    return {};
}

Outcome<bool> FtpFileStore::fetchChecked(CurlEasy &connection, const QByteArray &wire,
                                         PartFile &part, qint64 offset, qint64 size,
                                         const TransferControl &control, const QString &name,
                                         const QString &localPath)
{
    FtpCall call(m_config, urlOf(wire), &connection);
    prepare(call);
    call.setControl(control);
    call.downloadInto(part.file());
    call.resumeFrom(offset, size);
    const CURLcode code = call.perform();
    if (code != CURLE_OK && call.localFailed() && !call.cancelled())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    if (code != CURLE_OK && offset > 0 && !call.cancelled() && refusesCommand(call.reply()) &&
        code != CURLE_REMOTE_FILE_NOT_FOUND)
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    if (code != CURLE_OK)
        return failureOf(call, code, name);
    return sameAsLocal(&connection, wire, size, part.path(), part.file().size(), offset > 0);
}

Status FtpFileStore::get(const QString &name, const QString &localPath,
                         const TransferControl &control)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    // What the server says of the file decides whether a partial left beside the target
    // is of this very file; one connection for the question and the transfer.
    Lease lease(*this);
    CurlEasy &connection = *lease;
    FtpCall probe(m_config, urlOf(wire.value()), &connection);
    prepare(probe);
    probe.askModificationTime();
    if (const CURLcode code = probe.perform(); code != CURLE_OK)
        return failureOf(probe, code, name);
    const qint64 size = probe.contentLength();
    const qint64 modified = probe.modificationTime();

    PartFile::sweepOld(QFileInfo(localPath).absolutePath(), ResumeJournal::lifetimeSec);
    PartFile part(localPath);
    const QString key = name + u'\n' + QFileInfo(localPath).fileName();
    // Without the size and time a partial cannot be matched to its file: a fresh one.
    const bool resumable = size >= 0 && modified >= 0 && part.openResumable(key, size, modified);
    if (!resumable && !part.open())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    qint64 offset = part.resumeOffset();
    if (size >= 0 && offset > size) {
        if (!part.restart())
            return storeFailure(StoreError::LocalWriteFailed,
                                StoreMessages::localWriteFailed(localPath));
        offset = 0;
    }
    if (offset > 0)
        qCInfo(lcFtpStore) << "resuming the download of" << name << "at byte" << offset << "of"
                           << size;
    Outcome<bool> fetched =
        fetchChecked(connection, wire.value(), part, offset, size, control, name, localPath);
    // A server that refuses REST, or RETR after it, still sends the whole file.
    const bool restRefused =
        !fetched && offset > 0 && storeErrorOf(fetched.failure()) == StoreError::Refused;
    if (offset > 0 && (restRefused || (fetched && !fetched.value()))) {
        qCWarning(lcFtpStore) << "the resumed download of" << name
                              << (restRefused ? "was refused" : "differs") << "; fetching it whole";
        if (!part.restart())
            return storeFailure(StoreError::LocalWriteFailed,
                                StoreMessages::localWriteFailed(localPath));
        offset = 0;
        fetched = fetchChecked(connection, wire.value(), part, 0, size, control, name, localPath);
    }
    if (!fetched) {
        if (resumable && brokeOff(fetched.failure()))
            part.keep();
        return fetched.failure();
    }
    if (!fetched.value())
        return storeFailure(StoreError::ConnectionLost, StoreMessages::connectionLost());
    lease.keep();
    if (!part.commitKeepingEarlier())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    return {};
}

