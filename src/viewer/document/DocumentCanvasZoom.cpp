// The document canvas's zoom and a spreadsheet's headers beside its tiles.

#include "viewer/document/DocumentCanvas.h"

#include "viewer/document/SheetHeaderBar.h"

#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

using namespace KitProtocol;

namespace {
// The zoom's steps under Ctrl and the wheel, in percent.
constexpr std::array ZoomSteps{25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

// The zoom is held as the twips one tile spans, so it runs against the percentage: 200 percent
// halves TileTwips and 50 percent doubles it.
int tileTwipsAt(int percent)
{
    return int(std::lround(double(TileTwips) * 100.0 / percent));
}
} // namespace

int DocumentCanvas::zoomPercent() const
{
    return int(std::lround(double(TileTwips) * 100.0 / m_tileTwips));
}

// Measures the canvas itself and not the viewport, whose width changes as the scroll bar comes and
// goes and would make the result swing.
int DocumentCanvas::fittingTileTwips() const
{
    const qint64 width = m_document.sizeTwips.width(), height = m_document.sizeTwips.height();
    // the widest zoom at which the page's pixels fit `across`
    const auto fitting = [width](int across) {
        // Rounding the twips per tile up makes the page a trifle smaller, never wider than the
        // room. A width below one pixel takes the smallest zoom and avoids a division by zero.
        return across < 1 ? MaxTileTwips : int((width * TileSize + across - 1) / across);
    };
    const int across = this->width() - 2 * frameWidth();
    int tileTwips = fitting(across);
    // a page taller than the frame brings the vertical scroll bar, which takes its width
    if (pixelsCeil(height, std::clamp(tileTwips, MinTileTwips, MaxTileTwips)) > this->height() - 2 * frameWidth())
        tileTwips = fitting(across - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                          verticalScrollBar()));
    return std::clamp(tileTwips, MinTileTwips, MaxTileTwips);
}

void DocumentCanvas::setZoom(int tileTwips, QPoint anchor)
{
    // Clamped before the comparison, so a further step at either limit changes nothing and keeps
    // the tiles on hand.
    tileTwips = std::clamp(tileTwips, MinTileTwips, MaxTileTwips);
    if (!m_active || tileTwips == m_tileTwips)
        return;
    // The pinned point must be turned into twips while m_tileTwips still holds the old zoom.
    const QPoint pinned = anchor + visibleArea().topLeft();
    const qint64 pinnedX = twipsAt(pinned.x(), m_tileTwips), pinnedY = twipsAt(pinned.y(), m_tileTwips);
    m_tileTwips = tileTwips;
    // tiles and headers on their way show the old zoom
    m_tilesFrom = m_kit.nextRequest();
    m_grid.reset(documentPixels());
    // The new range has to be in place before the values are set, or the bars would cut them to
    // the old one. With 300 scrolled and the anchor at 100, the point is at pixel 400; at double
    // zoom it is at 800, so the bar goes to 700. Near the document's edges the bars clamp and the
    // point may shift.
    updateScrollBars();
    horizontalScrollBar()->setValue(int(pixelsFloor(pinnedX, m_tileTwips)) - anchor.x());
    verticalScrollBar()->setValue(int(pixelsFloor(pinnedY, m_tileTwips)) - anchor.y());
    showHeaders();
    requestTiles();
    requestHeaders();
    viewport()->update();
}

void DocumentCanvas::zoomStep(int steps, QPoint anchor)
{
    // The unrounded percentage is compared with half a percent of slack, so a step already reached
    // is not picked again because of rounding. From a fitted 87.3, up takes 90 and down takes 75.
    const double percent = double(TileTwips) * 100.0 / m_tileTwips;
    int target = zoomPercent();
    if (steps > 0) {
        const auto next = std::find_if(ZoomSteps.begin(), ZoomSteps.end(),
                                       [percent](int step) { return step > percent + 0.5; });
        target = next == ZoomSteps.end() ? ZoomSteps.back() : *next;
    } else if (steps < 0) {
        const auto next = std::find_if(ZoomSteps.rbegin(), ZoomSteps.rend(),
                                       [percent](int step) { return step < percent - 0.5; });
        target = next == ZoomSteps.rend() ? ZoomSteps.front() : *next;
    }
    setZoom(tileTwipsAt(target), anchor);
    // Each further notch starts from the zoom the last one reached.
    if (steps > 1 || steps < -1)
        zoomStep(steps > 0 ? steps - 1 : steps + 1, anchor);
}

