/*
 * Lets Qt carry out each user edit first, then compares the text before and after it and puts back
 * or trims what the field may not hold. Both fields pass their input events through their own
 * UserEdit, which hands the two texts to Judge and applies its Verdict. Speech follows the
 * corrected text: a key release reports the caret state, while an input method's commit is spoken
 * by inputMethodEvent. The committed_ flag links these handlers, since a commit sets it, the next
 * release consumes it and a key press clears it.
 */
#include "ui/sf_edit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

#include <utility>

#include "foundation/codepage.h"
#include "speech/words.h"
#include "ui/keys.h"
#include "ui/message_box.h"

namespace sf {
namespace {

bool IsCursorKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

// Characters (code points) before a UTF-16 position.
int CodePointsBefore(const QString& text, int utf16Pos) {
  int n = 0;
  for (int i = 0; i < utf16Pos && i < text.size(); ++i) {
    // The second half of a pair adds nothing, so "𠮷a" with position 3 gives 2. An unpaired half
    // counts as one character.
    if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) continue;
    ++n;
  }
  return n;
}

// The part of `now` that replaced a part of `before`: [start, start + length).
struct Change {
  int start = 0;
  int insertedLength = 0;  // in `now`
  int removedLength = 0;   // from `before`
};

// Matches the longest common start, then the longest common end of what remains; whatever lies
// between is the change.
Change Diff(const QString& before, const QString& now) {
  Change c;
  const int maxPrefix = static_cast<int>(std::min(before.size(), now.size()));
  int p = 0;
  while (p < maxPrefix && before[p] == now[p]) ++p;
  if (p > 0 && p < now.size() && now[p].isLowSurrogate()) --p;  // never split a pair
  int s = 0;
  // The suffix may not reach into the prefix. For "aa" becoming "aaa", p is 2 and maxSuffix 0, so
  // one character is inserted at 2; without this bound the suffix would match 2 as well and the
  // inserted length would be -1.
  const int maxSuffix = maxPrefix - p;
  while (s < maxSuffix && before[before.size() - 1 - s] == now[now.size() - 1 - s]) ++s;
  // Two different characters can share their low surrogate; giving it back to the change keeps the
  // pair whole at this end too.
  if (s > 0 && now.size() - s > 0 && now[now.size() - s].isLowSurrogate()) --s;
  c.start = p;
  c.insertedLength = static_cast<int>(now.size()) - p - s;
  c.removedLength = static_cast<int>(before.size()) - p - s;
  return c;
}

// The first character of `text` that CP932 cannot hold; empty when none.
QString FirstRefused(const QString& text) {
  const std::string first = FirstNonCp932Char(text.toStdString());
  return QString::fromStdString(first);
}

// What a field does with a user edit: the text to keep and where the caret goes.
struct Verdict {
  bool changed = false;  // the field must be set to `text`
  QString text;
  int caret = 0;
  QString refused;  // a character to name in the refusal message
};

// Decides in a fixed order: deletions pass, a character outside CP932 undoes the whole edit, and
// only then is the length checked. With changed false the field stays as Qt left it.
Verdict Judge(const QString& before, int caretBefore, const QString& now, int maxBytes, bool lineBreaks2) {
  Verdict v;
  const Change c = Diff(before, now);
  // A pure deletion is accepted even while the text is still over the limit, so a long text set by
  // the program can be shortened step by step.
  if (c.insertedLength <= 0) return v;
  const QString inserted = now.mid(c.start, c.insertedLength);
  v.refused = FirstRefused(inserted);
  if (!v.refused.isEmpty()) {
    v.changed = true;
    v.text = before;
    v.caret = caretBefore;
    return v;
  }
  if (maxBytes <= 0 || FieldBytes(now, lineBreaks2) <= maxBytes) return v;
  // What surrounds the insertion is kept whole, and only the inserted part is cut. With a limit of
  // 5, "abc" and "あい" pasted at the end, kept takes 3 bytes, room is 2, "あ" fits, and the caret
  // goes to 4.
  const QString kept = before.left(c.start) + before.mid(c.start + c.removedLength);
  const int room = maxBytes - FieldBytes(kept, lineBreaks2);
  const QString fitting = CutToBytes(inserted, room, lineBreaks2);
  v.changed = true;
  v.text = before.left(c.start) + fitting + before.mid(c.start + c.removedLength);
  v.caret = c.start + static_cast<int>(fitting.size());
  return v;
}

void ShowRefusal(QWidget* field, const QString& character) {
  // The field may be destroyed before the timer fires, so the message is built now and the pointer
  // is checked again then.
  QPointer<QWidget> guard(field);
  const std::string message = RefusedCharacterMessage(character);
  // After the edit's own event handling has finished.
  QTimer::singleShot(0, field, [guard, message] {
    if (guard) ShowMessage(guard->window(), "確認", message, MsgButtons::Ok);
  });
}

// Takes the caret in UTF-16 units, as Qt counts it, and stores it in code points.
EditCaretState StateOf(const QString& text, int caretUtf16, const QString& selected, const std::string& previous) {
  EditCaretState s;
  s.text = text.toStdString();
  s.caret = CodePointsBefore(text, caretUtf16);
  s.selectedText = selected.toStdString();
  s.previousSelection = previous;
  return s;
}

void TrackComposition(const QInputMethodEvent* event) {
  // Without an active reader the composing flag is left as it is, neither set nor cleared.
  if (!ReaderAvailable() || !ReaderActive()) return;
  SetComposing(!event->preeditString().isEmpty());
}

// What an input method's commit put into the field (after the field's own
// rules cut or refused it): the text between the unchanged start and end. A
// selection the commit replaced counts as gone, so that "住居" typed over a
// selected "住まい" is said whole, not as "居".
QString Landed(QString before, int selectionStart, int selectionLength, const QString& now) {
  if (selectionStart >= 0 && selectionLength > 0) before.remove(selectionStart, selectionLength);
  const Change c = Diff(before, now);
  return c.insertedLength > 0 ? now.mid(c.start, c.insertedLength) : QString();
}

}  // namespace

