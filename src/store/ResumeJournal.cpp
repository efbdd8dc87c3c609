#include "store/ResumeJournal.h"

#include "store/PartFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
// Long enough for a slow disk, short enough that a stuck instance does not stall a transfer.
constexpr int lockWaitMs = 5000;

QJsonObject readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A damaged journal only costs the chance to resume: it reads as empty.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool expired(const QJsonObject &entry, qint64 now)
{
    const qint64 recorded = entry.value(u"recorded"_s).toInteger(-1);
    return recorded < 0 || recorded > now || now - recorded >= ResumeJournal::lifetimeSec;
}

// Reads, changes and writes the journal under its lock; old entries go on every change.
template <typename Change> bool changeJournal(const QString &path, Change change)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QLockFile lock(path + u".lock"_s);
    if (!lock.tryLock(lockWaitMs))
        return false;
    QJsonObject entries = readAll(path);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (auto it = entries.begin(); it != entries.end();)
        it = expired(it.value().toObject(), now) ? entries.erase(it) : it + 1;
    change(entries, now);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return file.commit();
}
} // namespace

ResumeJournal::ResumeJournal(QString path) : m_path(std::move(path)) {}

QString ResumeJournal::idOf(const Key &key)
{
    // Hashed: the journal then holds no local path or name, and every key has one shape.
    QByteArray text;
    for (const QString &part : {key.store, key.account, key.localPath, key.name})
        text += part.toUtf8().toPercentEncoding() + '\n';
    text += QByteArray::number(key.localSize) + '\n' + QByteArray::number(key.localModifiedMs);
    return QString::fromLatin1(
        QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

std::unique_ptr<QLockFile> ResumeJournal::claim(const Key &key) const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return nullptr;
    auto lock = std::make_unique<QLockFile>(m_path + u'.' + idOf(key).left(32) + u".lock"_s);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

std::optional<QString> ResumeJournal::find(const Key &key) const
{
    QLockFile lock(m_path + u".lock"_s);
    if (!lock.tryLock(lockWaitMs))
        return std::nullopt;
    const QJsonObject entry = readAll(m_path).value(idOf(key)).toObject();
    if (entry.isEmpty() || expired(entry, QDateTime::currentSecsSinceEpoch()))
        return std::nullopt;
    // The name goes into FTP commands: only a temporary's own shape, never a line break.
    const QString temporary = entry.value(u"temporary"_s).toString();
    if (!PartFile::isPartName(temporary))
        return std::nullopt;
    return temporary;
}

QStringList ResumeJournal::temporaries() const
{
    QStringList names;
    const QJsonObject entries = readAll(m_path);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        names << it.value().toObject().value(u"temporary"_s).toString();
    return names;
}

bool ResumeJournal::record(const Key &key, const QString &temporary)
{
    return changeJournal(m_path, [&](QJsonObject &entries, qint64 now) {
        entries.insert(idOf(key), QJsonObject{{u"temporary"_s, temporary}, {u"recorded"_s, now}});
    });
}

void ResumeJournal::forget(const Key &key)
{
    changeJournal(m_path, [&](QJsonObject &entries, qint64) { entries.remove(idOf(key)); });
}
