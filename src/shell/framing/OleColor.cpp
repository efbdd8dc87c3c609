#include "shell/framing/OleColor.h"

#include <array>

namespace {

constexpr qint32 rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// The standard desktop scheme, by system colour index; -1 where the index
// names no colour.
constexpr std::array<qint32, 31> StandardSystemColors = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(0, 0, 0),       // 1 desktop
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window background
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(0, 0, 0),       // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(51, 153, 255),  // 13 highlight
    rgb(255, 255, 255), // 14 highlighted text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(67, 78, 84),    // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3D dark shadow
    rgb(227, 227, 227), // 22 3D light
    rgb(0, 0, 0),       // 23 tool tip text
    rgb(255, 255, 225), // 24 tool tip background
    -1,                 // 25 unused
    rgb(0, 102, 204),   // 26 hot-tracked item
    rgb(185, 209, 234), // 27 active caption gradient
    rgb(215, 228, 242), // 28 inactive caption gradient
    rgb(51, 153, 255),  // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};

} // namespace

qint32 TranslateOleColor(OleColor color)
{
    const quint32 kind = color >> 24;
    const quint32 low = color & 0xFFFFFFu;
    switch (kind) {
    case 0x00: // RGB value
    case 0x02: // palette-relative RGB: with no palette, the RGB itself
        return static_cast<qint32>(low);
    case 0x80:
        if (low < StandardSystemColors.size())
            return StandardSystemColors[low];
        return -1;
    default: // palette indexes need a palette, which a window frame never has
        return -1;
    }
}

void SetVertexColor(GradientVertex &vertex, qint32 rgbValue)
{
    // Arithmetic shift keeps -1 all ones, so it turns into white channels.
    vertex.Red = static_cast<quint16>((rgbValue & 0xFF) * 256);
    vertex.Green = static_cast<quint16>(rgbValue & 0xFF00);
    vertex.Blue = static_cast<quint16>(((rgbValue >> 16) & 0xFF) * 256);
}

OleColor oleColorFromQColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return static_cast<OleColor>(c.red()) | (static_cast<OleColor>(c.green()) << 8) |
           (static_cast<OleColor>(c.blue()) << 16);
}
