#include "utilities/core/PosixFolderFileSystem.h"

#include "utilities/core/LockPath.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

Failure systemFailure(int error)
{
    return Failure{QString::fromLocal8Bit(std::strerror(error)), error};
}

// Reserves the target with a new empty folder, which only one caller can create,
// then moves the folder over that reservation: replaces nothing but its own.
Status renameOverReservation(const QByteArray &from, const QByteArray &to)
{
    struct stat st{};
    if (::lstat(from.constData(), &st) != 0)
        return systemFailure(errno);
    if (!S_ISDIR(st.st_mode)) // a file cannot be moved over a folder
        return Failure{u"不支持的文件系统"_s, EINVAL};
    if (::mkdir(to.constData(), 0700) != 0)
        return systemFailure(errno);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::rmdir(to.constData());
        return systemFailure(error);
    }
    return {};
}

} // namespace

std::optional<QList<DirectoryEntry>> PosixFolderFileSystem::entries(const QString &folder) const
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return std::nullopt;
    QList<DirectoryEntry> out;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    out.reserve(names.size());
    for (const QString &name : names)
        out.append({name, QString()}); // no 8.3 names here
    return out;
}

bool PosixFolderFileSystem::resolves(const QString &path) const
{
    const QString named = LockPath::NamedPath(path);
    // A relative path would depend on where the program happened to start.
    if (named.isEmpty() || !QDir::isAbsolutePath(named) || named.contains(QChar(u'\0')))
        return false;
    struct stat st{};
    return ::lstat(native(named).constData(), &st) == 0;
}

Status PosixFolderFileSystem::renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    // File systems without the flag: a reservation that cannot replace either.
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
        return renameOverReservation(f, t);
    return systemFailure(error);
}

Outcome<FolderFileSystem::EarlierAccess> PosixFolderFileSystem::setLockedAccess(const QString &path,
                                                                                bool locked)
{
    const QByteArray p = native(path);
    struct stat st{};
    if (::lstat(p.constData(), &st) != 0)
        return systemFailure(errno);
    if (S_ISLNK(st.st_mode)) { // the mode would land on the link's target
        if (locked)
            return Failure{u"符号链接"_s, ELOOP};
        return EarlierAccess::Kept;
    }
    if (locked) {
        // Kept with the folder, so it moves with every rename. A volume without user
        // attributes (vfat, ramfs, an old tmpfs) keeps nothing: the unlock gives owner-only.
        const QByteArray mode = QByteArray::number(st.st_mode & 07777, 8);
        const bool kept =
            ::setxattr(p.constData(), ModeAttribute, mode.constData(), size_t(mode.size()), 0) == 0;
        if (::chmod(p.constData(), 0) != 0) {
            const int error = errno;
            if (kept)
                (void)::removexattr(p.constData(), ModeAttribute);
            return systemFailure(error);
        }
        return kept ? EarlierAccess::Kept : EarlierAccess::Lost;
    }
    // The owner needs access to read the kept mode; owner-only is also the most a folder
    // of unknown mode gets.
    if (::chmod(p.constData(), 0700) != 0)
        return systemFailure(errno);
    char kept[16] = {};
    const ssize_t length = ::getxattr(p.constData(), ModeAttribute, kept, sizeof kept - 1);
    if (length <= 0)
        return EarlierAccess::Lost;
    bool ok = false;
    const unsigned mode = QByteArray(kept, length).toUInt(&ok, 8);
    if (!ok || mode > 07777)
        return EarlierAccess::Lost;
    if (::chmod(p.constData(), mode_t(mode)) != 0)
        return systemFailure(errno);
    (void)::removexattr(p.constData(), ModeAttribute);
    return EarlierAccess::Kept;
}
