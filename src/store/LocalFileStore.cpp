/*
 * Keeps the store's files as entries of one folder and moves them with ordinary file calls. Upload
 * and get share one path: a PartFile is opened, fresh or where an earlier copy stopped,
 * copyChecked fills it, and the transfer succeeds only once a commit on that part does. The
 * helpers report plain outcomes, and each caller turns them into a StoreError, since the same read
 * failure is a local fault in an upload and a store fault in a download. The folder is checked
 * again on later calls, so one that vanished after open() is reported as such and not as a missing
 * file.
 */
#include "store/LocalFileStore.h"

#include "store/FileNameCheck.h"
#include "store/PartFile.h"
#include "store/ResumeJournal.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcLocalStore, "vat.store.local")

constexpr qint64 chunkSize = 1024 * 1024;
// An unfinished upload older than this starts over, as on the FTP store.
constexpr qint64 uploadPartLifetimeSec = 24 * 60 * 60;

// Reading and writing fail separately because upload and get map the two to opposite sides: what
// upload reads is the local file, what get reads is the store's.
enum class CopyEnd
{
    Done,
    Cancelled,
    ReadFailed,
    WriteFailed
};

// Streams in fixed chunks from where both files stand, so memory stays flat whatever the
// file's size; a continued copy reports what was there already as done.
CopyEnd copyStream(QFile &from, QFile &to, const TransferControl &control, int &writeErrno)
{
    std::vector<char> buffer(chunkSize);
    const qint64 total = from.size();
    // With 4 MiB of a 10 MiB source already there, the first report is 4 of 10, not 0 of 6.
    qint64 done = from.pos();
    control.report(done, total);
    for (;;) {
        // Asked once per chunk, before the read, so a cancel takes effect after at most one more
        // chunk is written.
        if (control.cancelRequested())
            return CopyEnd::Cancelled;
        const qint64 read = from.read(buffer.data(), chunkSize);
        if (read < 0)
            return CopyEnd::ReadFailed;
        if (read == 0)
            return CopyEnd::Done;
        // Cleared first, so that a failed or short write which sets no errno leaves 0 behind and
        // an older ENOSPC is not taken for a full disk.
        errno = 0;
        if (to.write(buffer.data(), read) != read) {
            writeErrno = errno;
            return CopyEnd::WriteFailed;
        }
        done += read;
        control.report(done, total);
    }
}

// Both files read back from their start: whether the continued copy holds the source.
bool sameBytes(const QString &path, QFile &source)
{
    // Opens the copy a second time by its path, leaving the part's own handle where it stands. The
    // source handle is moved, though: a caller that reads on must seek it first. Failing to open,
    // seek or read counts as different, which leads to a new copy and not to an error.
    QFile copy(path);
    if (!copy.open(QIODevice::ReadOnly) || !source.seek(0) || copy.size() != source.size())
        return false;
    std::vector<char> a(chunkSize), b(chunkSize);
    for (;;) {
        const qint64 n = source.read(a.data(), chunkSize);
        if (n < 0 || copy.read(b.data(), n) != n)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(a.data(), b.data(), std::size_t(n)) != 0)
            return false;
    }
}

// Opens the partial the last copy of this source left, or a fresh one; a partial longer
// than the source, or (with maxAgeSec) left too long ago, starts over. Positions the source
// where the partial ends.
bool openPart(PartFile &part, const QString &key, QFile &source, qint64 maxAgeSec = 0)
{
    // Size and modification time go along with the key, so that the partial is matched to this
    // state of the source and not to its path alone.
    const QFileInfo info(source.fileName());
    const bool resumable =
        part.openResumable(key, info.size(), info.lastModified().toSecsSinceEpoch());
    if (!resumable)
        return part.open() && source.seek(0);
    qint64 offset = part.resumeOffset();
    // The age counts from the last write to the partial, not from the start of the copy.
    const QDateTime left = QFileInfo(part.path()).lastModified();
    // An offset equal to the size is let through: the copy then reads nothing, ends as Done, and
    // the read-back decides. With a limit of 86400 seconds, a partial left 86401 seconds ago
    // starts over; a limit of 0 turns the age test off.
    if (offset > info.size() ||
        (maxAgeSec > 0 && left.secsTo(QDateTime::currentDateTime()) > maxAgeSec)) {
        if (!part.restart())
            return false;
        offset = 0;
    }
    if (offset > 0)
        qCInfo(lcLocalStore) << "continuing the copy of" << source.fileName() << "at byte"
                             << offset << "of" << info.size();
    return source.seek(offset);
}

