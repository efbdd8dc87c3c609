#pragma once
// What "保存" needs to put an edited document back where it came from: the settings
// and the one database connection (for the ownership check), the file store, the
// account and the file's name as the viewer kept it when it opened.

#include <QString>

class FileStore;
class LibraryConnection;
struct Settings;

struct SaveBackTarget
{
    const Settings *settings = nullptr;
    LibraryConnection *connection = nullptr;
    // The store to write through: the one storing uses (the shell makes it from the
    // settings: the FTP server, or the embedded store folder).
    FileStore *store = nullptr;
    QString account;
    QString fileName;
};
