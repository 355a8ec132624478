// Caret announcements of one-line and multi-line fields for the second reader,
// which does not voice these fields by itself.

#include <exception>
#include <string>

#include "foundation/codepage.h"
#include "speech/speech_backends.h"
#include "speech/speech_service.h"

namespace sf {
namespace {

constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kAlt = 18;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kF3 = 114;

constexpr char kLineStart[] = "行頭 ";
constexpr char kLineEnd[] = "行末 ";

std::string CharAt(const std::u32string& cps, std::size_t i) {
  if (i >= cps.size()) return {};
  return FromCodePoints(std::u32string_view(cps).substr(i, 1));
}

// An empty text reaches no reader: the pause before already silenced it.
void ReaderText(const std::string& text) {
  if (!text.empty()) SpeakReader(text);
}

// A modifier released alone moves nothing: it must not read the text again.
bool ModifierAlone(int key) { return key == kShift || key == kCtrl || key == kAlt; }

// Selection rules shared by both kinds of field. A selection that grew to the
// left (or shrank from the right) shows its moving end first; lengths compare in
// Shift-JIS bytes, the spoken unit is one whole character.
void SpeakSelection(const EditCaretState& field, int key) {
  std::u32string sel = ToCodePoints(field.selectedText);
  int now = SjisLength(field.selectedText);
  int before = SjisLength(field.previousSelection);
  std::string first = CharAt(sel, 0);
  std::string last = CharAt(sel, sel.size() - 1);
  switch (key) {
    case kLeft:
    case kUp:
      ReaderText(now > before ? first : last);
      break;
    case kRight:
    case kDown:
      ReaderText(now < before ? first : last);
      break;
    case kShift:
      ReaderText(field.selectedText);
      break;
    default:
      break;
  }
}

bool CaretSpeechOn() { return VoicesControls() && !Composing(); }

}  // namespace

void SpeakEditCaret(const EditCaretState& field, int keyCode) {
  if (!CaretSpeechOn()) return;
  try {
    StopSpeech();
    if (!field.selectedText.empty()) {
      SpeakSelection(field, keyCode);
      return;
    }
    std::u32string text = ToCodePoints(field.text);
    std::size_t p = field.caret < 0 ? 0 : static_cast<std::size_t>(field.caret);
    if (p > text.size()) p = text.size();
    if (ModifierAlone(keyCode)) return;
    switch (keyCode) {
      case kTab:
      case kEnter:
      case kF3:
        return;
      case kLeft:
      case kUp:
      case kRight:
      case kDown: {
        std::string prefix;
        if (p == 0 && keyCode == kLeft) prefix = kLineStart;
        if (p == text.size() && keyCode == kRight) prefix = kLineEnd;
        std::string ch = CharAt(text, p);
        if (keyCode == kLeft || keyCode == kRight) {
          SpeakReaderPrefixAndCharacter(prefix, ch);
        } else {
          ReaderText(prefix + ch);
        }
        return;
      }
      default:
        // The echo of what was just typed or deleted.
        ReaderText(CharAt(text, p == 0 ? 0 : p - 1));
        return;
    }
  } catch (...) {
  }
}

void SpeakMemoCaret(const EditCaretState& field, int keyCode) {
  if (!CaretSpeechOn()) return;
  try {
    StopSpeech();
    if (!field.selectedText.empty()) {
      SpeakSelection(field, keyCode);
      return;
    }
    std::u32string text = ToCodePoints(field.text);
    std::size_t caret = field.caret < 0 ? 0 : static_cast<std::size_t>(field.caret);
    if (caret > text.size()) caret = text.size();
    // The caret's line: from after the previous LF to the next LF, without its CR.
    std::size_t lineStart = caret;
    while (lineStart > 0 && text[lineStart - 1] != U'\n') --lineStart;
    std::size_t lineEnd = text.find(U'\n', lineStart);
    if (lineEnd == std::u32string::npos) lineEnd = text.size();
    if (lineEnd > lineStart && text[lineEnd - 1] == U'\r') --lineEnd;
    std::u32string line = text.substr(lineStart, lineEnd - lineStart);
    std::size_t q = caret - lineStart;
    if (q > line.size()) q = line.size();

    if (ModifierAlone(keyCode)) return;
    switch (keyCode) {
      case kTab:
      case kF3:
        return;
      case kLeft:
      case kUp:
      case kRight:
      case kDown: {
        std::string prefix;
        if (q == 0) {
          prefix = kLineStart;
        } else if (q == line.size()) {
          prefix = kLineEnd;
        }
        if (keyCode == kLeft || keyCode == kRight) {
          SpeakReaderPrefixAndCharacter(prefix, CharAt(line, q));
        } else {
          ReaderText(prefix + FromCodePoints(std::u32string_view(line).substr(q)));
        }
        return;
      }
      default:
        ReaderText(CharAt(line, q == 0 ? 0 : q - 1));
        return;
    }
  } catch (...) {
  }
}

void SpeakCommittedText(std::string_view text) {
  if (text.empty() || !VoicesControls()) return;
  try {
    StopSpeech();
    SpeakReader(text);
  } catch (...) {
  }
}

}  // namespace sf
