/*
 * Draws one document of the kit as tiles with selection and caret on top, and turns keys and mouse
 * into kit input. Scrolling, resizing and kit notices all end in requestTiles(), whose answers
 * come back through deliverTile() and are painted from the grid. Positions exist in three forms:
 * twips of the document, document pixels at the current zoom, and viewport pixels, which are
 * document pixels less the scroll offset. showDocument() must come first; until then, and after
 * clear(), m_active turns input and deliveries away.
 */
#include "viewer/document/DocumentCanvas.h"

#include "viewer/document/KeyTranslation.h"
#include "viewer/document/SheetHeaderBar.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using namespace KitProtocol;

namespace {
// The kit's event types.
constexpr int KeyInput = 0, KeyUp = 1;
constexpr int MouseDown = 0, MouseUp = 1, MouseMove = 2;
constexpr int SpreadsheetType = 1, PresentationType = 2;
} // namespace

// The viewport hands its focus to the canvas, so key events arrive here after a click on the
// tiles; without the input method attribute, inputMethodEvent() would not be called.
DocumentCanvas::DocumentCanvas(OfficeKit &kit, QWidget *parent)
    : QAbstractScrollArea(parent), m_kit(kit), m_grid(TileSize)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setFocusProxy(this);
    viewport()->setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    m_columnHeader = new SheetHeaderBar(Qt::Horizontal, this);
    m_rowHeader = new SheetHeaderBar(Qt::Vertical, this);
    m_columnHeader->hide();
    m_rowHeader->hide();
}

// The order matters: the zoom is set before documentPixels() is used, and the headers are placed
// before the scroll bars are ranged, because their margins shrink the viewport. Taking the next
// request number as m_tilesFrom shuts out tiles still on their way for the earlier document.
void DocumentCanvas::showDocument(const LoadedDocument &document)
{
    m_document = document;
    m_active = true;
    m_painted = false;
    m_cursor = {};
    m_selection.clear();
    m_headers = {};
    m_headersArea = {};
    m_headersAsked = 0;
    m_headersStale = false;
    // Only a presentation starts fitted to the width; the others start at TileTwips, which is 100
    // percent.
    m_fitWidth = document.type == PresentationType;
    m_tileTwips = m_fitWidth ? fittingTileTwips() : TileTwips;
    m_tilesFrom = m_kit.nextRequest();
    m_grid.reset(documentPixels());
    placeHeaders();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    requestTiles();
    requestHeaders();
    viewport()->update();
}

// Clearing m_active first makes isSheet() false, so placeHeaders() hides the headers and drops
// their margins.
void DocumentCanvas::clear()
{
    m_active = false;
    m_painted = false;
    m_grid.reset({});
    m_cursor = {};
    m_selection.clear();
    m_headers = {};
    m_headersArea = {};
    m_headersAsked = 0;
    placeHeaders();
    updateScrollBars();
    viewport()->update();
}

// m_document keeps its last value after clear(), so the type alone is not enough.
bool DocumentCanvas::isSheet() const
{
    return m_active && m_document.type == SpreadsheetType;
}

QRect DocumentCanvas::visibleArea() const
{
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                 viewport()->size());
}

QSize DocumentCanvas::documentPixels() const
{
    // The kit's figures are held to the document's range, in which pixels fit an int.
    return QSize(int(pixelsCeil(m_document.sizeTwips.width(), m_tileTwips)),
                 int(pixelsCeil(m_document.sizeTwips.height(), m_tileTwips)));
}

// Rounds outward, left and top down, right and bottom up, so that no touched pixel is missed. The
// sums are made in 64 bits because x plus width could pass the range of an int.
QRect DocumentCanvas::toPixels(const QRect &twips) const
{
    const qint64 left = twips.x(), top = twips.y();
    const qint64 right = left + twips.width(), bottom = top + twips.height();
    return QRect(QPoint(int(pixelsFloor(left, m_tileTwips)), int(pixelsFloor(top, m_tileTwips))),
                 QPoint(int(pixelsCeil(right, m_tileTwips)), int(pixelsCeil(bottom, m_tileTwips))));
}

QPoint DocumentCanvas::toTwips(QPoint viewportPos) const
{
    const QPoint document = viewportPos + visibleArea().topLeft();
    return QPoint(int(twipsAt(document.x(), m_tileTwips)), int(twipsAt(document.y(), m_tileTwips)));
}

// The range ends where the document's last pixel meets the view's edge: 1000 pixels in a view of
// 600 scroll from 0 to 400. A document smaller than the view gets the range 0 to 0.
void DocumentCanvas::updateScrollBars()
{
    const QSize document = m_grid.documentPixels();
    const QSize view = viewport()->size();
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, document.height() - view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, document.width() - view.width()));
}

