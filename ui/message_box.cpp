/*
 * Shows a modal box with a text and a row of buttons, speaks it and returns the answer chosen.
 * ShowMessage and ShowNotice both go through ShowBox, which either takes a queued answer and shows
 * nothing, or runs the dialog and registers it as an open prompt that a script can answer. Clicks,
 * keys, the close box and a script's word all end the dialog through done() with the MsgAnswer
 * value as result code, which exec() hands back. Both paths write the transcript line.
 */
#include "ui/message_box.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "speech/transcript.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "ui/announcer.h"
#include "ui/control_voicing.h"
#include "ui/display.h"
#include "ui/modal_prompt.h"

namespace sf {
namespace {

// One queue for the whole program; answers are taken in the order they were queued, one for each
// box asked for.
std::deque<MsgAnswer>& Queue() {
  static std::deque<MsgAnswer> queue;
  return queue;
}

struct ButtonSpec {
  MsgAnswer answer;
  const char* caption;  // with its access key
  QChar letter;         // pressed alone, it answers
};

// The order here is the order on screen and the one defaultButton counts in: in YesNoCancel, index
// 2 is キャンセル.
std::vector<ButtonSpec> ButtonsOf(MsgButtons buttons) {
  const ButtonSpec ok{MsgAnswer::Ok, "OK", QChar()};
  const ButtonSpec cancel{MsgAnswer::Cancel, "キャンセル", QChar()};
  const ButtonSpec yes{MsgAnswer::Yes, "はい(&Y)", QLatin1Char('Y')};
  const ButtonSpec no{MsgAnswer::No, "いいえ(&N)", QLatin1Char('N')};
  switch (buttons) {
    case MsgButtons::Ok: return {ok};
    case MsgButtons::OkCancel: return {ok, cancel};
    case MsgButtons::YesNo: return {yes, no};
    case MsgButtons::YesNoCancel: return {yes, no, cancel};
  }
  return {ok};
}

// The caption as spoken: no access key in brackets ("はい(&Y)" -> "はい").
std::string SpokenCaption(const char* caption) {
  QString c = QString::fromUtf8(caption);
  const qsizetype amp = c.indexOf(QLatin1String("(&"));
  if (amp >= 0) c = c.left(amp);
  return CleanCaption(c).toStdString();
}

// The reverse of AnswerWord for the four real answers. An unknown word gives None, and so does
// "none", so the caller must test for it.
MsgAnswer AnswerFromWord(std::string_view word) {
  if (word == "yes") return MsgAnswer::Yes;
  if (word == "no") return MsgAnswer::No;
  if (word == "ok") return MsgAnswer::Ok;
  if (word == "cancel") return MsgAnswer::Cancel;
  return MsgAnswer::None;
}

// For speech only. Dropping the carriage return makes a CR LF pair one full-width space; working
// byte by byte is sound, as neither byte occurs inside a multi-byte UTF-8 character.
std::string OneLine(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      out += "　";
      continue;
    }
    out += text[i];
  }
  return out;
}

void WriteTranscript(std::string_view caption, std::string_view text, MsgAnswer answer) {
  std::string payload(caption);
  payload += '\t';
  payload += text;
  payload += '\t';
  payload += AnswerWord(answer);
  transcript::Write("msg", payload);
}

class MessageBoxDialog;

// A box is an alert to assistive technology, as Qt's own message box is: a
// screen reader presents an alert's caption and text as it appears (with
// 標準部品読み上げ=しない the program itself says nothing of the box).
QAccessibleInterface* BoxAccessibility(const QString&, QObject* object);

