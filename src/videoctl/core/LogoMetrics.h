#pragma once
// Layout arithmetic of the logo caption, in twips as the control's layout is written.

#include <QPoint>

namespace LogoMetrics {

// Twips per pixel at a logical DPI (15 at 96 dpi).
double twipsPerPixel(double logicalDpi);

// Font size of the caption for a control of this height: height / 500, ties to even.
int fontSize(double controlHeightTwips);

// Top-left of the caption: 3 % of the width from the right edge, 2.6 % of the height down.
struct Placement
{
    double left = 0.0;
    double top = 0.0;
};
Placement placement(double pictureWidthTwips, double pictureHeightTwips, double logoWidthTwips);

// Strictly inside the caption's rectangle; its edges do not count.
bool hits(double x, double y, double left, double top, double width, double height);

} // namespace LogoMetrics