int FieldBytes(const QString& text, bool lineBreaks2) {
  int bytes = SjisLength(text.toStdString());
  // SjisLength has already counted the LF as one byte; this adds the one for CR.
  if (lineBreaks2) bytes += static_cast<int>(text.count(QLatin1Char('\n')));
  return bytes;
}

QString CutToBytes(const QString& insert, int room, bool lineBreaks2) {
  QString out;
  int used = 0;
  for (int i = 0; i < insert.size(); ++i) {
    QString ch(insert[i]);
    if (insert[i].isHighSurrogate() && i + 1 < insert.size()) ch += insert[++i];
    // Stops at the first character that does not fit, so the result stays a prefix: with room 3,
    // "あい" gives "あ" and one byte is left unused. A negative room, possible when the program's own
    // text exceeds the limit, gives an empty string.
    const int w = FieldBytes(ch, lineBreaks2);
    if (used + w > room) break;
    used += w;
    out += ch;
  }
  return out;
}

std::string RefusedCharacterMessage(const QString& character) {
  const char32_t cp = character.isEmpty() ? 0 : character.toUcs4().value(0);
  char code[16];
  // Four digits are the minimum, so characters beyond U+FFFF print five or six; the buffer holds
  // even eight.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
  return "「" + character.toStdString() + "」(" + code + ") はShift-JISで表せない文字のため入力できません";
}

// --- SfEdit -------------------------------------------------------------------------------

SfEdit::SfEdit(QWidget* parent) : QLineEdit(parent) {}

void SfEdit::SetLabel(const QString& label) {
  label_ = label;
  setAccessibleName(label);
}

