#include "operations/Avatar.h"

#include "base/Settings.h"
#include "library/AccountTable.h"
#include "operations/MainWindowPort.h"
#include "operations/OperationContext.h"
#include "operations/OperationMessages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
bool isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
} // namespace

void Avatar::SetAvatar()
{
    OperationContext &c = m_context;
    if (!c.granted(c.settings.ManageAccessCode))
        return;
    if (!c.confirm(u"确定要设置头像吗？"_s))
        return;
    const QString path = c.prompter.openFileName(u""_s, u"所有文件 (*.*)"_s);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).size() >= SizeLimit) {
        c.tell(u"请您选择小于1M头像图片！"_s);
        return;
    }
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        c.tellFailure(OperationMessages::avatarUnreadable(path));
        return;
    }
    const QByteArray picture = file.read(SizeLimit);
    if (picture.isEmpty()) {
        c.tellFailure(file.error() == QFileDevice::NoError
                          ? OperationMessages::avatarEmpty()
                          : OperationMessages::avatarUnreadable(path));
        return;
    }
    // A file that is no picture would leave the account with an avatar nobody can see.
    if (!isPicture(picture)) {
        c.tellFailure(OperationMessages::avatarNotPicture());
        return;
    }

    AccountTable accounts(c.connection);
    if (Status stored = accounts.setAvatar(c.settings.AccountName, picture); !stored) {
        c.tellFailure(OperationMessages::avatarFailed(stored.message()));
        return;
    }
    const Outcome<QByteArray> readBack = accounts.avatar(c.settings.AccountName);
    if (!readBack) {
        c.tellFailure(OperationMessages::avatarFailed(readBack.message()));
        return;
    }
    const QString avatarPath = QDir(c.settings.ProgramDir).filePath(FileName);
    if (!writeWhole(avatarPath, readBack.value())) {
        c.tellFailure(OperationMessages::avatarFileFailed(avatarPath));
        return;
    }
    c.window.showAvatar(avatarPath);
    c.tell(u"头像设置成功！"_s);
}
