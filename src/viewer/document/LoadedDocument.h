#pragma once
// What the office kit says of a document it has just loaded.

#include <QSize>

struct LoadedDocument
{
    int type = 0; // 0 text, 1 spreadsheet, 2 presentation, 3 drawing, 4 other
    QSize sizeTwips;
    int parts = 1;
    int part = 0;
};
