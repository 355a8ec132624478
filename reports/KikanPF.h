#pragma once
// The period dialog TKikanF (form name "KikanF", caption "期間設定"): the first
// and the last day of an income and expense statement over a typed range.
//
// Enter in an edit reads its text (405 is 5 April of this year, 2011/4/5 a full
// date) and shows it as a long date; a valid last day shows the buttons 集計 and
// CANCEL. 集計 reads both edits again and answers with the range; Esc and CANCEL
// answer nothing. The rules are reports/period_input.h.
//
// Opener's side: RunKikan(parent, restriction) returns the dialog result text,
// "long first day,long last day" (either side may be empty), or "" when the user
// cancelled; then ReadKikanResult(answer, restriction) gives the two date numbers
// of the report date range, or the message to show instead of a statement.

#include <string>

#include "reports/period_input.h"
#include "ui/sf_dialog.h"
#include "ui/sf_edit.h"

class QLabel;
class QPushButton;

namespace sf {

class TKikanF : public SfDialog {
  Q_OBJECT

 public:
  // restriction: the cash book's period restriction; a range outside it (while
  // it is on) is refused before the dialog closes. Clears the dialog result.
  explicit TKikanF(const Restriction& restriction, QWidget* parent = nullptr);

  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  SfEdit* Edit1() const { return edit1_; }
  SfEdit* Edit2() const { return edit2_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }

 protected:
  QWidget* FirstControl() const override { return edit1_; }
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void Cancel() override;
  void AfterHelp() override;
  void FormClose() override;

 private:
  void KeteCon(SfEdit* edit);  // Enter in an edit
  void SyukeiClick();          // 集計
  void ShowButtons();
  void FitSize();

  Restriction restriction_;
  bool answered_ = false;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  SfEdit* edit1_ = nullptr;
  SfEdit* edit2_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
};

// Runs the dialog modally; the dialog result text ("" when cancelled).
std::string RunKikan(QWidget* parent, const Restriction& restriction = {});

}  // namespace sf
