/*
 * Paints a strip of column or row headers from cells given in document pixels. setCells() stores
 * them with the scroll offset and asks for a repaint; paintEvent() then draws what shownCells()
 * finds in view.
 */
#include "viewer/document/SheetHeaderBar.h"

#include <QPainter>

SheetHeaderBar::SheetHeaderBar(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_orientation(orientation)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("columnHeader")
                                                : QStringLiteral("rowHeader"));
    // clicks stay with the sheet; the bar only shows where its rows and columns are
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SheetHeaderBar::setCells(const QList<SheetHeaders::Cell> &cells, int offset)
{
    m_cells = cells;
    m_offset = offset;
    update();
}

QRect SheetHeaderBar::rectOf(const SheetHeaders::Cell &cell) const
{
    // With offset 40, a column from 100 to 164 becomes x 60, width 64. Its right() is 123, the
    // bar's place for document pixel 163, the cell's last.
    const int start = cell.start - m_offset;
    const int length = cell.end - cell.start;
    return m_orientation == Qt::Horizontal ? QRect(start, 0, length, height())
                                           : QRect(0, start, width(), length);
}

QList<SheetHeaderBar::Shown> SheetHeaderBar::shownCells() const
{
    QList<Shown> shown;
    for (const SheetHeaders::Cell &cell : m_cells) {
        const QRect rect = rectOf(cell);
        // A partly visible cell keeps its full rectangle, so its label is centred on the whole
        // cell and moves with the scroll.
        if (rect.intersects(this->rect()))
            shown.append({cell.label, rect});
    }
    return shown;
}

void SheetHeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xf0, 0xf0, 0xf0));
    painter.setPen(QColor(0xb0, 0xb0, 0xb0));
    // the kit's grid line is a cell's last pixel; the header's line is drawn on the same one
    for (const Shown &cell : shownCells()) {
        const QRect r = cell.rect;
        if (m_orientation == Qt::Horizontal)
            painter.drawLine(r.right(), 0, r.right(), height() - 1);
        else
            painter.drawLine(0, r.bottom(), width() - 1, r.bottom());
    }
    // The closing line runs along the side facing the tiles: the bottom for columns, the right for
    // rows.
    if (m_orientation == Qt::Horizontal)
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    for (const Shown &cell : shownCells())
        painter.drawText(cell.rect, Qt::AlignCenter, cell.label);
}
