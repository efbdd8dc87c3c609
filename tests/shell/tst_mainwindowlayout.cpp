/*
 * Checks the rectangles that MainWindowLayout computes, in twips, against numbers worked out by
 * hand; no window is opened. A layout carries state: resize() changes the rectangles it already
 * holds, and a size that would turn negative keeps its previous value, so the result can depend on
 * the sizes set before. The tests go from the design size through larger and smaller windows, and
 * end with the conversion from twips to pixels.
 */
#include "shell/layout/MainWindowLayout.h"

#include <QTest>

using L = MainWindowLayout;

Q_DECLARE_METATYPE(L::Control)

namespace {

// Floats are compared with Qt's tolerance, not bit for bit. A mismatch leaves just this helper
// after marking the test as failed; the caller runs on.
void compareRect(const TwipRect &actual, const TwipRect &expected)
{
    QCOMPARE(actual.left, expected.left);
    QCOMPARE(actual.top, expected.top);
    QCOMPARE(actual.width, expected.width);
    QCOMPARE(actual.height, expected.height);
}

// The left pane's height less the button row, the note box, the search box and the avatar.
constexpr float DesignTreeHeight = 4355; // 6645 - 255 - 405 - 310 - 1320

} // namespace

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void designSize_data();
    void designSize();
    void leftPaneStacksWithoutGaps_data();
    void leftPaneStacksWithoutGaps();
    void maximiseAndRestore();
    void tooShortKeepsTreeHeight();
    void tooShortForThePanes();
    void tooNarrowKeepsRightPaneWidth();
    void twipsToPixels_data();
    void twipsToPixels();
};

// Controls inside a pane are placed relative to that pane: TV has its top at 1320 + 310 = 1630
// within Picture1, which itself starts at 885 in the window.
void TestMainWindowLayout::designSize_data()
{
    QTest::addColumn<L::Control>("control");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // The float parameters matter: QTest wants the streamed type to be the column's own, and the
    // plain integers below would not be.
    auto row = [](const char *name, L::Control c, float x, float y, float w, float h) {
        QTest::newRow(name) << c << x << y << w << h;
    };
    row("CoolBar1", L::CoolBar1, 0, 0, 12915, 885);
    row("Picture2", L::Picture2, 0, 0, 12915, 885);
    row("Toolbar1 height", L::Toolbar1, 0, 0, 9600, 885);
    row("Image4 at the right end", L::Image4, 11115, 0, 1800, 885);
    row("StatusBar1 follows the window", L::StatusBar1, 0, 7530, 12915, 375);
    // 885 + 6645 = 7530 is the top of the status bar. Across, 2055 + 60 = 2115 starts the right
    // pane, and 12915 - 2115 leaves its 10800.
    row("Picture1 left pane", L::Picture1, 0, 885, 2055, 6645);
    row("Picture5 separator", L::Picture5, 2055, 885, 60, 6645);
    row("Picture3 right pane", L::Picture3, 2115, 885, 10800, 6645);
    row("LV leaves a 35 strip", L::LV, 0, 0, 10800, 6610);
    row("Image2 fills the pane", L::Image2, 0, 0, 10800, 6645);
    row("Image3 avatar", L::Image3, 0, 0, 2055, 1320);
    row("Text2 search box", L::Text2, 0, 1320, 1710, 310);
    // 5 higher than the search box beside it; the tree's top follows the box, at 1630, and not
    // this button.
    row("Command2 at its right end", L::Command2, 1710, 1320, 345, 315);
    row("TV takes the rest", L::TV, 0, 1630, 2055, DesignTreeHeight);
    // The buttons start where the tree ends, 1630 + 4355 = 5985, and share the width as 2055 / 3 =
    // 685. The note box follows at 5985 + 255 = 6240.
    row("Command3 left third", L::Command3, 0, 5985, 685, 255);
    row("Command4 middle third", L::Command4, 685, 5985, 685, 255);
    row("Command1 right third", L::Command1, 1370, 5985, 685, 255);
    row("Text1 note box", L::Text1, 0, 6240, 2055, 405);
}

void TestMainWindowLayout::designSize()
{
    QFETCH(L::Control, control);
    QFETCH(float, left);
    QFETCH(float, top);
    QFETCH(float, width);
    QFETCH(float, height);
    compareRect(L::design().rect(control), TwipRect{left, top, width, height});
}

