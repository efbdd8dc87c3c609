#include "store/FtpFileStore.h"

#include "store/CurlFailure.h"
#include "store/FileNameCheck.h"
#include "store/FtpCall.h"
#include "store/PartFile.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcFtpStore, "vat.store.ftp")

QByteArray command(const char *verb, const QString &name)
{
    // The name was checked: no CR, LF or other control character can end the command early.
    return QByteArray(verb) + ' ' + name.toUtf8();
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
    return {};
}

QByteArray FtpFileStore::urlOf(const QString &name) const
{
    // The name is one path segment of the login folder: every byte but the unreserved
    // ones is percent-encoded, so spaces, '#', '?' and '%' reach the server unchanged.
    QUrl url;
    url.setScheme(u"ftp"_s);
    url.setHost(m_config.host);
    url.setPort(m_config.port);
    return url.toEncoded() + '/' + QUrl::toPercentEncoding(name);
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

Status FtpFileStore::open()
{
    if (auto settings = checkSettings(); !settings)
        return settings;
    FtpCall call(m_config, urlOf({}));
    call.probeOnly();
    const CURLcode code = call.perform();
    if (code != CURLE_OK)
        return failureOf(call, code, {});
    return {};
}

Outcome<bool> FtpFileStore::exists(const QString &name)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain.failure();
    if (auto settings = checkSettings(); !settings)
        return settings.failure();
    FtpCall call(m_config, urlOf(name));
    call.probeOnly();
    const CURLcode code = call.perform();
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return false; // SIZE answered: no such file
    if (code != CURLE_OK)
        return failureOf(call, code, name);
    if (call.contentLength() >= 0)
        return true;
    // The server did not answer SIZE, so that silence says nothing: ask for the names.
    return listed(name);
}

Outcome<bool> FtpFileStore::listed(const QString &name)
{
    FtpCall call(m_config, urlOf({}));
    call.lookForName(name.toUtf8());
    const CURLcode code = call.perform();
    if (code != CURLE_OK) {
        qCWarning(lcFtpStore) << "name listing failed: curl" << code << "reply" << call.reply();
        return storeFailure(StoreError::CannotTell, StoreMessages::cannotTell(name));
    }
    return call.nameFound();
}

Status FtpFileStore::put(const QString &localPath, const QString &name,
                         const TransferControl &control)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
    if (auto settings = checkSettings(); !settings)
        return settings;
    QFile source(localPath);
    if (!QFileInfo(localPath).isFile() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));

    // Upload under a temporary name and rename in the same session only once the server
    // has confirmed every byte; a broken upload never sits under the real name.
    const QString part = PartFile::partName();
    FtpCall call(m_config, urlOf(part));
    call.setControl(control);
    call.uploadFrom(source, source.size());
    call.addAfterCommand(command("RNFR", part));
    call.addAfterCommand(command("RNTO", name));
    const CURLcode code = call.perform();
    if (code == CURLE_OK)
        return {};
    if (call.localFailed()) {
        removeQuietly(part);
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));
    }
    const Failure failure = failureOf(call, code, name);
    removeQuietly(part);
    return failure;
}

Status FtpFileStore::get(const QString &name, const QString &localPath,
                         const TransferControl &control)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
    if (auto settings = checkSettings(); !settings)
        return settings;
    PartFile part(localPath);
    if (!part.open())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));

    FtpCall call(m_config, urlOf(name));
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
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
    if (auto settings = checkSettings(); !settings)
        return settings;
    FtpCall call(m_config, urlOf({}));
    call.probeOnly();
    call.addCommand(command("DELE", name));
    const CURLcode code = call.perform();
    if (code == CURLE_OK)
        return {};
    if (code == CURLE_QUOTE_ERROR && call.reply() == 550)
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(name));
    return failureOf(call, code, name);
}

Status FtpFileStore::rename(const QString &oldName, const QString &newName)
{
    if (Status allowed = renameAllowed(oldName, newName); !allowed)
        return allowed;

    FtpCall call(m_config, urlOf({}));
    call.probeOnly();
    call.addCommand(command("RNFR", oldName));
    call.addCommand(command("RNTO", newName));
    const CURLcode code = call.perform();
    if (code == CURLE_OK)
        return {};
    // 350 is the answer to an accepted RNFR: without it, the old name was not found.
    if (code == CURLE_QUOTE_ERROR && call.reply() == 550 && !call.sawReply(350))
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(oldName));
    return failureOf(call, code, oldName);
}

void FtpFileStore::removeQuietly(const QString &name)
{
    FtpCall call(m_config, urlOf({}));
    call.probeOnly();
    call.addCommand(command("DELE", name));
    if (const CURLcode code = call.perform(); code != CURLE_OK)
        qCWarning(lcFtpStore) << "could not remove the partial upload" << name << "curl" << code;
}
