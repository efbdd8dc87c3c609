#include "store/FtpFileStore.h"

#include "base/CodePage.h"
#include "store/CurlEasy.h"
#include "store/CurlFailure.h"
#include "store/CurlFtpQuirks.h"
#include "store/FileNameCheck.h"
#include "store/FtpCall.h"
#include "store/KeptConnections.h"
#include "store/PartFile.h"
#include "store/ResumeJournal.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcFtpStore, "vat.store.ftp")

// Upload temporaries younger than this may belong to an upload still running.
constexpr qint64 temporaryLifetimeSec = 24 * 60 * 60;
// And some hours more: an upload that stalled for a while is still not another's to take.
constexpr qint64 sweepMarginSec = 6 * 60 * 60;
// Uploads smaller than this start over when broken off: sending them again costs less
// than keeping their journal entry on every store.
constexpr qint64 resumeWorthFrom = 4 * 1024 * 1024;
// The sweep runs inside the first operation: where data connections hang (a firewall
// against active mode), it gives up soon and the operation goes on.
constexpr int sweepTimeoutSec = 10;

QByteArray command(const char *verb, const QByteArray &wireName)
{
    // The name was checked: no CR, LF or other control character can end the command early.
    return QByteArray(verb) + ' ' + wireName;
}

// A reply that refuses the command itself (REST, APPE, RETR after REST), not one that says
// the data connection broke (425, 426), the server is going (421) or space ran out.
bool refusesCommand(long reply)
{
    return reply >= 450 && reply < 600 && reply != 452 && reply != 552 && reply != 530;
}

// What a broken connection leaves: worth continuing later. A cancel, a refusal or a local
// fault is not; its temporary goes.
bool brokeOff(const Failure &failure)
{
    const StoreError kind = storeErrorOf(failure);
    return kind == StoreError::ConnectionLost || kind == StoreError::TimedOut ||
           kind == StoreError::ConnectFailed;
}

QByteArray localDigest(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    QCryptographicHash hash(algorithm);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

bool isHex(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}
} // namespace

namespace {
// Kept connections at most; more calls at once than this open their own.
constexpr std::size_t keptConnections = 2;
} // namespace

FtpFileStore::FtpFileStore(FtpStoreConfig config)
    : m_config(std::move(config)),
      m_connections(std::make_unique<KeptConnections>(
          keptConnections, std::chrono::seconds(std::max(1, m_config.keptIdleSec))))
{
    if (!m_config.resumeJournal.isEmpty())
        m_journal = std::make_unique<ResumeJournal>(m_config.resumeJournal);
}

FtpFileStore::~FtpFileStore() = default;

QString FtpFileStore::storeId() const
{
    return m_config.user + u'@' + m_config.host + u':' + QString::number(m_config.port);
}

FtpFileStore::Lease::Lease(FtpFileStore &store)
    : m_store(store), m_connection(store.m_connections->take())
{
    if (!m_connection)
        m_connection = std::make_unique<CurlEasy>();
}

void FtpFileStore::Lease::renew()
{
    KeptConnections::closeHere(std::unique_ptr<CurlEasy>(m_connection->takeOver()));
}

FtpFileStore::Lease::~Lease()
{
    if (!*m_connection)
        return;
    // The call's reset gave the handle back libcurl's default, signals for its timeouts;
    // a handle closed on another thread must not send the process a SIGALRM.
    curl_easy_setopt(m_connection->get(), CURLOPT_NOSIGNAL, 1L);
    // libcurl checks a kept connection before it reuses it; one in doubt is closed.
    if (m_keep)
        m_store.m_connections->keep(std::move(m_connection));
    else
        KeptConnections::closeHere(std::move(m_connection));
}

void FtpFileStore::close()
{
    m_connections->closeAll();
}

