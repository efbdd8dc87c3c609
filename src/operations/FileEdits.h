#pragma once
// Deleting and renaming the selected file, in the store and in its own record.

#include <QString>

class OperationContext;

class FileEdits
{
public:
    explicit FileEdits(OperationContext &context) : m_context(context) {}

    void DeleteFile();
    void RenameFile();

private:
    OperationContext &m_context;
};
