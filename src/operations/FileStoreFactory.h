#pragma once
// The store the settings ask for: the embedded default's local folder, or the FTP server.

#include "store/FileStore.h"

#include <memory>

struct Settings;

std::unique_ptr<FileStore> makeFileStore(const Settings &settings);
