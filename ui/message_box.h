#pragma once
// Every message box of the program goes through ShowMessage. The box is voiced by
// the program itself while control voicing is on (control_voicing.h): caption,
// text, the buttons and the focused button on opening, then each button the
// focus moves to. Keys: Left/Up and Right/Down (and Tab) move between the
// buttons, Enter and Space press the focused one, Y and N press はい and いいえ,
// Esc answers キャンセル (or OK in a box with only OK; in a Yes/No box
// Esc does nothing, as the user must choose).
//
// A box with only an OK button says why the program refused a key or an
// action (or that something failed): the refusal sound cue (speech_service.h)
// is heard before its words. A box that reports a result (done, nothing found,
// up to date) is a notice: ShowNotice, the same box without the cue.
//
// Each box writes one transcript line when it closes:
//   msg<TAB>caption<TAB>text<TAB>answer      answer: yes, no, ok, cancel
// (line breaks in the text become the two characters \n).
//
// Test hook: QueueMessageAnswer makes the next ShowMessage return that answer at
// once without showing anything (the transcript line is still written). A
// scripted run instead answers the real box through OpenPrompt().

#include <cstddef>
#include <string_view>

class QWidget;

namespace sf {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { None = 0, Ok, Cancel, Yes, No };

// defaultButton: index of the button that has the focus at first (0 = the first:
// はい or OK). Returns the button pressed; None only when the program is ending.
MsgAnswer ShowMessage(QWidget* parent, std::string_view caption, std::string_view text,
                      MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);

// An OK box that reports a result rather than a refusal.
void ShowNotice(QWidget* parent, std::string_view caption, std::string_view text);

// "yes", "no", "ok", "cancel" ("none" for None).
const char* AnswerWord(MsgAnswer answer);

void QueueMessageAnswer(MsgAnswer answer);
void ClearMessageAnswers();
std::size_t QueuedMessageAnswers();

}  // namespace sf