class MessageBoxDialog : public QDialog {
 public:
  MessageBoxDialog(QWidget* parent, std::string_view caption, std::string_view text,
                   MsgButtons buttons, int defaultButton)
      : QDialog(parent), caption_(caption), text_(text), specs_(ButtonsOf(buttons)) {
    // The static initialiser runs once, so the factory comes with the first box and is not
    // installed again by later ones.
    static const bool factoryInstalled = [] {
      QAccessible::installFactory(&BoxAccessibility);
      return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("MessageBox"));
    setWindowTitle(QString::fromUtf8(caption_.data(), static_cast<qsizetype>(caption_.size())));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())), this);
    label->setObjectName(QStringLiteral("MessageText"));
    label->setAccessibleName(label->text());
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    for (const ButtonSpec& spec : specs_) {
      auto* b = new QPushButton(QString::fromUtf8(spec.caption), this);
      b->setAutoDefault(false);
      b->setAccessibleName(QString::fromStdString(SpokenCaption(spec.caption)));
      b->installEventFilter(this);
      // Copied by value, because a click comes long after the loop's reference is gone.
      const MsgAnswer answer = spec.answer;
      connect(b, &QPushButton::clicked, this, [this, answer] { done(static_cast<int>(answer)); });
      row->addWidget(b);
      buttons_.push_back(b);
    }
    // An index outside the row falls back to the first button, so first_ and focused_ are valid
    // subscripts from here on; ButtonsOf gives at least one button.
    if (defaultButton < 0 || defaultButton >= static_cast<int>(buttons_.size())) defaultButton = 0;
    first_ = defaultButton;
    focused_ = defaultButton;
    buttons_[static_cast<size_t>(first_)]->setDefault(true);
    // In the scheme and zoom of the windows, polished now so that the sizes
    // below are those of the zoom's font; the text wrapped within the screen.
    ApplySharedDisplay(this);
    ensurePolished();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // The width is the longest line plus one average character, capped at nine tenths of the
      // screen. With 1920 available the cap is 1728: a line of 500 with characters of 10 gives
      // 510, and a line of 3000 wraps at 1728. The width must be set before the height, which is
      // worked out from it.
      const QFontMetrics fm = label->fontMetrics();
      int longest = 0;
      for (const QString& line : label->text().split(QLatin1Char('\n')))
        longest = std::max(longest, fm.horizontalAdvance(line));
      const int room = screen->availableGeometry().width() * 9 / 10;
      label->setWordWrap(true);
      label->setMaximumWidth(room);
      label->setMinimumWidth(std::min(longest + fm.averageCharWidth(), room));
      // Every wrapped line in view: the box grows to the text's height.
      label->setMinimumHeight(label->heightForWidth(label->minimumWidth()));
    }
    pending_ = new PendingAnnouncement(this);
  }

  const std::vector<ButtonSpec>& Specs() const { return specs_; }
  void SetRefusal(bool refusal) { refusal_ = refusal; }

  bool Has(MsgAnswer answer) const {
    for (const ButtonSpec& s : specs_)
      if (s.answer == answer) return true;
    return false;
  }

  // Esc and the close box: the cancelling answer of this box, None when the box
  // asks for a real choice.
  MsgAnswer CancelAnswer() const {
    if (Has(MsgAnswer::Cancel)) return MsgAnswer::Cancel;
    if (specs_.size() == 1 && specs_[0].answer == MsgAnswer::Ok) return MsgAnswer::Ok;
    return MsgAnswer::None;
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    // Focus is set before announced_, so eventFilter stays silent about it and the opening text
    // alone names the button. A box shown a second time is not read out again.
    buttons_[static_cast<size_t>(first_)]->setFocus(Qt::OtherFocusReason);
    if (!announced_) {
      announced_ = true;
      std::vector<SoundCue> cues;
      if (refusal_) cues.push_back(SoundCue::Refusal);
      if (!ControlVoicing()) {
        // The words are the screen reader's; the cue still comes first.
        for (SoundCue cue : cues) PlaySound(cue);
      } else {
        // In a Yes/No box that opens on はい, the caption and text are followed by "はい いいえ", then はい
        // once more with the entry word.
        std::string s = caption_ + " " + OneLine(text_) + " ";
        for (size_t i = 0; i < specs_.size(); ++i) {
          if (i) s += " ";
          s += SpokenCaption(specs_[i].caption);
        }
        s += " " + SpokenCaption(specs_[static_cast<size_t>(first_)].caption) + std::string(kButtonEntryWord);
        // Heard whole: a question or an error must not be cut off by the next key.
        pending_->Announce(s, SpeechPriority::Message, cues);
      }
    }
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    // Voices focus that moved by other means than HandleKey, such as a mouse click. A move
    // HandleKey has already recorded in focused_ is skipped, so no button is said twice.
    if (e->type() == QEvent::FocusIn && announced_) {
      for (size_t i = 0; i < buttons_.size(); ++i) {
        // The button named in the opening text is not announced again.
        if (buttons_[i] != o || static_cast<int>(i) == focused_) continue;
        focused_ = static_cast<int>(i);
        if (ControlVoicing()) pending_->Announce(SpokenCaption(specs_[i].caption) + std::string(kButtonEntryWord));
      }
    }
    // The box's keys are taken before a button acts on them.
    if (e->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (!HandleKey(e)) QDialog::keyPressEvent(e);
  }

  // Serves both the buttons' event filter and the dialog's own keyPressEvent, so keys act alike
  // wherever the focus is. True means the key is used up, even if nothing happened, as with Esc in
  // a Yes/No box.
  bool HandleKey(QKeyEvent* e) {
    const int key = e->key();
    const int n = static_cast<int>(buttons_.size());
    const int at = focused_;
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Backtab;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down || key == Qt::Key_Tab;
    if (back || forward) {
      // Adding n - 1 steps back without going negative: with three buttons, back from 0 gives (0 +
      // 2) % 3 = 2, and forward from 2 gives 0. A lone button leads to itself and is not said
      // again.
      const int to = (at + (back ? n - 1 : 1)) % n;
      buttons_[static_cast<size_t>(to)]->setFocus(Qt::TabFocusReason);
      if (focused_ != to) {  // the focus event may come later, or not at all in an inactive box
        focused_ = to;
        if (ControlVoicing()) pending_->Announce(SpokenCaption(specs_[static_cast<size_t>(to)].caption) + std::string(kButtonEntryWord));
      }
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      done(static_cast<int>(specs_[static_cast<size_t>(at)].answer));
      return true;
    }
    if (key == Qt::Key_Escape) {
      const MsgAnswer a = CancelAnswer();
      if (a != MsgAnswer::None) done(static_cast<int>(a));
      return true;
    }
    // Qt gives a letter key its capital value with or without Shift, so one comparison covers both
    // y and Y.
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
      for (size_t i = 0; i < specs_.size(); ++i) {
        if (!specs_[i].letter.isNull() && key == specs_[i].letter.unicode()) {
          done(static_cast<int>(specs_[i].answer));
          return true;
        }
      }
    }
    return false;
  }

  void reject() override {
    // Reached by the close box through QDialog: answer as Esc would.
    const MsgAnswer a = CancelAnswer();
    // With no cancelling answer the box stays open; QDialog's own reject would end it with 0,
    // which is None.
    if (a != MsgAnswer::None) done(static_cast<int>(a));
  }

 private:
  std::string caption_;
  std::string text_;
  bool refusal_ = false;
  std::vector<ButtonSpec> specs_;
  // In the same order as specs_, so one index serves both.
  std::vector<QPushButton*> buttons_;
  int first_ = 0;
  // The button the box takes as current, which Enter and Space answer with. It may run ahead of
  // Qt's own focus in an inactive box.
  int focused_ = 0;
  bool announced_ = false;
  PendingAnnouncement* pending_ = nullptr;
};

