#pragma once
// Qt's input, written as the control's events carry it: key codes, shift and button masks.

#include <Qt>

namespace VbInput {

// The event's key code (Esc 27, Alt 18, left Windows 91, right Windows 92, F1 112, numpad 0
// 96, ";" 186, Num Lock 144, ...); 0 if none. The same key gives the same code on every
// platform: it is read from Qt's key and its keypad flag, never from the native code.
short keyCode(int qtKey, Qt::KeyboardModifiers modifiers = {}, bool rightSide = false);
// 1 Shift, 2 Ctrl, 4 Alt.
short shiftMask(Qt::KeyboardModifiers modifiers);
// 1 left, 2 right, 4 middle.
short buttonMask(Qt::MouseButtons buttons);
// Alt, Esc and the two Windows keys leave full screen.
bool leavesFullScreen(short keyCode);

} // namespace VbInput
