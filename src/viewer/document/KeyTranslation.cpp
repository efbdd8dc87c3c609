/*
 * Turns Qt key and mouse input into the numbers the office kit expects. translate() looks the key
 * up with plainCode(), then chooses between a typed character, sent with its Unicode value, and a
 * command, sent as a key code with modifier bits. The key codes stay below 0x1000, where the
 * modifier bits begin, so the two can be joined with a bitwise or. A key that fits neither form
 * yields an empty KitKey, which valid() rejects.
 */
#include "viewer/document/KeyTranslation.h"

#include <QString>

namespace KeyTranslation {

namespace {
// The kit's key codes: groups of numbers, letters, function keys, cursor keys, misc.
constexpr int Key0 = 256, KeyA = 512, KeyF1 = 768;
constexpr int KeyDown = 1024, KeyUp = 1025, KeyLeft = 1026, KeyRight = 1027, KeyHome = 1028,
              KeyEnd = 1029, KeyPageUp = 1030, KeyPageDown = 1031;
constexpr int KeyReturn = 1280, KeyEscape = 1281, KeyTab = 1282, KeyBackspace = 1283,
              KeySpace = 1284, KeyInsert = 1285, KeyDelete = 1286;
constexpr int Shift = 0x1000, Mod1 = 0x2000, Mod2 = 0x4000;

// Digits, letters and function keys run in step in both numberings, so an offset is enough:
// Qt::Key_C is two past Key_A and gives 514. Zero means there is no code for the key.
int plainCode(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return Key0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return KeyA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return KeyF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Down: return KeyDown;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Home: return KeyHome;
    case Qt::Key_End: return KeyEnd;
    case Qt::Key_PageUp: return KeyPageUp;
    case Qt::Key_PageDown: return KeyPageDown;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyReturn;
    case Qt::Key_Escape: return KeyEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyTab;
    case Qt::Key_Backspace: return KeyBackspace;
    case Qt::Key_Space: return KeySpace;
    case Qt::Key_Insert: return KeyInsert;
    case Qt::Key_Delete: return KeyDelete;
    default: return 0;
    }
}
} // namespace

int modifiers(Qt::KeyboardModifiers qtModifiers)
{
    int bits = 0;
    if (qtModifiers & Qt::ShiftModifier)
        bits |= Shift;
    if (qtModifiers & Qt::ControlModifier)
        bits |= Mod1;
    if (qtModifiers & Qt::AltModifier)
        bits |= Mod2;
    return bits;
}

int buttons(Qt::MouseButtons qtButtons)
{
    int bits = 0;
    if (qtButtons & Qt::LeftButton)
        bits |= 1;
    if (qtButtons & Qt::MiddleButton)
        bits |= 2;
    if (qtButtons & Qt::RightButton)
        bits |= 4;
    return bits;
}

KitKey translate(int qtKey, Qt::KeyboardModifiers qtModifiers, const QString &text)
{
    KitKey key;
    const int code = plainCode(qtKey);
    const bool command = qtModifiers & (Qt::ControlModifier | Qt::AltModifier);
    // A typed character goes as itself; a shortcut or a key that types nothing as its code.
    if (!command && !text.isEmpty() && text.at(0).isPrint()) {
        key.charCode = int(text.at(0).unicode());
        // A typed letter keeps its Shift bit, other typed keys do not: Shift+A gives charCode 65
        // and keyCode 4608 (512 + 4096), 5 gives 53 and 261, and a comma gives 44 with no key
        // code.
        key.keyCode = code && (qtKey < Qt::Key_A || qtKey > Qt::Key_Z) ? code : 0;
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            key.keyCode = code | modifiers(qtModifiers & Qt::ShiftModifier);
        return key;
    }
    if (code == 0)
        return key;
    // Ctrl+C arrives here: 514 with Mod1 (8192) gives 8706 and no character.
    key.keyCode = code | modifiers(qtModifiers);
    // The text of these keys is a control character that isPrint() refuses, so their character
    // codes are set by hand. Qt reports Shift+Tab as Backtab, which still sends 9.
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        key.charCode = 13;
    else if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab)
        key.charCode = 9;
    else if (qtKey == Qt::Key_Backspace)
        key.charCode = 8;
    return key;
}

} // namespace KeyTranslation