void SfEdit::SetPasswordMode(bool on) {
  // The echo mode is itself the stored state that PasswordMode() reads; there is no separate flag
  // to keep in step.
  setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  // "*" for every character, whatever the style's own mask character is.
  setStyleSheet(on ? QStringLiteral("lineedit-password-character: 42") : QString());
}

QString SfEdit::Masked(const QString& t) const {
  if (!PasswordMode()) return t;
  return QString(CodePointsBefore(t, static_cast<int>(t.size())), QLatin1Char('*'));
}

EditCaretState SfEdit::CaretState() const {
  // The masked text has one "*" per code point, so the caret must be converted to match: "𠮷a" with
  // the caret at 3 becomes "**" with the caret at 2. StateOf's own conversion then changes
  // nothing, as "*" is a single unit.
  return StateOf(Masked(text()), PasswordMode() ? CodePointsBefore(text(), cursorPosition()) : cursorPosition(),
                 Masked(selectedText()), previousSelection_);
}

std::string SfEdit::EntryText() const {
  if (PasswordMode()) return PasswordEntryText(label_.toStdString());
  return EditEntryText(label_.toStdString(), text().toStdString());
}

template <typename F>
void SfEdit::UserEdit(F&& edit) {
  const QString before = text();
  const int caretBefore = cursorPosition();
  edit();
  const QString now = text();
  // Caret moves and other keys that leave the text alone end here, without a check.
  if (now == before) return;
  const Verdict v = Judge(before, caretBefore, now, maxBytes_, false);
  if (v.changed) {
    // setText does not come back through UserEdit, so the correction is not judged again. The
    // caret is set afterwards because setText moves it to the end.
    setText(v.text);
    setCursorPosition(v.caret);
  }
  if (!v.refused.isEmpty()) {
    emit InputRefused(QString::fromStdString(RefusedCharacterMessage(v.refused)));
    ShowRefusal(this, v.refused);
  }
}

void SfEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);  // selects everything on Tab
  // Runs after the base class, whose selection it undoes. OtherFocusReason is what a plain
  // setFocus() passes, so SfDialog's opening focus takes this path; a mouse click or a window
  // activation keeps the caret and selection.
  switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      deselect();
      end(false);
      break;
    default:
      break;
  }
}

void SfEdit::keyPressEvent(QKeyEvent* event) {
  committed_ = false;
  // Must be read before the base class handles the key, since the arrow normally drops the
  // selection. Other keys leave the stored value alone.
  if (IsCursorKey(event->key())) previousSelection_ = Masked(selectedText()).toStdString();
  UserEdit([&] { QLineEdit::keyPressEvent(event); });
}

void SfEdit::PasteChecked() {
  UserEdit([&] { paste(); });
}

void SfEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  // The release of the key that made the input method commit: the commit has
  // been spoken, and its press never reached the field.
  if (std::exchange(committed_, false)) return;
  if (!caretSpeech_) return;
  const int code = WindowsKeyCode(event->key());
  if (code) SpeakEditCaret(CaretState(), code);
}

void SfEdit::inputMethodEvent(QInputMethodEvent* event) {
  TrackComposition(event);
  const QString before = text();
  // Read before the edit, because the input method event replaces the selection and Landed needs
  // to know what was there.
  const int selectedFrom = selectionStart(), selectedLength = selectionLength();
  UserEdit([&] { QLineEdit::inputMethodEvent(event); });
  if (event->commitString().isEmpty()) return;
  committed_ = true;
  // The flag above is set even when nothing is spoken. Password mode is excluded because the
  // committed text would be said unmasked.
  if (caretSpeech_ && !PasswordMode())
    SpeakCommittedText(Landed(before, selectedFrom, selectedLength, text()).toStdString());
}

void SfEdit::dropEvent(QDropEvent* event) {
  UserEdit([&] { QLineEdit::dropEvent(event); });
}

void SfEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The menu's paste runs inside, so it is held to the same rules as typing.
  UserEdit([&] { QLineEdit::contextMenuEvent(event); });
}

