#pragma once
// TSyukei4F (form name "Syukei4F"): the cash, account and item totals, modal.
// Scope 総合 (cash and every account together) or 単体 (one account); kind 1
// week by day, 2 month by day, 3 year by month, 4 year by month and day (the
// ledger menu item's Tag). Page Up and Page Down step the period. Menu 集計(&F):
// ファイル保存(&F) > Textファイル(&T) (Tag 2) / CSVファイル(&C) (Tag 1);
// 集計印刷(&P) Ctrl+P; 集計終了(&X); save and print only while there are rows
// below the top row. Every cursor move is read (reports/totals.h).
//
// RunTotals checks what it is given first (a scope or Tag it does not know, a
// first day that is no date, 単体 for an item that is no account: a message,
// no window) and computes before the window opens (a sum beyond 64 bits or a
// failing cash book: a message, no window). A period move that cannot be
// computed tells why and keeps what is shown.

#include <string>

#include "foundation/dates.h"
#include "reports/totals.h"
#include "reports/report_form.h"

namespace sf {

class CashBookDb;
class Catalogue;
class LabelDefinitions;
class SfGrid;

class TSyukei4F : public ReportForm {
  Q_OBJECT

 public:
  TSyukei4F(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
            TotalsScope scope, TotalsKind kind, int account);

  // Computes the period of the kind that holds ledgerStart; "" when done, else
  // the message to show.
  std::string Prepare(DateNumber ledgerStart);

  const TotalsReport& Report() const { return report_; }
  const std::string& ScopeName() const { return scopeName_; }
  // The cursor in grid coordinates (row 1 the top row).
  int Row() const { return row_; }
  int Col() const { return col_; }

 protected:
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void Opened() override;
  void AfterHelp() override;

 private:
  std::string Compute(const Period& p);
  void ShowGrid();
  void PeriodMove(int step);
  void SaveClick(int tag);  // 1 CSV, 2 text, 3 HTML
  void PrintClick();
  void MoveTo(int col, int row);
  TotalsReading How() const;
  std::string HereReading() const;  // the caption, " ", the current row from the current column

  CashBookDb& db_;
  const Catalogue& catalogue_;
  const TotalsScope scope_;
  const TotalsKind kind_;
  const int account_;
  std::string scopeName_;
  std::array<std::string, 6> headers_;
  TotalsReport report_;
  int row_ = 1;
  int col_ = 0;
  QAction* textSave_ = nullptr;
  QAction* csvSave_ = nullptr;
  QAction* htmlSave_ = nullptr;
  QAction* print_ = nullptr;
};

// Opens the totals modally. scopeText "総合" or "単体"; tagText the ledger menu
// item's Tag ("1".."4"); account the ledger's current item (an account for
// 単体; not used for 総合); ledgerStart the first day of the ledger's displayed
// period. A problem is told in a box with caption "確認" and no window opens.
void RunTotals(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
               const std::string& scopeText, const std::string& tagText, int account, DateNumber ledgerStart);

}  // namespace sf
