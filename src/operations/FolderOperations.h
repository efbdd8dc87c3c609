#pragma once
// Creating top-level folders and subfolders, and deleting the selected folder's row.

#include <QString>

#include <QtGlobal>

class FolderTable;
class OperationContext;

class FolderOperations
{
public:
    explicit FolderOperations(OperationContext &context) : m_context(context) {}

    void DeleteFolder();
    void CreateFolder();
    void CreateSubfolder();

private:
    // The code asked and the new folder's name typed; empty when either is missing
    // (the user has been told).
    QString newFolderName();
    // Adds the row and shows the outcome; the tree follows on success.
    void addFolder(FolderTable &folders, qint64 parentIad, const QString &name);

    OperationContext &m_context;
};
