/*
 * Asks for the first and last day of a period and hands the answer over through the shared record
 * Dialog().result. Enter in an edit goes to KeteCon, which checks that one day and may reveal the
 * buttons; SyukeiClick then judges both days together and either closes the dialog with a result
 * or leaves it open for correction. The checks themselves are done by ConfirmTypedDay and
 * AcceptTypedDays, while this class moves texts, focus and announcements.
 */
#include "reports/KikanPF.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void Show(QWidget* parent, const KikanMessage& message) { ShowMessage(parent, message.caption, message.text); }

}  // namespace

TKikanF::TKikanF(const Restriction& restriction, QWidget* parent)
    : SfDialog(Q(kKikanFormName), parent), restriction_(restriction) {
  // The record outlives the dialog, so an earlier answer must be gone before this one can be
  // cancelled.
  Dialog().result.clear();
  // Esc leaves at once: entering an edit never leaves a selection behind.
  SetStandardKeys(kEscCloses | kHelpKey | kEditKeys);
  SetCaption(kKikanCaption);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setHorizontalSpacing(10);
  auto makeLabel = [this](std::string_view caption, const char* name) {
    auto* label = new QLabel(Q(caption), this);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPixelSize(21);
    label->setFont(font);
    return label;
  };
  auto makeEdit = [this](QLabel* label, const char* name) {
    auto* edit = new SfEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->SetLabel(label->text());
    QFont font = edit->font();
    font.setPixelSize(27);
    edit->setFont(font);
    edit->setMinimumWidth(260);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    label->setBuddy(edit);
    connect(edit, &SfEdit::InputRefused, this,
            [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });
    return edit;
  };
  label1_ = makeLabel(kKikanFromLabel, "Label1");
  edit1_ = makeEdit(label1_, "Edit1");
  label2_ = makeLabel(kKikanUntilLabel, "Label2");
  edit2_ = makeEdit(label2_, "Edit2");
  button1_ = new QPushButton(Q(kKikanAcceptCaption), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  button2_ = new QPushButton(Q(kKikanCancelCaption), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {button1_, button2_}) {
    b->setAutoDefault(false);  // Enter is this dialog's own (WMKEYDOWN)
    // The buttons start hidden, and ShowButtons brings them in once KeteCon reports that they are
    // due.
    b->hide();
    buttons->addWidget(b);
  }
  grid->addWidget(label1_, 0, 0);
  grid->addWidget(edit1_, 0, 1);
  grid->addWidget(label2_, 1, 0);
  grid->addWidget(edit2_, 1, 1);
  grid->addLayout(buttons, 2, 0, 1, 2);
  setTabOrder(edit1_, edit2_);
  setTabOrder(edit2_, button1_);
  setTabOrder(button1_, button2_);
  connect(button1_, &QPushButton::clicked, this, &TKikanF::SyukeiClick);
  connect(button2_, &QPushButton::clicked, this, &TKikanF::Cancel);

  FinishBuilding();
  FitSize();
}

// The layout is activated first so that sizeHint() counts buttons shown just before; the fixed
// size would otherwise stay that of the dialog without them.
void TKikanF::FitSize() {
  layout()->activate();
  setFixedSize(sizeHint());
}

std::string TKikanF::OpeningText() { return edit1_->EntryText(); }

bool TKikanF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  if (key != Qt::Key_Return) return false;
  if (edit1_->hasFocus()) {
    KeteCon(edit1_);
  } else if (edit2_->hasFocus()) {
    KeteCon(edit2_);
  } else if (button1_->hasFocus()) {
    SyukeiClick();
  } else if (button2_->hasFocus()) {
    Cancel();
  } else {
    return false;
  }
  return true;
}

// A refused day keeps its typed text and gets the focus back for correction. An accepted one is
// replaced by its normalized text, so 405 turns into the long date of 5 April this year.
void TKikanF::KeteCon(SfEdit* edit) {
  const int number = edit == edit2_ ? 2 : 1;
  const KikanConfirm confirm = ConfirmTypedDay(number, edit->text().toStdString(), Today());
  if (!confirm.accepted) {
    Show(this, confirm.refusal);
    edit->setFocus();
    return;
  }
  edit->setText(Q(confirm.text));
  if (confirm.showButtons) ShowButtons();
  Announce(confirm.announcement);
}

void TKikanF::ShowButtons() {
  if (button1_->isVisible()) return;
  button1_->show();
  button2_->show();
  FitSize();
}

void TKikanF::SyukeiClick() {
  // Both edits are read again because either may have been changed since its last Enter, or never
  // confirmed. The returned texts are written back whatever the outcome, and the messages come
  // before any move of the focus.
  const KikanAccept outcome =
      AcceptTypedDays(edit1_->text().toStdString(), edit2_->text().toStdString(), Today(), restriction_);
  edit1_->setText(Q(outcome.text1));
  edit2_->setText(Q(outcome.text2));
  for (const KikanMessage& message : outcome.messages) Show(this, message);
  switch (outcome.outcome) {
    case KikanAccept::Outcome::Nothing:
      return;
    case KikanAccept::Outcome::Refused: {
      SfEdit* edit = outcome.focusEdit == 2 ? edit2_ : edit1_;
      // Back in the edit to correct: say where, also when the focus was there already.
      edit->setFocus();
      Announce(edit->EntryText());
      return;
    }
    case KikanAccept::Outcome::Accepted:
      Dialog().result = outcome.result;
      // Set before accept(), because FormClose clears the result as long as answered_ is false.
      answered_ = true;
      accept();
      return;
  }
}

void TKikanF::Cancel() {
  Dialog().result.clear();
  close();
}

// With the focus on a button the cast gives null and nothing is announced here.
void TKikanF::AfterHelp() {
  if (auto* edit = qobject_cast<SfEdit*>(focusWidget())) Announce(edit->EntryText());
}

void TKikanF::FormClose() {
  if (!answered_) Dialog().result.clear();
}

std::string RunKikan(QWidget* parent, const Restriction& restriction) {
  TKikanF dialog(restriction, parent);
  dialog.ShowModal();
  return Dialog().result;
}

}  // namespace sf
