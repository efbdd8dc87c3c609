#include "shell/framing/WindowFrame.h"

#include <QList>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sizes and radii beyond a screen are taken as the largest one a window can have
// (the 16-bit pixel sizes of the system's window calls); a negative one as none.
constexpr int MaxExtent = 32767;

int onScreen(int length)
{
    return std::clamp(length, 0, MaxExtent);
}

// Triangle corners farther out than this are no window's; within it every edge value,
// and every edge value times a 16-bit channel, fits in 64 bits.
constexpr qint64 MaxTriangleCoordinate = qint64(1) << 22;

// Pixels cut from each row of the lower half of an ew x eh ellipse, from its
// middle row down. The integer stepping (after A. Zingl's rasteriser) gives
// the same pixels as the system's rounded-rectangle regions.
std::vector<int> lowerHalfInsets(int ew, int eh)
{
    const qint64 a = ew - 1;
    const qint64 b = eh - 1;
    const qint64 oddB = b % 2;
    const qint64 growX = 8 * b * b;
    const qint64 growY = 8 * a * a;
    qint64 stepX = 4 * b * b * (1 - a);
    qint64 stepY = 4 * a * a * (1 + oddB);
    qint64 err = stepX + stepY + a * a * oddB;

    std::vector<int> insets(static_cast<size_t>(eh - eh / 2), 0);
    // Every row keeps at least the middle pixel (two when the width is even).
    const int deepest = (ew - 1) / 2;
    int x = 0;
    size_t row = 0;
    while (x <= ew / 2) {
        const qint64 twice = 2 * err;
        if (twice >= stepX) {
            ++x;
            stepX += growX;
            err += stepX;
        }
        if (twice <= stepY) {
            ++row;
            stepY += growY;
            err += stepY;
            if (row < insets.size())
                insets[row] = std::min(x, deepest);
        }
    }
    // A narrow, tall ellipse runs out of columns before rows: the rows left are its tip.
    for (size_t tip = row + 1; tip < insets.size(); ++tip)
        insets[tip] = deepest;
    return insets;
}

struct Channels
{
    qint64 red, green, blue;
};

Channels channelsOf(OleColor color)
{
    GradientVertex v;
    SetVertexColor(v, TranslateOleColor(color));
    return {v.Red, v.Green, v.Blue};
}

void putPixel(QImage &image, int x, int y, const Channels &c)
{
    // The high byte of each 16-bit channel is the intensity.
    image.setPixel(x, y, qRgb(int(c.red >> 8), int(c.green >> 8), int(c.blue >> 8)));
}

qint64 edge(QPoint a, QPoint b, QPoint p)
{
    return (qint64(b.x()) - a.x()) * (qint64(p.y()) - a.y()) -
           (qint64(b.y()) - a.y()) * (qint64(p.x()) - a.x());
}

bool withinReach(QPoint p)
{
    return std::abs(qint64(p.x())) <= MaxTriangleCoordinate &&
           std::abs(qint64(p.y())) <= MaxTriangleCoordinate;
}

} // namespace

QRegion RoundWindowCorners(int W, int H, int R)
{
    // The system leaves the right column and the bottom row out.
    const int width = onScreen(W) - 1;
    const int height = onScreen(H) - 1;
    if (width <= 0 || height <= 0)
        return {};
    // The corner ellipse is cut down to the window where it is larger.
    const int ew = std::min(width, 2 * onScreen(R));
    const int eh = std::min(height, 2 * onScreen(R));
    if (ew < 2 || eh < 2)
        return QRegion(0, 0, width, height);

    const std::vector<int> lower = lowerHalfInsets(ew, eh);
    const int half = eh / 2;
    const int lastMiddleRow = height - eh + half; // rows half..lastMiddleRow are uncut
    auto insetOf = [&](int y) {
        if (y < half)
            return lower[size_t((eh - 1 - y) - half)]; // the top mirrors the bottom
        if (y > lastMiddleRow)
            return lower[size_t(y - (height - eh) - half)];
        return 0;
    };

    QList<QRect> rows;
    int y = 0;
    while (y < height) {
        const int inset = insetOf(y);
        int end = y + 1;
        while (end < height && insetOf(end) == inset)
            ++end;
        if (width - 2 * inset > 0)
            rows.append(QRect(inset, y, width - 2 * inset, end - y));
        y = end;
    }
    QRegion region;
    region.setRects(rows.constData(), int(rows.size()));
    return region;
}

