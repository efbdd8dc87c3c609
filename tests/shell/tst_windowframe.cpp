/*
 * Checks the outline of a window with rounded corners, the shaded frame painted along it, and the
 * colour conversions and gradient fills that go with it. The painting tests fill an image with a
 * marker colour, call the painter and compare pixels with a small model of the blend kept here,
 * which shows both wrong colours and pixels painted out of bounds. The outline tests compare the
 * region row by row with an ellipse. The last tables push sizes, radii and points to the limits of
 * int, and expect an ordinary result or nothing.
 */
#include "shell/framing/WindowFrame.h"

#include <QTest>

#include <array>
#include <climits>
#include <cmath>

Q_DECLARE_METATYPE(FrameRect)
using TrianglePoints = std::array<QPoint, 3>;
// The alias is needed because the comma in std::array<QPoint, 3> would split the macro's argument
// in two.
Q_DECLARE_METATYPE(TrianglePoints)

namespace {

constexpr QRgb Untouched = 0xFFFF00FF; // magenta: what the frame must not paint
// OLE colours keep red in the low byte and blue in the third, so this is 0x00C8D0D4, the same
// colour as BackRgb below.
constexpr OleColor Back = 212u | (208u << 8) | (200u << 16);

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Untouched);
    return image;
}

// One channel of the rectangle blend: the 16-bit value from + (to - from) * k / n.
int blend(int from, int to, qint64 k, qint64 n)
{
    // With from 255, to 212 and k/n 5/10, this is 65280 - 11008 * 5 / 10 = 59776, and 59776 >> 8 =
    // 233. The 64-bit k keeps the product in range when a rectangle spans nearly the whole of int.
    return int((from * 256 + (to * 256 - from * 256) * k / n) >> 8);
}

QRgb blendRgb(QRgb from, QRgb to, qint64 k, qint64 n)
{
    return qRgb(blend(qRed(from), qRed(to), k, n), blend(qGreen(from), qGreen(to), k, n),
                blend(qBlue(from), qBlue(to), k, n));
}

const QRgb White = qRgb(255, 255, 255);
const QRgb Dark = qRgb(65, 65, 65);
const QRgb BackRgb = qRgb(212, 208, 200);

// Pixels cut from each of the first ten rows of a 20 x 20 corner ellipse.
constexpr std::array<int, 10> CornerInsets = {7, 5, 4, 3, 2, 1, 1, 0, 0, 0};

} // namespace

// The usual window here is 393 x 183 with radius 10. The frame is painted over that full size,
// while the outline is one column and one row smaller, 392 x 182, so the last painted column and
// row lie outside the outline.
class TestWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void translateOleColor_data();
    void translateOleColor();
    void setVertexColor_data();
    void setVertexColor();
    void regionCutsTheCorners();
    void regionLeavesOutRightColumnAndBottomRow_data();
    void regionLeavesOutRightColumnAndBottomRow();
    void frameStripsAndTriangles();
    void frameWithoutRadius();
    void systemBackgroundIsTranslatedFirst();
    void untranslatableColourPaintsWhite();
    void rectGradientCoversItsRectangleOnly_data();
    void rectGradientCoversItsRectangleOnly();
    void triangleIsClippedToTheImage();
    void outlineForEveryRadius_data();
    void outlineForEveryRadius();
    void extremeOutlinesStayOnAScreen_data();
    void extremeOutlinesStayOnAScreen();
    void extremeSizesPaintTheSameCorner_data();
    void extremeSizesPaintTheSameCorner();
    void triangleBeyondAnyScreenIsNotDrawn_data();
    void triangleBeyondAnyScreenIsNotDrawn();
};

// The top byte tells the kinds apart: 00 for a plain colour, 80 for a system colour index, 01 for
// a palette index, 02 for a palette-relative colour. What cannot be resolved gives -1, which
// cannot be mistaken for a colour because colours use 24 bits.
void TestWindowFrame::translateOleColor_data()
{
    QTest::addColumn<OleColor>("color");
    QTest::addColumn<qint32>("rgb");
    QTest::newRow("rgb value") << OleColor(0x00123456) << qint32(0x123456);
    QTest::newRow("black") << OleColor(0) << qint32(0);
    QTest::newRow("window background") << OleColor(0x80000005) << qint32(0xFFFFFF);
    QTest::newRow("button face") << OleColor(0x8000000F) << qint32(0xF0F0F0);
    QTest::newRow("tool tip background") << OleColor(0x80000018) << qint32(0xE1FFFF);
    QTest::newRow("unused system index") << OleColor(0x80000019) << qint32(-1);
    QTest::newRow("system index past the end") << OleColor(0x8000001F) << qint32(-1);
    QTest::newRow("palette index without a palette") << OleColor(0x01000003) << qint32(-1);
    QTest::newRow("palette-relative rgb") << OleColor(0x02112233) << qint32(0x112233);
    QTest::newRow("malformed") << OleColor(0x7F000000) << qint32(-1);
}

