#pragma once
// A spreadsheet's column letters and row numbers over part of the sheet, where the kit
// places them: pixels of the document at the zoom they were asked for.

#include "viewer/document/KitProtocol.h"

#include <QList>
#include <QString>

struct SheetHeaders
{
    struct Cell
    {
        QString label;
        int start = 0; // pixels; the cell ends where the next one starts
        int end = 0;
    };
    int tileTwips = KitProtocol::TileTwips;
    QList<Cell> columns;
    QList<Cell> rows;
};