Status FtpFileStore::checkSettings() const
{
    QUrl url;
    url.setScheme(u"ftp"_s);
    url.setHost(m_config.host, QUrl::StrictMode);
    const bool valid = !m_config.host.isEmpty() && url.isValid() && m_config.port > 0 &&
                       m_config.port < 65536 && m_config.connectTimeoutSec > 0 &&
                       m_config.stallTimeoutSec > 0;
    if (!valid)
        return storeFailure(StoreError::BadSettings, StoreMessages::badSettings());
    if (!CodePage::servesNames(m_config.nameEncoding))
        return storeFailure(StoreError::BadSettings, CodePage::settingRefused(m_config.nameEncoding));
    return {};
}

QByteArray FtpFileStore::urlOf(const QByteArray &wireName) const
{
    // The name is one path segment of the login folder: every byte but the unreserved
    // ones is percent-encoded, so spaces, '#', '?' and '%' reach the server unchanged.
    QUrl url;
    url.setScheme(u"ftp"_s);
    url.setHost(m_config.host);
    url.setPort(m_config.port);
    return url.toEncoded() + '/' + wireName.toPercentEncoding();
}

QString FtpFileStore::server() const
{
    return m_config.host + u':' + QString::number(m_config.port);
}

Failure FtpFileStore::failureOf(const FtpCall &call, int curlCode, const QString &name) const
{
    qCWarning(lcFtpStore) << "ftp call failed: curl" << curlCode << "reply" << call.reply();
    if (call.cancelled())
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    return CurlFailure::of(static_cast<CURLcode>(curlCode), call.reply(), server(), name);
}

Outcome<bool> FtpFileStore::askFeatures()
{
    // FEAT is optional: a server that does not know it announces nothing.
    Lease connection(*this);
    FtpCall call(m_config, urlOf({}), connection.get());
    call.probeOnly();
    call.addCommand("*FEAT");
    const CURLcode code = call.perform();
    if (code != CURLE_OK)
        return failureOf(call, code, {});
    connection.keep();
    const std::lock_guard lock(m_mutex);
    m_utf8 = call.announcedUtf8();
    m_digest = digestOf(call.features());
    m_mlsd = std::any_of(call.features().begin(), call.features().end(),
                         [](const QByteArray &feature) { return feature.startsWith("MLST"); });
    // Only a new login says AUTH: a kept connection keeps what was learnt.
    if (!m_passiveForTls && call.startedTls() && !m_config.passive &&
        CurlFtpQuirks::activeDataSkipsTls(CurlFtpQuirks::linkedVersion())) {
        m_passiveForTls = true;
        qCInfo(lcFtpStore) << "libcurl" << CurlFtpQuirks::linkedVersionText()
                           << "opens active data connections without TLS: passive mode instead";
    }
    return *m_utf8;
}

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

Outcome<bool> FtpFileStore::serverSpeaksUtf8()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_utf8)
            return *m_utf8;
    }
    return askFeatures();
}

Outcome<QByteArray> FtpFileStore::checkedWireName(const QString &name)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain.failure();
    if (auto settings = checkSettings(); !settings)
        return settings.failure();
    return wireName(name);
}

Outcome<QByteArray> FtpFileStore::wireName(const QString &name)
{
    const Outcome<bool> utf8 = serverSpeaksUtf8();
    if (!utf8)
        return utf8.failure();
    if (utf8.value())
        return name.toUtf8();
    if (std::optional<QByteArray> bytes = CodePage::encode(name, m_config.nameEncoding))
        return *bytes;
    return storeFailure(StoreError::InvalidName,
                        StoreMessages::notInNameEncoding(name, m_config.nameEncoding));
}

void FtpFileStore::prepare(FtpCall &call) const
{
    const std::lock_guard lock(m_mutex);
    // Servers that speak UTF-8 may still wait for this before they read names so;
    // the star lets a server that needs no telling refuse it harmlessly.
    if (m_utf8.value_or(false))
        call.addCommand("*OPTS UTF8 ON");
    if (m_passiveForTls)
        call.usePassive();
}