void TestWindowFrame::translateOleColor()
{
    QFETCH(OleColor, color);
    QFETCH(qint32, rgb);
    QCOMPARE(TranslateOleColor(color), rgb);
}

void TestWindowFrame::setVertexColor_data()
{
    QTest::addColumn<qint32>("rgb");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("black") << 0 << 0 << 0 << 0;
    QTest::newRow("channels in the high byte") << 0x123456 << 0x5600 << 0x3400 << 0x1200;
    QTest::newRow("frame dark") << qint32(FrameColorDark) << 0x4100 << 0x4100 << 0x4100;
    // As a 32-bit number -1 has all bits set, so its three low bytes each read as 0xFF, the same
    // as white.
    QTest::newRow("untranslatable is white") << -1 << 0xFF00 << 0xFF00 << 0xFF00;
}

void TestWindowFrame::setVertexColor()
{
    QFETCH(qint32, rgb);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    // The channels start at 1 so that the black row proves they were overwritten; x, y and alpha
    // must come out as they went in.
    GradientVertex v{3, 4, 1, 1, 1, 0};
    SetVertexColor(v, rgb);
    QCOMPARE(int(v.Red), red);
    QCOMPARE(int(v.Green), green);
    QCOMPARE(int(v.Blue), blue);
    QCOMPARE(int(v.Alpha), 0);
    QCOMPARE(v.x, 3);
    QCOMPARE(v.y, 4);
}

void TestWindowFrame::regionCutsTheCorners()
{
    const QRegion region = RoundWindowCorners(393, 183, 10);
    QCOMPARE(region.boundingRect(), QRect(0, 0, 392, 182));

    // Every row of every corner, against the system's 20 x 20 corner ellipse.
    for (int row = 0; row < int(CornerInsets.size()); ++row) {
        const int cut = CornerInsets[size_t(row)];
        // Row 0 and its mirror, row 181, have a cut of 7: pixels 7 and 384 are inside, 6 and 385
        // outside.
        for (int y : {row, 181 - row}) {
            const QByteArray where = "row " + QByteArray::number(y);
            QVERIFY2(region.contains(QPoint(cut, y)), where);
            QVERIFY2(region.contains(QPoint(391 - cut, y)), where);
            if (cut > 0) {
                QVERIFY2(!region.contains(QPoint(cut - 1, y)), where);
                QVERIFY2(!region.contains(QPoint(392 - cut, y)), where);
            }
        }
    }
    QVERIFY(region.contains(QRect(0, 7, 392, 168)));
}

void TestWindowFrame::regionLeavesOutRightColumnAndBottomRow_data()
{
    QTest::addColumn<int>("radius");
    QTest::newRow("rounded") << 10;
    QTest::newRow("square") << 0;
    QTest::newRow("one pixel radius is square") << 1;
}

void TestWindowFrame::regionLeavesOutRightColumnAndBottomRow()
{
    QFETCH(int, radius);
    const QRegion region = RoundWindowCorners(393, 183, radius);
    QVERIFY(region.contains(QPoint(391, 90)));
    QVERIFY(!region.contains(QPoint(392, 90)));
    QVERIFY(region.contains(QPoint(200, 181)));
    QVERIFY(!region.contains(QPoint(200, 182)));
    if (radius < 2) {
        QCOMPARE(region, QRegion(0, 0, 392, 182));
        QVERIFY(region.contains(QPoint(0, 0)));
        QVERIFY(region.contains(QPoint(391, 181)));
    }
}

