/*
 * Shows a window with two masked fields and passes the password typed in them to the lock password
 * store. The button and the Enter key both lead to accept(), which checks the fields, calls
 * setUp() and closes the window only when that succeeded. Each outcome is told through the
 * prompter.
 */
#include "utilities/ui/Forgl.h"

#include "base/PromptAsker.h"
#include "base/Prompter.h"
#include "utilities/core/LockPasswordStore.h"
#include "utilities/ui/UtilityTexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

Forgl::Forgl(LockPasswordStore &store, Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store), m_prompter(prompter)
{
    setObjectName(u"Forgl"_s);
    setWindowTitle(u"用户注册"_s);
    // The window deletes itself once closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    Label2 = new QLabel(u"密码"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Text1_1 = new QLineEdit(this);
    Text1_1->setObjectName(u"Text1_1"_s);
    Text1_1->setEchoMode(QLineEdit::Password);
    Label3 = new QLabel(u"再次输入密码"_s, this);
    Label3->setObjectName(u"Label3"_s);
    Text1_2 = new QLineEdit(this);
    Text1_2->setObjectName(u"Text1_2"_s);
    Text1_2->setEchoMode(QLineEdit::Password);
    Command1 = new QPushButton(u"确定"_s, this);
    Command1->setObjectName(u"Command1"_s);
    // Enter on the focused button is then no click but passes up to keyPressEvent, which calls
    // accept().
    Command1->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Text1_1, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Text1_2, 1, 1);
    grid->addWidget(Command1, 2, 1, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &Forgl::accept);
    resize(320, 140);
}

void Forgl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Forgl::accept()
{
    const PromptAsker asker(m_prompter, this);
    const QString first = Text1_1->text();
    const QString second = Text1_2->text();
    // One message covers every fault. Measuring the second field is enough, as the two must be
    // equal: "abcde" typed twice has size 5 and is refused.
    if (second.size() < 6 || first != second || first.isEmpty() || second.isEmpty()) {
        m_prompter.message(u"您的输入出现如下错误:\r\n1密码过于简单;\r\n2两次输入的密码不一致;\r\n3密码为空;"_s,
                           UtilityTexts::passwordTitle(), MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // Only the hash is kept; the typed text is not needed past this point.
    if (Status stored = m_store.setUp(first); !stored) {
        // The window stays open with both fields filled, so the user can try again.
        m_prompter.message(u"注册失败："_s + stored.message(), UtilityTexts::passwordTitle(),
                           MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    Text1_1->clear();
    Text1_2->clear();
    // Closing only schedules the deletion, so the message below can still use m_prompter.
    close();
    m_prompter.message(u"注册成功，请您重新启动系统！"_s, UtilityTexts::passwordTitle(), MessageButtons::Ok,
                       MessageIcon::Warning);
}
