#pragma once
// Finds and reads vossfelArduneTuvello.ini, or falls back to the embedded
// default: a per-user SQLite library and a local file store, no server at all.

#include "base/Outcome.h"
#include "base/Settings.h"

struct SettingsSources
{
    QString programDir; // where the executable lies
    QString configDir;  // the user's config folder for this program
    QString dataDir;    // the user's data folder for this program
    QString userName;   // the login name, for the embedded account
    QString downloadDir; // the user's download folder

    static SettingsSources standard();
};

class SettingsLoader
{
public:
    static inline const QString FileName = QStringLiteral("vossfelArduneTuvello.ini");
    // Shipped beside the program by the package: a program installed so is never a
    // portable one, whoever runs it.
    static inline const QString PackageMarker = QStringLiteral("vossfelArduneTuvello.packaged");

    // The ini file in use: beside the program if there is one, else in the config folder;
    // empty when neither exists.
    static QString iniPath(const SettingsSources &sources);
    static Outcome<Settings> load(const SettingsSources &sources);
    // Creates the folders the run writes into: the data folder (which stands in for the
    // program folder of a program that is not portable, with a server as without), and
    // the embedded default's store.
    static Status prepareFolders(const Settings &settings);
    // An unpacked program in a folder it may write: not installed by the package (its
    // marker is not beside it).
    static bool isPortable(const QString &programDir);
    // The account name the embedded default uses for a login name.
    static QString embeddedAccountName(const QString &userName);
};
