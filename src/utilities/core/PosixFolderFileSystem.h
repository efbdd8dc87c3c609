#pragma once
// The folder lock's file system on POSIX: names are kept verbatim, a rename never
// replaces, and a locked folder has no access bits; its mode from before is kept in an
// extended attribute of the folder until it is unlocked.

#include "utilities/core/FolderFileSystem.h"

class PosixFolderFileSystem final : public FolderFileSystem
{
public:
    std::optional<QList<DirectoryEntry>> entries(const QString &folder) const override;
    bool resolves(const QString &path) const override;
    Status renameNoReplace(const QString &from, const QString &to) override;
    Outcome<EarlierAccess> setLockedAccess(const QString &path, bool locked) override;

    static constexpr const char *ModeAttribute = "user.vossfelArduneTuvello.mode";
};
