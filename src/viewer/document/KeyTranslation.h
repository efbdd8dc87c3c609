#pragma once
// Keys and mouse buttons as the office kit counts them (its own key codes and
// modifier bits), from Qt's.

#include <Qt>

struct KitKey
{
    int charCode = 0;
    int keyCode = 0;
    bool valid() const { return charCode != 0 || keyCode != 0; }
};

namespace KeyTranslation {

// `text` is what the key types (QKeyEvent::text()).
KitKey translate(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);
int modifiers(Qt::KeyboardModifiers modifiers);
int buttons(Qt::MouseButtons buttons);

} // namespace KeyTranslation