void TestWindowFrame::frameStripsAndTriangles()
{
    QImage image = blankImage(393, 183);
    PaintWindowFrame(image, Back, 393, 183, 10);

    // Left strip: x 0..9, y 10..172, white at the outer edge blending to the background.
    for (int y : {10, 90, 172}) {
        for (int x = 0; x < 10; ++x)
            QCOMPARE(image.pixel(x, y), blendRgb(White, BackRgb, x, 10));
        QCOMPARE(image.pixel(10, y), Untouched);
    }
    // Top strip: x 10..382, y 0..9; bottom strip from the background to dark.
    for (int y = 0; y < 10; ++y) {
        QCOMPARE(image.pixel(10, y), blendRgb(White, BackRgb, y, 10));
        QCOMPARE(image.pixel(382, y), blendRgb(White, BackRgb, y, 10));
        QCOMPARE(image.pixel(200, 173 + y), blendRgb(BackRgb, Dark, y, 10));
    }
    QCOMPARE(image.pixel(200, 10), Untouched);
    // Row 182 is the tenth of ten, so k is 9, not 10: red is 79 there, still short of the 65 in
    // Dark.
    QCOMPARE(image.pixel(200, 182), blendRgb(BackRgb, Dark, 9, 10));
    // Right strip: x 383..392 from the background to dark at the outer edge.
    QCOMPARE(image.pixel(383, 90), BackRgb);
    QCOMPARE(image.pixel(392, 90), blendRgb(BackRgb, Dark, 9, 10));
    QCOMPARE(image.pixel(382, 90), Untouched);

    // Top-left triangle (10,-4) light, (-4,10) light, (10,10) back: its
    // outer edge x + y = 6 is white, its inside blends towards the background.
    for (int x = 0; x <= 6; ++x)
        QCOMPARE(image.pixel(x, 6 - x), White);
    QCOMPARE(image.pixel(2, 2), Untouched); // outside the triangle
    // (5,5) lies 4/14 of the way from the outer edge to the centre.
    QCOMPARE(image.pixel(5, 5), blendRgb(White, BackRgb, 4, 14));
    // 9 + 9 = 18 is 12 past the outer edge's sum of 6, and the inner corner's 10 + 10 = 20 is 14
    // past it, hence 12/14.
    QCOMPARE(image.pixel(9, 9), blendRgb(White, BackRgb, 12, 14));

    // The other corners blend to dark at their outer tips.
    // Points on an edge from the centre (back) to one outer tip blend two colours.
    QCOMPARE(image.pixel(383, 0), blendRgb(BackRgb, White, 10, 14));  // top right, up to light
    // The inner corner is (383,173) and the outer tip lies 14 rows further down, so row 181 is
    // 8/14 of the way.
    QCOMPARE(image.pixel(383, 181), blendRgb(BackRgb, Dark, 8, 14));  // bottom right
    QCOMPARE(image.pixel(5, 173), blendRgb(BackRgb, White, 5, 14));   // bottom left, left to light
    QVERIFY(qGray(image.pixel(1, 175)) > qGray(image.pixel(6, 181))); // light above, dark below

    // Every visible pixel of the frame band is painted: no holes where the
    // strips and the triangles meet, and nothing inside the band.
    const QRegion visible = RoundWindowCorners(393, 183, 10);
    const QRect inside(10, 10, 373, 163);
    for (int y = 0; y < 182; ++y) {
        for (int x = 0; x < 392; ++x) {
            if (!visible.contains(QPoint(x, y)))
                continue;
            const bool painted = image.pixel(x, y) != Untouched;
            // The two sides must differ: a pixel of the band has to be painted, and one inside it
            // has to be left alone. Corner pixels beyond the outline are skipped above, since the
            // triangles leave some of them bare, such as (2,2).
            QVERIFY2(painted != inside.contains(x, y),
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

// The strips are as wide as the radius, so a radius of 0 must leave the image as it was.
void TestWindowFrame::frameWithoutRadius()
{
    QImage image = blankImage(393, 183);
    PaintWindowFrame(image, Back, 393, 183, 0);
    QCOMPARE(image, blankImage(393, 183));
}

void TestWindowFrame::systemBackgroundIsTranslatedFirst()
{
    QImage bySystem = blankImage(393, 183);
    PaintWindowFrame(bySystem, SystemButtonFaceColor, 393, 183, 10);
    QImage byValue = blankImage(393, 183);
    PaintWindowFrame(byValue, 0xF0F0F0, 393, 183, 10);

    // Column 383 is the first of the right strip, where k is 0, so it shows the background
    // unmixed.
    QCOMPARE(bySystem.pixel(383, 90), qRgb(240, 240, 240));
    QCOMPARE(bySystem, byValue);
}

void TestWindowFrame::untranslatableColourPaintsWhite()
{
    QImage image = blankImage(393, 183);
    // Index 25 has no colour, so the conversion gives -1, which paints as white. The three pixels
    // sit in strips where the background colour would otherwise show, pure or nearly so.
    PaintWindowFrame(image, SystemColor(25), 393, 183, 10);
    QCOMPARE(image.pixel(383, 90), White);
    QCOMPARE(image.pixel(9, 90), White);
    QCOMPARE(image.pixel(200, 173), White);
}

void TestWindowFrame::rectGradientCoversItsRectangleOnly_data()
{
    QTest::addColumn<FrameRect>("rect");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QRect>("painted");
    // Right and bottom are exclusive: 2 to 7 by 3 to 5 covers 5 x 2 pixels.
    QTest::newRow("horizontal") << FrameRect{2, 3, 7, 5} << 0 << QRect(2, 3, 5, 2);
    QTest::newRow("vertical") << FrameRect{2, 3, 7, 5} << 1 << QRect(2, 3, 5, 2);
    QTest::newRow("empty width") << FrameRect{4, 3, 4, 8} << 0 << QRect();
    QTest::newRow("clipped at the top left") << FrameRect{-5, -5, 3, 3} << 0 << QRect(0, 0, 3, 3);
    QTest::newRow("clipped at the bottom right")
        << FrameRect{6, 6, 20, 20} << 1 << QRect(6, 6, 4, 4);
    QTest::newRow("outside") << FrameRect{12, 0, 20, 5} << 0 << QRect();
    // From here on the edges reach the ends of int. INT_MAX - INT_MIN does not fit an int, and
    // neither does x - INT_MIN for an x of 0 or more.
    QTest::newRow("no width, far left") << FrameRect{INT_MIN, 0, INT_MIN, 5} << 1 << QRect();
    QTest::newRow("far left") << FrameRect{INT_MIN, 0, INT_MIN + 3, 5} << 1 << QRect();
    QTest::newRow("no height, far above") << FrameRect{0, INT_MIN, 5, INT_MIN} << 0 << QRect();
    QTest::newRow("far right") << FrameRect{INT_MAX - 3, 0, INT_MAX, 5} << 0 << QRect();
    // The span is 4294967295 and x = 0 lies 2147483648 steps in, about halfway, so the ten visible
    // columns all have grey 127.
    QTest::newRow("every coordinate")
        << FrameRect{INT_MIN, 0, INT_MAX, 5} << 0 << QRect(0, 0, 10, 5);
    // Top and bottom are swapped. The gradient still starts at top, so k and the span are both
    // negative in the check and their quotient is positive; row 0 again gives grey 127.
    QTest::newRow("every coordinate, upwards")
        << FrameRect{0, INT_MAX, 4, INT_MIN} << 1 << QRect(0, 0, 4, 10);
}

void TestWindowFrame::rectGradientCoversItsRectangleOnly()
{
    QFETCH(FrameRect, rect);
    QFETCH(int, direction);
    QFETCH(QRect, painted);
    QImage image = blankImage(10, 10);
    const auto dir = GradientDirection(direction);
    FillRectGradient(image, rect, 0x000000, 0xFFFFFF, dir);

    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!painted.contains(x, y)) {
                QCOMPARE(pixel, Untouched);
                continue;
            }
            // Black at the first edge, growing one step per pixel across the rectangle.
            const qint64 span = dir == GradientDirection::Horizontal
                                    ? qint64(rect.right) - rect.left
                                    : qint64(rect.bottom) - rect.top;
            const qint64 k = dir == GradientDirection::Horizontal ? qint64(x) - rect.left
                                                                  : qint64(y) - rect.top;
            QCOMPARE(pixel, blendRgb(qRgb(0, 0, 0), White, k, span));
        }
    }
}

void TestWindowFrame::triangleIsClippedToTheImage()
{
    QImage image = blankImage(30, 30);
    // A triangle mostly off the image: only its part inside is painted, and
    // its right-hand edge x + y = 20 belongs to its neighbour.
    FillTriangleGradient(image, {QPoint(-10, -10), QPoint(30, -10), QPoint(-10, 30)},
                         {0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
    QCOMPARE(image.pixel(0, 0), White);
    QCOMPARE(image.pixel(0, 19), White);
    QCOMPARE(image.pixel(0, 20), Untouched);
    QCOMPARE(image.pixel(9, 10), White);
    QCOMPARE(image.pixel(10, 10), Untouched);
    QCOMPARE(image.pixel(29, 29), Untouched);

    QImage untouched = blankImage(20, 20);
    // This triangle lies wholly off the image, and the next has its three points on one line and
    // so no area. Neither may paint.
    FillTriangleGradient(untouched, {QPoint(30, 30), QPoint(40, 30), QPoint(30, 40)}, {0, 0, 0});
    FillTriangleGradient(untouched, {QPoint(1, 1), QPoint(5, 5), QPoint(9, 9)}, {0, 0, 0});
    QCOMPARE(untouched, blankImage(20, 20));
}

namespace {
// Pixels cut from the left of row y, or -1 when the row holds no pixel.
int insetOfRow(const QRegion &region, int y, int width)
{
    for (int x = 0; x < width; ++x) {
        if (region.contains(QPoint(x, y)))
            return x;
    }
    return -1;
}
} // namespace

// The corner ellipses are 2R x 2R, cut down to the window where it is smaller; the
// outline follows them row by row, whatever the radius.
void TestWindowFrame::outlineForEveryRadius_data()
{
    // W and H are window sizes; the outline is one less each way, so W = 4 gives three pixels
    // across.
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("R");
    QTest::newRow("splash") << 393 << 183 << 10;
    QTest::newRow("narrow, radius past half the width") << 4 << 9 << 4;
    QTest::newRow("narrow, even width") << 5 << 9 << 4;
    QTest::newRow("flat, radius past half the height") << 9 << 4 << 4;
    QTest::newRow("tall") << 4 << 60 << 30;
    QTest::newRow("radius past half the height") << 393 << 183 << 100;
    QTest::newRow("radius past half the width") << 393 << 183 << 300;
    QTest::newRow("circle") << 13 << 13 << 6;
    QTest::newRow("three pixels") << 4 << 4 << 10;
}

void TestWindowFrame::outlineForEveryRadius()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, R);
    const int width = W - 1;
    const int height = H - 1;
    const QRegion region = RoundWindowCorners(W, H, R);
    QCOMPARE(region.boundingRect(), QRect(0, 0, width, height));

    // Half axes of the corner ellipse, held to the outline. In the first narrow row they are 3 / 2
    // = 1.5 and 8 / 2 = 4. 2 * R must fit an int here, so the largest radii have a test of their
    // own.
    const double rx = std::min(width, 2 * R) / 2.0;
    const double ry = std::min(height, 2 * R) / 2.0;
    int outer = width; // the inset of the row before, walking in from the top
    for (int y = 0; y < height; ++y) {
        const QByteArray where = "row " + QByteArray::number(y);
        const int inset = insetOfRow(region, y, width);
        QVERIFY2(inset >= 0, where);
        // One run of pixels, centred, mirrored top to bottom.
        QVERIFY2(region.contains(QRect(inset, y, width - 2 * inset, 1)), where);
        QVERIFY2(!region.contains(QPoint(width - inset, y)), where);
        QCOMPARE(insetOfRow(region, height - 1 - y, width), inset);
        if (y < height / 2) {
            QVERIFY2(inset <= outer, where);
            outer = inset;
        }
        // Within a pixel of the ellipse through the pixel centres.
        const int fromEdge = std::min(y, height - 1 - y);
        // Distance of the pixel centre from the middle line of the corner ellipse, or 0 in the
        // straight part between the corners.
        const double dy = std::max(0.0, ry - (fromEdge + 0.5));
        const double chord = ry > 0 ? rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry))) : rx;
        // First pixel whose centre is on or inside the curve. With R = 10 and y = 0 in the splash
        // row, dy is 9.5 and chord about 3.12, and 10 - 3.12 - 0.5 = 6.38 rounds up to 7, the
        // first value in CornerInsets.
        const int ideal = int(std::ceil(rx - chord - 0.5));
        const QByteArray detail = where + " inset " + QByteArray::number(inset) + " ideal " +
                                  QByteArray::number(ideal);
        QVERIFY2(std::abs(inset - ideal) <= 1, detail.constData());
    }
    // With a corner of three pixels or more each way, the outermost row is cut.
    if (rx >= 1.5 && ry >= 1.5)
        QVERIFY(!region.contains(QPoint(0, 0)));
}

