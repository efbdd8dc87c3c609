/*
 * Builds the Chinese text shown while a document opens and when it cannot be fetched, displayed or
 * saved, joining fixed wording with the names and reasons passed in. No state is kept between
 * calls. Four of the save failures end with the same reassurance, taken from one helper so that
 * its wording stays alike.
 */
#include "viewer/document/DocumentMessages.h"

using namespace Qt::StringLiterals;

namespace DocumentMessages {

namespace {
// Said after every failed save: the teacher's edits are still there to save again.
QString nothingLost()
{
    // The leading line break puts this on a line below the failure, so it has to come last in a
    // message.
    return u"\n服务器上的文件没有改变，您的修改仍在窗口中，可以再次保存。"_s;
}
} // namespace

QString opening()
{
    return u"正在打开文档……"_s;
}

QString fetchNotFound(const QString &name)
{
    return u"服务器上没有文件“"_s + name + u"”，文档不能打开。"_s;
}

QString fetchNoServer(const QString &name)
{
    return u"无法连接服务器，文档“"_s + name + u"”不能打开。"_s;
}

// `detail` lands in brackets in mid-sentence, so it should be a phrase without a full stop.
QString fetchFailed(const QString &name, const QString &detail)
{
    return u"文档“"_s + name + u"”下载失败（"_s + detail + u"），不能打开。"_s;
}

QString workingCopyFailed()
{
    return u"无法在本机写入文档的临时副本（磁盘已满或没有写入权限），文档不能打开。"_s;
}

QString loadFailed(const QString &name)
{
    return u"文档“"_s + name + u"”无法打开：文件已损坏或不是它的扩展名所说的格式。"_s;
}

QString kitStopped()
{
    return u"文档无法显示：办公组件意外停止了。请关闭窗口后重新打开文档。"_s;
}

QString kitMissing()
{
    return u"本机没有安装 LibreOffice，不能在这里显示文档。"_s;
}

QString helperNotStarted()
{
    return u"文档无法显示：本程序的文档组件 vossfelOfficeKit 无法启动，程序的安装不完整。请重新安装本程序。"_s;
}

QString kindNotShown(const QString &name)
{
    return u"文档“"_s + name + u"”是 LibreOffice 不能打开的格式，不能在这里显示。"_s;
}

QString askOpenElsewhere()
{
    return u"是否用系统默认的程序打开这个文档？"_s;
}

QString openElsewhereFailed(const QString &name)
{
    return u"没有能打开“"_s + name + u"”的程序。"_s;
}

QString noAccess()
{
    return u"权限不够，不能进行此项操作！"_s;
}

QString nothingToSave()
{
    return u"没有打开的文档，不能保存。"_s;
}

QString saveBusy()
{
    return u"正在保存，请稍候。"_s;
}

QString ownershipUnknown(const QString &reason)
{
    return u"保存失败：无法查看文件是否属于您（"_s + reason + u"）。"_s + nothingLost();
}

QString saveFormatFailed(const QString &name)
{
    return u"保存失败：文档“"_s + name + u"”不能写成原来的格式。"_s + nothingLost();
}

// Leaves out nothingLost(), whose promise would be false here: the edits went with the kit.
QString saveKitStopped()
{
    return u"保存失败：办公组件意外停止了，修改已经丢失。服务器上的文件没有改变。"_s;
}

QString saveNameHeld(const QString &name)
{
    return u"保存失败：文档“"_s + name + u"”正在被其他人存储或修改，请稍后再保存。"_s + nothingLost();
}

// `reason` follows a full stop and stands as its own sentence, unlike the bracketed one in
// ownershipUnknown().
QString saveStoreFailed(const QString &name, const QString &reason)
{
    return u"保存失败：文档“"_s + name + u"”没有写回服务器。"_s + reason + nothingLost();
}

} // namespace DocumentMessages
