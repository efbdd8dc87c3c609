// Full screen: Picture1, with the movie in it, moves into Form1 and back into the control.

#include "Reelpane.h"

#include "Form1.h"

#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

bool Reelpane::FullScreen() const
{
    return m_fullScreen;
}

void Reelpane::setFullScreen(bool new_Full)
{
    const QVariant userMode = property("UserMode");
    if (userMode.isValid() && !userMode.toBool()) {
        m_messenger->information(u"设计时不可用"_s, u"警告"_s);
        return;
    }
    if (new_Full != m_fullScreen) {
        if (new_Full) {
            m_savedSize = size();
            ToggleFullScreen();
            m_timer2->start();
            m_fullScreen = true;
        } else {
            ToggleFullScreen();
            m_fullScreen = false;
        }
    }
    emit PropertyChanged(u"FullScreen"_s);
}

bool Reelpane::playerInFullScreen() const
{
    return m_picture1 && m_picture1->parentWidget() == m_form1.get();
}

void Reelpane::ToggleFullScreen()
{
    if (!m_fullScreen)
        enterFullScreen();
    else
        leaveFullScreen();
}

void Reelpane::enterFullScreen()
{
    const QScreen *screen = this->screen();
    if (screen)
        resize(screen->geometry().size());
    m_picture1->setParent(m_form1.get());
    // the window has the screen's size and the player is laid out at it before the first
    // paint: a window shown first at its old size shows a small picture until it grows
    if (screen)
        m_form1->setGeometry(screen->availableGeometry());
    layoutPlayer(m_form1->size());
    m_form1->maximize();
    m_form1->show();
    m_picture1->show();
    layoutPlayer(m_form1->size());
    m_form1->activateWindow();
    m_picture1->setFocus();
    m_fullScreen = true;
}

void Reelpane::leaveFullScreen()
{
    // after a property load the flag can be set while the player never left the control:
    // then there is no earlier size to go back to
    if (playerInFullScreen()) {
        resize(m_savedSize);
        m_picture1->setParent(this);
        m_picture1->show();
        layoutPlayer(size());
    }
    m_form1->hide();
    m_fullScreen = false;
}

void Reelpane::watchFullScreen()
{
    if (m_form1->isRestored()) {
        m_timer2->stop();
        setFullScreen(false);
    }
}
