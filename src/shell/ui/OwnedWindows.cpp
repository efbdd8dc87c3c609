#include "shell/ui/OwnedWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace {
// The X connection where windows go to an X server (the offscreen platform may answer the
// X11 interface too, without one).
xcb_connection_t *xConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
} // namespace

OwnedWindows::OwnedWindows(QWidget *owner) : QObject(owner), m_owner(owner)
{
    if (xConnection())
        qApp->installEventFilter(this);
}

bool OwnedWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || window->windowType() != Qt::Window || window->parentWidget() != m_owner)
        return false;
    // Qt clears the hint of a normal window as it maps it, after this event: the hint goes
    // once the showing is done, and the window manager takes it up on the mapped window.
    QMetaObject::invokeMethod(
        window,
        [window, owner = m_owner] {
            xcb_connection_t *x = xConnection();
            if (!x || !window->isVisible())
                return;
            const auto ownerId = xcb_window_t(owner->winId());
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                                XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
            xcb_flush(x);
        },
        Qt::QueuedConnection);
    return false;
}
