#pragma once
// What a test reads off a document frame: its painted pixels, and waits for it.

#include "viewer/document/DocumentFrame.h"

#include <QImage>

#include <algorithm>

namespace FrameProbe {

// Pixels dark enough to be ink (text, lines), not paper or the frame's background.
inline int inkPixels(DocumentFrame &frame)
{
    const QImage image = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 100)
                ++ink;
    }
    return ink;
}

// Strongly coloured pixels. The test documents are black on white, so these come only
// from a tile that was never painted (whatever memory held before).
inline int colouredPixels(DocumentFrame &frame)
{
    const QImage image = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 80)
                ++coloured;
        }
    }
    return coloured;
}

} // namespace FrameProbe
