#pragma once
// Several local files stored into one folder in one go: one busy window with the whole
// batch's progress and one cancel, each file through the single store's steps (exists
// test, upload under a temporary name, record), and one summary at the end instead of
// three messages per file.

#include <QString>
#include <QStringList>

class OperationContext;

// Where the files go and what their records say, taken when the store began.
struct BatchTarget
{
    QString folderName; // CurrentFolderName
    QString nodePath;   // ClickedNodePath
    QString note;       // Text1 as it was
};

class BatchStore
{
public:
    BatchStore(OperationContext &context, BatchTarget target)
        : m_context(context), m_target(std::move(target))
    {
    }

    // Stores the files in the order given; startTime (seconds since midnight) is when the
    // store began, for the summary's elapsed seconds. Returns how many were stored.
    int run(const QStringList &localPaths, int startTime);

private:
    OperationContext &m_context;
    BatchTarget m_target;
};
