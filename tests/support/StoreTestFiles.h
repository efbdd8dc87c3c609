/*
 * Helpers that write, read, hash, list and clear files by path. The writers flush before they
 * report success, so a test can open the file by another handle straight away.
 */
#pragma once
// Files for store tests: random contents written in chunks, and digests to compare them.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace StoreTestFiles {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Random bytes, so CR, LF, NUL and 0x1A all occur: any text-mode translation shows.
inline bool writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // May stay uninitialized, as the loop fills the whole chunk before each write.
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = qMin<qint64>(left, chunk.size());
        // Fills in 32-bit steps, 262144 of them for 1 MiB, even when the last write uses only part
        // of the chunk.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                              chunk.size() / 4);
        if (file.write(chunk.constData(), n) != n)
            return false;
        left -= n;
    }
    return file.flush();
}

// Hashes from the open file without loading it whole. Failure to open gives an empty array, while
// an empty file still has a digest of 64 hex digits.
inline QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Every entry of a folder, hidden ones (partial uploads) included.
inline QStringList entriesOf(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    // Gives a fixed order, so lists can be compared directly.
    entries.sort();
    return entries;
}

inline void clearFolder(const QString &folder)
{
    QDir dir(folder);
    for (const QString &entry : entriesOf(folder)) {
        QFileInfo info(dir.filePath(entry));
        // A link to a folder is removed as a link; its target's contents stay.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            dir.remove(entry);
    }
}

} // namespace StoreTestFiles
