/*
 * Computes the rectangles of the main window's controls by replaying a table of assignments over
 * one array, m_rects. design() loads the sizes that the table reads but does not set, then calls
 * resize(), which places the status bar and walks Steps from top to bottom. The array persists
 * between calls, so a size that one resize() skips keeps its earlier value, and later steps go on
 * to read it. Results are relative to a control's container, so a position in the window is the
 * sum of the offsets found by following container() upwards.
 */
#include "shell/layout/MainWindowLayout.h"

#include <cmath>

namespace {

using C = MainWindowLayout::Control;
using Rects = std::array<TwipRect, MainWindowLayout::ControlCount>;

// Names the one member of a TwipRect that a step writes. resize() also uses it to tell sizes,
// which may be refused, from positions, which may go negative.
enum class Field
{
    Left,
    Top,
    Width,
    Height
};

// value computes the new number from the rectangles as they stand at that moment. The lambdas
// capture nothing, so they convert to plain function pointers and the table can be constexpr.
struct Step
{
    C control;
    Field field;
    float (*value)(const Rects &r, float scaleWidth, float scaleHeight);
};

// The assignments in the order the window runs them; each reads what the
// earlier ones set. Single precision throughout, as the window computes.
// clang-format off
constexpr float Third = 1.0f / 3.0f;
// At the design size Picture1 gets the height 7905 - 885 - 375 = 6645, TV then 6645 - 255 - 405 -
// 310 - 1320 = 4355, Command3 the top 4355 + 310 + 1320 = 5985 and Text1 the top 6240, so Text1's
// 405 end exactly at 6645. With the TV height moved below the rows that read it, they would be
// placed by the previous call's height.
constexpr Step Steps[] = {
    {C::CoolBar1, Field::Width,  [](const Rects &, float sw, float) { return sw; }},
    {C::Picture2, Field::Width,  [](const Rects &r, float, float) { return r[C::CoolBar1].width; }},
    {C::Picture1, Field::Top,    [](const Rects &r, float, float) { return r[C::CoolBar1].height; }},
    {C::Picture1, Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::Picture1, Field::Height, [](const Rects &r, float, float sh) { return sh - r[C::CoolBar1].height - r[C::StatusBar1].height; }},
    {C::Picture5, Field::Top,    [](const Rects &r, float, float) { return r[C::CoolBar1].height; }},
    {C::Picture5, Field::Left,   [](const Rects &r, float, float) { return r[C::Picture1].width; }},
    {C::Picture5, Field::Height, [](const Rects &r, float, float) { return r[C::Picture1].height; }},
    {C::Picture5, Field::Width,  [](const Rects &, float, float) { return 60.0f; }},
    {C::Picture3, Field::Width,  [](const Rects &r, float sw, float) { return sw - r[C::Picture1].width - r[C::Picture5].width; }},
    {C::Picture3, Field::Top,    [](const Rects &r, float, float) { return r[C::CoolBar1].height; }},
    {C::Picture3, Field::Left,   [](const Rects &r, float, float) { return r[C::Picture1].width + r[C::Picture5].width; }},
    {C::Picture3, Field::Height, [](const Rects &r, float, float sh) { return sh - r[C::CoolBar1].height - r[C::StatusBar1].height; }},
    {C::LV,       Field::Width,  [](const Rects &r, float, float) { return r[C::Picture3].width; }},
    {C::LV,       Field::Top,    [](const Rects &, float, float) { return 0.0f; }},
    {C::LV,       Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::LV,       Field::Height, [](const Rects &r, float, float) { return r[C::Picture3].height - 35.0f; }},
    {C::Image2,   Field::Width,  [](const Rects &r, float, float) { return r[C::Picture3].width; }},
    {C::Image2,   Field::Top,    [](const Rects &, float, float) { return 0.0f; }},
    {C::Image2,   Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::Image2,   Field::Height, [](const Rects &r, float, float) { return r[C::Picture3].height; }},
    // The avatar keeps its design height; nothing here changes it.
    {C::Command2, Field::Top,    [](const Rects &r, float, float) { return r[C::Image3].height; }},
    {C::Command2, Field::Left,   [](const Rects &r, float, float) { return r[C::Picture1].width - r[C::Command2].width; }},
    {C::Text2,    Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width - r[C::Command2].width; }},
    {C::Text2,    Field::Top,    [](const Rects &r, float, float) { return r[C::Image3].height; }},
    {C::Text2,    Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::Image3,   Field::Top,    [](const Rects &, float, float) { return 0.0f; }},
    {C::Image3,   Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::Image3,   Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width; }},
    {C::Toolbar1, Field::Top,    [](const Rects &, float, float) { return 0.0f; }},
    {C::Toolbar1, Field::Height, [](const Rects &r, float, float) { return r[C::CoolBar1].height; }},
    {C::Image4,   Field::Top,    [](const Rects &, float, float) { return 0.0f; }},
    {C::Image4,   Field::Left,   [](const Rects &r, float, float) { return r[C::CoolBar1].width - r[C::Image4].width; }},
    {C::Image4,   Field::Height, [](const Rects &r, float, float) { return r[C::CoolBar1].height; }},
    {C::TV,       Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width; }},
    {C::TV,       Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::TV,       Field::Top,    [](const Rects &r, float, float) { return r[C::Image3].height + r[C::Text2].height; }},
    {C::TV,       Field::Height, [](const Rects &r, float, float) { return r[C::Picture1].height - r[C::Command3].height - r[C::Text1].height - r[C::Text2].height - r[C::Image3].height; }},
    {C::Command3, Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width * Third; }},
    {C::Command3, Field::Top,    [](const Rects &r, float, float) { return r[C::TV].height + r[C::Text2].height + r[C::Image3].height; }},
    {C::Command3, Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
    {C::Command4, Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width * Third; }},
    {C::Command4, Field::Top,    [](const Rects &r, float, float) { return r[C::TV].height + r[C::Text2].height + r[C::Image3].height; }},
    {C::Command4, Field::Left,   [](const Rects &r, float, float) { return r[C::Command3].width; }},
    {C::Command1, Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width * Third; }},
    {C::Command1, Field::Top,    [](const Rects &r, float, float) { return r[C::TV].height + r[C::Text2].height + r[C::Image3].height; }},
    {C::Command1, Field::Left,   [](const Rects &r, float, float) { return 2.0f * r[C::Command3].width; }},
    {C::Text1,    Field::Width,  [](const Rects &r, float, float) { return r[C::Picture1].width; }},
    {C::Text1,    Field::Top,    [](const Rects &r, float, float) { return r[C::Command3].height + r[C::Text2].height + r[C::Image3].height + r[C::TV].height; }},
    {C::Text1,    Field::Left,   [](const Rects &, float, float) { return 0.0f; }},
};
// clang-format on
static_assert(std::size(Steps) == 50);