// Defined after the class because the cast needs the complete type. Null for any other object
// leaves it to Qt's other factories.
QAccessibleInterface* BoxAccessibility(const QString&, QObject* object) {
  if (auto* box = dynamic_cast<MessageBoxDialog*>(object)) return new QAccessibleWidget(box, QAccessible::AlertMessage);
  return nullptr;
}

}  // namespace

const char* AnswerWord(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok: return "ok";
    case MsgAnswer::Cancel: return "cancel";
    case MsgAnswer::Yes: return "yes";
    case MsgAnswer::No: return "no";
    case MsgAnswer::None: break;
  }
  return "none";
}

void QueueMessageAnswer(MsgAnswer answer) { Queue().push_back(answer); }
void ClearMessageAnswers() { Queue().clear(); }
std::size_t QueuedMessageAnswers() { return Queue().size(); }

namespace {

MsgAnswer ShowBox(QWidget* parent, std::string_view caption, std::string_view text, MsgButtons buttons,
                  int defaultButton, bool refusal) {
  if (!Queue().empty()) {
    const MsgAnswer answer = Queue().front();
    Queue().pop_front();
    WriteTranscript(caption, text, answer);
    return answer;
  }
  // The modal widget is tried first, so a box raised from within a dialog belongs to that dialog
  // and not to a window it blocks.
  if (!parent) parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                          : QApplication::activeWindow();
  MessageBoxDialog box(parent, caption, text, buttons, defaultButton);
  box.SetRefusal(refusal);
  QPointer<MessageBoxDialog> guard(&box);

  ModalPrompt prompt;
  prompt.kind = ModalPrompt::Kind::Message;
  prompt.caption = std::string(caption);
  prompt.text = std::string(text);
  // The guarded pointer turns null once the box is destroyed, so a copy of this callback that
  // outlives it reports a closed box. reason may be null.
  prompt.answer = [guard](std::string_view word, std::string* reason) {
    if (!guard) {
      if (reason) *reason = "the message box is already closed";
      return false;
    }
    const MsgAnswer a = AnswerFromWord(word);
    if (a == MsgAnswer::None || !guard->Has(a)) {
      if (reason) *reason = "the message box has no " + std::string(word) + " button";
      return false;
    }
    guard->done(static_cast<int>(a));
    return true;
  };
  // Declared last so that it is destroyed first: the prompt leaves the open list while prompt and
  // box still exist.
  PromptRegistration registration(&prompt);
  const int result = box.exec();
  const MsgAnswer answer = static_cast<MsgAnswer>(result);
  WriteTranscript(caption, text, answer);
  return answer;
}

}  // namespace

MsgAnswer ShowMessage(QWidget* parent, std::string_view caption, std::string_view text,
                      MsgButtons buttons, int defaultButton) {
  return ShowBox(parent, caption, text, buttons, defaultButton, buttons == MsgButtons::Ok);
}

void ShowNotice(QWidget* parent, std::string_view caption, std::string_view text) {
  // A notice uses up a queued answer too; the result is dropped, as OK is the only button.
  ShowBox(parent, caption, text, MsgButtons::Ok, 0, false);
}

}  // namespace sf
