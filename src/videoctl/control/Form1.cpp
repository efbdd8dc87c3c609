/*
 * Holds the player in full screen and records the wish to leave it. A full-screen key or a close
 * calls restore, which marks the window but moves nothing; Reelpane polls isRestored and takes the
 * player home.
 */
#include "Form1.h"

#include "VbInput.h"

#include <QCloseEvent>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

Form1::Form1(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(u"Form1"_s);
}

void Form1::maximize()
{
    // Left set, the flag would make isRestored true and the watch would end full screen on its
    // first tick.
    m_restoreAsked = false;
    setWindowState(Qt::WindowMaximized);
}

void Form1::restore()
{
    m_restoreAsked = true;
    // Clears just these two states, so a minimised window stays minimised.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool Form1::isRestored() const
{
    return m_restoreAsked || !(windowState() & Qt::WindowMaximized);
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    const short code = VbInput::keyCode(event->key(), event->modifiers());
    if (VbInput::leavesFullScreen(code)) {
        restore();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized(size());
}

void Form1::closeEvent(QCloseEvent *event)
{
    // the watch brings the player home on its next tick; the window may close meanwhile
    restore();
    QWidget::closeEvent(event);
}
