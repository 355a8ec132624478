#pragma once
// The simple calculator TKANIDENTAKUF ("簡易電卓", form name "KANIDENTAKUF"),
// opened from the entry dialog's amount field (Ctrl+F4 there).
//
// Boxes: Edit1 "式" (the expression), Edit2 "消費税" (the tax text), Edit3 "結果"
// (read-only). The arithmetic is tools/calculator.h; the rounding rule is the
// menu 端数設定 (H3 四捨五入, H2 切り上げ, H1 切捨て), kept in Haset.ini.
//
// Computing (KeisanCon) happens when a box is entered, on Enter in the
// expression or tax box, at opening, and once more on Enter in the result box,
// so the amount handed back always belongs to the boxes and rule as they are
// then. A failed computation shows its message (caption "エラー確認") and keeps
// the result box as it was.
//
// Opener's side: RunCalculator(parent, memory) returns the whole result when the
// user pressed Enter in the result box, nullopt after Esc. It also leaves the
// dialog result text (ui/dialog_records.h): the result text, or empty. The
// memory belongs to the opener (the entry dialog: one per dialog, empty when it
// is created): the calculator fills its boxes from it and stores both boxes into
// it when it hands a result back.

#include <cstdint>
#include <optional>
#include <string>

#include "storage/settings.h"
#include "tools/calculator.h"
#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

class QLabel;

namespace sf {

// Haset.ini: "1" 切捨て, "2" 切り上げ, "3" 四捨五入; anything else reads as "1".
inline constexpr IniKey kKeyRounding{"端数設定", "設定", "1"};

class TKANIDENTAKUF : public SfDialog {
  Q_OBJECT

 public:
  explicit TKANIDENTAKUF(CalculatorMemory& memory, QWidget* parent = nullptr);

  SfEdit* Edit1() const { return edit1_; }
  SfEdit* Edit2() const { return edit2_; }
  SfEdit* Edit3() const { return edit3_; }
  RoundingRule Rule() const { return rule_; }
  // The amount handed back with Enter in the result box.
  std::optional<std::int64_t> HandedBack() const { return handedBack_; }

 protected:
  QWidget* FirstControl() const override { return edit1_; }
  void Opened() override { KeisanCon(); }  // the first box computes, as every entered box
  std::string OpeningText() override { return EntryText(edit1_); }
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void Cancel() override;  // nothing handed back
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RuleClick(int tag);  // 端数設定 by Tag: the rounding rule 1..3, stored in Haset.ini
  // Computes into the result box; false (after the message) when it failed.
  bool KeisanCon();
  void EnterBox(SfEdit* box);
  std::string EntryText(const SfEdit* box) const;
  void CheckRule();

  CalculatorMemory& memory_;
  RoundingRule rule_ = RoundingRule::Truncate;
  std::optional<std::int64_t> handedBack_;
  SfEdit* edit1_ = nullptr;
  SfEdit* edit2_ = nullptr;
  SfEdit* edit3_ = nullptr;
};

// Runs the calculator modally; the result handed back, nullopt after Esc.
std::optional<std::int64_t> RunCalculator(QWidget* parent, CalculatorMemory& memory);

}  // namespace sf