void FillRectGradient(QImage &image, FrameRect rect, OleColor first, OleColor second,
                      GradientDirection direction)
{
    const Channels from = channelsOf(first);
    const Channels to = channelsOf(second);
    const bool horizontal = direction == GradientDirection::Horizontal;
    const qint64 start = horizontal ? rect.left : rect.top;
    const qint64 span =
        horizontal ? qint64(rect.right) - rect.left : qint64(rect.bottom) - rect.top;
    if (span == 0)
        return;

    // Clipped in 64 bits: the rectangle may reach past either end of int.
    const qint64 left = std::max<qint64>(std::min(rect.left, rect.right), 0);
    const qint64 top = std::max<qint64>(std::min(rect.top, rect.bottom), 0);
    const qint64 right = std::min<qint64>(std::max(rect.left, rect.right), image.width());
    const qint64 bottom = std::min<qint64>(std::max(rect.top, rect.bottom), image.height());
    for (qint64 y = top; y < bottom; ++y) {
        for (qint64 x = left; x < right; ++x) {
            const qint64 offset = (horizontal ? x : y) - start;
            putPixel(image, int(x), int(y),
                     {from.red + (to.red - from.red) * offset / span,
                      from.green + (to.green - from.green) * offset / span,
                      from.blue + (to.blue - from.blue) * offset / span});
        }
    }
}

void FillTriangleGradient(QImage &image, const std::array<QPoint, 3> &points,
                          const std::array<OleColor, 3> &colors)
{
    if (!std::all_of(points.begin(), points.end(), withinReach))
        return;
    // Wind the triangle so that inside points have positive edge values.
    std::array<QPoint, 3> p = points;
    std::array<Channels, 3> c = {channelsOf(colors[0]), channelsOf(colors[1]),
                                 channelsOf(colors[2])};
    qint64 area = edge(p[0], p[1], p[2]);
    if (area == 0)
        return; // a line has no inside
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(c[1], c[2]);
        area = -area;
    }

    // Pixels on a shared edge belong to one triangle or rectangle only: the
    // top and left edges are in, the bottom and right edges out, as with the
    // rectangle fills. Edge i is the one opposite vertex i.
    std::array<bool, 3> ownsEdge{};
    for (size_t i = 0; i < 3; ++i) {
        const QPoint a = p[(i + 1) % 3];
        const QPoint b = p[(i + 2) % 3];
        const QPoint third = p[i];
        if (a.y() == b.y())
            ownsEdge[i] = third.y() > a.y(); // the inside lies below: a top edge
        else {
            // The inside lies right of the edge: a left edge.
            const bool crossPositive =
                (qint64(third.x()) - a.x()) * (qint64(b.y()) - a.y()) >
                (qint64(third.y()) - a.y()) * (qint64(b.x()) - a.x());
            ownsEdge[i] = crossPositive == (b.y() > a.y());
        }
    }

    const QRect bounds = QRect(QPoint(std::min({p[0].x(), p[1].x(), p[2].x()}),
                                      std::min({p[0].y(), p[1].y(), p[2].y()})),
                               QPoint(std::max({p[0].x(), p[1].x(), p[2].x()}),
                                      std::max({p[0].y(), p[1].y(), p[2].y()})))
                             .intersected(image.rect());
    if (bounds.isEmpty())
        return;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const QPoint at(x, y);
            const std::array<qint64, 3> w = {edge(p[1], p[2], at), edge(p[2], p[0], at),
                                             edge(p[0], p[1], at)};
            bool inside = true;
            for (size_t i = 0; i < 3 && inside; ++i)
                inside = w[i] > 0 || (w[i] == 0 && ownsEdge[i]);
            if (!inside)
                continue;
            putPixel(image, x, y,
                     {(w[0] * c[0].red + w[1] * c[1].red + w[2] * c[2].red) / area,
                      (w[0] * c[0].green + w[1] * c[1].green + w[2] * c[2].green) / area,
                      (w[0] * c[0].blue + w[1] * c[1].blue + w[2] * c[2].blue) / area});
        }
    }
}

void PaintWindowFrame(QImage &image, OleColor back, int W, int H, int R)
{
    W = onScreen(W);
    H = onScreen(H);
    R = onScreen(R);
    if (W <= 1 || H <= 1)
        return; // no window inside to frame
    const OleColor light = FrameColorLight;
    const OleColor dark = FrameColorDark;
    using enum GradientDirection;

    FillRectGradient(image, {0, R, R, H - R}, light, back, Horizontal);
    FillRectGradient(image, {R, 0, W - R, R}, light, back, Vertical);
    FillRectGradient(image, {W - R, R, W, H - R}, back, dark, Horizontal);
    FillRectGradient(image, {R, H - R, W - R, H}, back, dark, Vertical);
    if (R <= 0)
        return;

    // Outer points on the tangent at 45 degrees to each corner's quarter circle.
    const int e = int(std::lround((std::sqrt(2.0) - 1.0) * R));
    FillTriangleGradient(image, {QPoint(R, -e), QPoint(-e, R), QPoint(R, R)}, {light, light, back});
    FillTriangleGradient(image, {QPoint(-e, H - R), QPoint(R, H + e), QPoint(R, H - R)},
                         {light, dark, back});
    FillTriangleGradient(image, {QPoint(W - R, H + e), QPoint(W + e, H - R), QPoint(W - R, H - R)},
                         {dark, dark, back});
    FillTriangleGradient(image, {QPoint(W + e, R), QPoint(W - R, -e), QPoint(W - R, R)},
                         {dark, light, back});
}
