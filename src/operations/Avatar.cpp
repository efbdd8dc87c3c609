/*
 * Takes a picture the teacher chooses, stores its bytes in the account's row and writes the copy
 * read back from there to the avatar file. The access code, a confirmation and the size, read and
 * decode checks all come before anything is changed. The change is a chain on one Status: each
 * step runs only while the earlier ones succeeded, and the commit comes last. The window shows the
 * new avatar only after that commit.
 */
#include "operations/Avatar.h"

#include "base/Settings.h"
#include "library/AccountTable.h"
#include "library/LibraryMessages.h"
#include "library/LibraryTransaction.h"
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
// The whole picture must decode: a sound header over a broken body is no picture.
bool isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader gets bytes and no file name, so the content decides the format, not the
    // extension.
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

// What the avatar file held before, to put back when the row cannot change.
struct EarlierFile
{
    bool existed = false;
    QByteArray bytes;
};

EarlierFile readEarlier(const QString &path)
{
    QFile file(path);
    // With no earlier file, existed stays false, which tells putBack to remove the path instead of
    // writing to it.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return {true, file.readAll()};
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary and replaces the target only in commit, so a short write
    // leaves the old file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void putBack(const QString &path, const EarlierFile &earlier)
{
    if (earlier.existed)
        (void)writeWhole(path, earlier.bytes);
    else
        QFile::remove(path);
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
    // 1048575 bytes pass, 1048576 are refused. A missing path has size 0 and is caught by the next
    // test.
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

    // The row, its read-back and the avatar file change as one: any failure leaves
    // the old avatar everywhere.
    const QString avatarPath = QDir(c.settings.ProgramDir).filePath(FileName);
    AccountTable accounts(c.connection);
    LibraryTransaction transaction(c.connection);
    Status done = transaction.begun();
    if (done)
        done = accounts.setAvatar(c.settings.AccountName, picture);
    QByteArray stored;
    if (done) {
        Outcome<QByteArray> readBack = accounts.avatar(c.settings.AccountName);
        if (!readBack)
            done = readBack.failure();
        else if (readBack.value() != picture)
            done = Failure{LibraryMessages::databaseWriteFailed(), 0};
        else
            stored = readBack.value();
    }
    // Must come before writeWhole, which replaces the bytes putBack needs.
    const EarlierFile earlier = readEarlier(avatarPath);
    if (done && !writeWhole(avatarPath, stored))
        done = Failure{OperationMessages::avatarFileUnwritable(avatarPath), 0};
    if (done) {
        // Committed after the file is written because the file can be restored from memory if the
        // commit fails.
        done = transaction.commit();
        if (!done)
            putBack(avatarPath, earlier);
    }
    if (!done) {
        c.tellFailure(OperationMessages::avatarFailed(done.message()));
        return;
    }
    c.window.showAvatar(avatarPath);
    c.tell(u"头像设置成功！"_s);
}
