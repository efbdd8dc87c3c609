#pragma once
// The flat store that holds every stored file under its bare name: five primitives
// and the session calls. Results are values; a refused operation is always a failure.

#include "base/Outcome.h"
#include "store/TransferControl.h"

#include <QSet>
#include <QString>

class FileStore
{
public:
    virtual ~FileStore() = default;

    // Checks that the store can be reached (for FTP: connects and logs in), so a wrong
    // setting or password shows at the first operation. The primitives do not need it.
    virtual Status open() = 0;
    // Releases what open() holds. Harmless when nothing is open.
    virtual void close() = 0;

    // true or false only when the store said so; a store that cannot tell fails.
    virtual Outcome<bool> exists(const QString &name) = 0;
    // Every name the store holds now, in one look, for a batch that would otherwise look
    // before each file. A store that cannot list them (or lists an empty folder as an
    // error, as some servers do) fails, and the caller looks per file.
    virtual Outcome<QSet<QString>> names() = 0;
    // Stores the local file as `name`; it appears under that name only once complete.
    // A name that is taken when the file is complete is refused (AlreadyExists) and the
    // file there kept; callers still test exists() first, to spare a useless transfer.
    Status put(const QString &localPath, const QString &name, const TransferControl &control)
    {
        return upload(localPath, name, control, Taken::Refuse);
    }
    // Puts the local file over the existing `name`, as saving an edited file back does:
    // it goes up under a temporary name and takes the real name in one rename, so `name`
    // holds the old file or the whole new one, never part of one. Unlike storing a new
    // file, the name being taken is the point, so nothing tests exists() first.
    Status replace(const QString &localPath, const QString &name,
                   const TransferControl &control = {})
    {
        return upload(localPath, name, control, Taken::Replace);
    }
    // Fetches `name` into localPath; an earlier local file is replaced only once the
    // download is complete, and left as it was when it fails. An earlier file with other
    // bytes (a copy the teacher edited) goes to the desktop's trash first, or where there
    // is none, beside as "name (n).ext".
    virtual Status get(const QString &name, const QString &localPath,
                       const TransferControl &control) = 0;
    // How many puts of a batch may run at once, each on a thread of its own.
    virtual int transferLanes() const { return 1; }
    // Deletes `name`; a name that is not there is a failure (NotFound).
    virtual Status remove(const QString &name) = 0;
    // Renames; refuses a new name that is already in the store (AlreadyExists).
    virtual Status rename(const QString &oldName, const QString &newName) = 0;

protected:
    // What an upload does when its name is taken by the time it is complete.
    enum class Taken { Refuse, Replace };
    virtual Status upload(const QString &localPath, const QString &name,
                          const TransferControl &control, Taken taken) = 0;

    // Both names plain, and the new one not taken: what every rename checks first.
    Status renameAllowed(const QString &oldName, const QString &newName);

    FileStore() = default;
    FileStore(const FileStore &) = delete;
    FileStore &operator=(const FileStore &) = delete;
};
