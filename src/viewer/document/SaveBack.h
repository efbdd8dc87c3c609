#pragma once
// "保存" as steps: the account must own the file, the kit writes the document in its
// own format to a fresh local file, and the store puts that file over the kept name
// (temporary name first, then a rename, so the real name never holds half a file).
// Waits for the kit and the store without blocking the window's painting.

#include "base/Outcome.h"
#include "viewer/document/SaveBackTarget.h"

class OfficeKit;

class SaveBack
{
public:
    // Failure::code of a refusal because the account does not own the file.
    static constexpr int NoAccess = 1;

    SaveBack(OfficeKit &kit, const SaveBackTarget &target);

    // `localPath` is where the kit writes the document before it goes to the store.
    Status run(const QString &localPath);

private:
    Status checkOwner();
    Status writeLocal(const QString &localPath);
    Status writeToStore(const QString &localPath);

    OfficeKit &m_kit;
    SaveBackTarget m_target;
};
