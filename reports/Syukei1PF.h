#pragma once
// TSyukei1F (form name "Syukei1F"): the income and expense statement of a date
// range, modal. Kind 0 shows the range it is given; kinds 1 to 4 (day, week,
// month, year) the period that begins on the first day, stepped with Page Up
// and Page Down. Menu 集計(&F): 集計時金額 > 全て表示 (Tag 1) / 金額のある分だけ表示
// (Tag 2); ファイル保存(&F) > Textファイル(&T) (Tag 2) / CSVファイル(&C) (Tag 1);
// 集計印刷(&P) Ctrl+P; 集計終了(&X). Every cursor move is read (reports/statement.h).
//
// RunStatement checks the range first (a day that is no date, a first day after
// the last: a message, no window) and computes before the window opens (a sum
// beyond 64 bits or a failing cash book: a message, no window). A period move
// or filter change that cannot be computed tells why and keeps what is shown.

#include <string>

#include "foundation/dates.h"
#include "reports/statement.h"
#include "reports/report_form.h"

namespace sf {

class CashBookDb;
class Catalogue;
class LabelDefinitions;
class SfGrid;

class TSyukei1F : public ReportForm {
  Q_OBJECT

 public:
  TSyukei1F(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
            int kind, DateNumber first, DateNumber last);

  // Computes the first statement; "" when done, else the message to show.
  std::string Prepare();

  const StatementGrid& Sheet() const { return statement_; }
  const std::string& Title() const { return title_; }
  const std::string& PeriodText() const { return periodText_; }
  DateNumber First() const { return first_; }
  DateNumber Last() const { return last_; }
  bool AmountFilter() const { return amountFilter_; }
  int Row() const { return row_; }
  int Col() const { return col_; }

 protected:
  std::string OpeningText() override;
  void Opened() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;

 private:
  // Recomputes for first..last and shows it; "" when done, else the message
  // (and what is shown stays).
  std::string Compute(DateNumber first, DateNumber last);
  void ShowGrid();
  void PeriodMove(int steps);
  void KingakuClick(int tag);   // 1 all items, 2 only items with an amount
  void SaveClick(int tag);      // 1 CSV, 2 text, 3 HTML
  void PrintClick();
  void MoveTo(int col, int row);
  std::string HereReading() const;

  CashBookDb& db_;
  const Catalogue& catalogue_;
  const LabelDefinitions& labels_;
  const int kind_;
  DateNumber first_ = 0;
  DateNumber last_ = 0;
  std::string title_;
  std::string periodText_;
  bool amountFilter_ = false;
  StatementGrid statement_;
  int row_ = 1;
  int col_ = 0;
  QAction* allItems_ = nullptr;
  QAction* amountItems_ = nullptr;
};

// Opens the statement modally. kind: 0 the range first..last; 1 to 4 the day,
// week, month or year that begins on first (last is recomputed).
void RunStatement(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
                  int kind, DateNumber first, DateNumber last);

}  // namespace sf