void TestWindowFrame::extremeOutlinesStayOnAScreen_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("R");
    QTest::addColumn<QRegion>("expected");
    // Window sizes are held to 32767, which makes the outline at most 32766 wide. The expected
    // regions with rounded corners come from the same function with smaller input, so these rows
    // prove that the limits agree; the shape itself is checked by outlineForEveryRadius.
    QTest::newRow("widest int") << INT_MAX << 100 << 10
                                << RoundWindowCorners(32767, 100, 10);
    QTest::newRow("largest int everywhere")
        << INT_MAX << INT_MAX << INT_MAX << RoundWindowCorners(32767, 32767, 32767);
    // At radius 196 the ellipse is already 392 wide, the whole outline, so a larger radius changes
    // nothing.
    QTest::newRow("radius of the largest int")
        << 393 << 183 << INT_MAX << RoundWindowCorners(393, 183, 196);
    // 2 * 2^30 is 2^31, one more than INT_MAX.
    QTest::newRow("radius whose double is past int") << 393 << 183 << (1 << 30)
                                                     << RoundWindowCorners(393, 183, 196);
    QTest::newRow("negative radius") << 393 << 183 << -10 << QRegion(0, 0, 392, 182);
    QTest::newRow("smallest int radius") << 393 << 183 << INT_MIN << QRegion(0, 0, 392, 182);
    QTest::newRow("smallest int width") << INT_MIN << 183 << 10 << QRegion();
    QTest::newRow("smallest int everywhere") << INT_MIN << INT_MIN << INT_MIN << QRegion();
}

