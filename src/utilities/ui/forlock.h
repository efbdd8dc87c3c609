#pragma once
// "Vossfel文件夹保险锁": chooses a folder and locks or unlocks it by its name.

#include <QWidget>

#include <functional>

class FolderFileSystem;
class Prompter;
class QLineEdit;
class QPushButton;

class forlock : public QWidget
{
    Q_OBJECT
public:
    // Opens the password change with the lock password given at the door.
    using PasswordChange = std::function<void(const QString &lockPassword)>;

    forlock(FolderFileSystem &fs, Prompter &prompter, const QString &lockPassword,
            PasswordChange openPasswordChange, QWidget *parent = nullptr);
    ~forlock() override;

    void chooseFolder(); // "选择文件夹"
    void LockFolder(bool lock);   // "加锁"
    void UnlockFolder(bool lock); // "解锁"
    void changePassword();        // "修改密码"

private:
    void run(bool lock);

    FolderFileSystem &m_fs;
    Prompter &m_prompter;
    QString m_lockPassword;
    PasswordChange m_openPasswordChange;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command6 = nullptr;
    QPushButton *Command4 = nullptr;
    QPushButton *Command5 = nullptr;
    QPushButton *Command1 = nullptr;
};
