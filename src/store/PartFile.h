#pragma once
// A temporary file beside a target that takes the target's place only when committed.
// Dropped without a commit it is removed, and the target stays exactly as it was, unless
// it was kept for a later copy to continue.

#include <QFile>
#include <QString>

class PartFile
{
public:
    explicit PartFile(const QString &targetPath);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates the temporary for writing; false when the target's folder is not writable.
    bool open();
    // Opens the partial that a copy of the same file left (or a new, empty one), found
    // again by `key` and the source's size and time, and locks it against a second program
    // instance. Partials of the same key for another size or time are stale and removed.
    // False when it is locked or cannot be made: open() a fresh one.
    bool openResumable(const QString &key, qint64 size, qint64 modified);
    // Bytes already in a resumable partial; the file is positioned after them.
    qint64 resumeOffset() const { return m_offset; }
    // Empties the temporary, to write it again from the start.
    bool restart();
    // Dropped, the temporary stays where it is for the next copy to continue.
    void keep() { m_kept = true; }
    QString path() const { return m_path; }
    QFile &file() { return m_file; }
    // Closes the temporary and moves it over the target in one step.
    bool commit();
    // Like commit(), but a target with other bytes is kept first: moved to the desktop's
    // trash, else renamed beside it to the next free "name (n).ext". A download folder is
    // the teacher's own, where copies get edited. False when it could not be kept: the
    // target is then as it was and the temporary goes with this object.
    bool commitKeepingEarlier();
    enum class NewCommit { Done, Taken, Failed };
    // Like commit(), but a target that exists (even one made a moment ago) is left alone
    // and Taken returned; the temporary then goes with this object.
    NewCommit commitNew();

    // A fresh ".vat-part-" name with 128 random bits: short whatever the target's name
    // (which may already be as long as a name can be) and never one a user would pick.
    static QString partName();
    // The resumable partial's name: 128 bits of a hash of the key, then the source's size
    // and time, so it stays short and a partial of another version shows.
    static QString resumablePartName(const QString &key, qint64 size, qint64 modified);
    // Whether the name has exactly the shape partName() or resumablePartName() gives.
    static bool isPartName(const QString &name);
    // Removes the partials in `folder` last written more than `olderThanSec` ago that no
    // transfer holds: what broken-off copies left and nobody continued.
    static void sweepOld(const QString &folder, qint64 olderThanSec);

private:
    bool openLocked(const QString &path);

    QString m_target;
    QString m_path;
    QFile m_file;
    qint64 m_offset = 0;
    bool m_created = false;
    bool m_committed = false;
    bool m_kept = false;
};