void TestWindowFrame::extremeOutlinesStayOnAScreen()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, R);
    QFETCH(QRegion, expected);
    const QRegion region = RoundWindowCorners(W, H, R);
    QCOMPARE(region, expected);
    if (!expected.isEmpty())
        QVERIFY(expected.boundingRect().right() < 32767);
}

// The top-left corner of a frame depends on the radius only: a window too large
// for any screen paints it as a large one does, and nothing else.
void TestWindowFrame::extremeSizesPaintTheSameCorner_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::newRow("largest int") << INT_MAX << INT_MAX;
    // Adding the radius to this size still fits an int; with the row above it does not.
    QTest::newRow("largest int, less the radius") << INT_MAX - 10 << INT_MAX - 10;
    QTest::newRow("past the largest screen") << (1 << 20) << (1 << 24);
    QTest::newRow("wide and flat") << INT_MAX << 100;
}

void TestWindowFrame::extremeSizesPaintTheSameCorner()
{
    QFETCH(int, W);
    QFETCH(int, H);
    // In a 100 x 100 window the right and bottom strips begin at 90, so a 40 x 40 image sees just
    // the top-left corner and the strips next to it.
    QImage expected = blankImage(40, 40);
    PaintWindowFrame(expected, Back, 100, 100, 10);
    QImage image = blankImage(40, 40);
    PaintWindowFrame(image, Back, W, H, 10);
    QCOMPARE(image, expected);
}

