#pragma once
// The items-by-period window TSyukei2F (form name "Syukei2F"): the income or
// expense items against the days of a week or month or the months of a year
// (reports/items_by_period.h holds the table, its texts and readings).
//
// Opener's side: RunItemsByPeriod with the menu Tag (1..6) and what the ledger
// shows: the first day of its displayed period, the cash book's restriction
// (LoadRestriction of the cash book's DataSet.ini), the week start day and the
// first month of the year (SharedSettings().weekStart / firstMonth). Simple
// reading, zoom, colours and labels come from the shared settings. A request
// that cannot be shown (no date, a sum too large, a cash-book failure) is told
// in a message and no window opens: the result is then false. Afterwards the
// ledger re-announces its caption and current cell.
//
// Menu 集計(&F): ファイル保存(&F) > Textファイル(&T) (Tag 2) / CSVファイル(&C)
// (Tag 1); 一覧表印刷(&P) Ctrl+P; 品目表示設定 > 全て表示 (Tag 1) / 金額のあるもの
// だけ表示 (Tag 2); 集計終了(&X). Keys: Esc closes, Page Up / Page Down move the
// period, arrows, Home, End (with Ctrl) move and read, F1 the help.

#include <string>

#include "reports/items_by_period.h"
#include "reports/report_form.h"

class QAction;

namespace sf {

class SfGrid;

bool RunItemsByPeriod(QWidget* parent, CashBookDb& db, const Catalogue& catalogue,
                      const ItemsByPeriodRequest& request);

class TSyukei2F : public ReportForm {
  Q_OBJECT

 public:
  TSyukei2F(CashBookDb& db, ItemsByPeriodTable table, QWidget* parent = nullptr);

  const ItemsByPeriodTable& Table() const { return table_; }

 protected:
  std::string OpeningText() override;
  void Opened() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;  // the current row from column 0

 private:
  void GridSet();        // columns, titles, cells, alignment, widths
  void ApplyWidths();    // GridSize.dat "Syusi2": hinmoku for column 0, kingaku for the rest
  void ColumnResized(int col);
  void PageMove(int step);
  void FilterClick(int tag);  // 1 all rows, 2 rows with amounts
  void SaveClick(int tag);    // 1 CSV, 2 text, 3 HTML
  void PrintClick();
  void SetFilterChecks();
  void AnnounceRow(int fromCol, const std::string& prefix = {});
  bool Simple() const;

  CashBookDb& db_;
  ItemsByPeriodTable table_;
  QAction* allRows_ = nullptr;
  QAction* amountRows_ = nullptr;
};

}  // namespace sf
