/*
 * Asks for the name of a new cash book and creates it in one of three ways: the first one, a new
 * one with carried-over data, or a split of the open one. The mode arrives in Dialog().request and
 * is copied at construction, so the Run... functions set it before they build the dialog. OK and
 * Return in the name box both lead to KeteCon, which checks the name, asks, and lets Make do the
 * work. On success the mode goes into Dialog().result, which the Run... functions compare with
 * their own.
 */
#include "files/SinkiFormAddPF.h"

#include <array>
#include <exception>
#include <stdexcept>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "files/sinki_rules.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "foundation/product.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"

namespace sf {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Throws std::invalid_argument for an unknown mode, or when 新規作成 or 分割 comes without an open cash
// book. Make relies on this when it dereferences current_. Only the pointer is kept, so the cash
// book must outlive the dialog.
TSinkiFormAddF::TSinkiFormAddF(QWidget* parent, CashBookDb* current, DateNumber splitDate)
    : SfDialog(QStringLiteral("SinkiFormAddF"), parent),
      mode_(Dialog().request),
      current_(current),
      splitDate_(splitDate) {
  const bool newMode = mode_ == kNewCashBookMode, splitMode = mode_ == kSplitMode;
  if (mode_ != kFirstCashBookMode && !newMode && !splitMode)
    throw std::invalid_argument("new cash book dialog: mode \"" + mode_ + "\" is not available");
  if ((newMode || splitMode) && !current_)
    throw std::invalid_argument("new cash book dialog: mode \"" + mode_ + "\" needs the open cash book");
  Dialog().result.clear();     // stays empty unless a cash book is created
  SetAutoFocusVoicing(false);  // the name box, check boxes and buttons are voiced below
  SetStandardKeys(kEscCloses | kHelpKey);  // Esc leaves at once, also from a selection
  // The first mode has a caption text of its own; the other two show the mode string itself.
  if (mode_ == kFirstCashBookMode) SetCaption("新規作成 - " + std::string(kProductTitle));
  else SetCaption(mode_ + " - " + std::string(kProductTitle));
  labelCaption_ = Q(SinkiLabelCaption(mode_));

  auto* grid = new QGridLayout(this);
  // The carry-over choices stand above the name row, in mode 新規作成 only.
  const std::array<std::string, 3> checkCaptions = CarryOverCaptions();
  // The boxes are created in every mode, since OpeningText reads the caption of the first one
  // regardless. Outside 新規作成 they stay hidden and out of the layout.
  for (int k = 0; k < 3; ++k) {
    checks_[k] = new QCheckBox(Q(checkCaptions[k]), this);
    checks_[k]->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
    checks_[k]->setVisible(newMode);
    if (newMode) grid->addWidget(checks_[k], k, 0, 1, 3);
    // The focus test keeps a box silent when its state changes while the user is elsewhere.
    connect(checks_[k], &QCheckBox::toggled, this, [this, k](bool on) {
      if (checks_[k]->hasFocus() && CheckVoicing()) Announce(CheckWord(on));
    });
  }
  // With the boxes in rows 0 to 2 the name goes to row 3 and the buttons to row 4; otherwise they
  // take rows 0 and 1.
  const int row = newMode ? 3 : 0;
  label_ = new QLabel(labelCaption_, this);
  label_->setObjectName(QStringLiteral("Label1"));
  edit_ = new SfEdit(this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  edit_->SetLabel(labelCaption_);
  edit_->setAttribute(Qt::WA_InputMethodEnabled, true);
  edit_->setMinimumWidth(splitMode ? 320 : 250);  // the longer label: a wider window
  label_->setBuddy(edit_);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("Button1"));
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("CANCEL"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setAutoDefault(false);
  grid->addWidget(label_, row, 0);
  grid->addWidget(edit_, row, 1, 1, 2);
  grid->addWidget(ok_, row + 1, 1);
  grid->addWidget(cancel_, row + 1, 2);
  if (newMode) {
    setTabOrder(checks_[0], checks_[1]);
    setTabOrder(checks_[1], checks_[2]);
    setTabOrder(checks_[2], edit_);
  }
  setTabOrder(edit_, ok_);
  setTabOrder(ok_, cancel_);

  connect(ok_, &QPushButton::clicked, this, &TSinkiFormAddF::KeteCon);
  connect(cancel_, &QPushButton::clicked, this, &TSinkiFormAddF::close);
  connect(edit_, &SfEdit::InputRefused, this,
          [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });

  FinishBuilding();
}

// The cast gives both branches of the conditional one common pointer type.
QWidget* TSinkiFormAddF::FirstControl() const {
  return mode_ == kNewCashBookMode ? static_cast<QWidget*>(checks_[0]) : edit_;
}

bool TSinkiFormAddF::CheckVoicing() const { return VoicesControls(); }

std::string TSinkiFormAddF::OpeningText() {
  return SinkiOpeningText(mode_, checks_[0]->text().toStdString());
}

// The name box is announced regardless of VoicesControls(), while check boxes and buttons depend
// on it.
void TSinkiFormAddF::FocusMovedTo(QWidget* now) {
  if (now == edit_) {
    // Drops a selection made on entry, so that the next typed character does not replace the whole
    // name.
    edit_->deselect();
    Announce(SinkiNameBoxText(labelCaption_.toStdString(), edit_->text().toStdString()));
  } else if (auto* check = qobject_cast<QCheckBox*>(now)) {
    if (CheckVoicing())
      Announce(check->text().toStdString() + std::string(kCheckBoxEntryWord) + CheckWord(check->isChecked()));
  } else if (auto* button = qobject_cast<QPushButton*>(now)) {
    if (VoicesControls()) SpeakReader(button->text().toStdString() + std::string(kButtonEntryWord));  // at once
  }
}

// Return acts as OK only in the name box; on a check box or button it is passed on.
bool TSinkiFormAddF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  switch (key) {
    case Qt::Key_Return:
      if (!edit_->hasFocus()) return false;  // a button presses itself
      KeteCon();
      return true;
    default:
      return false;
  }
}

// The name is read once, so the check, the question and the creation all work with the same text.
// A refused name or any answer but Yes leaves the dialog open with the text kept.
void TSinkiFormAddF::KeteCon() {
  const std::string name = edit_->text().toStdString();
  if (const NameRefusal refusal = NewCashBookNameProblem(name); refusal.Refused()) {
    ShowMessage(this, refusal.caption, refusal.message);
    return;
  }
  const std::string question =
      mode_ == kSplitMode ? SplitQuestion(splitDate_, name) : NewCashBookQuestion(name);
  if (ShowMessage(this, "確認", question, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  if (!Make(name)) {
    // Told why; the user is back in the name box, nothing changed.
    edit_->setFocus();
    // Spoken explicitly because setFocus changes nothing when Return was pressed in the name box,
    // which then still has the focus.
    Announce(SinkiNameBoxText(labelCaption_.toStdString(), edit_->text().toStdString()));
    return;
  }
  // Must be set before the dialog ends, as the opener takes this text as the sign of success.
  Dialog().result = mode_;
  accept();
}

// True means that the cash book exists, even if a later step was reported as failed; false keeps
// the dialog open for another try.
bool TSinkiFormAddF::Make(const std::string& name) {
  try {
    // This mode returns here and does not reach the MakeCurrentCashBook step below.
    if (mode_ == kFirstCashBookMode) {
      CreateFirstCashBook(name);  // opened once to build it; start-up opens it again
      return true;
    }
    if (mode_ == kNewCashBookMode) {
      CreateNewCashBook(*current_, name,
                        CarryOver{checks_[0]->isChecked(), checks_[1]->isChecked(), checks_[2]->isChecked()});
    } else {
      // SplitTrimError is caught separately so that it does not reach the outer handler, which
      // would return false although the new cash book exists. Control goes on to
      // MakeCurrentCashBook instead.
      try {
        WindowPassProgress progress(this);
        SplitCashBook(*current_, name, splitDate_, &progress);
      } catch (const SplitTrimError& e) {
        // The new cash book is whole and becomes current; the old one kept everything.
        ShowMessage(this, "確認", e.what());
      }
    }
  } catch (const std::exception& e) {
    ShowMessage(this, "確認", e.what());
    return false;
  }
  // A failed write is only told: the cash book is already made, so the result stays true.
  if (!MakeCurrentCashBook(name))
    ShowMessage(this, "確認", "出納ファイル「" + name + "」を次回の起動時に開く設定を Haset.ini に書き込めません");
  return true;
}

bool RunFirstCashBookDialog(QWidget* parent) {
  Dialog().request = std::string(kFirstCashBookMode);
  TSinkiFormAddF dialog(parent);
  dialog.ShowModal();
  return Dialog().result == kFirstCashBookMode;
}

// Passes no split date; the default 0 is not used, as only the split mode reads it.
bool RunNewCashBookDialog(QWidget* parent, CashBookDb& current) {
  Dialog().request = std::string(kNewCashBookMode);
  TSinkiFormAddF dialog(parent, &current);
  dialog.ShowModal();
  return Dialog().result == kNewCashBookMode;
}

// splitDate goes into both the confirming question and SplitCashBook, so the user confirms the
// date that is used.
bool RunSplitDialog(QWidget* parent, CashBookDb& current, DateNumber splitDate) {
  Dialog().request = std::string(kSplitMode);
  TSinkiFormAddF dialog(parent, &current, splitDate);
  dialog.ShowModal();
  return Dialog().result == kSplitMode;
}

}  // namespace sf
