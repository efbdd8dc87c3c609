/*
 * Turns the raw mouse events of one control into a clicked() signal. The press is remembered in
 * one flag, and the release is judged against that flag, the button and the control's rectangle.
 * The filter only watches and consumes nothing.
 */
#include "shell/ui/LeftClickFilter.h"

#include <QMouseEvent>
#include <QWidget>

LeftClickFilter *LeftClickFilter::install(QWidget *control)
{
    auto *filter = new LeftClickFilter(control);
    control->installEventFilter(filter);
    return filter;
}

LeftClickFilter::LeftClickFilter(QWidget *control) : QObject(control), m_control(control) {}

bool LeftClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    // buttons() holds all buttons down at this moment: a left press with the right one held gives
    // both, which is not equal to LeftButton.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Any other button pressed meanwhile spoils the click.
        m_pressed = static_cast<QMouseEvent *>(event)->buttons() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = m_pressed && mouse->button() == Qt::LeftButton &&
                           m_control->rect().contains(mouse->position().toPoint());
        m_pressed = false;
        if (click)
            emit clicked();
        break;
    }
    case QEvent::Hide:
    case QEvent::EnabledChange:
        m_pressed = false;
        break;
    default:
        break;
    }
    return false; // the control still sees every event
}
