#pragma once
// Colours as the control's interface carries them: 32 bits, red in the low byte.

#include <QColor>
#include <QString>

#include <cstdint>

namespace OleColor {

// Six upper-case hex digits red, green, blue: 0x00CCBBAA gives "AABBCC".
QString toPlayerText(std::uint32_t color);

// The colour the control paints with; the high byte (a system colour index) is not translated.
QColor toQColor(std::uint32_t color);

} // namespace OleColor
