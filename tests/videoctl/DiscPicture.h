#pragma once
// The red disc of the test clips (a red disc on green): what it looks like drawn.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>

inline bool isDisc(QColor c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

// Its bounding box as drawn, null when there is none.
inline QRect discBox(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!isDisc(QColor(line[x])))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
