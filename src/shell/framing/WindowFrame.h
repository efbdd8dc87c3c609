#pragma once
// The rounded outline and shaded frame of a window, drawn into an image:
// light edges top and left, dark edges right and bottom, each blending into
// the background, with gradient corners. Callers pass W and H one larger
// than the window's inner size in pixels.

#include "shell/framing/FrameRect.h"
#include "shell/framing/OleColor.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <array>

enum class GradientDirection
{
    Horizontal = 0,
    Vertical = 1
};

// The outline of a rounded rectangle from (0, 0) to (W, H) with corner
// ellipses of 2R x 2R (cut down to the window where larger), rasterised as the
// system does: the right column and bottom row are left out, so the region
// spans W - 1 x H - 1 pixels. W, H and R are taken within 0..32767, the sizes a
// window can have.
QRegion RoundWindowCorners(int W, int H, int R);

// The four edge strips and, for R > 0, the four corner triangles. The inside
// is left as it is. W, H and R are taken within 0..32767; nothing is painted
// when W or H leaves no window inside.
void PaintWindowFrame(QImage &image, OleColor back, int W, int H, int R);

// Linear blend from the first colour at the rectangle's left (or top) edge
// towards the second at its right (or bottom) edge, per pixel on 16-bit
// channels. Pixels outside the image are skipped.
void FillRectGradient(QImage &image, FrameRect rect, OleColor first, OleColor second,
                      GradientDirection direction);

// Barycentric blend of three colours over a triangle whose edges belong to
// it. Pixels outside the image are skipped; a triangle with a corner more than
// 4194304 pixels out (beyond any screen) is not drawn.
void FillTriangleGradient(QImage &image, const std::array<QPoint, 3> &points,
                          const std::array<OleColor, 3> &colors);
