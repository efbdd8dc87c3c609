/*
 * Guards a rename: both names must be plain before the new one is looked up through the virtual
 * exists(), so a bad name costs no request to the store.
 */
#include "store/FileStore.h"

#include "store/FileNameCheck.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

Status FileStore::renameAllowed(const QString &oldName, const QString &newName)
{
    if (auto plain = FileNameCheck::plainName(oldName); !plain)
        return plain;
    if (auto plain = FileNameCheck::plainName(newName); !plain)
        return plain;
    // Most stores would silently replace the file that holds the new name.
    const Outcome<bool> taken = exists(newName);
    // A lookup that failed is passed on as a failure, not read as a free name.
    if (!taken)
        return taken.failure();
    if (taken.value())
        return storeFailure(StoreError::AlreadyExists, StoreMessages::alreadyExists(newName));
    return {};
}
