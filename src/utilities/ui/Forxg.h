#pragma once
// "密码设置": changes the account's password in the library, where it equals the
// lock password just given; a success ends the program, unless work left open is kept.

#include <QWidget>

#include <functional>

class LibraryConnection;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

class Forxg : public QWidget
{
    Q_OBJECT
public:
    using ProgramEnd = std::function<void()>;

    // lockPassword: the text typed at the folder lock, held while this window is open.
    Forxg(LibraryConnection &connection, const QString &account, const QString &lockPassword,
          Prompter &prompter, ProgramEnd endProgram, QWidget *parent = nullptr);
    ~Forxg() override;

    // "确定" (also Enter).
    void accept();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    LibraryConnection &m_connection;
    QString m_account;
    QString m_lockPassword;
    Prompter &m_prompter;
    ProgramEnd m_endProgram;
    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Text3 = nullptr;
    QPushButton *Command1 = nullptr;
};
