/*
 * Picks the file store from the settings and hands it to the caller as sole owner. When embedded()
 * holds, that is a store on a local folder and the FTP settings are not read. Otherwise they are
 * copied into a config, which is then moved into an FTP store. Both kinds are given the account
 * name.
 */
#include "operations/FileStoreFactory.h"

#include "base/Settings.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"

#include <QDir>

std::unique_ptr<FileStore> makeFileStore(const Settings &settings)
{
    if (settings.embedded())
        return std::make_unique<LocalFileStore>(settings.StoreDir, settings.AccountName);
    FtpStoreConfig config;
    config.host = settings.ServerHost;
    config.port = settings.FtpPort;
    config.user = settings.FtpUser;
    config.password = settings.FtpPassword;
    config.passive = settings.FtpPassive;
    config.connections = settings.FtpConnections;
    switch (settings.FtpTls) {
    case FtpTlsMode::Off:
        config.tls = FtpStoreConfig::Tls::Off;
        break;
    case FtpTlsMode::WhenOffered:
        config.tls = FtpStoreConfig::Tls::WhenOffered;
        break;
    case FtpTlsMode::Required:
        config.tls = FtpStoreConfig::Tls::Required;
        break;
    }
    config.caFile = settings.FtpCaFile;
    config.nameEncoding = settings.FtpNameEncoding;
    config.account = settings.AccountName;
    // Broken-off uploads are continued by this user only, from any instance of the program.
    if (!settings.DataDir.isEmpty())
        config.resumeJournal = QDir(settings.DataDir).filePath(QStringLiteral("upload-resume.json"));
    // Without a DataDir, resumeJournal keeps its initial value.
    return std::make_unique<FtpFileStore>(std::move(config));
}
