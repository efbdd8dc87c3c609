/*
 * Paints the engine's current frame whenever the engine announces a new one. For full screen the
 * widget itself becomes a top-level window, having noted its parent and layout index, and later
 * returns to that place. Both directions end with fullScreenChanged, emitted once the move is
 * done.
 */
#include "viewer/media/VideoSurface.h"

#include "mediaengine/MediaEngine.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>

VideoSurface::VideoSurface(MediaEngine *engine, QWidget *parent) : QWidget(parent), m_engine(engine)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    // moves bring the full-screen bar
    setMouseTracking(true);
    connect(engine, &MediaEngine::frameChanged, this, qOverload<>(&QWidget::update));
}

void VideoSurface::setFullScreen(bool fullScreen)
{
    // Entering twice would overwrite m_home with the null parent of the window.
    if (fullScreen == isFullScreen())
        return;
    if (fullScreen) {
        // Noted before setParent(), which takes the widget out of its layout.
        m_home = parentWidget();
        auto *box = m_home ? qobject_cast<QBoxLayout *>(m_home->layout()) : nullptr;
        m_homeIndex = box ? box->indexOf(this) : -1;
        QScreen *screen = this->screen();
        setParent(nullptr, Qt::Window);
        // the screen's size before the first paint, not the place's size until the window grows
        if (screen)
            setGeometry(screen->geometry());
        showFullScreen();
        activateWindow();
        setFocus();
        emit fullScreenChanged(true);
        return;
    }
    showNormal();
    setParent(m_home, Qt::Widget);
    if (auto *box = m_home ? qobject_cast<QBoxLayout *>(m_home->layout()) : nullptr)
        box->insertWidget(qMax(0, m_homeIndex), this, 1);
    // setParent() hides the widget, so it must be shown again.
    show();
    emit fullScreenChanged(false);
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = m_engine ? m_engine->frame() : QImage();
    if (frame.isNull())
        return;
    // A 1920x1080 frame in an 800x600 widget becomes 800x450, leaving about 75 black pixels above
    // and below.
    QSize fitted = frame.size();
    fitted.scale(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

void VideoSurface::closeEvent(QCloseEvent *event)
{
    if (!isFullScreen()) {
        QWidget::closeEvent(event);
        return;
    }
    // a hidden window still full screen would keep the picture from the viewer
    event->ignore();
    setFullScreen(false);
}
