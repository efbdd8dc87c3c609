/*
 * Builds the texts for operations that failed, stopped or need a question answered. The functions
 * keep no state and show nothing; the caller picks the one that matches how far the work got. Many
 * texts state what was left unchanged or undone, so each fits only the point of failure it
 * describes. Reasons are joined on with + rather than passed through arg, so a percent sign in
 * them stays as it is.
 */
#include "operations/OperationMessages.h"

using namespace Qt::StringLiterals;

namespace OperationMessages {

QString storeFailed(const QString &reason)
{
    return u"存储失败："_s + reason + u"\n文件没有存储。"_s;
}

QString storeRecordFailed(const QString &reason)
{
    return u"存储失败："_s + reason +
           u"\n文件的记录无法写入资料库，已从文件库中删除刚上传的文件。"_s;
}

QString storeRecordFailedUploadKept(const QString &reason, const QString &removeReason)
{
    return u"存储失败："_s + reason +
           u"\n文件的记录无法写入资料库，刚上传的文件也未能从文件库中删除："_s + removeReason;
}

QString batchStep(int stored, qsizetype count, const QString &name)
{
    // The name goes in last, so a "%1" inside it is not taken for a place to fill: 2, 5 and
    // "a%1.txt" show 2 / 5 and the name unchanged.
    return u"已存储 %1 / %2 个文件，正在传送：%3"_s.arg(stored).arg(count).arg(name);
}

QString batchCancelled()
{
    return u"存储已取消，没有传送"_s;
}

QString batchStopped(const QString &reason)
{
    return u"前面的文件存储失败（"_s + reason + u"），存储已中止，没有传送"_s;
}

QString droppedFolders(const QStringList &folders)
{
    // The quotes around %1 close the first and last name, the separator those between: A and B
    // give “A”、“B”.
    return u"只存储文件夹“%1”中的文件，其中的子文件夹不存储。"_s.arg(folders.join(u"”、“"_s));
}

QString droppedLinkNotStored()
{
    return u"链接不存储"_s;
}

QString manyDroppedFiles(const QString &folder, qsizetype files)
{
    return u"文件夹“%1”中有 %2 个文件，确定全部存储吗？"_s.arg(folder).arg(files);
}

QString downloadFailed(const QString &reason)
{
    // Promises that an existing local file is untouched, so it fits only failures that leave it
    // so.
    return u"下载失败："_s + reason + u"\n原有的本地文件没有改动。"_s;
}

QString downloadFolderFailed(const QString &folder)
{
    return u"无法创建下载文件夹“%1”，文件没有下载！"_s.arg(folder);
}

QString deleteFailed(const QString &reason)
{
    return u"删除失败："_s + reason + u"\n文件和它的记录都没有删除。"_s;
}

QString deleteRecordFailed(const QString &name, const QString &reason)
{
    // Unlike deleteFailed, this is for a half-done delete: the file is gone from the store, its
    // record remains.
    return u"文件“%1”已从文件库中删除，但它的记录没有从资料库中删除："_s.arg(name) + reason;
}

QString renameFailed(const QString &reason)
{
    return u"修改文件名失败："_s + reason + u"\n文件名没有修改。"_s;
}

QString renameRecordFailed(const QString &reason, const QString &oldName)
{
    // The call to arg binds tighter than +, so it fills only the second literal.
    return u"修改文件名失败："_s + reason +
           u"\n文件的记录无法修改，已将文件库中的文件名改回“%1”。"_s.arg(oldName);
}

QString renameRecordFailedNotUndone(const QString &reason, const QString &newName,
                                    const QString &undoReason)
{
    // Names the new name, because the stored file still bears it.
    return u"修改文件名失败："_s + reason +
           u"\n文件库中的文件已改名为“%1”，但它的记录无法修改，也未能改回原名："_s.arg(newName) +
           undoReason;
}

QString folderCreateFailed(const QString &reason)
{
    return u"目录创建失败："_s + reason;
}

QString folderDeleteFailed(const QString &reason)
{
    return u"目录删除失败："_s + reason;
}

QString storeFolderGone(const QString &folder)
{
    return u"目录“%1”已不存在，文件没有存储！"_s.arg(folder);
}

QString storeFolderGoneUploadKept(const QString &folder, const QString &removeReason)
{
    return storeFolderGone(folder) + u"\n刚上传的文件也未能从文件库中删除："_s + removeReason;
}

QString storeNotRecorded(const QString &reason, const QString &folder, const QString &removeReason)
{
    // An empty reason means the folder was gone, so a database failure must bring a text. An empty
    // removeReason means the upload was removed again. With both empty the text is
    // storeFolderGone; with both given, storeRecordFailedUploadKept.
    if (reason.isEmpty())
        return removeReason.isEmpty() ? storeFolderGone(folder)
                                      : storeFolderGoneUploadKept(folder, removeReason);
    return removeReason.isEmpty() ? storeRecordFailed(reason)
                                  : storeRecordFailedUploadKept(reason, removeReason);
}

QString fileChanged()
{
    return u"文件已被修改或删除，请刷新后再试！"_s;
}

QString fileBusy()
{
    return u"此文件正在被其他人存储或修改，请稍后再试！"_s;
}

QString folderNotFound(const QString &name)
{
    // Says that nothing was deleted, so it fits a delete that matched no row.
    return u"没有找到目录“%1”，没有删除任何目录！"_s.arg(name);
}

QString parentFolderGone(const QString &name)
{
    return u"父目录“%1”已不存在，子目录没有创建！"_s.arg(name);
}

QString shareFailed(const QString &reason)
{
    return u"分享失败："_s + reason + u"\n文件没有分享，也没有加分。"_s;
}

QString shareAllFailed(const QString &reason)
{
    return u"共享失败："_s + reason + u"\n文件没有共享，也没有加分。"_s;
}

QString avatarUnreadable(const QString &path)
{
    return u"无法读取图片文件“%1”！"_s.arg(path);
}

QString avatarEmpty()
{
    return u"您选择的图片文件是空的，请选择其他图片！"_s;
}

QString avatarNotPicture()
{
    return u"您选择的文件不是图片，请选择图片文件！"_s;
}

QString avatarFailed(const QString &reason)
{
    return u"头像设置失败："_s + reason + u"\n头像没有改变。"_s;
}

QString avatarFileUnwritable(const QString &path)
{
    return u"无法写入头像文件“%1”！"_s.arg(path);
}

} // namespace OperationMessages