void TestMainWindowLayout::leftPaneStacksWithoutGaps_data()
{
    QTest::addColumn<float>("scaleWidth");
    QTest::addColumn<float>("scaleHeight");
    QTest::newRow("design") << 12915.0f << 7905.0f;
    QTest::newRow("maximised") << 28800.0f << 15750.0f;
    QTest::newRow("odd fractions") << 9999.5f << 6001.25f;
}

// Tests how neighbours meet instead of fixed numbers, so it holds for window sizes that leave room
// for the tree. Maximised, the pane is 15750 - 885 - 375 = 14490 high and the tree 14490 - 2290 =
// 12200; the note box then ends at 1630 + 12200 + 255 + 405 = 14490.
void TestMainWindowLayout::leftPaneStacksWithoutGaps()
{
    QFETCH(float, scaleWidth);
    QFETCH(float, scaleHeight);
    L layout = L::design();
    layout.resize(scaleWidth, scaleHeight);

    const float paneHeight = layout.rect(L::Picture1).height;
    const TwipRect note = layout.rect(L::Text1);
    QCOMPARE(note.top + note.height, paneHeight);
    QCOMPARE(layout.rect(L::Command3).top, layout.rect(L::TV).top + layout.rect(L::TV).height);
    const TwipRect lastButton = layout.rect(L::Command1);
    QCOMPARE(lastButton.left + lastButton.width, layout.rect(L::Picture1).width);

    // The panes sit between the cool bar and the status bar and span the window.
    const TwipRect right = layout.rect(L::Picture3);
    QCOMPARE(right.left + right.width, scaleWidth);
    QCOMPARE(right.top + right.height, layout.rect(L::StatusBar1).top);
    QCOMPARE(layout.rect(L::Picture1).top, layout.rect(L::CoolBar1).height);
}

void TestMainWindowLayout::maximiseAndRestore()
{
    const L design = L::design();
    L layout = design;
    // The extra width, 28800 - 12915 = 15885, must go to the right pane and its list, and the
    // extra height, 15750 - 7905 = 7845, to the tree and the list.
    const float dw = 28800 - L::DesignScaleWidth;
    const float dh = 15750 - L::DesignScaleHeight;

    layout.resize(28800, 15750);
    QCOMPARE(layout.rect(L::Picture1).width, 2055.0f);
    QCOMPARE(layout.rect(L::Picture5).width, 60.0f);
    QCOMPARE(layout.rect(L::Picture5).left, 2055.0f);
    QCOMPARE(layout.rect(L::Picture3).width, design.rect(L::Picture3).width + dw);
    QCOMPARE(layout.rect(L::LV).width, design.rect(L::LV).width + dw);
    QCOMPARE(layout.rect(L::TV).height, design.rect(L::TV).height + dh);
    QCOMPARE(layout.rect(L::LV).height, design.rect(L::LV).height + dh);
    QCOMPARE(layout.rect(L::Image4).left, 28800.0f - 1800.0f);
    // Fixed rows of the left pane do not grow.
    compareRect(layout.rect(L::Image3), design.rect(L::Image3));
    compareRect(layout.rect(L::Text2), design.rect(L::Text2));
    QCOMPARE(layout.rect(L::Text1).height, 405.0f);

    // Going back gives the design exactly because no size was refused on the way; after a refused
    // one, a kept value could remain.
    layout.resize(L::DesignScaleWidth, L::DesignScaleHeight);
    for (int c = 0; c < L::ControlCount; ++c)
        compareRect(layout.rect(L::Control(c)), design.rect(L::Control(c)));
}

void TestMainWindowLayout::tooShortKeepsTreeHeight()
{
    // 3000 high: the pane gets 1740, the fixed rows need 2290, the tree would be -550.
    L layout = L::design();
    layout.resize(L::DesignScaleWidth, 3000);

    QCOMPARE(layout.rect(L::Picture1).height, 1740.0f);
    QCOMPARE(layout.rect(L::TV).height, DesignTreeHeight);
    // The steps after the refused one still ran, on the kept height.
    QCOMPARE(layout.rect(L::Command3).top, DesignTreeHeight + 310 + 1320);
    QCOMPARE(layout.rect(L::Command1).top, DesignTreeHeight + 310 + 1320);
    QCOMPARE(layout.rect(L::Text1).top, 255 + 310 + 1320 + DesignTreeHeight);
    QCOMPARE(layout.rect(L::Picture3).height, 1740.0f);
    QCOMPARE(layout.rect(L::LV).height, 1705.0f);

    // The kept height is the previous layout's, not the design's.
    L grown = L::design();
    grown.resize(L::DesignScaleWidth, 9000);
    grown.resize(L::DesignScaleWidth, 3000);
    // At 9000 the tree had grown by 9000 - 7905 = 1095, and that 5450 is what the refused step
    // leaves.
    QCOMPARE(grown.rect(L::TV).height, DesignTreeHeight + 1095);
}

