/*
 * Draws the splash background and the program icon in code, without image files. Both functions
 * start from a transparent image, return it unpainted when there is no area to draw in, and
 * otherwise layer their shapes from back to front before converting the result to a pixmap. The
 * helpers take positions as fractions of the rectangle they are given, so the motifs scale with
 * the picture. They leave their own pen and brush set on the painter, so whatever is drawn after
 * them must choose its own.
 */
#include "shell/startup/SplashPictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>

namespace {

const QColor Ivory(0xFB, 0xF8, 0xEC);
const QColor Parchment(0xEE, 0xE6, 0xCB);
const QColor Teal(0x1F, 0x52, 0x63);
const QColor DeepTeal(0x10, 0x2E, 0x39);
const QColor Gold(0xC9, 0xA2, 0x27);

// A few linked nodes: the library's "cloud network" motif.
void drawNetwork(QPainter &painter, const QRectF &area)
{
    // Fractions of area, with y growing downwards; links refers to these points by index, so
    // reordering them rewires the network.
    const std::array<QPointF, 7> nodes = {
        QPointF(0.05, 0.70), QPointF(0.25, 0.35), QPointF(0.45, 0.80), QPointF(0.60, 0.30),
        QPointF(0.78, 0.65), QPointF(0.95, 0.25), QPointF(0.88, 0.95)};
    const std::array<std::pair<int, int>, 9> links = {
        {{0, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {3, 5}, {4, 6}, {2, 4}}};
    auto at = [&](int i) {
        return QPointF(area.left() + nodes[size_t(i)].x() * area.width(),
                       area.top() + nodes[size_t(i)].y() * area.height());
    };
    // The links go first so that the dots cover their ends.
    painter.setPen(QPen(QColor(255, 255, 255, 55), 1.0));
    for (const auto &[a, b] : links)
        painter.drawLine(at(a), at(b));
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Radii are in painter units and do not scale with area: nodes 0, 3 and 6 get the larger
        // dot, and nodes with an odd index are fainter.
        const qreal r = i % 3 == 0 ? 3.0 : 2.2;
        painter.setBrush(QColor(255, 236, 160, i % 2 ? 120 : 170));
        painter.drawEllipse(at(int(i)), r, r);
    }
}

// An open book under a small cloud, drawn into a square of the given side.
void drawEmblem(QPainter &painter, const QRectF &square)
{
    // The width scales both axes, so a rectangle that is not square would not be filled as
    // intended by the fractions below.
    const qreal s = square.width();
    auto p = [&](qreal x, qreal y) { return QPointF(square.left() + x * s, square.top() + y * s); };

    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill); // the puffs overlap; no holes where they do
    cloud.addEllipse(QRectF(p(0.30, 0.12), p(0.52, 0.34)));
    cloud.addEllipse(QRectF(p(0.42, 0.06), p(0.68, 0.32)));
    cloud.addEllipse(QRectF(p(0.58, 0.14), p(0.76, 0.34)));
    cloud.addRoundedRect(QRectF(p(0.34, 0.22), p(0.72, 0.34)), 0.05 * s, 0.05 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 226, 130));
    painter.drawPath(cloud.simplified());

    // Each page runs from the top of the spine along a curve to the outer edge, down, and back
    // along a second curve to the foot of the spine. The right page mirrors the left, x becoming 1
    // - x (0.14 and 0.86), so a change to one needs the same change in the other.
    QPainterPath left;
    left.moveTo(p(0.50, 0.50));
    left.cubicTo(p(0.38, 0.42), p(0.24, 0.42), p(0.14, 0.46));
    left.lineTo(p(0.14, 0.84));
    left.cubicTo(p(0.24, 0.80), p(0.38, 0.80), p(0.50, 0.88));
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(p(0.50, 0.50));
    right.cubicTo(p(0.62, 0.42), p(0.76, 0.42), p(0.86, 0.46));
    right.lineTo(p(0.86, 0.84));
    right.cubicTo(p(0.76, 0.80), p(0.62, 0.80), p(0.50, 0.88));
    right.closeSubpath();
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(left);
    painter.setBrush(QColor(236, 242, 244));
    painter.drawPath(right);
    // The spine and text lines scale with the emblem but stay at least one unit wide: a side of
    // 200 gives 4, while a side of 32 would give 0.64 and is raised to 1.
    painter.setPen(QPen(QColor(31, 82, 99, 150), std::max(1.0, s * 0.02)));
    painter.drawLine(p(0.50, 0.52), p(0.50, 0.86));
    // The text lines dip by 0.02 towards the spine on both pages.
    for (qreal y : {0.58, 0.66, 0.74}) {
        painter.drawLine(p(0.20, y), p(0.42, y + 0.02));
        painter.drawLine(p(0.58, y + 0.02), p(0.80, y));
    }
}

} // namespace