void TestWindowFrame::triangleBeyondAnyScreenIsNotDrawn_data()
{
    QTest::addColumn<TrianglePoints>("points");
    QTest::addColumn<bool>("drawn");
    using Points = TrianglePoints;
    // Large but still drawn: it covers the whole 30 x 30 image, which must come out white. The
    // rows below reach the ends of int and must be skipped, although they overlap the image too.
    QTest::newRow("four million pixels across")
        << Points{QPoint(-4000000, -10), QPoint(4000000, -10), QPoint(0, 4000000)} << true;
    QTest::newRow("a vertex at the smallest int")
        << Points{QPoint(INT_MIN, 0), QPoint(0, 10), QPoint(10, 0)} << false;
    QTest::newRow("every corner of int")
        << Points{QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MIN), QPoint(0, INT_MAX)} << false;
    QTest::newRow("far below") << Points{QPoint(0, 0), QPoint(20, 0), QPoint(10, INT_MAX)}
                               << false;
}

void TestWindowFrame::triangleBeyondAnyScreenIsNotDrawn()
{
    QFETCH(TrianglePoints, points);
    QFETCH(bool, drawn);
    QImage image = blankImage(30, 30);
    FillTriangleGradient(image, points, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
    QImage expected = blankImage(30, 30);
    if (drawn)
        expected.fill(White);
    QCOMPARE(image, expected);
}

QTEST_GUILESS_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
