#pragma once
// One-line (SfEdit) and multi-line (SfMemo) text fields.
//
// - Byte limit: SetMaxBytes(n) limits the text to n Shift-JIS bytes (ASCII and
//   half-width katakana 1, everything else 2; in a memo a line break counts 2, as
//   CR LF). An insertion that would go past the limit (typing, pasting, an input
//   method's commit) is cut on a character boundary; the text set by the program
//   is never cut. 0 means no limit.
// - Characters CP932 cannot hold are refused wherever they come from in user
//   input: the field keeps its previous text and a message box names the
//   character (caption "確認"). Nothing is ever silently replaced.
// - Password mode (SfEdit): shows "*" for every character; the accessible text,
//   the entry announcement and the caret speech never contain the typed text
//   (the caret speech reads the masked text, one "*" per character).
// - Caret speech: the selected text is kept as the previous selection on the
//   key-down of Left, Up, Right and Down, and every key-up calls SpeakEditCaret
//   (SpeakMemoCaret) with the Windows key code (speech_service.h decides).
// - Input-method composition sets the speech service's composing flag while a
//   preedit text is shown, and clears it when the text is committed or dropped.
//   What a commit puts into the field (お年玉 after conversion) is spoken once
//   (SpeakCommittedText); the release of the key that committed it, whose press
//   the input method took, speaks nothing. A modifier released alone (Shift
//   without a selection, Ctrl, Alt) repeats nothing either.
// - Entering the field by key or by the program (not by a click, not by coming
//   back from another window) clears its selection and puts the caret at the
//   end: the first typed character adds to the text, and Esc is not taken for
//   clearing a selection the user never made.
// - Label: the spoken label of the field and its accessible name.

#include <string>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "speech/speech_service.h"

namespace sf {

// Shift-JIS bytes of a field's text (a line break counts 2 when lineBreaks2).
int FieldBytes(const QString& text, bool lineBreaks2);
// The longest prefix of `insert` whose bytes fit into `room` (never splitting a
// character).
QString CutToBytes(const QString& insert, int room, bool lineBreaks2);
// The refusal message for a character CP932 cannot hold.
std::string RefusedCharacterMessage(const QString& character);

class SfEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(int maxBytes READ MaxBytes WRITE SetMaxBytes)

 public:
  explicit SfEdit(QWidget* parent = nullptr);

  void SetMaxBytes(int bytes) { maxBytes_ = bytes < 0 ? 0 : bytes; }
  int MaxBytes() const { return maxBytes_; }
  void SetLabel(const QString& label);
  QString Label() const { return label_; }
  void SetPasswordMode(bool on);
  bool PasswordMode() const { return echoMode() == QLineEdit::Password; }
  void SetCaretSpeech(bool on) { caretSpeech_ = on; }

  // What the caret speech is given now (masked in password mode).
  EditCaretState CaretState() const;
  std::string PreviousSelection() const { return previousSelection_; }
  // Pastes the clipboard held to the rules above, as Ctrl+V typed into the field.
  void PasteChecked();
  // label + "の　文字入力 " + text, or label + "の　文字入力" for a password.
  std::string EntryText() const;

 signals:
  void InputRefused(const QString& message);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs a user edit and then holds the result to the rules above.
  template <typename F>
  void UserEdit(F&& edit);
  QString Masked(const QString& text) const;

  int maxBytes_ = 0;
  QString label_;
  bool caretSpeech_ = true;
  bool committed_ = false;  // an input method committed since the last key press
  std::string previousSelection_;
};

class SfMemo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(int maxBytes READ MaxBytes WRITE SetMaxBytes)

 public:
  explicit SfMemo(QWidget* parent = nullptr);

  void SetMaxBytes(int bytes) { maxBytes_ = bytes < 0 ? 0 : bytes; }
  int MaxBytes() const { return maxBytes_; }
  void SetLabel(const QString& label);
  QString Label() const { return label_; }
  void SetCaretSpeech(bool on) { caretSpeech_ = on; }

  EditCaretState CaretState() const;
  std::string PreviousSelection() const { return previousSelection_; }
  std::string EntryText() const;

 signals:
  void InputRefused(const QString& message);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Runs a user edit and then holds the result to the rules above.
  template <typename F>
  void UserEdit(F&& edit);

  int maxBytes_ = 0;
  QString label_;
  bool caretSpeech_ = true;
  bool committed_ = false;
  std::string previousSelection_;
};

}  // namespace sf
