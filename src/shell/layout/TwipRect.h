#pragma once
// A control's position and size in twips, relative to its container.

struct TwipRect
{
    float left = 0, top = 0, width = 0, height = 0;
};