// Returns a reference into rect, so the caller assigns through it. Height leaves the switch for
// the final return, which gives the function a result on every path.
float &fieldOf(TwipRect &rect, Field field)
{
    switch (field) {
    case Field::Left:
        return rect.left;
    case Field::Top:
        return rect.top;
    case Field::Width:
        return rect.width;
    case Field::Height:
        break;
    }
    return rect.height;
}

// Sizes the layout reads but never sets, as the window was designed. Sizes
// the table does not fix (the cool bar's inner picture, the toolbar and its
// picture) are the design's too.
Rects designRects()
{
    // TV, Picture5, Picture3, LV and Image2 are left at zero here because Steps sets all four of
    // their fields.
    Rects r{};
    r[C::CoolBar1] = {0, 0, 0, 885};
    r[C::Picture2] = {0, 0, 0, 885};
    r[C::Toolbar1] = {0, 0, 9600, 0};
    // No step writes Image1, so this position is final: its right edge, 9120 + 480, meets the
    // toolbar's width of 9600.
    r[C::Image1] = {9600 - 480, 180, 480, 480};
    r[C::Image4] = {0, 0, 1800, 0};
    r[C::StatusBar1] = {0, 0, 0, 375};
    r[C::Picture1] = {0, 0, 2055, 0};
    r[C::Image3] = {0, 0, 0, 1320};
    r[C::Text2] = {0, 0, 0, 310};
    r[C::Command2] = {0, 0, 345, 315};
    // The three buttons in this row must keep one height: the steps for TV and Text1 read only
    // Command3's.
    r[C::Command3] = {0, 0, 0, 255};
    r[C::Command4] = {0, 0, 0, 255};
    r[C::Command1] = {0, 0, 0, 255};
    r[C::Text1] = {0, 0, 0, 405};
    return r;
}

} // namespace

MainWindowLayout MainWindowLayout::design()
{
    MainWindowLayout layout;
    // The sizes must be in place before resize() runs, since the steps read them: with Picture1's
    // width still zero, Picture5 would land at the left edge.
    layout.m_rects = designRects();
    layout.resize(DesignScaleWidth, DesignScaleHeight);
    return layout;
}

// The outcome depends on earlier calls, not on the arguments alone. For a height of 1000 right
// after design(), Picture1's height works out as 1000 - 885 - 375 = -260 and is skipped, so it
// stays 6645, and Picture5 copies that 6645.
void MainWindowLayout::resize(float scaleWidth, float scaleHeight)
{
    // The status bar is aligned to the bottom: the toolkit moves it, not the handler.
    TwipRect &status = m_rects[StatusBar1];
    status.left = 0;
    status.top = scaleHeight - status.height;
    // Only the width is guarded; the top may go negative, as with a height of 300, which gives 300
    // - 375 = -75.
    if (scaleWidth >= 0)
        status.width = scaleWidth;

    for (const Step &step : Steps) {
        const float value = step.value(m_rects, scaleWidth, scaleHeight);
        const bool isSize = step.field == Field::Width || step.field == Field::Height;
        if (isSize && value < 0)
            continue; // the control refuses it and keeps its size
        fieldOf(m_rects[step.control], step.field) = value;
    }
}

// ControlCount, which container() returns for a top-level control, yields an all-zero rectangle,
// so adding up offsets along the containers needs no special case at the end.
TwipRect MainWindowLayout::rect(Control c) const
{
    return c < ControlCount ? m_rects[c] : TwipRect{};
}

// Image1 is nested deepest: Toolbar1, Picture2, CoolBar1, then the window. The switch names every
// enumerator and has no default, so a compiler that checks enum switches can report a control
// added without a container.
MainWindowLayout::Control MainWindowLayout::container(Control c)
{
    switch (c) {
    case Picture2:
        return CoolBar1;
    case Toolbar1:
    case Image4:
        return Picture2;
    case Image1:
        return Toolbar1;
    case Image3:
    case Text2:
    case Command2:
    case TV:
    case Command3:
    case Command4:
    case Command1:
    case Text1:
        return Picture1;
    case LV:
    case Image2:
        return Picture3;
    case CoolBar1:
    case StatusBar1:
    case Picture1:
    case Picture5:
    case Picture3:
    case ControlCount:
        break;
    }
    return ControlCount;
}

// At 96 dpi a pixel is 15 twips, so 885 gives 59. Halves round away from zero. Lefts and widths
// rounded separately can differ by a pixel from the rounded sum: 685 gives 46, but 1370 gives 91,
// not 92.
int MainWindowLayout::twipsToPixels(float twips, qreal logicalDpi)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) * logicalDpi / 1440.0));
}
