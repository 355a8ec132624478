#include "files/SinkiFormAddPF.h"

#include <exception>
#include <stdexcept>

#include <QApplication>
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

namespace sf {

namespace {

const QString kLabelCaption = QStringLiteral("出納ファイル名");

}  // namespace

TSinkiFormAddF::TSinkiFormAddF(QWidget* parent)
    : SfDialog(QStringLiteral("SinkiFormAddF"), parent), mode_(Dialog().request) {
  if (mode_ != kFirstCashBookMode)
    throw std::invalid_argument("new cash book dialog: mode \"" + mode_ + "\" is not available");
  Dialog().result.clear();     // stays empty unless a cash book is created
  SetAutoFocusVoicing(false);  // the name box and buttons are voiced below
  SetStandardKeys(kEscCloses | kHelpKey);  // Esc leaves at once, also from a selection
  SetCaption("新規作成 - " + std::string(kProductTitle));

  auto* grid = new QGridLayout(this);
  label_ = new QLabel(kLabelCaption, this);
  label_->setObjectName(QStringLiteral("Label1"));
  edit_ = new SfEdit(this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  edit_->SetLabel(kLabelCaption);
  edit_->setAttribute(Qt::WA_InputMethodEnabled, true);
  edit_->setMinimumWidth(250);
  label_->setBuddy(edit_);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("Button1"));
  ok_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("CANCEL"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setAutoDefault(false);
  grid->addWidget(label_, 0, 0);
  grid->addWidget(edit_, 0, 1, 1, 2);
  grid->addWidget(ok_, 1, 1);
  grid->addWidget(cancel_, 1, 2);
  setTabOrder(edit_, ok_);
  setTabOrder(ok_, cancel_);

  connect(ok_, &QPushButton::clicked, this, &TSinkiFormAddF::KeteCon);
  connect(cancel_, &QPushButton::clicked, this, &TSinkiFormAddF::close);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) {
            // Only moves inside the dialog: the focus arriving with the window
            // (or back from a message box) is covered by the opening announcement.
            if (old && old->window() == this) FocusChanged(now);
          });
  connect(edit_, &SfEdit::InputRefused, this,
          [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });

  FinishBuilding();
}

std::string TSinkiFormAddF::OpeningText() {
  return "初期作成 " + kLabelCaption.toStdString() + "の\u3000文字入力";
}

void TSinkiFormAddF::FocusChanged(QWidget* now) {
  if (!now || now->window() != this || !isVisible()) return;
  if (now == edit_) {
    edit_->deselect();
    Announce(" " + kLabelCaption.toStdString() + std::string(kEditEntryWord) +
             edit_->text().toStdString());
  } else if (auto* button = qobject_cast<QPushButton*>(now)) {
    SpeakReader(button->text().toStdString() + std::string(kButtonEntryWord));  // at once
  }
}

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

void TSinkiFormAddF::KeteCon() {
  const std::string name = edit_->text().toStdString();
  if (const NameRefusal refusal = NewCashBookNameProblem(name); refusal.Refused()) {
    ShowMessage(this, refusal.caption, refusal.message);
    return;
  }
  if (ShowMessage(this, "確認", NewCashBookQuestion(name), MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  try {
    CreateFirstCashBook(name);  // opened once to build it; start-up opens it again
  } catch (const std::exception& e) {
    ShowMessage(this, "確認", e.what());
    return;
  }
  Dialog().result = mode_;
  accept();
}

bool RunFirstCashBookDialog(QWidget* parent) {
  Dialog().request = std::string(kFirstCashBookMode);
  TSinkiFormAddF dialog(parent);
  dialog.ShowModal();
  return Dialog().result == kFirstCashBookMode;
}

}  // namespace sf
