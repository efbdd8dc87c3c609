#include "store/LocalFileStore.h"

#include "store/FileNameCheck.h"
#include "store/PartFile.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
constexpr qint64 chunkSize = 1024 * 1024;

enum class CopyEnd
{
    Done,
    Cancelled,
    ReadFailed,
    WriteFailed
};

// Streams in fixed chunks, so memory stays flat whatever the file's size.
CopyEnd copyStream(QFile &from, QFile &to, const TransferControl &control, int &writeErrno)
{
    std::vector<char> buffer(chunkSize);
    const qint64 total = from.size();
    qint64 done = 0;
    control.report(0, total);
    for (;;) {
        if (control.cancelRequested())
            return CopyEnd::Cancelled;
        const qint64 read = from.read(buffer.data(), chunkSize);
        if (read < 0)
            return CopyEnd::ReadFailed;
        if (read == 0)
            return CopyEnd::Done;
        errno = 0;
        if (to.write(buffer.data(), read) != read) {
            writeErrno = errno;
            return CopyEnd::WriteFailed;
        }
        done += read;
        control.report(done, total);
    }
}

bool noRoomLeft(int error)
{
#ifdef EDQUOT
    if (error == EDQUOT)
        return true;
#endif
    return error == ENOSPC;
}
} // namespace

LocalFileStore::LocalFileStore(QString folder) : m_folder(std::move(folder)) {}

Status LocalFileStore::open()
{
    if (!QDir().mkpath(m_folder))
        return storeFailure(StoreError::BadSettings,
                            StoreMessages::storeFolderUnavailable(m_folder));
    return checkFolder();
}

Status LocalFileStore::checkFolder() const
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return storeFailure(StoreError::BadSettings,
                            StoreMessages::storeFolderUnavailable(m_folder));
    return {};
}

QString LocalFileStore::pathOf(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

Outcome<bool> LocalFileStore::exists(const QString &name)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain.failure();
    if (auto folder = checkFolder(); !folder)
        return folder.failure();
    std::error_code error;
    const auto status =
        std::filesystem::symlink_status(QFileInfo(pathOf(name)).filesystemFilePath(), error);
    if (status.type() == std::filesystem::file_type::not_found)
        return false;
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
    if (!part.open())
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));

    int writeErrno = 0;
    switch (copyStream(source, part.file(), control, writeErrno)) {
    case CopyEnd::Cancelled:
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    case CopyEnd::ReadFailed:
        return storeFailure(StoreError::LocalReadFailed, StoreMessages::localReadFailed(localPath));
    case CopyEnd::WriteFailed:
        if (noRoomLeft(writeErrno))
            return storeFailure(StoreError::StoreFull, StoreMessages::storeFull());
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
    if (!QFileInfo::exists(path))
        return storeFailure(StoreError::NotFound, StoreMessages::notFound(name));
    QFile source(path);
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    PartFile part(localPath);
    if (!part.open())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));

    int writeErrno = 0;
    switch (copyStream(source, part.file(), control, writeErrno)) {
    case CopyEnd::Cancelled:
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    case CopyEnd::ReadFailed:
        return storeFailure(StoreError::Refused, StoreMessages::refused(name));
    case CopyEnd::WriteFailed:
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    case CopyEnd::Done:
        break;
    }
    if (!part.commit())
        return storeFailure(StoreError::LocalWriteFailed,
                            StoreMessages::localWriteFailed(localPath));
    return {};
}

Status LocalFileStore::remove(const QString &name)
{
    if (auto plain = FileNameCheck::plainName(name); !plain)
        return plain;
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
