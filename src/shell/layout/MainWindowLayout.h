#pragma once
// Positions of the main window's panes in twips. resize() runs the window's
// fifty ordered assignments; a width or height the control would refuse
// (negative) is skipped and the next assignment still runs.

#include "shell/layout/TwipRect.h"

#include <QtGlobal>

#include <array>

class MainWindowLayout
{
public:
    enum Control
    {
        CoolBar1,
        Picture2,
        Toolbar1,
        Image1,
        Image4,
        StatusBar1,
        Picture1,
        Image3,
        Text2,
        Command2,
        TV,
        Command3,
        Command4,
        Command1,
        Text1,
        Picture5,
        Picture3,
        LV,
        Image2,
        ControlCount
    };

    // Inner size of the window as designed.
    static constexpr float DesignScaleWidth = 12915;
    static constexpr float DesignScaleHeight = 7905;

    // The design window: its fixed sizes, laid out at the design inner size.
    static MainWindowLayout design();

    // Lays the panes out for an inner size of scaleWidth x scaleHeight twips.
    void resize(float scaleWidth, float scaleHeight);

    // Position relative to the control's container.
    TwipRect rect(Control c) const;

    // The container a control lies in, or ControlCount for the window itself.
    static Control container(Control c);

    // 1440 twips an inch, rounded to the nearest pixel.
    static int twipsToPixels(float twips, qreal logicalDpi);

private:
    MainWindowLayout() = default;

    std::array<TwipRect, ControlCount> m_rects{};
};
