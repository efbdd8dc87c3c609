/*
 * Works out the scale, size, position and hit area of the logo caption with pure functions that
 * keep no state.
 */
#include "LogoMetrics.h"

#include "NumericText.h"

namespace LogoMetrics {

double twipsPerPixel(double logicalDpi)
{
    // 120 dpi gives 1440 / 120 = 12; a zero or negative DPI falls back to 15.
    return logicalDpi > 0.0 ? 1440.0 / logicalDpi : 15.0;
}

int fontSize(double controlHeightTwips)
{
    return int(NumericText::roundHalfEven(controlHeightTwips / 500.0));
}

Placement placement(double pictureWidthTwips, double pictureHeightTwips, double logoWidthTwips)
{
    // Width 10000 and logo 2000 give left = 10000 - 2000 - 300 = 7700.
    return {pictureWidthTwips - logoWidthTwips - 0.03 * pictureWidthTwips,
            0.026 * pictureHeightTwips};
}

bool hits(double x, double y, double left, double top, double width, double height)
{
    return left < x && x < left + width && top < y && y < top + height;
}

} // namespace LogoMetrics
