#pragma once
// The uploads of this user that broke off and may be continued: which temporary on which
// server holds the first bytes of which local file. One small file shared by every program
// instance of the user; each change is made under a lock file and written whole.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLockFile;

class ResumeJournal
{
public:
    // What makes an upload the same one again: the same store, the same teacher, the same
    // local file unchanged, to the same name.
    struct Key
    {
        QString store; // user@host:port
        QString account;
        QString localPath; // absolute
        qint64 localSize = 0;
        qint64 localModifiedMs = 0;
        QString name;
    };

    // Entries older than this are dropped: the store's sweep removes their temporaries.
    static constexpr qint64 lifetimeSec = 24 * 60 * 60;

    explicit ResumeJournal(QString path);

    // Reserves the key for this upload, against a second program instance uploading the
    // same file; null when another one holds it (that upload then goes without the journal).
    std::unique_ptr<QLockFile> claim(const Key &key) const;
    // The temporary recorded for the key, when it was recorded less than a day ago.
    std::optional<QString> find(const Key &key) const;
    bool record(const Key &key, const QString &temporary);
    // Every temporary the journal names, of any age: uploads this user may still continue.
    QStringList temporaries() const;
    void forget(const Key &key);

    QString path() const { return m_path; }

private:
    static QString idOf(const Key &key);

    QString m_path;
};
