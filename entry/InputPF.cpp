/*
 * Asks the user for one line of text, with the request text in the dialog records choosing the
 * label, limits and checks. The constructor reads the request, prompt and initial text from those
 * records, so they must be filled before it runs. Enter leads through EnterCon to the check for
 * the mode; a refused text keeps the dialog open, and an approved one goes through Accept, which
 * writes the answer and the accepted flag back. RunInputDialog wraps the whole exchange and turns
 * a missing flag into nullopt.
 */
#include "entry/InputPF.h"

#include <stdexcept>

#include <QHBoxLayout>
#include <QLabel>

#include "foundation/codepage.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// The throw happens while the members are being initialized, so no dialog comes into being for an
// unknown request.
InputMode ModeOrThrow(const std::string& request) {
  if (auto mode = InputModeOf(request)) return *mode;
  throw std::invalid_argument("input dialog: unknown request \"" + request + "\"");
}

}  // namespace

// The members are initialized in the order the class declares them, and mode_ must stay ahead of
// layout_, which is computed from it. passed_ keeps its own copy of the initial text, because
// Accept overwrites the one in the records.
TInputF::TInputF(QWidget* parent)
    : SfDialog(QStringLiteral("InputF"), parent),
      mode_(ModeOrThrow(Dialog().request)),
      layout_(LayoutOf(mode_, Dialog().prompt)),
      passed_(Dialog().result) {
  ResetSpeech();
  Dialog().accepted = false;
  SetAutoFocusVoicing(false);  // the opening announcement is this dialog's own
  SetStandardKeys(kDialogKeys | kEditKeys);
  SetCaption(layout_.caption);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 20, 10);  // 20 pixels beyond the edit
  row->setSpacing(10);                      // the edit 10 pixels right of the label
  label_ = new QLabel(QString::fromStdString(layout_.label), this);
  label_->setObjectName(QStringLiteral("Label1"));
  edit_ = new SfEdit(this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  edit_->SetLabel(QString::fromStdString(layout_.label));
  edit_->SetMaxBytes(layout_.maxBytes);
  edit_->SetPasswordMode(layout_.password);
  edit_->setFixedWidth(layout_.editWidth);
  QFont font = edit_->font();
  font.setPixelSize(27);
  edit_->setFont(font);
  edit_->setAttribute(Qt::WA_InputMethodEnabled, layout_.inputMethod);
  label_->setBuddy(edit_);
  row->addWidget(label_);
  row->addWidget(edit_);
  // In the other modes the edit opens empty and the passed text serves as data, such as the value
  // DayOffsetAnswer works with.
  if (layout_.initialFromResult) edit_->setText(QString::fromStdString(passed_));
  connect(edit_, &SfEdit::InputRefused, this,
          [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });

  FinishBuilding();
  setFixedSize(sizeHint());
}

std::string TInputF::OpeningText() {
  // A password field never says its content (it is empty at opening anyway).
  const std::string text = layout_.password ? std::string() : edit_->text().toStdString();
  return layout_.label + std::string(kEditEntryWord) + text;
}

bool TInputF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Return:
      EnterCon();
      return true;
    default:
      break;
  }
  // The opening-balance mode lets only digits and "-" be typed; pasting is not
  // typing, so Ctrl+V (an edit key of the kit) still works.
  if (layout_.digitsOnly && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
      key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis) {
    // True swallows the key. In this range Qt key codes equal the character codes, so "5" gives
    // false and reaches the edit, while "A" gives true and is dropped. Backspace and the arrow
    // keys have codes above the range and pass.
    return !IsBalanceCharacter(static_cast<char32_t>(key));
  }
  return false;
}

// Writes the records before closing, since the opener reads both as soon as ShowModal returns.
void TInputF::Accept(std::string answer) {
  Dialog().result = std::move(answer);
  Dialog().accepted = true;
  accept();
}

void TInputF::EnterCon() {
  const std::string text = edit_->text().toStdString();
  switch (mode_) {
    case InputMode::DayOffset:
    case InputMode::DateJump:
      HizukeCon();
      return;
    case InputMode::LabelName:
    case InputMode::ItemName:
    case InputMode::GroupName:
      if (const std::string problem = NameProblem(text); !problem.empty()) {
        ShowMessage(this, "確認", problem);
        return;
      }
      Accept(text);
      return;
    case InputMode::OpeningBalance:
      // The text goes out unchecked, even when empty; the opening balances window parses it and
      // shows the message for a bad value.
      Accept(text);
      return;
    case InputMode::Password:
      passwordCon();
      return;
  }
}

void TInputF::HizukeCon() {
  const std::string text = edit_->text().toStdString();
  if (text.empty()) return;
  // The day offset is worked out with the date number passed in by the opener, the date jump with
  // today's date.
  const DateAnswer answer = mode_ == InputMode::DayOffset ? DayOffsetAnswer(text, passed_)
                                                          : DateJumpAnswer(text, Today());
  // A message means refusal; answer.date is used just when there is none.
  if (!answer.message.empty()) {
    ShowMessage(this, kDateMessageCaption, answer.message);
    return;
  }
  Accept(std::to_string(answer.date));
}

void TInputF::passwordCon() {
  const std::string text = edit_->text().toStdString();
  if (text.empty()) return;
  if (!PasswordMatches(text, SharedSettings().startPassword)) {
    ShowMessage(this, "確認", kPasswordWrongMessage);
    // After a mismatch the edit is emptied and the dialog stays open for another try.
    edit_->clear();
    return;
  }
  // The answer is a fixed text, so the typed password is not put into the dialog records.
  Accept(std::string(kPasswordMatchedResult));
}

std::optional<std::string> RunInputDialog(QWidget* parent, std::string_view request,
                                          std::string_view initial, std::string_view prompt) {
  DialogRecords& d = Dialog();
  d.request = request;
  d.result = initial;
  d.prompt = prompt;
  TInputF dialog(parent);
  dialog.ShowModal();
  // The flag tells leaving from an empty answer: an accepted empty balance returns "", not
  // nullopt.
  if (!d.accepted) return std::nullopt;
  return d.result;
}

}  // namespace sf
