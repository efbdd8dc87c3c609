#pragma once
// The texts the operations show when something did not work: what failed, and
// what was and was not changed. None of them holds a secret.

#include <QString>
#include <QStringList>

namespace OperationMessages {
QString storeFailed(const QString &reason);
QString storeRecordFailed(const QString &reason);
QString storeRecordFailedUploadKept(const QString &reason, const QString &removeReason);
// The folder clicked for a store was deleted meanwhile (by another window or teacher).
QString storeFolderGone(const QString &folder);
QString storeFolderGoneUploadKept(const QString &folder, const QString &removeReason);
// Why an uploaded file got no record: the database's reason, or none when the folder is
// gone; and why the upload could not be removed again (none when it was).
QString storeNotRecorded(const QString &reason, const QString &folder, const QString &removeReason);

// Another window or teacher changed the file's record, or holds the file, meanwhile.
QString fileChanged();
QString fileBusy();

// A batch of files stored in one go.
QString batchStep(int stored, qsizetype count, const QString &name);
QString batchCancelled();
QString batchStopped(const QString &reason);
QString droppedFolders(const QStringList &folders);
QString droppedLinkNotStored();
QString manyDroppedFiles(const QString &folder, qsizetype files);

QString downloadFailed(const QString &reason);
QString downloadFolderFailed(const QString &folder);

QString deleteFailed(const QString &reason);
QString deleteRecordFailed(const QString &name, const QString &reason);

QString renameFailed(const QString &reason);
QString renameRecordFailed(const QString &reason, const QString &oldName);
QString renameRecordFailedNotUndone(const QString &reason, const QString &newName,
                                    const QString &undoReason);

QString folderCreateFailed(const QString &reason);
QString folderDeleteFailed(const QString &reason);
QString folderNotFound(const QString &name);
QString parentFolderGone(const QString &name);

QString shareFailed(const QString &reason);
QString shareAllFailed(const QString &reason);

QString avatarUnreadable(const QString &path);
QString avatarEmpty();
QString avatarNotPicture();
QString avatarFailed(const QString &reason);
QString avatarFileUnwritable(const QString &path);
} // namespace OperationMessages
