#pragma once
// A rectangle as left, top, right, bottom in pixels; right and bottom are
// outside it, so a strip from 0 to R is R pixels wide.

#include <QtGlobal>

struct FrameRect
{
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
};
