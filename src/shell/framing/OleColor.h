#pragma once
// OLE colours: an RGB value 0x00bbggrr, or a reference to a system colour
// (0x80000000 | index). Frame drawing translates them to RGB values first.

#include "shell/framing/GradientVertex.h"

#include <QColor>
#include <QtGlobal>

using OleColor = quint32;

constexpr OleColor FrameColorLight = 0xFFFFFF;                      // white
constexpr OleColor FrameColorDark = 65u | (65u << 8) | (65u << 16); // dark grey

// System colour references, e.g. SystemColor(5) for the window background.
constexpr OleColor SystemColor(int index)
{
    return 0x80000000u | static_cast<OleColor>(index);
}
constexpr OleColor SystemWindowColor = SystemColor(5);
constexpr OleColor SystemButtonFaceColor = SystemColor(15);

// The RGB value of an OLE colour, or -1 when it names nothing translatable
// (an unknown system colour, a palette index, a malformed value). System
// colours come from the standard desktop scheme.
qint32 TranslateOleColor(OleColor color);

// Fills the vertex's channels from an RGB value; -1 gives white.
void SetVertexColor(GradientVertex &vertex, qint32 rgbValue);

// The RGB value of a Qt colour (alpha dropped).
OleColor oleColorFromQColor(const QColor &color);
