/*
 * Maps Qt keys, modifiers and mouse buttons to the numbers the control's events carry. The
 * functions keep no state; leavesFullScreen works on the codes keyCode returns, so a Qt key has to
 * be translated before it is tested.
 */
#include "VbInput.h"

namespace VbInput {

short keyCode(int qtKey, bool rightSide)
{
    // Qt gives letters and digits their upper-case ASCII values, so Key_A is already 65 and needs
    // no table.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return short(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return short(112 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta:
    // The side flag matters for these two names alone; Key_Super_R already names the right key.
    case Qt::Key_Super_L: return rightSide ? 92 : 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    default: return 0;
    }
}

short shiftMask(Qt::KeyboardModifiers modifiers)
{
    // The bits add up, so Shift with Ctrl gives 3.
    short mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

short buttonMask(Qt::MouseButtons buttons)
{
    short mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    return mask;
}

bool leavesFullScreen(short keyCode)
{
    // In order: Alt, Esc, left Windows and right Windows.
    return keyCode == 18 || keyCode == 27 || keyCode == 91 || keyCode == 92;
}

} // namespace VbInput
