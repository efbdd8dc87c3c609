/*
 * Changes the password of one account after asking for the old one and, twice, the new one.
 * accept() tests the fields against each other and against the lock password given at
 * construction, and only then lets AccountTable write the change. On success it calls the
 * end-of-program callback handed in by the creator and closes the window, which then deletes
 * itself. Input faults and failed writes are reported and leave the window open for another try.
 */
#include "utilities/ui/Forxg.h"

#include "base/PromptAsker.h"
#include "base/Prompter.h"
#include "library/AccountTable.h"
#include "utilities/ui/UtilityTexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

Forxg::Forxg(LibraryConnection &connection, const QString &account, const QString &lockPassword,
             Prompter &prompter, ProgramEnd endProgram, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_connection(connection), m_account(account), m_lockPassword(lockPassword), m_prompter(prompter),
      m_endProgram(std::move(endProgram))
{
    setObjectName(u"Forxg"_s);
    setWindowTitle(u"密码设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    auto masked = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    auto label = [this](const QString &name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };
    // Frameless: the caption stands inside the rounded frame.
    auto *caption = label(u"caption"_s, u"密码设置"_s);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    Label1 = label(u"Label1"_s, u"原密码"_s);
    Text1 = masked(u"Text1"_s);
    Label2 = label(u"Label2"_s, u"新密码"_s);
    Text2 = masked(u"Text2"_s);
    Label3 = label(u"Label3"_s, u"再次输入密码"_s);
    Text3 = masked(u"Text3"_s);
    Command1 = new QPushButton(u"确定"_s, this);
    Command1->setObjectName(u"Command1"_s);
    // Lets Enter on the focused button reach keyPressEvent instead of clicking.
    Command1->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(18, 12, 18, 14);
    // The caption spans both columns, above the label and field pairs.
    grid->addWidget(caption, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Text2, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(Text3, 3, 1);
    grid->addWidget(Command1, 4, 1, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &Forxg::accept);
    resize(330, 190);
}

Forxg::~Forxg()
{
    m_lockPassword.fill(QChar(u'\0'));
}

void Forxg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) { // no title bar to close it by
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Forxg::accept()
{
    const PromptAsker asker(m_prompter, this);
    auto say = [this](const QString &text) {
        m_prompter.message(text, UtilityTexts::passwordTitle(), MessageButtons::Ok, MessageIcon::Warning);
    };
    // The checks run from here in order and the first that fails ends the attempt, so one message
    // is shown at a time.
    if (Text1->text().isEmpty() || Text2->text().isEmpty() || Text3->text().isEmpty()) {
        say(u"您输入的密码不能为空！"_s);
        return;
    }
    // Only the new password has a minimum length, and the equality test below extends it to Text3.
    // A shorter old password is still accepted.
    if (Text2->text().size() < 6) {
        say(u"您输入的密码过于简单，请重新输入！"_s);
        return;
    }
    if (Text3->text() != Text2->text()) {
        say(u"您输入的两次密码不一致，请重新输入！"_s);
        return;
    }
    // Compared with the copy held by this window; the database is not asked until all input has
    // passed.
    if (Text1->text() != m_lockPassword) {
        say(u"您输入的原密码不正确，请请重新输入！"_s);
        return;
    }
    // Two answers come back: a failed Outcome means the change could not be carried out, while a
    // false value means it ran and changed nothing. The value is therefore read only after the
    // failure test.
    const Outcome<bool> changed =
        AccountTable(m_connection).changePassword(m_account, m_lockPassword, Text2->text());
    if (!changed) {
        say(u"密码设置失败："_s + changed.message());
        return;
    }
    if (!changed.value())
        return; // the account's password is not the lock password: nothing to change
    say(u"密码设置完成，请重新登陆！"_s);
    // Called after the change has succeeded and the user has been told to log in again. It may
    // return, so the lines after it must still work.
    m_endProgram();
    close(); // the program goes on when unsaved work was kept; this window's work is done
}
