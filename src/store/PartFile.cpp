#include "store/PartFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {
constexpr QLatin1StringView partPrefix{".vat-part-"};
}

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

QString PartFile::partName()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return partPrefix + QString::number(bits[0], 16).rightJustified(16, u'0') +
           QString::number(bits[1], 16).rightJustified(16, u'0');
}

bool PartFile::isPartName(const QString &name)
{
    return name.startsWith(partPrefix);
}
