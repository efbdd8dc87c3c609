#pragma once
// The store as a local folder (the embedded default's store/), with the same rules and
// messages as the FTP store. Calls hold no state, so several threads may use one store.
// A copy cut short (the folder on a share that went away, the program ended) leaves its
// partial under a name the next copy of the same file finds and continues; what was
// continued is read back against its source before it takes the real name.

#include "store/FileStore.h"

class LocalFileStore final : public FileStore
{
public:
    // The account keeps one teacher's unfinished uploads from another's.
    explicit LocalFileStore(QString folder, QString account = {});

    QString folder() const { return m_folder; }

    // Creates the folder when it is missing.
    Status open() override;
    void close() override {}

    Outcome<bool> exists(const QString &name) override;
    Outcome<QSet<QString>> names() override;
    Status get(const QString &name, const QString &localPath,
               const TransferControl &control) override;
    Status remove(const QString &name) override;
    Status rename(const QString &oldName, const QString &newName) override;

protected:
    Status upload(const QString &localPath, const QString &name,
                  const TransferControl &control, Taken taken) override;

private:
    Status checkFolder() const;
    QString pathOf(const QString &name) const;

    QString m_folder;
    QString m_account;
};