void TestMainWindowLayout::tooShortForThePanes()
{
    // 1240 high: the panes would be -20 high; the list would be too.
    L layout = L::design();
    layout.resize(L::DesignScaleWidth, 1240);

    QCOMPARE(layout.rect(L::Picture1).height, 6645.0f);
    QCOMPARE(layout.rect(L::Picture5).height, 6645.0f);
    QCOMPARE(layout.rect(L::Picture3).height, 6645.0f);
    // A position, so it still follows the window, 1240 - 375 = 865, although the pane heights are
    // kept.
    QCOMPARE(layout.rect(L::StatusBar1).top, 865.0f);
    // The tree is computed from the kept pane height, so it keeps its own too.
    QCOMPARE(layout.rect(L::TV).height, DesignTreeHeight);

    // 1275: the panes get 15, the list would get -20 and keeps its height.
    layout.resize(L::DesignScaleWidth, 1275);
    QCOMPARE(layout.rect(L::Picture3).height, 15.0f);
    QCOMPARE(layout.rect(L::Image2).height, 15.0f);
    QCOMPARE(layout.rect(L::LV).height, 6610.0f);
}

void TestMainWindowLayout::tooNarrowKeepsRightPaneWidth()
{
    L layout = L::design();
    layout.resize(2000, L::DesignScaleHeight);

    QCOMPARE(layout.rect(L::CoolBar1).width, 2000.0f);
    // 2000 - 2115 would be -115, so the pane keeps its width, and the list and Image2 take theirs
    // from that kept value.
    QCOMPARE(layout.rect(L::Picture3).width, 10800.0f);
    QCOMPARE(layout.rect(L::Picture3).left, 2115.0f);
    QCOMPARE(layout.rect(L::LV).width, 10800.0f);
    QCOMPARE(layout.rect(L::Image2).width, 10800.0f);
    // The promotional picture slides off the left; positions may be negative.
    QCOMPARE(layout.rect(L::Image4).left, 200.0f);
    QCOMPARE(layout.rect(L::Picture1).width, 2055.0f);

    layout.resize(1000, L::DesignScaleHeight);
    // 1000 - 1800: unlike a size, a negative position is accepted.
    QCOMPARE(layout.rect(L::Image4).left, -800.0f);
    QCOMPARE(layout.rect(L::Picture3).width, 10800.0f);
}

// An inch has 1440 twips, so at 96 dpi a pixel is 15 twips. 685 / 15 = 45.67 gives 46, 7.5 / 15 =
// 0.5 gives 1, and at 144 dpi 2055 / 10 = 205.5 gives 206. -800 / 15 = -53.33 must give -53, where
// rounding down would give -54.
void TestMainWindowLayout::twipsToPixels_data()
{
    QTest::addColumn<float>("twips");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("splash width") << 5880.0f << 96.0 << 392;
    QTest::newRow("splash height") << 2730.0f << 96.0 << 182;
    QTest::newRow("left pane") << 2055.0f << 96.0 << 137;
    QTest::newRow("third rounds up") << 685.0f << 96.0 << 46;
    QTest::newRow("half pixel rounds away") << 7.5f << 96.0 << 1;
    QTest::newRow("below half") << 7.0f << 96.0 << 0;
    QTest::newRow("high dpi") << 2055.0f << 144.0 << 206;
    QTest::newRow("negative") << -800.0f << 96.0 << -53;
}

void TestMainWindowLayout::twipsToPixels()
{
    QFETCH(float, twips);
    QFETCH(qreal, dpi);
    QFETCH(int, pixels);
    QCOMPARE(L::twipsToPixels(twips, dpi), pixels);
}

QTEST_GUILESS_MAIN(TestMainWindowLayout)
#include "tst_mainwindowlayout.moc"
