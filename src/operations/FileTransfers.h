#pragma once
// Storing local files into the selected folder (one picked, several picked, or dropped
// from the desktop), and downloading the selected file into the Download folder.

#include "operations/BatchStore.h"

#include <QString>
#include <QStringList>

class OperationContext;

class FileTransfers
{
public:
    explicit FileTransfers(OperationContext &context) : m_context(context) {}

    void StoreFile();
    // Files and folders dropped on the selected folder; a folder gives its files only.
    // Returns how many files were stored.
    int StoreDroppedFiles(const QStringList &paths);
    void DownloadFile();

private:
    // The selected node may take files; when not, its refusal is told.
    bool storeTargetAllowed();
    BatchTarget storeTarget() const;
    // A put whose row could not be written: the upload goes again and the failure is told.
    // `reason` is the database's, or empty when the folder was gone.
    void undoUpload(const QString &name, const QString &reason, const QString &folder);

    OperationContext &m_context;
};
