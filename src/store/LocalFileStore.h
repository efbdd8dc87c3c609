#pragma once
// The store as a local folder (the embedded default's store/), with the same rules and
// messages as the FTP store. Calls hold no state, so several threads may use one store.

#include "store/FileStore.h"

class LocalFileStore final : public FileStore
{
public:
    explicit LocalFileStore(QString folder);

    QString folder() const { return m_folder; }

    // Creates the folder when it is missing.
    Status open() override;
    void close() override {}

    Outcome<bool> exists(const QString &name) override;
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
};
