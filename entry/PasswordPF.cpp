/*
 * Sets, changes or removes the start password of the open cash book in one window that moves from
 * step to step. Return drives it: WMKEYDOWN passes the key to the handler of the focused control,
 * and a correct current password uncovers the second edit and the removal button. A new password
 * and a removal both end in Store, which writes the cash book first and the shared settings after
 * it. Dialog().result carries the outcome to RunPasswordSettings, and FormClose empties it unless
 * Store has succeeded.
 */
#include "entry/PasswordPF.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "entry/input_rules.h"
#include "entry/password_rules.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// The size is passed along because a string_view need not end in a zero byte.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TPasswordF::TPasswordF(CashBookDb& db, QWidget* parent) : SfDialog(QStringLiteral("PasswordF"), parent), db_(db) {
  SetStandardKeys(kEscCloses | kHelpKey);  // Esc leaves at once, also from a selection
  SetCaption(kPasswordCaption);
  // The cash book holds the truth; the copy in memory follows it.
  SharedSettings().startPassword = CurrentStartPassword(db_);
  // Decides what the first edit is for: with a password stored it asks for the current one,
  // otherwise it takes the new one directly.
  const bool hasPassword = !SharedSettings().startPassword.empty();

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setHorizontalSpacing(10);
  label1_ = new QLabel(Q(hasPassword ? kCurrentPasswordLabel : kNewPasswordLabel), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  edit1_ = new SfEdit(this);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  edit1_->SetLabel(label1_->text());
  edit1_->SetPasswordMode(true);
  edit1_->setAttribute(Qt::WA_InputMethodEnabled, false);
  label1_->setBuddy(edit1_);
  label2_ = new QLabel(Q(kNewPasswordLabel), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  edit2_ = new SfEdit(this);
  edit2_->setObjectName(QStringLiteral("Edit2"));
  edit2_->SetLabel(label2_->text());
  edit2_->SetPasswordMode(true);
  edit2_->setAttribute(Qt::WA_InputMethodEnabled, false);
  label2_->setBuddy(edit2_);
  button1_ = new QPushButton(Q(kRemoveButtonCaption), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  grid->addWidget(label1_, 0, 0);
  grid->addWidget(edit1_, 0, 1);
  grid->addWidget(label2_, 1, 0);
  grid->addWidget(edit2_, 1, 1);
  grid->addWidget(button1_, 2, 1);
  // The second row and the button stay hidden until Edit1Enter has verified the current password.
  // KetiCon and ButtonClick read this visibility as the state of the window, so showing them
  // earlier would change what those two do.
  label2_->hide();
  edit2_->hide();
  button1_->hide();
  for (SfEdit* edit : {edit1_, edit2_}) {
    edit->setMinimumWidth(200);
    connect(edit, &SfEdit::InputRefused, this,
            [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });
  }
  connect(button1_, &QPushButton::clicked, this, &TPasswordF::ButtonClick);

  FinishBuilding();
  FitHeight();
}

// The layout has to be activated first, so that sizeHint counts the rows just shown or hidden. As
// the size is fixed, the window would otherwise keep its old height when the second row appears.
void TPasswordF::FitHeight() {
  layout()->activate();
  setFixedSize(sizeHint());
}

void TPasswordF::Opened() { ResetSpeech(); }

// The edit is empty at opening: nothing typed is ever part of this.
std::string TPasswordF::OpeningText() { return label1_->text().toStdString() + std::string(kEditEntryWord); }

bool TPasswordF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  switch (key) {
    case Qt::Key_Return:
      if (edit1_->hasFocus()) {
        Edit1Enter();
      } else if (edit2_->hasFocus()) {
        Edit2Enter();
      } else if (button1_->hasFocus()) {
        ButtonClick();
      }
      // Return counts as handled even when none of the three has the focus.
      return true;
    default:
      return false;
  }
}

void TPasswordF::Edit1Enter() {
  const QString typed = edit1_->text();
  if (typed.isEmpty()) return;
  // An empty stored password means that none is set, so the typed text is already the new one and
  // goes straight to KetiCon.
  const std::string current = SharedSettings().startPassword;
  if (current.empty()) {
    KetiCon(typed);
    return;
  }
  if (!PasswordMatches(typed.toStdString(), current)) {
    ShowMessage(this, "確認", kPasswordWrongMessage);
    edit1_->clear();
    edit1_->setFocus();
    return;
  }
  // Verified: offer the new password and the removal.
  label2_->show();
  edit2_->show();
  button1_->show();
  // The verified edit is locked, so the check cannot be run again; the focus then moves to the
  // edit for the new password.
  edit1_->setEnabled(false);
  FitHeight();
  edit2_->setFocus();
}

void TPasswordF::Edit2Enter() {
  const QString typed = edit2_->text();
  if (typed.isEmpty()) return;
  KetiCon(typed);
}

// Serves both ways of setting a password. The checks run in order: the rules for a new password,
// the question, then the write. Each one that fails puts the focus back into the edit the text
// came from and leaves the window open.
void TPasswordF::KetiCon(const QString& typed) {
  SfEdit* edit = edit2_->isVisible() ? edit2_ : edit1_;
  if (const std::string problem = NewPasswordProblem(typed.toStdString()); !problem.empty()) {
    ShowMessage(this, "確認", problem);
    edit->setFocus();
    return;
  }
  if (ShowMessage(this, "確認", kSetQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) {
    edit->setFocus();
    return;
  }
  // The rules are checked on the text as typed, but the trimmed form is what gets stored.
  if (!Store(TrimPassword(typed.toStdString()))) {
    edit->setFocus();
    return;
  }
  Dialog().result = kPasswordSetResult;
  accept();
}

bool TPasswordF::Store(const std::string& password) {
  try {
    WriteStartPassword(db_, password);
  } catch (const StorageError& e) {
    ShowMessage(this, "確認", e.what());  // nothing was written; the old password holds
    return false;
  }
  // Reached only after the write went through, so the copy in memory cannot run ahead of the cash
  // book. done_ then tells FormClose to keep the result.
  SharedSettings().startPassword = password;
  done_ = true;
  return true;
}

void TPasswordF::ButtonClick() {
  if (!button1_->isVisible()) return;
  // Only Yes removes: No and Cancel keep the password.
  if (ShowMessage(this, "確認", kRemoveQuestion, MsgButtons::YesNoCancel) != MsgAnswer::Yes) {
    button1_->setFocus();
    return;
  }
  // Removing is storing an empty password, the same value the constructor reads as "no password".
  // After a failed write the window stays open.
  if (!Store(std::string())) return;
  Dialog().result = kPasswordRemovedResult;
  accept();
}

void TPasswordF::FormClose() {
  if (!done_) Dialog().result.clear();
}

std::optional<std::string> RunPasswordSettings(QWidget* parent, CashBookDb& db) {
  // Cleared before opening, so a text left by an earlier dialog cannot pass for an answer of this
  // one.
  Dialog().result.clear();
  TPasswordF dialog(db, parent);
  dialog.ShowModal();
  if (Dialog().result.empty()) return std::nullopt;
  return Dialog().result;
}

}  // namespace sf
