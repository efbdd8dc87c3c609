#include "store/PartFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {
constexpr QLatin1StringView partPrefix{".vat-part-"};

bool isAsciiHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

bool isHexRun(QStringView text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), isAsciiHexDigit);
}

bool isNumber(QStringView text)
{
    return !text.isEmpty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString resumableStem(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return partPrefix + QString::fromLatin1(hash.left(16).toHex()) + u'-';
}

// Renames unless `to` exists, in one step where the kernel can; a file system that cannot
// gets a hard link, which fails on an existing target just as well. 0 or an errno.
int renameNoReplace(const QString &fromPath, const QString &toPath)
{
    const QByteArray from = QFile::encodeName(QFileInfo(fromPath).absoluteFilePath());
    const QByteArray to = QFile::encodeName(QFileInfo(toPath).absoluteFilePath());
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    constexpr qint64 block = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray one = first.read(block);
        if (one.isEmpty() || one != second.read(block))
            return false;
    }
    return true;
}

// Qt 6.4 moves a file into the working folder when the desktop's trash cannot be made
// (XDG_DATA_HOME unusable): trash only where the trash folders are there or can be made.
bool moveToUsableTrash(const QString &path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data))
        return false;
    const QDir trash(data + u"/Trash"_s);
    if (!QDir().mkpath(trash.filePath(u"files"_s)) || !QDir().mkpath(trash.filePath(u"info"_s)))
        return false;
    return QFile::moveToTrash(path);
}

// "教案 (1).doc", "README (2)": the next name beside `path` that is free.
bool moveBeside(const QString &path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    const QString suffix = stem.isEmpty() || info.suffix().isEmpty() ? QString()
                                                                      : u'.' + info.suffix();
    const QString base = stem.isEmpty() ? info.fileName() : stem;
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            info.dir().filePath(base + u" ("_s + QString::number(n) + u')' + suffix);
        const int error = renameNoReplace(path, candidate);
        if (error == 0)
            return true;
        if (error != EEXIST)
            return false;
    }
    return false;
}

// Removes a stale partial unless a download still holds it.
void removeUnlocked(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}
} // namespace

PartFile::PartFile(const QString &targetPath) : m_target(targetPath) {}

PartFile::~PartFile()
{
    if (m_created && !m_committed && !m_kept) {
        // Removed before the close, while a resumable partial is still locked.
        QFile::remove(m_path);
        m_file.close();
    }
}

bool PartFile::open()
{
    const QDir dir = QFileInfo(m_target).absoluteDir();
    // NewOnly never opens someone else's file; a clash of 128 random bits is only retried.
    for (int attempt = 0; attempt < 3 && !m_created; ++attempt) {
        m_path = dir.filePath(partName());
        m_file.setFileName(m_path);
        m_created = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }
    return m_created;
}

bool PartFile::openResumable(const QString &key, qint64 size, qint64 modified)
{
    if (m_created)
        return false;
    const QDir dir = QFileInfo(m_target).absoluteDir();
    const QString name = resumablePartName(key, size, modified);
    const QString stem = resumableStem(key);
    const QStringList earlier =
        dir.entryList({stem + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : earlier)
        if (entry != name && isPartName(entry))
            removeUnlocked(dir.filePath(entry));
    // A stale-partial removal by another instance may unlink the file between our open and
    // our lock; the lock then holds a file nobody can find, so it is opened once more.
    for (int attempt = 0; attempt < 3 && !m_created; ++attempt)
        m_created = openLocked(dir.filePath(name));
    return m_created;
}

bool PartFile::openLocked(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat opened = {}, named = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
        ::stat(encoded.constData(), &named) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return false;
    }
    if (!m_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_path = path;
    m_offset = opened.st_size;
    return m_file.seek(m_offset);
}

bool PartFile::restart()
{
    if (!m_created || !m_file.resize(0) || !m_file.seek(0))
        return false;
    m_offset = 0;
    return true;
}

bool PartFile::commit()
{
    if (!m_created || m_committed)
        return false;
    if (m_file.error() != QFileDevice::NoError)
        return false;
    // Renamed while still open, so a resumable partial stays locked until it is the target.
    // std::filesystem::rename replaces an existing target atomically; QFile::rename refuses to.
    std::error_code error;
    std::filesystem::rename(QFileInfo(m_path).filesystemAbsoluteFilePath(),
                            QFileInfo(m_target).filesystemAbsoluteFilePath(), error);
    m_file.close();
    m_committed = !error && m_file.error() == QFileDevice::NoError;
    return m_committed;
}

bool PartFile::commitKeepingEarlier()
{
    if (!m_created || m_committed || !m_file.flush())
        return false;
    const QFileInfo target(m_target);
    if (target.exists() && !(target.isFile() && sameBytes(m_target, m_path)) &&
        !moveToUsableTrash(m_target) && !moveBeside(m_target))
        return false;
    return commit();
}

PartFile::NewCommit PartFile::commitNew()
{
    if (!m_created || m_committed || m_file.error() != QFileDevice::NoError)
        return NewCommit::Failed;
    // Renamed while still open: a resumable partial's lock holds until it is the target,
    // so no other copy of the program can take it up in between.
    const int error = renameNoReplace(m_path, m_target);
    if (error == 0) {
        m_file.close();
        m_committed = true;
        return NewCommit::Done;
    }
    return error == EEXIST ? NewCommit::Taken : NewCommit::Failed;
}

QString PartFile::partName()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return partPrefix + QString::number(bits[0], 16).rightJustified(16, u'0') +
           QString::number(bits[1], 16).rightJustified(16, u'0');
}

QString PartFile::resumablePartName(const QString &key, qint64 size, qint64 modified)
{
    // The server's size and time sit in the name rather than in a file beside it: one file
    // cannot hold bytes of one version and a record of another, and it is created whole.
    return resumableStem(key) + QString::number(size) + u'-' + QString::number(modified);
}

void PartFile::sweepOld(const QString &folder, qint64 olderThanSec)
{
    const QDir dir(folder);
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-olderThanSec);
    const QFileInfoList entries = dir.entryInfoList({QString(partPrefix) + u'*'},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        if (isPartName(entry.fileName()) && entry.lastModified() < cutoff)
            removeUnlocked(entry.absoluteFilePath());
}

bool PartFile::isPartName(const QString &name)
{
    // Exactly what partName() or resumablePartName() make, so a sweep never takes a file
    // somebody named alike.
    if (!name.startsWith(partPrefix))
        return false;
    const QStringView rest = QStringView(name).mid(partPrefix.size());
    if (rest.size() == 32)
        return isHexRun(rest);
    const QList<QStringView> parts = rest.split(u'-');
    return parts.size() == 3 && isHexRun(parts.at(0)) && isNumber(parts.at(1)) &&
           isNumber(parts.at(2));
}
