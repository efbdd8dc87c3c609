/*
 * Unpacks red, green and blue from the three low bytes; the text form goes through toQColor, so
 * both share one byte order.
 */
#include "OleColor.h"

namespace OleColor {

QString toPlayerText(std::uint32_t color)
{
    const QColor c = toQColor(color);
    return QString::asprintf("%02X%02X%02X", c.red(), c.green(), c.blue());
}

QColor toQColor(std::uint32_t color)
{
    return QColor(int(color & 0xFFu), int((color >> 8) & 0xFFu), int((color >> 16) & 0xFFu));
}

} // namespace OleColor
