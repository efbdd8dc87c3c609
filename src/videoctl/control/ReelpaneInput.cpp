// Mouse and keys over the picture, and over the control's own area, become the host's events
// in its units (twips, VB button, shift and key codes); a press on the logo opens its page.

#include "Reelpane.h"

#include "Form1.h"
#include "Logo.h"
#include "LogoMetrics.h"
#include "PlayerView.h"
#include "ReelkitSettings.h"
#include "VbInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

// Both axes use the horizontal DPI's factor: at 96 dpi that is 15, so (10, 20) becomes (150, 300).
QPointF Reelpane::toTwips(QPointF point) const
{
    return point * LogoMetrics::twipsPerPixel(logicalDpiX());
}

// The point must be in m_picture1's coordinates, because the logo's corner is mapped there before
// the test. The edges miss: for a logo at x 100 that is 50 wide, 100 and 150 are outside and 101
// is inside.
bool Reelpane::onLogo(QPointF point) const
{
    const QRectF logo(m_logo->mapTo(m_picture1, QPoint(0, 0)), m_logo->size());
    return LogoMetrics::hits(point.x(), point.y(), logo.left(), logo.top(), logo.width(),
                             logo.height());
}

// Besides the cursor this keeps m_clearOfLogo, which pictureMouseEvent reads on release, so that a
// click ending over the logo raises no Click.
void Reelpane::trackPointer(QPointF point)
{
    if (onLogo(point)) {
        m_picture1->setCursor(Qt::PointingHandCursor);
        m_clearOfLogo = false;
    } else {
        m_clearOfLogo = true;
        m_picture1->unsetCursor();
    }
}

// Expects positions relative to m_picture1. Returning true makes eventFilter consume the event, so
// the widget under the pointer does not handle it as well.
bool Reelpane::pictureMouseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const QPointF twips = toTwips(at);
    const short shift = VbInput::shiftMask(event->modifiers());
    switch (event->type()) {
    case QEvent::MouseMove:
        trackPointer(at);
        emit MouseMove(VbInput::buttonMask(event->buttons()), shift, float(twips.x()), float(twips.y()));
        return true;
    case QEvent::MouseButtonPress: {
        const short button = VbInput::buttonMask(event->button());
        if (button == 1 && onLogo(at)) {
            const QUrl page(ReelkitSettings::logoPageUrl(), QUrl::StrictMode);
            if (page.isValid() && !page.isEmpty())
                m_pageOpener->open(page);
        }
        m_pressedOnPicture = true;
        emit MouseDown(button, shift, float(twips.x()), float(twips.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A host's handler of MouseUp may delete the control; the guard keeps the lines after the
        // signal from touching members of a dead object.
        const QPointer<Reelpane> alive(this);
        emit MouseUp(VbInput::buttonMask(event->button()), shift, float(twips.x()), float(twips.y()));
        if (!alive)
            return true;
        // Click needs a press seen here and a release inside the picture. A double click arrives
        // as press, release, double click, release: the first release clears the flag, so the last
        // one raises MouseUp but no second Click.
        const bool click = m_pressedOnPicture && m_picture1->rect().contains(at.toPoint());
        m_pressedOnPicture = false;
        if (click && m_clearOfLogo)
            emit Click();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        return true;
    default:
        return false;
    }
}

bool Reelpane::pictureKeyEvent(QKeyEvent *event)
{
    const bool right = event->nativeVirtualKey() == 0xffec; // X11 Super_R
    const short code = VbInput::keyCode(event->key(), event->modifiers(), right);
    const short shift = VbInput::shiftMask(event->modifiers());
    if (event->type() == QEvent::KeyPress) {
        // This only restores Form1; the player moves back when watchFullScreen finds the form
        // restored and calls setFullScreen(false). It comes before KeyDown, whose handler may
        // delete the control.
        if (VbInput::leavesFullScreen(code) && !m_form1->isRestored())
            m_form1->restore();
        const QString text = event->text();
        const QPointer<Reelpane> alive(this);
        emit KeyDown(code, shift);
        if (alive && !text.isEmpty())
            emit KeyPress(short(text.at(0).unicode()));
    } else if (!event->isAutoRepeat()) {
        // a held key repeats its down, never its up
        emit KeyUp(code, shift);
    }
    return true;
}

// Tab and Shift+Tab belong to the host's focus chain.
static bool movesFocus(const QKeyEvent *event)
{
    // Ctrl+Tab and Alt+Tab give false and so still become key events for the host. Qt reports
    // Shift+Tab as Key_Backtab, hence the two keys.
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool Reelpane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_flash) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto *e = static_cast<QMouseEvent *>(event);
            // The position is rebuilt in m_picture1's coordinates because onLogo and the rectangle
            // test for Click work in them; the global position and the buttons stay as they were.
            QMouseEvent mapped(e->type(), m_flash->mapTo(m_picture1, e->position()),
                               e->scenePosition(), e->globalPosition(), e->button(), e->buttons(),
                               e->modifiers(), e->pointingDevice());
            return pictureMouseEvent(&mapped);
        }
        default:
            break;
        }
    }
    if (watched == m_picture1) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return pictureMouseEvent(static_cast<QMouseEvent *>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (movesFocus(key))
                break;
            return pictureKeyEvent(key);
        }
        // The flag and the hand cursor are reset here because leaving straight from the logo
        // brings no move over a clear spot; a stale flag would hold back the next Click.
        case QEvent::Leave:
            m_clearOfLogo = true;
            m_picture1->unsetCursor();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Reelpane::mousePressEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    emit MouseDown(VbInput::buttonMask(event->button()), VbInput::shiftMask(event->modifiers()),
                   float(t.x()), float(t.y()));
}

// Unlike the picture, the control's own area asks only that the release lies inside it. That is
// worked out before MouseUp, after which the control may be gone.
void Reelpane::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF t = toTwips(event->position());
    const bool inside = rect().contains(event->position().toPoint());
    const QPointer<Reelpane> alive(this);
    emit MouseUp(VbInput::buttonMask(event->button()), VbInput::shiftMask(event->modifiers()),
                 float(t.x()), float(t.y()));
    if (alive && inside)
        emit Click();
}

void Reelpane::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}

void Reelpane::mouseMoveEvent(QMouseEvent *event)
{
    trackPointer(event->position());
    const QPointF t = toTwips(event->position());
    emit MouseMove(VbInput::buttonMask(event->buttons()), VbInput::shiftMask(event->modifiers()),
                   float(t.x()), float(t.y()));
}

// KeyDown goes out first, then KeyPress with the first UTF-16 unit of the text ("a" gives 97); a
// key without text raises KeyDown alone.
void Reelpane::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const QPointer<Reelpane> alive(this);
    emit KeyDown(VbInput::keyCode(event->key(), event->modifiers()),
                 VbInput::shiftMask(event->modifiers()));
    if (alive && !text.isEmpty())
        emit KeyPress(short(text.at(0).unicode()));
}

void Reelpane::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        emit KeyUp(VbInput::keyCode(event->key(), event->modifiers()),
                   VbInput::shiftMask(event->modifiers()));
}
