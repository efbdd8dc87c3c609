#pragma once
// The store as the login folder of one account on an FTP server, through libcurl:
// binary transfers, active mode unless told otherwise, TLS whenever offered, never
// through a proxy. Names go out in UTF-8 when the server announces it, else in the
// configured code page.
//
// Every call opens its own libcurl handle and connection and the settings are fixed at
// construction, so one store may serve calls on several threads at once; a call runs
// to its end on the thread that made it. What the store learns (the server's name
// encoding, the sweep of old temporaries) is shared under a lock.

#include "store/FileStore.h"
#include "store/FtpStoreConfig.h"

#include <QByteArray>

#include <mutex>
#include <optional>

class CurlEasy;
class FtpCall;

class FtpFileStore final : public FileStore
{
public:
    explicit FtpFileStore(FtpStoreConfig config);

    // Checks the settings and logs in once, so a refused login shows at the first step.
    // The first open of a store also removes our upload temporaries older than a day.
    Status open() override;
    // Nothing to release: no connection outlives a call.
    void close() override {}

    Outcome<bool> exists(const QString &name) override;
    Status get(const QString &name, const QString &localPath,
               const TransferControl &control) override;
    Status remove(const QString &name) override;
    Status rename(const QString &oldName, const QString &newName) override;

protected:
    Status upload(const QString &localPath, const QString &name,
                  const TransferControl &control, Taken taken) override;

private:
    Status checkSettings() const;
    QByteArray urlOf(const QByteArray &wireName) const;
    QString server() const;
    Failure failureOf(const FtpCall &call, int curlCode, const QString &name) const;
    // The name as this server spells it; learns the server's encoding on first use.
    Outcome<QByteArray> wireName(const QString &name);
    // A plain name, settings that can work, and the name as the server spells it.
    Outcome<QByteArray> checkedWireName(const QString &name);
    Outcome<bool> serverSpeaksUtf8();
    Outcome<bool> askFeatures();
    // A call on this store: UTF-8 switched on first where the server speaks it.
    void prepare(FtpCall &call) const;
    Outcome<bool> existsOn(CurlEasy *connection, const QString &name, const QByteArray &wire);
    Outcome<bool> listed(CurlEasy *connection, const QString &name, const QByteArray &wire);
    void removeQuietly(const QByteArray &wire, CurlEasy *connection = nullptr);
    void sweepTemporaries();

    FtpStoreConfig m_config;
    mutable std::mutex m_mutex;
    std::optional<bool> m_utf8; // what FEAT said; unknown until asked
    bool m_swept = false;
};
