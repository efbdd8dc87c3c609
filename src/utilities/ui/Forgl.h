/*
 * Declares a window whose button and Enter key share accept(), which hands the checked password to
 * the store.
 */
#pragma once
// "用户注册": sets up the folder-lock password, typed twice.

#include <QWidget>

class LockPasswordStore;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

class Forgl : public QWidget
{
    Q_OBJECT
public:
    Forgl(LockPasswordStore &store, Prompter &prompter, QWidget *parent = nullptr);

    // "确定" (also Enter).
    void accept();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Neither this nor the prompter is owned; both must outlive the window.
    LockPasswordStore &m_store;
    Prompter &m_prompter;
    QLabel *Label2 = nullptr;
    QLineEdit *Text1_1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text1_2 = nullptr;
    QPushButton *Command1 = nullptr;
};