// --- SfMemo ------------------------------------------------------------------------------------

SfMemo::SfMemo(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

void SfMemo::SetLabel(const QString& label) {
  label_ = label;
  setAccessibleName(label);
}

EditCaretState SfMemo::CaretState() const {
  // A block boundary takes one position, just as its LF takes one in toPlainText(), so position()
  // indexes the plain text directly.
  const QTextCursor c = textCursor();
  // QTextCursor's selection separates lines with U+2029; the caret rules split at LF.
  QString selected = c.selectedText();
  selected.replace(QChar(0x2029), QLatin1Char('\n'));
  return StateOf(toPlainText(), c.position(), selected, previousSelection_);
}

std::string SfMemo::EntryText() const { return EditEntryText(label_.toStdString(), toPlainText().toStdString()); }

template <typename F>
void SfMemo::UserEdit(F&& edit) {
  const QString before = toPlainText();
  const int caretBefore = textCursor().position();
  edit();
  const QString now = toPlainText();
  if (now == before) return;
  // The memo counts a line break as two bytes, so a pasted LF needs room for both.
  const Verdict v = Judge(before, caretBefore, now, maxBytes_, true);
  if (v.changed) {
    setPlainText(v.text);
    // setPlainText leaves the caret at the start. textCursor() returns a copy, so the new position
    // takes effect only through setTextCursor.
    QTextCursor c = textCursor();
    c.setPosition(std::min(v.caret, static_cast<int>(v.text.size())));
    setTextCursor(c);
  }
  if (!v.refused.isEmpty()) {
    emit InputRefused(QString::fromStdString(RefusedCharacterMessage(v.refused)));
    ShowRefusal(this, v.refused);
  }
}

void SfMemo::keyPressEvent(QKeyEvent* event) {
  committed_ = false;
  if (IsCursorKey(event->key())) {
    QString selected = textCursor().selectedText();
    // The same conversion as in CaretState, so both selections reach the speech code with LF
    // between lines.
    selected.replace(QChar(0x2029), QLatin1Char('\n'));
    previousSelection_ = selected.toStdString();
  }
  UserEdit([&] { QPlainTextEdit::keyPressEvent(event); });
}

void SfMemo::keyReleaseEvent(QKeyEvent* event) {
  QPlainTextEdit::keyReleaseEvent(event);
  if (std::exchange(committed_, false)) return;  // as in SfEdit
  if (!caretSpeech_) return;
  const int code = WindowsKeyCode(event->key());
  if (code) SpeakMemoCaret(CaretState(), code);
}

void SfMemo::inputMethodEvent(QInputMethodEvent* event) {
  TrackComposition(event);
  const QString before = toPlainText();
  const QTextCursor cursor = textCursor();
  // Kept as plain numbers because a QTextCursor is adjusted as its document changes. Without a
  // selection the length is 0 and Landed removes nothing.
  const int selectedFrom = cursor.selectionStart();
  const int selectedLength = cursor.selectionEnd() - cursor.selectionStart();
  UserEdit([&] { QPlainTextEdit::inputMethodEvent(event); });
  if (event->commitString().isEmpty()) return;
  committed_ = true;
  if (caretSpeech_)
    SpeakCommittedText(Landed(before, selectedFrom, selectedLength, toPlainText()).toStdString());
}

// Pasting and dropping both arrive here. For a paste by key this runs inside keyPressEvent's
// UserEdit: the inner call corrects the text first, and after a refusal the outer one finds it
// unchanged, so the message appears once.
void SfMemo::insertFromMimeData(const QMimeData* source) {
  UserEdit([&] { QPlainTextEdit::insertFromMimeData(source); });
}

void SfMemo::contextMenuEvent(QContextMenuEvent* event) {
  UserEdit([&] { QPlainTextEdit::contextMenuEvent(event); });
}

}  // namespace sf
