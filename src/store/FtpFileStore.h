#pragma once
// The store as the login folder of one account on an FTP server, through libcurl:
// binary transfers, active mode unless told otherwise, TLS whenever offered.
//
// Every call opens its own libcurl handle and connection and the settings are fixed at
// construction, so one store may serve calls on several threads at once; a call runs
// to its end on the thread that made it.

#include "store/FileStore.h"
#include "store/FtpStoreConfig.h"

#include <QByteArray>

class FtpCall;

class FtpFileStore final : public FileStore
{
public:
    explicit FtpFileStore(FtpStoreConfig config);

    // Checks the settings and logs in once, so a refused login shows at the first step.
    Status open() override;
    // Nothing to release: no connection outlives a call.
    void close() override {}

    Outcome<bool> exists(const QString &name) override;
    Status put(const QString &localPath, const QString &name,
               const TransferControl &control) override;
    Status get(const QString &name, const QString &localPath,
               const TransferControl &control) override;
    Status remove(const QString &name) override;
    Status rename(const QString &oldName, const QString &newName) override;

private:
    Status checkSettings() const;
    QByteArray urlOf(const QString &name) const;
    QString server() const;
    Failure failureOf(const FtpCall &call, int curlCode, const QString &name) const;
    Outcome<bool> listed(const QString &name);
    void removeQuietly(const QString &name);

    FtpStoreConfig m_config;
};
