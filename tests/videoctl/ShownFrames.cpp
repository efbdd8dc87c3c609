#include "ShownFrames.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

ShownFrames::ShownFrames(std::function<QWidget *()> window, int count,
                         std::function<QImage(QWidget *, QImage)> clean)
    : m_window(std::move(window)), m_count(count), m_clean(std::move(clean))
{
    qApp->installEventFilter(this);
}

ShownFrames::~ShownFrames()
{
    qApp->removeEventFilter(this);
}

bool ShownFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (m_inside || int(m_frames.size()) >= m_count)
        return false;
    const bool expose = event->type() == QEvent::Expose;
    const bool update = event->type() == QEvent::UpdateRequest;
    if (!expose && !update)
        return false;
    QWidget *window = m_window();
    if (!window || !window->isWindow())
        return false;
    QWindow *handle = window->windowHandle();
    // the first frame comes with the first expose; later ones with the widget's own flushes
    const bool first = expose && handle && watched == handle && handle->isExposed();
    const bool later = update && watched == window && !m_frames.empty();
    if (!first && !later)
        return false;
    // the window paints and flushes now; what it flushed is then on the screen
    m_inside = true;
    QCoreApplication::sendEvent(watched, event);
    m_inside = false;
    QImage image = window->screen()->grabWindow(window->winId()).toImage();
    m_frames.push_back(m_clean ? m_clean(window, std::move(image)) : std::move(image));
    return true;
}
