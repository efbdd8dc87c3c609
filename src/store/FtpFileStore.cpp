#include "store/FtpFileStore.h"

#include "base/CodePage.h"
#include "store/CurlEasy.h"
#include "store/CurlFailure.h"
#include "store/FileNameCheck.h"
#include "store/FtpCall.h"
#include "store/PartFile.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcFtpStore, "vat.store.ftp")

// Upload temporaries younger than this may belong to an upload still running.
constexpr qint64 temporaryLifetimeSec = 24 * 60 * 60;
// The sweep runs inside the first operation: where data connections hang (a firewall
// against active mode), it gives up soon and the operation goes on.
constexpr int sweepTimeoutSec = 10;

QByteArray command(const char *verb, const QByteArray &wireName)
{
    // The name was checked: no CR, LF or other control character can end the command early.
    return QByteArray(verb) + ' ' + wireName;
}
} // namespace

FtpFileStore::FtpFileStore(FtpStoreConfig config) : m_config(std::move(config)) {}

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
    FtpCall call(m_config, urlOf({}));
    call.probeOnly();
    call.addCommand("*FEAT");
    const CURLcode code = call.perform();
    if (code != CURLE_OK)
        return failureOf(call, code, {});
    const std::lock_guard lock(m_mutex);
    m_utf8 = call.announcedUtf8();
    return *m_utf8;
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
    CurlEasy connection;
    FtpCall list(config, urlOf({}), &connection);
    prepare(list);
    list.listNames();
    if (const CURLcode code = list.perform(); code != CURLE_OK) {
        qCWarning(lcFtpStore) << "could not list the store for old temporaries: curl" << code;
        return;
    }
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - temporaryLifetimeSec;
    for (const QByteArray &name : list.names()) {
        if (!PartFile::isPartName(QString::fromLatin1(name)))
            continue;
        FtpCall age(config, urlOf(name), &connection);
        prepare(age);
        age.askModificationTime();
        // A folder or a file gone meanwhile has no time: left alone.
        const qint64 modified = age.perform() == CURLE_OK ? age.modificationTime() : -1;
        if (modified >= 0 && modified < cutoff)
            removeQuietly(name, &connection);
    }
}

Outcome<bool> FtpFileStore::exists(const QString &name)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    return existsOn(nullptr, name, wire.value());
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

Status FtpFileStore::upload(const QString &localPath, const QString &name,
                            const TransferControl &control, Taken taken)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    QFile source(localPath);
    if (!QFileInfo(localPath).isFile() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));

    // Upload under a temporary name and rename only once the server has confirmed every
    // byte; a broken upload never sits under the real name. All on one connection.
    CurlEasy connection;
    const QByteArray part = PartFile::partName().toLatin1();
    FtpCall upload(m_config, urlOf(part), &connection);
    prepare(upload);
    upload.setControl(control);
    upload.uploadFrom(source, source.size());
    if (const CURLcode code = upload.perform(); code != CURLE_OK) {
        if (upload.localFailed()) {
            removeQuietly(part);
            return storeFailure(StoreError::LocalReadFailed,
                                StoreMessages::localReadFailed(localPath));
        }
        const Failure failure = failureOf(upload, code, name);
        removeQuietly(part);
        return failure;
    }

    // RNTO replaces a file of that name, and another teacher may have stored one while
    // this upload ran: look again right before the rename. FTP has no rename that refuses
    // to replace, so a store in the moment between the look and the rename still wins.
    if (taken == Taken::Refuse) {
        const Outcome<bool> there = existsOn(&connection, name, wire.value());
        if (!there || there.value()) {
            removeQuietly(part, &connection);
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
        removeQuietly(part);
        return failure;
    }
    return {};
}

Status FtpFileStore::get(const QString &name, const QString &localPath,
                         const TransferControl &control)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    PartFile part(localPath);
    if (!part.open())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));

    FtpCall call(m_config, urlOf(wire.value()));
    prepare(call);
    call.setControl(control);
    call.downloadInto(part.file());
    const CURLcode code = call.perform();
    if (code != CURLE_OK && call.localFailed() && !call.cancelled())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    if (code != CURLE_OK)
        return failureOf(call, code, name);
    if (!part.commit())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    return {};
}

Status FtpFileStore::remove(const QString &name)
{
    const Outcome<QByteArray> wire = checkedWireName(name);
    if (!wire)
        return wire.failure();
    FtpCall call(m_config, urlOf({}));
    prepare(call);
    call.probeOnly();
    call.addCommand(command("DELE", wire.value()));
    const CURLcode code = call.perform();
    if (code == CURLE_OK)
        return {};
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

    FtpCall call(m_config, urlOf({}));
    prepare(call);
    call.probeOnly();
    call.addCommand(command("RNFR", oldWire.value()));
    call.addCommand(command("RNTO", newWire.value()));
    const CURLcode code = call.perform();
    if (code == CURLE_OK)
        return {};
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
