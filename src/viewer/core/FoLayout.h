#pragma once
// The viewer window's resize arithmetic: every component over the whole client area, the
// save button in the bottom-right corner. Steps come back in the order they are applied.

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

struct FoPlacement
{
    QString control; // object name of the control placed
    QRect geometry;  // in its parent's coordinates
};

namespace FoLayout {

// inner: the window's client size; button: the save button's size.
std::vector<FoPlacement> arrange(QSize inner, QSize button);

} // namespace FoLayout
