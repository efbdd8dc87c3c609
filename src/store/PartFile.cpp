#include "store/PartFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {
constexpr QLatin1StringView partPrefix{".vat-part-"};

bool isAsciiHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}
} // namespace

PartFile::PartFile(const QString &targetPath) : m_target(targetPath) {}

PartFile::~PartFile()
{
    if (m_created && !m_committed) {
        m_file.close();
        QFile::remove(m_file.fileName());
    }
}

bool PartFile::open()
{
    const QDir dir = QFileInfo(m_target).absoluteDir();
    // NewOnly never opens someone else's file; a clash of 128 random bits is only retried.
    for (int attempt = 0; attempt < 3 && !m_created; ++attempt) {
        m_file.setFileName(dir.filePath(partName()));
        m_created = m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    }
    return m_created;
}

bool PartFile::commit()
{
    if (!m_created || m_committed)
        return false;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return false;
    // std::filesystem::rename replaces an existing target atomically; QFile::rename refuses to.
    std::error_code error;
    std::filesystem::rename(QFileInfo(m_file.fileName()).filesystemAbsoluteFilePath(),
                            QFileInfo(m_target).filesystemAbsoluteFilePath(), error);
    m_committed = !error;
    return m_committed;
}

PartFile::NewCommit PartFile::commitNew()
{
    if (!m_created || m_committed)
        return NewCommit::Failed;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return NewCommit::Failed;
    const QByteArray from = QFile::encodeName(QFileInfo(m_file.fileName()).absoluteFilePath());
    const QByteArray to = QFile::encodeName(QFileInfo(m_target).absoluteFilePath());
    // The kernel checks and renames in one step; a file system that cannot gets a hard
    // link, which fails on an existing target just as well.
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                             RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        result = ::link(from.constData(), to.constData());
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result == 0) {
        m_committed = true;
        return NewCommit::Done;
    }
    return errno == EEXIST ? NewCommit::Taken : NewCommit::Failed;
}

QString PartFile::partName()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return partPrefix + QString::number(bits[0], 16).rightJustified(16, u'0') +
           QString::number(bits[1], 16).rightJustified(16, u'0');
}

bool PartFile::isPartName(const QString &name)
{
    // Exactly what partName() makes, so a sweep never takes a file somebody named alike.
    if (!name.startsWith(partPrefix) || name.size() != partPrefix.size() + 32)
        return false;
    for (qsizetype i = partPrefix.size(); i < name.size(); ++i)
        if (!isAsciiHexDigit(name.at(i)))
            return false;
    return true;
}
