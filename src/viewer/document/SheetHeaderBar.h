#pragma once
// One of a spreadsheet's two header bars beside the tiles: the column letters above them or
// the row numbers to their left, drawn where the kit places each row and column.

#include "viewer/document/SheetHeaders.h"

#include <QRect>
#include <QWidget>

class SheetHeaderBar : public QWidget
{
    Q_OBJECT

public:
    SheetHeaderBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    // cells in document pixels; offset: the document pixel at the bar's start (the scroll)
    void setCells(const QList<SheetHeaders::Cell> &cells, int offset);

    struct Shown
    {
        QString label;
        QRect rect; // in the bar
    };
    // The cells the bar shows now, each where it is drawn.
    QList<Shown> shownCells() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect rectOf(const SheetHeaders::Cell &cell) const;

    Qt::Orientation m_orientation;
    QList<SheetHeaders::Cell> m_cells;
    int m_offset = 0;
};
