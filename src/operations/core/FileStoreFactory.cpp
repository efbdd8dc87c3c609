/*
 * Picks the file store from the settings: a local one in StoreDir when embedded, otherwise an FTP
 * one.
 */
#include "operations/core/FileStoreFactory.h"

#include "operations/store/FtpFileStore.h"
#include "operations/store/LocalFileStore.h"
#include "shell/core/Settings.h"

std::unique_ptr<FileStore> makeFileStore(const Settings &settings)
{
    if (settings.embedded())
        return std::make_unique<LocalFileStore>(settings.StoreDir);
    // Filled field by field, then moved into the store, so config must not be used afterwards.
    FtpStoreConfig config;
    config.host = settings.ServerHost;
    config.port = settings.FtpPort;
    config.user = settings.FtpUser;
    config.password = settings.FtpPassword;
    config.passive = settings.FtpPassive;
    config.requireTls = settings.FtpRequireTls;
    return std::make_unique<FtpFileStore>(std::move(config));
}
