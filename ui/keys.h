#pragma once
// Key names and key codes. Windows of this program think in the Windows
// virtual-key numbers of the caret rules (37 Left ... 40 Down, 114 F3); Qt
// delivers Qt::Key values. Scripts name keys as "Ctrl+Shift+Home".

#include <optional>
#include <string>
#include <string_view>

#include <QString>
#include <Qt>

namespace sf {

// The Windows virtual-key number of a Qt key; 0 when it has none.
int WindowsKeyCode(int qtKey);

struct NamedKey {
  int key = 0;  // Qt::Key
  Qt::KeyboardModifiers modifiers;
  QString text;  // what the key types (empty for keys that type nothing)
};

// "F2", "Ctrl+PageDown", "Shift+Right", "Alt+PageUp", "A", "5". Names, case
// ignored: F1..F12, PageUp, PageDown, Home, End, Up, Down, Left, Right, Enter,
// Esc, Space, Tab, Backspace, Delete, Insert, the letters A..Z, the digits 0..9,
// and the modifier keys themselves (Ctrl, Shift, Alt) as a whole name. Modifiers
// Ctrl+, Shift+, Alt+ in any order. nullopt for anything else.
std::optional<NamedKey> ParseKeyName(std::string_view name);

}  // namespace sf
