#include "operations/FileStoreFactory.h"

#include "base/Settings.h"
#include "store/FtpFileStore.h"
#include "store/LocalFileStore.h"

std::unique_ptr<FileStore> makeFileStore(const Settings &settings)
{
    if (settings.embedded())
        return std::make_unique<LocalFileStore>(settings.StoreDir);
    FtpStoreConfig config;
    config.host = settings.ServerHost;
    config.port = settings.FtpPort;
    config.user = settings.FtpUser;
    config.password = settings.FtpPassword;
    config.passive = settings.FtpPassive;
    config.requireTls = settings.FtpRequireTls;
    return std::make_unique<FtpFileStore>(std::move(config));
}