void DocumentCanvas::placeHeaders()
{
    const bool sheet = isSheet();
    m_columnHeader->setVisible(sheet);
    m_rowHeader->setVisible(sheet);
    QMargins margins;
    if (sheet) {
        const QFontMetrics metrics = m_rowHeader->fontMetrics();
        // Room for four digits at least keeps the margin steady while short row numbers scroll by;
        // longer labels widen it.
        int widest = metrics.horizontalAdvance(QStringLiteral("0000"));
        for (const SheetHeaders::Cell &row : std::as_const(m_headers.rows))
            widest = std::max(widest, metrics.horizontalAdvance(row.label));
        margins = QMargins(widest + 10, m_columnHeader->fontMetrics().height() + 6, 0, 0);
    }
    // New margins resize the viewport, which leads back here through resizeEvent(); leaving equal
    // margins alone ends that circle.
    if (viewportMargins() != margins)
        setViewportMargins(margins);
    if (!sheet)
        return;
    // Read after the margins are set, since they move the viewport.
    const QRect view = viewport()->geometry();
    m_columnHeader->setGeometry(view.left(), view.top() - margins.top(), view.width(), margins.top());
    m_rowHeader->setGeometry(view.left() - margins.left(), view.top(), margins.left(), view.height());
}

void DocumentCanvas::requestHeaders()
{
    if (!isSheet() || m_headersAsked != 0)
        return; // one at a time: its answer asks again when it falls short
    const QRect document(QPoint(0, 0), documentPixels());
    // Cut to the document, because a view larger than the sheet could never be covered by the
    // headers on hand.
    const QRect visible = visibleArea().intersected(document);
    if (visible.isEmpty())
        return;
    if (!m_headersStale && m_headers.tileTwips == m_tileTwips && m_headersArea.contains(visible))
        return;
    // a view's worth round what shows, so a scroll finds them on hand
    m_headersAsking = visible.adjusted(-visible.width(), -visible.height(), visible.width(), visible.height())
                          .intersected(document);
    // Cleared when asking, not when answered, so an edit made meanwhile sets it again and brings
    // another request.
    m_headersStale = false;
    m_headersAsked = m_kit.headers(m_headersAsking, m_tileTwips);
}

void DocumentCanvas::deliverHeaders(quint32 request, const SheetHeaders &headers)
{
    // showDocument() and clear() reset the awaited number, so an answer meant for an earlier
    // document does not match.
    if (!m_active || request != m_headersAsked)
        return;
    m_headersAsked = 0;
    // An answer of another zoom is thrown away, and the call at the end asks anew at the present
    // one.
    if (headers.tileTwips == m_tileTwips) {
        m_headers = headers;
        m_headersArea = m_headersAsking;
        placeHeaders();
        showHeaders();
    }
    requestHeaders();
}

// Needed after each scroll as well, as the cells are placed by the scroll offset.
void DocumentCanvas::showHeaders()
{
    if (!isSheet())
        return;
    const QRect visible = visibleArea();
    // headers of another zoom would stand beside the wrong cells
    const bool current = m_headers.tileTwips == m_tileTwips;
    m_columnHeader->setCells(current ? m_headers.columns : QList<SheetHeaders::Cell>{}, visible.x());
    m_rowHeader->setCells(current ? m_headers.rows : QList<SheetHeaders::Cell>{}, visible.y());
}

void DocumentCanvas::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !m_active) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // a touchpad sends the notch in pieces
    m_wheelRest += event->angleDelta().y();
    // The division drops the part notch, which is carried over: pieces of 50, 50 and 50 add up to
    // 150, giving one step at 120 and leaving 30. Downward turns work alike with negative numbers.
    const int steps = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0) {
        // Only a whole step ends the fitting to the width.
        m_fitWidth = false;
        zoomStep(steps, event->position().toPoint());
    }
    event->accept();
}