// The border of frameWidth pixels stays transparent. The split is taken from the full height, not
// the inner one: at height 300 and frameWidth 10 it lies at 126, leaving 116 rows above it and 164
// below.
QPixmap splashBackground(QSize size, int frameWidth)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF inner =
        QRectF(image.rect()).adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    if (inner.isEmpty())
        return QPixmap::fromImage(image);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The light upper part carries the status line, the dark lower part the slogan.
    const qreal split = size.height() * 0.42;
    QRectF upper(inner.left(), inner.top(), inner.width(), split - inner.top());
    QRectF lower(inner.left(), split, inner.width(), inner.bottom() - split);

    QLinearGradient light(upper.topLeft(), upper.bottomLeft());
    light.setColorAt(0, Ivory);
    light.setColorAt(1, Parchment);
    painter.fillRect(upper, light);

    QLinearGradient dark(lower.topLeft(), lower.bottomLeft());
    dark.setColorAt(0, Teal);
    dark.setColorAt(1, DeepTeal);
    painter.fillRect(lower, dark);

    // A soft glow on the dark part, behind the slogan.
    QRadialGradient glow(QPointF(lower.left() + lower.width() * 0.30, lower.top()),
                         lower.width() * 0.45);
    // Past the radius the last stop, with alpha 0, continues, so the rest of the dark part is
    // unchanged. The centre lies on the split and the fill covers only the lower part, so just the
    // lower half of the glow shows.
    glow.setColorAt(0, QColor(120, 190, 200, 70));
    glow.setColorAt(1, QColor(120, 190, 200, 0));
    painter.fillRect(lower, glow);

    drawNetwork(painter,
                QRectF(lower.left() + lower.width() * 0.62, lower.top() + lower.height() * 0.42,
                       lower.width() * 0.34, lower.height() * 0.48));

    // A gold rule where the two parts meet.
    painter.setPen(QPen(Gold, 1.5));
    painter.drawLine(QPointF(inner.left(), split), QPointF(inner.right(), split));
    // A thin light line just above the gold one gives it a raised edge.
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    painter.drawLine(QPointF(inner.left(), split - 1.5), QPointF(inner.right(), split - 1.5));
    // Painting must be finished before the image is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap programIcon(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size.isEmpty())
        return QPixmap::fromImage(image);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is kept free on each side for the outline, which is centred on the edge of the
    // shape and so reaches half its width outside.
    const QRectF bounds = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    const qreal radius = std::min(bounds.width(), bounds.height()) * 0.22;
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, QColor(0x2E, 0x86, 0x98));
    fill.setColorAt(1, QColor(0x12, 0x3C, 0x49));
    painter.setPen(QPen(Gold, std::max(1.0, bounds.height() * 0.03)));
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, radius, radius);

    // The shorter side decides, so the emblem stays square and centred in an oblong icon: 48 x 32
    // gives bounds of 46 x 30 and a side of 27.6.
    const qreal side = std::min(bounds.width(), bounds.height()) * 0.92;
    drawEmblem(painter,
               QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side));
    painter.end();
    return QPixmap::fromImage(image);
}