// After a continued copy, the bytes are read back; a copy that differs goes again, whole.
CopyEnd copyChecked(QFile &source, PartFile &part, const TransferControl &control,
                    int &writeErrno)
{
    // Must be read before the copy moves the position. openPart leaves the source at the resume
    // offset, so anything above 0 means that earlier bytes were trusted; a copy from 0 skips the
    // read-back.
    const bool continued = source.pos() > 0;
    CopyEnd end = copyStream(source, part.file(), control, writeErrno);
    if (end != CopyEnd::Done || !continued || sameBytes(part.path(), source))
        return end;
    qCWarning(lcLocalStore) << "the continued copy of" << source.fileName()
                            << "differs; copying it whole";
    // writeErrno is still 0 here, as the first copy ended without a write error, so upload reports
    // Refused and not a full store. The second copy reports its progress from 0 again.
    if (!part.restart() || !source.seek(0))
        return CopyEnd::WriteFailed;
    return copyStream(source, part.file(), control, writeErrno);
}

// A used-up quota counts as a full disk; the guard is there because not every platform defines
// EDQUOT.
bool noRoomLeft(int error)
{
#ifdef EDQUOT
    if (error == EDQUOT)
        return true;
#endif
    return error == ENOSPC;
}
} // namespace

LocalFileStore::LocalFileStore(QString folder, QString account)
    : m_folder(std::move(folder)), m_account(std::move(account))
{
}

Status LocalFileStore::open()
{
    if (!QDir().mkpath(m_folder))
        return storeFailure(StoreError::BadSettings,
                            StoreMessages::storeFolderUnavailable(m_folder));
    if (Status folder = checkFolder(); !folder)
        return folder;
    // Only after the folder is known to exist; the same lifetime limits which partials upload
    // continues.
    PartFile::sweepOld(m_folder, uploadPartLifetimeSec);
    return {};
}

// An empty path is refused by itself because QDir takes it as the current directory.
Status LocalFileStore::checkFolder() const
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return storeFailure(StoreError::BadSettings,
                            StoreMessages::storeFolderUnavailable(m_folder));
    return {};
}

// filePath returns an absolute name unchanged and leaves ".." in place, so the name has to be
// checked before it gets here.
QString LocalFileStore::pathOf(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

Outcome<QSet<QString>> LocalFileStore::names()
{
    // Without this, a missing folder would list as empty and every name would look free.
    if (auto folder = checkFolder(); !folder)
        return folder.failure();
    // Every entry counts as taken, as exists() counts it: hidden ones and dangling links too.
    QSet<QString> names;
    for (const QString &entry : QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot))
        names.insert(entry);
    return names;
}

Outcome<bool> LocalFileStore::exists(const QString &name)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain.failure();
    if (auto folder = checkFolder(); !folder)
        return folder.failure();
    // symlink_status looks at the link itself, so a dangling link still counts as present.
    std::error_code error;
    const auto status =
        std::filesystem::symlink_status(QFileInfo(pathOf(name)).filesystemFilePath(), error);
    // Tested before the error, which may be set for a missing file as well.
    if (status.type() == std::filesystem::file_type::not_found)
        return false;
    // A denied permission, for instance, must not come out as false, or the caller would take the
    // name for free.
    if (error)
        return storeFailure(StoreError::CannotTell, StoreMessages::cannotTell(name));
    return true;
}

