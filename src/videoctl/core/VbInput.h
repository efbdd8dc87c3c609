#pragma once
// Qt's input, written as the control's events carry it: key codes, shift and button masks.

#include <Qt>

namespace VbInput {

// The event's key code (Esc 27, Alt 18, left Windows 91, right Windows 92, F1 112, ...); 0 if none.
short keyCode(int qtKey, bool rightSide = false);
// 1 Shift, 2 Ctrl, 4 Alt.
short shiftMask(Qt::KeyboardModifiers modifiers);
// 1 left, 2 right, 4 middle.
short buttonMask(Qt::MouseButtons buttons);
// Alt, Esc and the two Windows keys leave full screen.
bool leavesFullScreen(short keyCode);

} // namespace VbInput
