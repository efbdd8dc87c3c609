#include "utilities/ui/forlock.h"

#include "base/Prompter.h"
#include "base/PromptAsker.h"
#include "utilities/core/FolderLock.h"
#include "utilities/core/LockPath.h"
#include "utilities/ui/UtilityTexts.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The file system and the prompter are kept by reference and must outlive the window.
forlock::forlock(FolderFileSystem &fs, Prompter &prompter, const QString &lockPassword,
                 PasswordChange openPasswordChange, QWidget *parent)
    : QWidget(parent, Qt::Window), m_fs(fs), m_prompter(prompter), m_lockPassword(lockPassword),
      m_openPasswordChange(std::move(openPasswordChange))
{
    setObjectName(u"forlock"_s);
    setWindowTitle(u"Vossfel文件夹保险锁"_s);
    // Closing deletes the window, so the next opening builds a new one with the password typed
    // then.
    setAttribute(Qt::WA_DeleteOnClose);

    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    Text1 = new QLineEdit(u"请点击右边按钮选择要加锁或解锁的文件夹"_s, this);
    Text1->setObjectName(u"Text1"_s);
    Command6 = button(u"Command6"_s, u"选择文件夹"_s);
    Command4 = button(u"Command4"_s, u"加锁"_s);
    Command5 = button(u"Command5"_s, u"解锁"_s);
    Command1 = button(u"Command1"_s, u"修改密码"_s);
    // Text1 starts with a hint, not a path. Both buttons stay off until chooseFolder has put a
    // real folder there, or run would take the hint for a path.
    Command4->setEnabled(false);
    Command5->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Text1, 0, 0, 1, 3);
    grid->addWidget(Command6, 0, 3);
    grid->addWidget(Command4, 1, 0);
    grid->addWidget(Command5, 1, 1);
    grid->addWidget(Command1, 1, 3);
    grid->setColumnStretch(2, 1);

    connect(Command6, &QPushButton::clicked, this, &forlock::chooseFolder);
    connect(Command4, &QPushButton::clicked, this, [this] { LockFolder(true); });
    connect(Command5, &QPushButton::clicked, this, [this] { UnlockFolder(false); });
    connect(Command1, &QPushButton::clicked, this, &forlock::changePassword);
    resize(520, 110);
}

forlock::~forlock()
{
    m_lockPassword.fill(QChar(u'\0'));
}

// A cancelled dialog gives an empty path and changes nothing, so an earlier choice stays usable.
void forlock::chooseFolder()
{
    const PromptAsker asker(m_prompter, this);
    const QString folder = m_prompter.existingDirectory(u"选择文件夹："_s);
    if (folder.isEmpty())
        return;
    Text1->setText(LockPath::TrimAtNull(QDir::fromNativeSeparators(folder)));
    Command4->setEnabled(true);
    Command5->setEnabled(true);
}

// The flag alone decides the direction, not the method's name: the "加锁" button passes true and the
// "解锁" button false.
void forlock::LockFolder(bool lock)
{
    run(lock);
}

void forlock::UnlockFolder(bool lock)
{
    run(lock);
}

void forlock::run(bool lock)
{
    const PromptAsker asker(m_prompter, this);
    const auto direction = lock ? FolderLock::Direction::Lock : FolderLock::Direction::Unlock;
    FolderLock folderLock(m_fs);
    const FolderLock::Outcome outcome = folderLock.run(direction, Text1->text());
    switch (outcome.result) {
    case FolderLock::Result::NotFound:
        m_prompter.message(u"文件没有找到：\r\n"_s + outcome.oldPath, UtilityTexts::lockTitle(),
                           MessageButtons::Ok, MessageIcon::Information);
        break;
    case FolderLock::Result::Done:
        m_prompter.message(FolderLock::actionWord(direction) + u"成功：\r\n"_s + outcome.oldPath,
                           UtilityTexts::lockTitle(), MessageButtons::Ok, MessageIcon::Information);
        close();
        break;
    case FolderLock::Result::DoneOwnerOnly:
        // done, but a group that shared the folder will not share it after the unlock
        m_prompter.message(lock ? QString(u"加密成功：\r\n"_s + outcome.oldPath +
                                          u"\r\n此处的文件系统记不下它加锁前的访问权限，解密后只有它的所有者可以访问。"_s)
                                : QString(u"文件夹已解密，但无法恢复它加锁前的访问权限，现在只有它的所有者可以访问：\r\n"_s +
                                          outcome.oldPath),
                           UtilityTexts::lockTitle(), MessageButtons::Ok, MessageIcon::Warning);
        close();
        break;
    case FolderLock::Result::Refused:
        break; // the folder is as it was; another try may follow
    case FolderLock::Result::AccessNotRestored:
        // back under its name, but nobody may open it yet: not a success
        m_prompter.message(u"文件夹已改回原名，但无法恢复它加锁前的访问权限（"_s + outcome.reason +
                               u"）：\r\n"_s + outcome.oldPath,
                           UtilityTexts::lockTitle(), MessageButtons::Ok, MessageIcon::Warning);
        break;
    }
}

// The callback receives m_lockPassword by reference, so it runs before the window is closed.
// Without a callback the window just closes.
void forlock::changePassword()
{
    if (m_openPasswordChange)
        m_openPasswordChange(m_lockPassword);
    close();
}
