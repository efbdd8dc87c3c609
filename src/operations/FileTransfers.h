#pragma once
// Storing a local file into the selected folder, and downloading the selected file
// into the Download folder beside the program.

#include <QString>

class OperationContext;

class FileTransfers
{
public:
    explicit FileTransfers(OperationContext &context) : m_context(context) {}

    void StoreFile();
    void DownloadFile();

private:
    // A put whose row could not be written: the upload goes again and the failure is told.
    void undoUpload(const QString &name, const QString &reason);

    OperationContext &m_context;
};