Status LocalFileStore::upload(const QString &localPath, const QString &name,
                              const TransferControl &control, Taken taken)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
    if (auto folder = checkFolder(); !folder)
        return folder;
    QFile source(localPath);
    if (!QFileInfo(localPath).isFile() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));
    PartFile part(pathOf(name));
    // A new file may continue what this teacher's cut-short copy of it left; a replace is
    // a document saved back, small enough to copy again.
    const QString key =
        m_account + u'\n' + QFileInfo(localPath).absoluteFilePath() + u'\n' + name;
    const bool opened = taken == Taken::Refuse
                            ? openPart(part, key, source, uploadPartLifetimeSec)
                            : part.open();
    if (!opened)
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));

    int writeErrno = 0;
    switch (copyChecked(source, part, control, writeErrno)) {
    case CopyEnd::Cancelled:
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    case CopyEnd::ReadFailed:
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));
    case CopyEnd::WriteFailed:
        // A full disk gets its room back; a folder that went away keeps what arrived for
        // the next try.
        if (noRoomLeft(writeErrno))
            return storeFailure(StoreError::StoreFull, StoreMessages::storeFull());
        // Kept only for a new file, since a replace opens a fresh part and would not look for this
        // one.
        if (taken == Taken::Refuse)
            part.keep();
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    case CopyEnd::Done:
        break;
    }
    if (taken == Taken::Replace) {
        if (part.commit())
            return {};
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    }
    // Another teacher may have stored the same name while this copy ran.
    switch (part.commitNew()) {
    case PartFile::NewCommit::Done:
        return {};
    case PartFile::NewCommit::Taken:
        return storeFailure(StoreError::AlreadyExists, StoreMessages::alreadyExists(name));
    case PartFile::NewCommit::Failed:
        break;
    }
    return storeFailure(StoreError::Refused, StoreMessages::refused(name));
}

Status LocalFileStore::get(const QString &name, const QString &localPath,
                           const TransferControl &control)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
    if (auto folder = checkFolder(); !folder)
        return folder;
    const QString path = pathOf(name);
    // Unlike exists(), this follows links, so a dangling link is NotFound here.
    if (!QFileInfo::exists(path))
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(name));
    QFile source(path);
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    // The sweep sets the age limit for downloads, so openPart below is given none.
    PartFile::sweepOld(QFileInfo(localPath).absolutePath(), ResumeJournal::lifetimeSec);
    PartFile part(localPath);
    // The key takes the local file's name without its folder, where upload's key holds the whole
    // path.
    if (!openPart(part, name + u'\n' + QFileInfo(localPath).fileName(), source))
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));

    int writeErrno = 0;
    switch (copyChecked(source, part, control, writeErrno)) {
    case CopyEnd::Cancelled:
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    case CopyEnd::ReadFailed:
        // The store's folder went away: what arrived waits for the next download.
        part.keep();
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    case CopyEnd::WriteFailed:
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    case CopyEnd::Done:
        break;
    }
    if (!part.commitKeepingEarlier())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    return {};
}

Status LocalFileStore::remove(const QString &name)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
    // A failure means that presence could not be told, a false value that the file is surely
    // absent; the two give different errors. A folder passes as present and then ends as Refused,
    // because QFile::remove deletes files only.
    const Outcome<bool> present = exists(name);
    if (!present)
        return present.failure();
    if (!present.value())
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(name));
    if (!QFile::remove(pathOf(name)))
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    return {};
}

Status LocalFileStore::rename(const QString &oldName, const QString &newName)
{
    if (Status allowed = renameAllowed(oldName, newName); !allowed)
        return allowed;
    // Asked first so that a missing source gives NotFound; a rename that fails after this, also
    // because the new name was taken meanwhile, gives Refused.
    const Outcome<bool> present = exists(oldName);
    if (!present)
        return present.failure();
    if (!present.value())
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(oldName));
    // QFile::rename never replaces a file that appeared meanwhile.
    if (!QFile::rename(pathOf(oldName), pathOf(newName)))
        return storeFailure(StoreError::Refused, StoreMessages::refused(oldName));
    return {};
}
