#pragma once
// Several local files stored into one folder in one go: one busy window with the whole
// batch's progress and one cancel, the names claimed and the store looked at once, the
// files in groups over the store's lanes (up to FtpConnections uploads at once, each under
// a temporary name), each group's records in one transaction after its uploads, and one
// summary at the end instead of three messages per file.

#include "operations/BatchLanes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class OperationContext;
class RecordWriter;

// Where the files go and what their records say, taken when the store began.
struct BatchTarget
{
    QString folderName; // CurrentFolderName
    QString nodePath;   // ClickedNodePath
    QString note;       // Text1 as it was
    qint64 folderIad = 0; // the clicked folder's row, which must still be there
    QString folderText;   // and its name, for a message when it is gone
};

class BatchStore
{
public:
    BatchStore(OperationContext &context, BatchTarget target)
        : m_context(context), m_target(std::move(target))
    {
    }

    // A file that is not stored for a reason found before the batch (a link in a dropped
    // folder): it is told in the summary among the others.
    void notStored(const QString &name, const QString &reason) { m_refused.append({name, reason}); }

    // Stores the files in the order given; the files are looked at off the window thread.
    // startTime (seconds since midnight) is when the
    // store began, for the summary's elapsed seconds. Returns how many were stored.
    int run(const QStringList &localPaths, int startTime);

private:
    // Writes the records of a group's uploaded files in one transaction; when that fails,
    // their uploads are removed again. Returns why each (by place in the group) was not
    // recorded; sets stopReason when the folder is gone.
    QHash<qsizetype, QString> recordGroup(const QList<BatchLanes::File> &group,
                                          QString &stopReason);

    OperationContext &m_context;
    BatchTarget m_target;
    RecordWriter *m_writer = nullptr; // the batch's own, while run() goes
    QList<std::pair<QString, QString>> m_refused; // name, reason
};
