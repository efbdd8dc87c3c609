#pragma once
// Creating top-level folders and subfolders, and deleting the selected folder's row.

class OperationContext;

class FolderOperations
{
public:
    explicit FolderOperations(OperationContext &context) : m_context(context) {}

    void DeleteFolder();
    void CreateFolder();
    void CreateSubfolder();

private:
    OperationContext &m_context;
};
