#pragma once
// The red disc of the test clips (a red disc on green): what it looks like drawn, and where the
// clip's picture lies.

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>

inline bool isDisc(QColor c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

// The clip's green around the disc.
inline bool isClipGround(QColor c)
{
    return c.green() > 110 && c.red() < 80 && c.blue() < 80;
}

// The bounding box of the pixels that pass, null when none does.
template <typename Test>
QRect boxOf(const QImage &image, Test passes)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!passes(QColor(line[x])))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The disc's bounding box as drawn, null when there is none.
inline QRect discBox(const QImage &image)
{
    return boxOf(image, isDisc);
}

// The clip's picture as drawn (disc and ground), null when there is none.
inline QRect pictureBox(const QImage &image)
{
    return boxOf(image, [](QColor c) { return isDisc(c) || isClipGround(c); });
}

// Where a picture of the clip's shape lands when drawn as large as the area allows, centred.
inline QRect fittedIn(QSize clip, QRect area)
{
    QSize size = clip;
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRect fitted(QPoint(0, 0), size);
    fitted.moveCenter(area.center());
    return fitted;
}

// Whether the two boxes' edges lie within slack pixels of each other.
inline bool sameBox(QRect a, QRect b, int slack)
{
    return qAbs(a.left() - b.left()) <= slack && qAbs(a.right() - b.right()) <= slack
        && qAbs(a.top() - b.top()) <= slack && qAbs(a.bottom() - b.bottom()) <= slack;
}