Status FtpFileStore::open()
{
    if (auto settings = checkSettings(); !settings)
        return settings;
    // Logs in as well, so a refused login or certificate shows here.
    if (const Outcome<bool> utf8 = askFeatures(); !utf8)
        return utf8.failure();
    sweepTemporaries();
    return {};
}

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

Outcome<bool> FtpFileStore::exists(const QString &name)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    Lease connection(*this);
    Outcome<bool> found = existsOn(connection.get(), name, wire.value());
    if (found)
        connection.keep();
    return found;
}

Outcome<bool> FtpFileStore::existsOn(CurlEasy *connection, const QString &name,
                                     const QByteArray &wire)
{
    FtpCall call(m_config, urlOf(wire), connection);
    prepare(call);
    call.probeOnly();
    const CURLcode code = call.perform();
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return false; // SIZE answered: no such file
    if (code != CURLE_OK)
        return failureOf(call, code, name);
    if (call.contentLength() >= 0)
        return true;
    // The server did not answer SIZE, so that silence says nothing: ask for the names.
    return listed(connection, name, wire);
}

Outcome<bool> FtpFileStore::listed(CurlEasy *connection, const QString &name,
                                   const QByteArray &wire)
{
    FtpCall call(m_config, urlOf({}), connection);
    prepare(call);
    call.lookForName(wire);
    const CURLcode code = call.perform();
    if (code != CURLE_OK) {
        qCWarning(lcFtpStore) << "name listing failed: curl" << code << "reply" << call.reply();
        return storeFailure(StoreError::CannotTell, StoreMessages::cannotTell(name));
    }
    return call.nameFound();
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

Status FtpFileStore::remove(const QString &name)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    Lease connection(*this);
    FtpCall call(m_config, urlOf({}), connection.get());
    prepare(call);
    call.probeOnly();
    call.addCommand(command("DELE", wire.value()));
    const CURLcode code = call.perform();
    if (code == CURLE_OK) {
        connection.keep();
        return {};
    }
    if (code == CURLE_QUOTE_ERROR && call.reply() == 550) {
        // 550 says "missing" and "not allowed" alike; only a look tells a gone file.
        const Outcome<bool> present = existsOn(nullptr, name, wire.value());
        if (present && !present.value())
            return storeFailure(StoreError::NotFound, StoreMessages::notFound(name));
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    }
    return failureOf(call, code, name);
}

Status FtpFileStore::rename(const QString &oldName, const QString &newName)
{
    if (Status allowed = renameAllowed(oldName, newName); !allowed)
        return allowed;
    const Outcome<QByteArray> oldWire = wireName(oldName);
    if (!oldWire)
        return oldWire.failure();
    const Outcome<QByteArray> newWire = wireName(newName);
    if (!newWire)
        return newWire.failure();

    Lease connection(*this);
    FtpCall call(m_config, urlOf({}), connection.get());
    prepare(call);
    call.probeOnly();
    call.addCommand(command("RNFR", oldWire.value()));
    call.addCommand(command("RNTO", newWire.value()));
    const CURLcode code = call.perform();
    if (code == CURLE_OK) {
        connection.keep();
        return {};
    }
    // 350 is the answer to an accepted RNFR: without it, the old name was not found, or
    // may not be renamed; only a look tells which.
    if (code == CURLE_QUOTE_ERROR && call.reply() == 550 && !call.sawReply(350)) {
        const Outcome<bool> present = existsOn(nullptr, oldName, oldWire.value());
        if (present && !present.value())
            return storeFailure(StoreError::NotFound, StoreMessages::notFound(oldName));
        return storeFailure(StoreError::Refused, StoreMessages::refused(oldName));
    }
    return failureOf(call, code, oldName);
}

void FtpFileStore::removeQuietly(const QByteArray &wire, CurlEasy *connection)
{
    FtpCall call(m_config, urlOf({}), connection);
    prepare(call);
    call.probeOnly();
    call.addCommand(command("DELE", wire));
    if (const CURLcode code = call.perform(); code != CURLE_OK)
        qCWarning(lcFtpStore) << "could not remove the temporary" << wire << "curl" << code;
}
