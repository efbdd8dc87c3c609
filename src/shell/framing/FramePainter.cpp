#include "shell/framing/FramePainter.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

FramePainter::FramePainter(QWidget *window, QPixmap frame)
    : QObject(window), m_frame(std::move(frame))
{
    setObjectName(QStringLiteral("FramePainter"));
    window->installEventFilter(this);
}

bool FramePainter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == parent()) {
        // The paint event is already under way, so painting here is allowed.
        QPainter painter(static_cast<QWidget *>(watched));
        painter.drawPixmap(0, 0, m_frame);
    }
    return false;
}
