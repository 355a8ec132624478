/*
 * Translates Qt key values to Windows virtual-key numbers, and script names such as
 * "Ctrl+Shift+Home" to a Qt key with its modifiers and typed text. The two functions are
 * independent and share no state; the word table serves the names alone. A name is lowered,
 * stripped of its modifier prefixes, then tried as a letter or digit, as a function key and
 * against the table, in that order.
 */
#include "ui/keys.h"

#include <cctype>
#include <string>
#include <vector>

namespace sf {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower on a negative char, such as a UTF-8 byte, is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Names are in lower case, since they are compared with lowered input.
struct KeyWord {
  const char* name;
  int key;
  const char* text;
};

const std::vector<KeyWord>& KeyWords() {
  static const std::vector<KeyWord> words = {
      {"pageup", Qt::Key_PageUp, ""},     {"pagedown", Qt::Key_PageDown, ""},
      {"home", Qt::Key_Home, ""},         {"end", Qt::Key_End, ""},
      {"up", Qt::Key_Up, ""},             {"down", Qt::Key_Down, ""},
      {"left", Qt::Key_Left, ""},         {"right", Qt::Key_Right, ""},
      {"enter", Qt::Key_Return, "\r"},    {"esc", Qt::Key_Escape, "\x1b"},
      {"space", Qt::Key_Space, " "},      {"tab", Qt::Key_Tab, "\t"},
      {"backspace", Qt::Key_Backspace, "\b"}, {"delete", Qt::Key_Delete, "\x7f"},
      {"insert", Qt::Key_Insert, ""},     {"ctrl", Qt::Key_Control, ""},
      {"shift", Qt::Key_Shift, ""},       {"alt", Qt::Key_Alt, ""},
  };
  return words;
}

}  // namespace

int WindowsKeyCode(int qtKey) {
  // F1 to F24 run in sequence on both sides, so an offset is enough: F3 gives 112 + 2 = 114.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;  // the same numbers as ASCII
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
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
    case Qt::Key_Minus: return 189;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Period: return 190;
    default: return 0;
  }
}

std::optional<NamedKey> ParseKeyName(std::string_view name) {
  NamedKey result;
  std::string rest = Lower(name);
  if (rest.empty()) return std::nullopt;
  // Modifier prefixes; a name that is only a modifier ("Shift") is the key itself.
  for (;;) {
    const auto plus = rest.find('+');
    // A plus sign at the very end is no prefix: "ctrl+" stays whole, matches nothing below and
    // gives nullopt. Otherwise each turn takes one modifier off the front: "ctrl+shift+home"
    // becomes "shift+home", then "home".
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    const std::string mod = rest.substr(0, plus);
    if (mod == "ctrl") result.modifiers |= Qt::ControlModifier;
    else if (mod == "shift") result.modifiers |= Qt::ShiftModifier;
    else if (mod == "alt") result.modifiers |= Qt::AltModifier;
    else return std::nullopt;
    rest = rest.substr(plus + 1);
  }
  // With Ctrl or Alt held the key types nothing and text stays empty; Shift alone still types.
  const bool typing = !(result.modifiers & (Qt::ControlModifier | Qt::AltModifier));
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    const char c = rest[0];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      result.key = Qt::Key_0 + (c - '0');
      if (typing) result.text = QString(QChar(c));
    } else {
      // The letter is already lower case, so "b" gives Key_A + 1.
      result.key = Qt::Key_A + (c - 'a');
      if (typing)
        result.text = QString(QChar(result.modifiers & Qt::ShiftModifier
                                        ? static_cast<char>(std::toupper(c)) : c));
    }
    return result;
  }
  // A lone "f" was taken as a letter above; "f0", "f13" and "f1x" end here as nullopt.
  if (rest.size() >= 2 && rest[0] == 'f' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
    const std::string digits = rest.substr(1);
    for (char c : digits)
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int n = std::stoi(digits);
    if (n < 1 || n > 12) return std::nullopt;
    result.key = Qt::Key_F1 + (n - 1);
    return result;
  }
  for (const KeyWord& w : KeyWords()) {
    if (rest == w.name) {
      result.key = w.key;
      if (typing) result.text = QString::fromLatin1(w.text);
      // A modifier named by itself counts as held: "Shift" gives Key_Shift with ShiftModifier set.
      if (w.key == Qt::Key_Control) result.modifiers |= Qt::ControlModifier;
      if (w.key == Qt::Key_Shift) result.modifiers |= Qt::ShiftModifier;
      if (w.key == Qt::Key_Alt) result.modifiers |= Qt::AltModifier;
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace sf
