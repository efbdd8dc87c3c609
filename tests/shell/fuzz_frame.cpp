// Fuzz target: the frame arithmetic. Rules: any int for a size, radius, rectangle or
// triangle corner computes without overflow (UBSan watches) and paints nothing outside
// what it names; the outline stays within the window and within a screen, and for small
// windows is one centred run a row, mirrored, narrowing towards the edges, with the
// outermost row cut whenever the corner ellipse is three pixels or more each way.

#include "FuzzInput.h"
#include "shell/framing/OleColor.h"
#include "shell/framing/WindowFrame.h"

#include <QImage>
#include <QRegion>

#include <algorithm>

namespace {

// The checks take a pixel that differs from this fill as painted.
constexpr QRgb Untouched = 0xFFFF00FF;
constexpr int Side = 16;

// Either any int, or a small one (many cases live near zero).
int length(FuzzInput &in)
{
    // The remainder keeps the sign, so the small case spans -47 to 47: -100 % 48 gives -4.
    // Negative sizes are therefore tried near zero as well.
    const std::int32_t value = in.int32();
    return (in.byte() & 1) ? value % 48 : value;
}

// Gives the first x of the row that lies in the region, or -1 for a row with no pixel in it, which
// checkOutline rejects.
int insetOfRow(const QRegion &region, int y, int width)
{
    for (int x = 0; x < width; ++x) {
        if (region.contains(QPoint(x, y)))
            return x;
    }
    return -1;
}

void checkOutline(int W, int H, int R)
{
    const QRegion region = RoundWindowCorners(W, H, R);
    if (W <= 1 || H <= 1) {
        FUZZ_CHECK(region.isEmpty());
        return;
    }
    const QRect bounds = region.boundingRect();
    FUZZ_CHECK(bounds.left() >= 0 && bounds.top() >= 0);
    // right() and bottom() name the last pixel inside, so the outline covers at most W - 1 columns
    // and H - 1 rows: with W = 10 the last column is 8.
    FUZZ_CHECK(qint64(bounds.right()) < qint64(W) - 1 && qint64(bounds.bottom()) < qint64(H) - 1);
    FUZZ_CHECK(bounds.right() < 32767 && bounds.bottom() < 32767);
    // The row checks below probe pixel by pixel, so they run only for windows of up to 64 by 64.
    if (W > 64 || H > 64)
        return;

    const int width = W - 1;
    const int height = H - 1;
    const qint64 corner = std::max(R, 0);
    int outer = width;
    for (int y = 0; y < height; ++y) {
        const int inset = insetOfRow(region, y, width);
        // Leaves at least one pixel in the row: with width 9 the inset may be 4, which gives a run
        // of one.
        FUZZ_CHECK(inset >= 0 && 2 * inset < width);
        FUZZ_CHECK(region.contains(QRect(inset, y, width - 2 * inset, 1)));
        // The first pixel right of the mirrored run must be outside: with width 9 and inset 2 the
        // run is 2 to 6 and x = 7 is tested.
        FUZZ_CHECK(!region.contains(QPoint(width - inset, y)));
        FUZZ_CHECK(insetOfRow(region, height - 1 - y, width) == inset);
        // The top half is enough here, since the line above ties each row to its mirror in the
        // bottom half. Starting outer at the full width lets row 0 pass.
        if (y < height / 2) {
            FUZZ_CHECK(inset <= outer);
            outer = inset;
        }
    }
    // The corner ellipse cannot be wider or higher than the window. Doubling in 64 bits keeps a
    // huge R from overflowing; R = 1 gives 2, too small for a promise about the corner.
    if (std::min<qint64>(width, 2 * corner) >= 3 && std::min<qint64>(height, 2 * corner) >= 3)
        FUZZ_CHECK(!region.contains(QPoint(0, 0)));
}

QImage blank()
{
    QImage image(Side, Side, QImage::Format_RGB32);
    image.fill(Untouched);
    return image;
}

void checkRect(FuzzInput &in)
{
    const FrameRect rect{in.int32(), in.int32(), in.int32(), in.int32()};
    const auto direction = GradientDirection(in.byte() & 1);
    QImage image = blank();
    FillRectGradient(image, rect, in.uint32(), in.uint32(), direction);
    // The corners may come in either order, so they are sorted first. The right and bottom edges
    // are exclusive: 5 and 2 cover the columns 2, 3 and 4.
    const qint64 left = std::min(rect.left, rect.right);
    const qint64 right = std::max(rect.left, rect.right);
    const qint64 top = std::min(rect.top, rect.bottom);
    const qint64 bottom = std::max(rect.top, rect.bottom);
    const bool flat = direction == GradientDirection::Horizontal ? left == right : top == bottom;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const bool inside = !flat && x >= left && x < right && y >= top && y < bottom;
            FUZZ_CHECK((image.pixel(x, y) != Untouched) == inside);
        }
    }
}

void checkTriangle(FuzzInput &in)
{
    std::array<QPoint, 3> points;
    for (QPoint &p : points)
        p = QPoint(length(in), length(in));
    QImage image = blank();
    FillTriangleGradient(image, points, {in.uint32(), in.uint32(), in.uint32()});
    qint64 left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPoint &p : points) {
        left = std::min<qint64>(left, p.x());
        right = std::max<qint64>(right, p.x());
        top = std::min<qint64>(top, p.y());
        bottom = std::max<qint64>(bottom, p.y());
    }
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            // Tested one way only: a painted pixel must lie in the bounding box, edges included,
            // but a pixel in the box may well be outside the triangle and stay untouched.
            if (image.pixel(x, y) != Untouched)
                FUZZ_CHECK(x >= left && x <= right && y >= top && y <= bottom);
        }
    }
}

void checkColour(FuzzInput &in)
{
    const OleColor color = in.uint32();
    const qint32 rgb = TranslateOleColor(color);
    FUZZ_CHECK(rgb == -1 || (rgb >= 0 && rgb <= 0xFFFFFF));
    GradientVertex vertex;
    SetVertexColor(vertex, in.int32());
    // A channel may have bits set only above its low byte, as in 0x1200.
    FUZZ_CHECK((vertex.Red & 0xFF) == 0 && (vertex.Green & 0xFF) == 0 && (vertex.Blue & 0xFF) == 0);
    FUZZ_CHECK(vertex.Alpha == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    // One byte picks the check, which then reads its own arguments from the same input, so a
    // single input can run several checks in a row.
    while (in.left() > 0) {
        switch (in.byte() % 4) {
        case 0: {
            const int W = length(in);
            const int H = length(in);
            const int R = length(in);
            checkOutline(W, H, R);
            QImage image = blank();
            // The image is not examined afterwards: this call is run for its arithmetic, with W
            // and H free to exceed the 16-pixel image.
            PaintWindowFrame(image, in.uint32(), W, H, R);
            break;
        }
        case 1:
            checkRect(in);
            break;
        case 2:
            checkTriangle(in);
            break;
        default:
            checkColour(in);
            break;
        }
    }
    return 0;
}
