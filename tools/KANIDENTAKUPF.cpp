/*
 * Runs a small modal calculator that works out an expression with a tax text and hands a whole
 * number back to its opener. Entering a box or pressing Enter leads to KeisanCon, which reads both
 * boxes and the current rounding rule and writes the result box. Enter in the result box stores
 * the inputs in the opener's memory, sets the result and accepts; Cancel clears the result and
 * leaves that memory alone. RunCalculator reads the handed-back value after the dialog has closed.
 */
#include "tools/KANIDENTAKUPF.h"

#include <exception>

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include "speech/words.h"
#include "foundation/product.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

constexpr const char* kResultLabel = "結果";
const QString kRuleMenu = QStringLiteral("H0");

SfEdit* MakeBox(QWidget* parent, const char* name, const char* label, int width) {
  auto* box = new SfEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->SetLabel(QString::fromUtf8(label));
  box->setAttribute(Qt::WA_InputMethodEnabled, false);  // half-width input
  box->setFixedWidth(width);
  return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  if (buddy) label->setBuddy(buddy);
  return label;
}

}  // namespace

TKANIDENTAKUF::TKANIDENTAKUF(CalculatorMemory& memory, QWidget* parent)
    : SfDialog(QStringLiteral("KANIDENTAKUF"), parent), memory_(memory) {
  SetAutoFocusVoicing(false);  // entering a box computes first, then speaks
  SetCaption("簡易電卓 - " + std::string(kProductTitle));
  // Emptied at the start so that a result from an earlier dialog cannot be taken for this one's.
  Dialog().result.clear();
  rule_ = RoundingRuleOf(ReadIniRange(HasetIniPath(), kKeyRounding, 1, 3));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setHorizontalSpacing(8);
  edit1_ = MakeBox(this, "Edit1", "式", 260);
  edit2_ = MakeBox(this, "Edit2", "消費税", 90);
  edit3_ = MakeBox(this, "Edit3", kResultLabel, 160);
  edit3_->setReadOnly(true);
  edit3_->setAlignment(Qt::AlignRight);
  grid->addWidget(MakeLabel(this, "Label1", "式", edit1_), 0, 0);
  grid->addWidget(MakeLabel(this, "Label2", "消費税", edit2_), 0, 1);
  grid->addWidget(MakeLabel(this, "Label3", kResultLabel, edit3_), 0, 3);
  grid->addWidget(edit1_, 1, 0);
  grid->addWidget(edit2_, 1, 1);
  grid->addWidget(MakeLabel(this, "Label4", "=", nullptr), 1, 2);
  grid->addWidget(edit3_, 1, 3);
  setTabOrder(edit1_, edit2_);
  setTabOrder(edit2_, edit3_);

  QMenu* menu = AddMenu(kRuleMenu, QStringLiteral("端数設定"));
  // The digit in each name is also the command's tag and the stored rule number: "H3" gives '3' -
  // '0' = 3. CheckRule relies on the same link, so names and numbers must change together.
  const std::pair<const char*, const char*> items[] = {{"H3", "四捨五入"}, {"H2", "切り上げ"}, {"H1", "切捨て"}};
  for (const auto& [name, caption] : items) {
    QAction* item = AddCommand(menu, QString::fromLatin1(name), QString::fromUtf8(caption), name[1] - '0',
                               &TKANIDENTAKUF::RuleClick);
    item->setCheckable(true);
  }
  CheckRule();

  // The inputs come back only after an earlier run handed back a result; the result itself is not
  // restored but computed anew.
  if (memory_.held) {
    edit1_->setText(QString::fromStdString(memory_.expression));
    edit2_->setText(QString::fromStdString(memory_.tax));
  }
  FinishBuilding();
}

// Sets all three marks from rule_, so exactly one is checked. A checkable action flips its own
// mark when clicked, so choosing the current rule again would otherwise leave none checked.
void TKANIDENTAKUF::CheckRule() {
  for (const char* name : {"H1", "H2", "H3"})
    Command(QString::fromLatin1(name))->setChecked(name[1] - '0' == static_cast<int>(rule_));
}

std::string TKANIDENTAKUF::EntryText(const SfEdit* box) const {
  if (box == edit3_) return std::string(kResultLabel) + " " + edit3_->text().toStdString();
  return box->Label().toStdString() + std::string(kEditEntryWord) + box->text().toStdString();
}

// On failure the message is shown and the result box keeps its former text, so callers must test
// the return value before using that text as current.
bool TKANIDENTAKUF::KeisanCon() {
  const Calculation c = Calculate(edit1_->text().toStdString(), edit2_->text().toStdString(), rule_);
  if (!c.result) {
    ShowMessage(this, kCalcErrorCaption, c.error);
    return false;
  }
  edit3_->setText(QString::number(*c.result));
  return true;
}

// Focus has come into a box (also at opening): compute, then say where we are.
void TKANIDENTAKUF::EnterBox(SfEdit* box) {
  box->deselect();
  // The outcome is ignored on purpose: after a failure the box is still announced, once the
  // message has been closed.
  KeisanCon();
  Announce(EntryText(box));
}


bool TKANIDENTAKUF::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn &&
      (watched == edit1_ || watched == edit2_ || watched == edit3_)) {
    // Coming back from a message box, a menu or another window is no entry.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // A failed computation opens a message box, and closing it gives the focus back. Treating that
    // as an entry would compute and fail again, showing the message over and over. The visibility
    // test leaves out focus set before the dialog is shown; Opened computes for that case.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
      EnterBox(static_cast<SfEdit*>(watched));
  }
  return SfForm::eventFilter(watched, event);
}

bool TKANIDENTAKUF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Return: {
      if (edit3_->hasFocus()) {
        // Computed again, so the amount always belongs to what the boxes say now.
        if (!KeisanCon()) return true;
        // Memory, amount and result text are set only after a successful computation and before
        // accept, so the opener finds them complete.
        memory_.held = true;
        memory_.expression = edit1_->text().toStdString();
        memory_.tax = edit2_->text().toStdString();
        handedBack_ = edit3_->text().toLongLong();
        Dialog().result = edit3_->text().toStdString();
        accept();
        return true;
      }
      // This box matters only when the computation fails: its own entry is then spoken instead of
      // the result.
      SfEdit* box = edit2_->hasFocus() ? edit2_ : edit1_;
      Announce(KeisanCon() ? EntryText(edit3_) : EntryText(box));
      return true;
    }
    default:
      return false;
  }
}

void TKANIDENTAKUF::Cancel() {
  Dialog().result.clear();
  handedBack_.reset();
  reject();
}

void TKANIDENTAKUF::RuleClick(int tag) {
  if (tag < 1 || tag > 3) return;
  // The result box is not recomputed here; the new rule takes effect at the next entry or Enter.
  rule_ = RoundingRuleOf(tag);
  CheckRule();
  try {
    WriteIniValue(HasetIniPath(), kKeyRounding, static_cast<std::int64_t>(tag));
  } catch (const std::exception& e) {
    // The rule holds for this session all the same.
    ShowMessage(this, "確認", std::string("端数設定を保存できません\n") + e.what());
  }
}

std::optional<std::int64_t> RunCalculator(QWidget* parent, CalculatorMemory& memory) {
  TKANIDENTAKUF calculator(memory, parent);
  calculator.ShowModal();
  return calculator.HandedBack();
}

}  // namespace sf
