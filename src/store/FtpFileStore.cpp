// The logged-in session: settings, features, names, and the short calls.
#include "store/FtpFileStore.h"

#include "base/CodePage.h"
#include "store/CurlEasy.h"
#include "store/CurlFailure.h"
#include "store/CurlFtpQuirks.h"
#include "store/FileNameCheck.h"
#include "store/FtpCall.h"
#include "store/FtpStoreCommands.h"
#include "store/KeptConnections.h"
#include "store/ResumeJournal.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>


using namespace Qt::StringLiterals;
using namespace FtpStoreCommands;

namespace {
// Kept connections at least (a batch keeps one per lane); more calls at once open their own.
constexpr std::size_t keptConnections = 2;
} // namespace

FtpFileStore::FtpFileStore(FtpStoreConfig config)
    : m_config(std::move(config)),
      m_connections(std::make_unique<KeptConnections>(
          std::max<std::size_t>(keptConnections, std::size_t(std::max(1, m_config.connections))),
          std::chrono::seconds(std::max(1, m_config.keptIdleSec))))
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
    // Servers that speak UTF-8 may still wait for this before they read names so.
    if (m_utf8.value_or(false))
        call.tellUtf8();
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

Outcome<QSet<QString>> FtpFileStore::names()
{
    const Outcome<bool> utf8 = serverSpeaksUtf8();
    if (!utf8)
        return utf8.failure();
    Lease connection(*this);
    FtpCall call(m_config, urlOf({}), connection.get());
    prepare(call);
    call.listNames();
    // A refused listing may leave libcurl out of step with the replies: that connection goes.
    if (const CURLcode code = call.perform(); code != CURLE_OK)
        return failureOf(call, code, {});
    connection.keep();
    QSet<QString> names;
    for (const QByteArray &wire : call.names()) {
        if (utf8.value())
            names.insert(QString::fromUtf8(wire));
        else if (const std::optional<QString> name = CodePage::decode(wire, m_config.nameEncoding))
            names.insert(*name);
    }
    return names;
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