void DocumentCanvas::requestTiles()
{
    if (!m_active)
        return;
    for (const QRect &tile : m_grid.wanted(visibleArea()))
        m_kit.paint(tile, m_tileTwips);
}

void DocumentCanvas::deliverTile(quint32 request, const QRect &pixels, const QImage &image)
{
    // The signed difference keeps the order right when the counter wraps: from 5, request 4 gives
    // -1 and is dropped; from 0xFFFFFFFE, request 1 gives 3 and is taken. The grid is asked last,
    // so it is not handed a tile of an old zoom.
    if (!m_active || qint32(request - m_tilesFrom) < 0 || !m_grid.deliver(pixels, image))
        return;
    viewport()->update(pixels.translated(-visibleArea().topLeft()));
    // A tile that changed again while on its way is asked for once more.
    requestTiles();
}

void DocumentCanvas::invalidate(const QRect &twips)
{
    if (!m_active)
        return;
    // A null rectangle goes on as null, because toPixels() would turn it into one pixel at the
    // origin.
    m_grid.invalidate(twips.isNull() ? QRect() : toPixels(twips));
    requestTiles();
    // an edit may have widened a column or raised a row
    m_headersStale = true;
    // With a headers request already out this returns at once; the stale flag stays set and the
    // answer's own call asks again.
    requestHeaders();
}

void DocumentCanvas::resizeDocument(const QSize &twips)
{
    if (!m_active)
        return;
    m_document.sizeTwips = twips;
    // setZoom() does nothing when the fitting zoom is unchanged, so the grid still has to be
    // resized below.
    if (m_fitWidth)
        setZoom(fittingTileTwips(), QPoint(0, 0));
    m_grid.resize(documentPixels());
    updateScrollBars();
    requestTiles();
    requestHeaders();
    viewport()->update();
}

// The caret is two pixels wide at any zoom, as paintEvent() draws it. A null rectangle means no
// caret and does not scroll.
void DocumentCanvas::moveCursor(const QRect &twips)
{
    const QPoint offset = -visibleArea().topLeft();
    const auto caret = [this](const QRect &rect) {
        QRect pixels = rect.isNull() ? QRect() : toPixels(rect);
        if (!pixels.isNull())
            pixels.setWidth(2);
        return pixels;
    };
    const QRect before = caret(m_cursor);
    m_cursor = twips;
    const QRect after = caret(m_cursor);
    if (!after.isNull()) {
        // Keep the caret in sight while typing moves it.
        const QRect visible = visibleArea();
        if (!visible.contains(after)) {
            // Leaves about 20 pixels beyond the caret: with a view 600 high and the caret's bottom
            // at 700, the value becomes 120 and the view covers 120 to 719.
            if (after.bottom() > visible.bottom())
                verticalScrollBar()->setValue(after.bottom() - visible.height() + 20);
            else if (after.top() < visible.top())
                verticalScrollBar()->setValue(after.top() - 20);
            if (after.right() > visible.right())
                horizontalScrollBar()->setValue(after.right() - visible.width() + 20);
            else if (after.left() < visible.left())
                horizontalScrollBar()->setValue(after.left() - 20);
        }
    }
    // The offset was taken before any scrolling, so this is the place where the old caret was
    // painted.
    viewport()->update(before.translated(offset).adjusted(-2, -2, 2, 2));
    viewport()->update(after.translated(-visibleArea().topLeft()).adjusted(-2, -2, 2, 2));
}

void DocumentCanvas::select(const QList<QRect> &twips)
{
    m_selection = twips;
    viewport()->update();
}

void DocumentCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    if (!m_active)
        return;
    const QRect visible = visibleArea();
    const QPoint offset = -visible.topLeft();
    // The desk the pages lie on; the tiles bring the pages themselves.
    painter.fillRect(QRect(offset, m_grid.documentPixels()), QColor(0xdd, 0xdd, 0xdd));
    const QList<TileGrid::Piece> pieces = m_grid.visiblePieces(visible);
    for (const TileGrid::Piece &piece : pieces)
        painter.drawImage(piece.pixels.topLeft() + offset, *piece.image);
    // The colour is translucent and goes over the tiles, so the text beneath stays readable.
    for (const QRect &rect : std::as_const(m_selection))
        painter.fillRect(toPixels(rect).translated(offset), QColor(51, 102, 204, 80));
    if (!m_cursor.isNull() && hasFocus()) {
        QRect caret = toPixels(m_cursor);
        caret.setWidth(2);
        painter.fillRect(caret.translated(offset), Qt::black);
    }
    // Signals once per document, and only when a tile was drawn. The timer lets this paint event
    // finish before any handler runs.
    if (!m_painted && !pieces.isEmpty()) {
        m_painted = true;
        QTimer::singleShot(0, this, &DocumentCanvas::firstPainted);
    }
}

void DocumentCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fitted page follows the frame's width until a wheel zoom clears m_fitWidth.
    if (m_active && m_fitWidth)
        setZoom(fittingTileTwips(), QPoint(0, 0));
    placeHeaders();
    updateScrollBars();
    requestTiles();
    requestHeaders();
}

void DocumentCanvas::scrollContentsBy(int, int)
{
    requestTiles();
    showHeaders();
    requestHeaders();
    viewport()->update();
}

// Errs towards an edit: apart from the keys listed, each Ctrl combination except C and A counts,
// so Ctrl+S does too.
bool DocumentCanvas::mayEdit(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Escape: case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt:
        return false;
    default:
        break;
    }
    // Copy and select-all leave the document as it was.
    if (event->modifiers() & Qt::ControlModifier)
        return event->key() != Qt::Key_C && event->key() != Qt::Key_A;
    return true;
}

// True means the key is used up, even when there is nowhere to turn: on slide 9 of 0 to 9,
// PageDown gives 10, which is refused, yet the key does not reach the kit as input.
bool DocumentCanvas::switchPart(QKeyEvent *event)
{
    // Slides are parts of their own; Ctrl+PageUp/PageDown turns them.
    if (m_document.type != PresentationType || !(event->modifiers() & Qt::ControlModifier))
        return false;
    int part = m_document.part;
    if (event->key() == Qt::Key_PageDown)
        ++part;
    else if (event->key() == Qt::Key_PageUp)
        --part;
    else
        return false;
    if (part >= 0 && part < m_document.parts) {
        m_document.part = part;
        m_kit.setPart(part);
    }
    return true;
}

void DocumentCanvas::keyPressEvent(QKeyEvent *event)
{
    // Without a document keys are swallowed here, so they do not travel on to the parent widget.
    if (!m_active || switchPart(event)) {
        event->accept();
        return;
    }
    const KitKey key = KeyTranslation::translate(event->key(), event->modifiers(), event->text());
    if (!key.valid()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    m_kit.key(KeyInput, key.charCode, key.keyCode);
    if (mayEdit(event))
        emit edited();
    event->accept();
}

void DocumentCanvas::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated presses but a single release.
    if (!m_active || event->isAutoRepeat())
        return;
    const KitKey key = KeyTranslation::translate(event->key(), event->modifiers(), event->text());
    if (key.valid())
        m_kit.key(KeyUp, key.charCode, key.keyCode);
}

void DocumentCanvas::inputMethodEvent(QInputMethodEvent *event)
{
    // Text from an input method (Chinese, for one) arrives committed, character by character.
    if (m_active)
        for (QChar c : event->commitString()) {
            // Key code 0 goes with the character, since no physical key stands behind it; text
            // still being composed is not sent.
            m_kit.key(KeyInput, c.unicode(), 0);
            m_kit.key(KeyUp, c.unicode(), 0);
        }
    if (m_active && !event->commitString().isEmpty())
        emit edited();
    event->accept();
}

void DocumentCanvas::sendMouse(int type, QMouseEvent *event, int count)
{
    if (!m_active)
        return;
    // On release Qt has already taken the button out of buttons(), so the released one is named by
    // button(). A move has no button() of its own and adds nothing.
    const Qt::MouseButtons held = type == MouseUp ? event->button() : event->buttons() | event->button();
    m_kit.mouse(type, toTwips(event->position().toPoint()), count, KeyTranslation::buttons(held),
                KeyTranslation::modifiers(event->modifiers()));
}

void DocumentCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // The count is kept for the release: a double click arrives as press, release, double click,
    // release and is sent with 1, 1, 2, 2.
    m_clicks = 1;
    sendMouse(MouseDown, event, m_clicks);
}

void DocumentCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    sendMouse(MouseUp, event, m_clicks);
}

void DocumentCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press within the double-click time selects a word in the kit.
    m_clicks = 2;
    sendMouse(MouseDown, event, m_clicks);
}

void DocumentCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Only drags are sent; plain hovering would flood the kit.
    if (event->buttons() != Qt::NoButton)
        sendMouse(MouseMove, event, 1);
}

// On false, QWidget passes Tab on to keyPressEvent().
bool DocumentCanvas::focusNextPrevChild(bool)
{
    // Tab belongs to the document (a table's next cell, an indent), not to focus moves.
    return false;
}
