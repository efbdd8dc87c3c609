/*
 * Shows a control bar at the bottom of the screen during full screen and hides it, with the
 * pointer, when the pointer rests. enter() moves the bar into a window of its own, pointerMoved()
 * shows it and restarts the timer, and leave() calls m_putBack to return it.
 */
#include "viewer/FullScreenBar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FullScreenBar::FullScreenBar(QWidget *bar, QWidget *home, std::function<void()> putBack)
    : QObject(home), m_bar(bar),
      // a tool window of the viewer's: above the full-screen picture, gone with the viewer
      m_window(new QWidget(home, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)),
      m_hide(new QTimer(this)), m_putBack(std::move(putBack))
{
    m_window->setObjectName(u"fullScreenBar"_s);
    m_window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_hide->setSingleShot(true);
    m_hide->setInterval(HideAfterMs);
    connect(m_hide, &QTimer::timeout, this, &FullScreenBar::rest);
}

FullScreenBar::~FullScreenBar()
{
    // The override cursor belongs to the whole application and would stay blank after this object
    // is gone.
    showCursor();
}

void FullScreenBar::enter(QScreen *screen)
{
    if (!m_bar || !screen)
        return;
    m_active = true;
    m_window->layout()->addWidget(m_bar);
    m_bar->show();
    const QRect area = screen->geometry();
    const int height = m_bar->sizeHint().height();
    // QRect::bottom() is top + height - 1, hence the + 1: on a 1080 pixel screen at y 0 a 40 pixel
    // bar starts at 1040.
    m_window->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    pointerMoved();
}

void FullScreenBar::leave()
{
    if (!m_active)
        return;
    m_active = false;
    m_hide->stop();
    m_window->hide();
    showCursor();
    if (m_bar)
        m_putBack();
}

void FullScreenBar::pointerMoved()
{
    if (!m_active)
        return;
    showCursor();
    m_window->show();
    m_window->raise();
    m_hide->start();
}

void FullScreenBar::rest()
{
    // a pointer resting on the bar keeps it
    if (!m_active || m_window->underMouse()) {
        if (m_active)
            m_hide->start();
        return;
    }
    m_window->hide();
    // Override cursors stack, so the flag pairs each one set with one restore.
    if (!m_cursorHidden) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        m_cursorHidden = true;
    }
}

void FullScreenBar::showCursor()
{
    if (m_cursorHidden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorHidden = false;
    }
}
