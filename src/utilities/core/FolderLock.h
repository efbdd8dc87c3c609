#pragma once
// Locking and unlocking a folder by its name: one algorithm, two constants.
// A folder N is locked as "N.."; that name is the whole lock state, so a folder
// locked by any build is unlocked by any other.

#include <QString>

class FolderFileSystem;

class FolderLock
{
public:
    enum class Direction { Lock, Unlock };

    struct Paths
    {
        QString oldPath; // the folder as it is now, as the message shows it
        QString newPath; // the name it is to get
    };

    // DoneOwnerOnly: done, but the folder's earlier access is not kept (locking: nowhere to
    // keep it; unlocking: not known), so unlocked it is private to its owner.
    // AccessNotRestored: unlocked, but the folder's mode could not be set back.
    enum class Result { NotFound, Done, DoneOwnerOnly, Refused, AccessNotRestored };
    struct Outcome
    {
        Result result;
        QString oldPath;
        QString reason = {}; // why the access could not be restored
    };

    explicit FolderLock(FolderFileSystem &fs) : m_fs(fs) {}

    // The old and new path for the text of the path box.
    static Paths paths(Direction direction, const QString &text);
    // "加密" or "解密".
    static QString actionWord(Direction direction);

    Outcome run(Direction direction, const QString &text);

private:
    FolderFileSystem &m_fs;
};
