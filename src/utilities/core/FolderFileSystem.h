#pragma once
// The file system under the folder lock: listing and lookup for the path routines,
// a rename that never replaces, and the folder's access bits.

#include "base/Outcome.h"
#include "utilities/core/DirectoryListing.h"

class FolderFileSystem : public DirectoryListing
{
public:
    // Renames from to to; fails, changing nothing, when to exists.
    virtual Status renameNoReplace(const QString &from, const QString &to) = 0;
    // What became of the folder's own access bits across a lock.
    enum class EarlierAccess {
        Kept, // locking: kept for the unlock; unlocking: given back
        Lost, // locking: nowhere to keep them; unlocking: not known, so owner-only now
    };
    // Locked: no access for anybody; unlocked: the access the folder had before it was
    // locked, or owner-only when that is not known.
    virtual Outcome<EarlierAccess> setLockedAccess(const QString &path, bool locked) = 0;
};
