#pragma once
// Items by period: the income items or the expense items of the catalogue
// against the days of a week, the days of a month or the months of a year, with
// a total column and a total row (the table of TSyukei2F, no Qt).
//
// The amounts come from the sums the cash book keeps per item (HiSyukeiTable per
// date for a week or month, TukiSyukeiTable per month for a year), item by item,
// never from the entries themselves:
// - income: an item's credit sum (KasiSum), i.e. the entries whose credit side is
//   that income item; expense: an item's debit sum (KariSum).
// - an entry whose two sides are the same income item moves nothing and is in
//   the sums on the debit side only, so it is not in the income table; the same
//   entry of an expense item is in the expense table (debit side).
// - entries of an item no longer catalogued have no row and are in no total.
//
// Grid layout: row 0 the header, rows 1..k the item rows (all of the class, or
// with the amount filter those with an amount), the last row the total row;
// columns 0 item name, 1..n the dates, n+1 the row total, n+2 (hidden) the id.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/export_html.h"
#include "reports/print_layouts.h"
#include "storage/balances.h"

namespace sf {

class CashBookDb;
class Catalogue;
class LabelDefinitions;

// A request the table cannot be made for (no date, no period, a sum too large).
// The text is ready to show the user; the table stays as it was.
class ItemsByPeriodError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The per-item statements: one primary-key seek per item (?1 the item, ?2 and
// ?3 the first and last date or yyyymm, both included).
inline constexpr const char* kItemDaySumsSql =
    "SELECT Hizuke, KariSum, KasiSum FROM HiSyukeiTable WHERE Kamokuid=?1 AND Hizuke BETWEEN ?2 AND ?3";
inline constexpr const char* kItemMonthSumsSql =
    "SELECT Nengetu, KariSum, KasiSum FROM TukiSyukeiTable WHERE Kamokuid=?1 AND Nengetu BETWEEN ?2 AND ?3";

enum class ItemsPeriodType { Week = 1, Month = 2, Year = 3 };

// What the ledger hands over when it opens the table.
struct ItemsByPeriodRequest {
  int tag = 1;                 // menu Tag 1..6: income week/month/year, expense week/month/year
  DateNumber displayedStart = 0;   // first day of the ledger's displayed period
  Restriction restriction;     // the cash book's period restriction
  int weekStart = 1;           // 1 Sunday .. 7 Saturday
  int firstMonth = 1;          // first month of the year
};

// The first opening period of a request. Raises ItemsByPeriodError for a Tag
// outside 1..6 or a displayed start that is no date.
Period ItemsOpeningPeriod(const ItemsByPeriodRequest& request);

class ItemsByPeriodTable {
 public:
  struct ItemRow {
    int id = 0;
    std::string name;
    std::vector<Amount> amounts;  // one per date column
    Amount total = 0;
  };

  // Opens on the request's period and computes the amounts. Raises
  // ItemsByPeriodError (and StorageError from the cash book).
  ItemsByPeriodTable(CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
                     const ItemsByPeriodRequest& request);

  ItemsPeriodType Type() const { return type_; }
  bool Income() const { return income_; }
  int Tag() const { return tag_; }
  const Period& Dates() const { return period_; }

  // Page Up (-1) / Page Down (+1): one week, month or year, not limited by the
  // cash book's period. On ItemsByPeriodError nothing has changed.
  // False when the filter was on and the new amounts left no item row: the
  // filter is then off (say kNoAmountMessage).
  bool Move(CashBookDb& db, int step);

  // The amount filter. Switching it on with no item amount at all keeps the
  // full table, leaves the filter off and returns false (say kNoAmountMessage).
  bool SetFilter(bool on);
  bool Filter() const { return filter_; }

  // --- texts ---------------------------------------------------------------------
  std::string TitleText() const;   // 週間 収入一覧表
  std::string PeriodText() const;
  std::string WindowCaption() const;  // title period - product

  // --- grid ----------------------------------------------------------------------
  int DateColumns() const { return static_cast<int>(keys_.size()); }  // n
  int TotalColumn() const { return DateColumns() + 1; }                // n + 1
  int ColCount() const { return DateColumns() + 3; }                   // the hidden id column included
  int RowCount() const { return static_cast<int>(shown_.size()) + 2; }  // header and total row included
  const std::vector<int>& ColumnKeys() const { return keys_; }          // date numbers, or yyyymm for a year
  const std::vector<std::string>& Headers() const { return headers_; }
  std::string Cell(int col, int row) const;
  // All rows of the class, unfiltered, in catalogue order.
  const std::vector<ItemRow>& Items() const { return items_; }
  const std::vector<Amount>& ColumnTotals() const { return columnTotals_; }
  Amount GrandTotal() const { return grandTotal_; }

  // --- readings --------------------------------------------------------------------
  // " " before each column from fromCol to the row total column; empty date cells skipped.
  std::string RowReading(int row, int fromCol, bool simpleReading) const;
  // The opening and every period move or filter change: title, period, the row.
  std::string PeriodAnnouncement(int row, int fromCol, bool simpleReading) const;
  struct GridStep {
    int col = 0;
    int row = 1;
    std::string text;
  };
  GridStep UpDown(int col, int row, bool down, bool simpleReading) const;
  GridStep LeftRight(int col, int row, bool right, bool simpleReading) const;
  GridStep Home(int row) const;  // column 0
  GridStep End(int row) const;   // the row total column

  // --- export and print ------------------------------------------------------------
  std::vector<std::string> CsvLines() const;
  std::vector<std::string> TextLines() const;
  // The HTML kind: the grid's rows captioned with title and period, the item
  // names heading the rows.
  ExportDocument ExportDocumentOf() const;
  // The print hand-over; false (and nothing filled) for a month table.
  bool PrintDocumentOf(PrintDocument& document) const;

 private:
  // Builds the columns and amounts of period p and takes them only when whole.
  bool Load(CashBookDb& db, const Period& p);
  bool ApplyFilter();  // false: filter on, nothing to keep, switched off
  std::string SpokenHeading(int col, bool simpleReading) const;

  int tag_ = 1;
  ItemsPeriodType type_ = ItemsPeriodType::Week;
  bool income_ = true;
  bool filter_ = false;
  Period period_;
  std::string itemLabel_;   // label of "hinmoku"
  std::string sideLabel_;   // label of "kari" / "kasi"
  std::vector<int> keys_;
  std::vector<std::string> headers_;
  std::vector<ItemRow> items_;
  std::vector<int> shown_;  // indexes into items_ of the item rows in the grid
  std::vector<Amount> columnTotals_;
  Amount grandTotal_ = 0;
};

// Messages (caption "確認").
inline constexpr const char* kNoAmountMessage = "金額のある行がありませんでしたので全て表示します";
inline constexpr const char* kMonthPrintMessage =
    "月間印刷は用紙を何枚にも分かれますので\r\nファイル保存にてcsvで書き出しエクセルにて印刷してください";
inline constexpr const char* kItemsPrintKind = "入出金品目一覧表";

}  // namespace sf
