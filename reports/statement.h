#pragma once
// The income and expense statement (収支計算書) without the window: the figures of
// a date range, the grid's rows and merged cells, the readings of the cursor
// moves, the export lines and the print document.
//
// Figures come from the daily and monthly item sums the cash book keeps
// (HiSyukeiTable, TukiSyukeiTable), one primary-key seek per item and table,
// never from the entries themselves:
// - income: per income item the sum of the entries that have it on the credit
//   side; expense: per expense item the sum of the entries that have it on the
//   debit side. An income item on the debit side or an expense item on the
//   credit side counts nowhere; so does an entry between two accounts.
// - an entry whose two sides are the same item is held by the sums on the debit
//   side only: counted as expense for an expense item, not at all for an
//   income item (the program never books one; another tool could).
// - a group's total is the sum of its catalogued items; an item no longer in the
//   catalogue has no row and counts in no total.
// - a class is "present" (has rows) when one of its items has a non-zero total,
//   or, when all total 0, one of them has an entry on the class's side in the
//   range (one index seek per item, made only then).
// Sums that would not fit in 64 bits raise StatementError instead of a wrong
// figure.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dates.h"
#include "foundation/export_html.h"
#include "foundation/export_text.h"
#include "reports/print_layouts.h"
#include "speech/grid_reading.h"

namespace sf {

class CashBookDb;
class Catalogue;
class LabelDefinitions;

// A statement that cannot be made (a figure beyond 64 bits); the message is
// ready to show (caption "確認").
struct StatementError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Statement kinds: the menu items' Tags.
enum StatementKind : int { kStatementPeriod = 0, kStatementDay = 1, kStatementWeek = 2,
                           kStatementMonth = 3, kStatementYear = 4 };

// The row codes of the hidden sixth column.
inline constexpr const char* kClassTotalCode = "999";
inline constexpr const char* kDifferenceCode = "1000";
inline constexpr int kStatementColumns = 6;  // the sixth holds the row code

// --- the range ---------------------------------------------------------------------

// "" when the range can be shown, else the message (caption "確認"): a day that is
// no date, a first day after the last. Kinds 1 to 4 check the first day only
// (they compute their own last day).
std::string StatementRangeProblem(int kind, DateNumber first, DateNumber last);

// The range `steps` periods away (0: the period that begins on first) for kinds
// 1 to 4; nothing when it would leave the calendar (before year 1000 or after 9999).
std::optional<Period> StatementMove(int kind, DateNumber first, int steps);

// 入金出金計算書  期間指定集計 and so on.
std::string StatementTitle(const LabelDefinitions& labels, int kind);
std::string StatementPeriodText(int kind, DateNumber first, DateNumber last);
// title, "　" (kind 0) or " ", period text, " - ", product title.
std::string StatementCaption(const std::string& title, const std::string& periodText, int kind);
inline constexpr const char* kNoMoveInPeriodText = "期間集計では移動は出来ません";

// --- the figures -------------------------------------------------------------------

struct StatementFigures {
  bool incomePresent = false;
  bool expensePresent = false;
  std::map<int, Amount> items;                    // item id -> total
  std::map<std::pair<int, int>, Amount> groups;   // (class, group number) -> total
  Amount Item(int id) const;
  Amount Group(int bun, int group) const;
};

// Raises StatementError on an overflow, StorageError on a failing cash book.
StatementFigures ComputeStatementFigures(CashBookDb& db, const Catalogue& catalogue, DateNumber first,
                                         DateNumber last);

// The statements ComputeStatementFigures runs, for their query plans.
extern const char* const kStatementDaySql[2];    // [0] credit sums, [1] debit sums
extern const char* const kStatementMonthSql[2];
extern const char* const kStatementSideExistsSql[2];  // [0] as Kasiid, [1] as Kariid

// --- the grid ----------------------------------------------------------------------

struct GridMerge {
  int col = 0;
  int row = 0;
  int colSpan = 1;
  int rowSpan = 1;
  bool operator==(const GridMerge&) const = default;
};

struct StatementGrid {
  std::vector<std::vector<std::string>> rows;  // row 0 the header; six cells each
  std::vector<GridMerge> merges;
  Amount incomeTotal = 0;
  Amount expenseTotal = 0;

  int RowCount() const { return static_cast<int>(rows.size()); }
  int LastRow() const { return RowCount() - 1; }
  const std::string& Cell(int col, int row) const;
  int BaseRow(int col, int row) const;  // the first row of a merged cell covering (col, row)
  bool IsClassTotal(int row) const;
  bool IsDifference(int row) const;
};

// amountFilter: only items whose total is above 0 get a row.
StatementGrid BuildStatementGrid(const StatementFigures& figures, const Catalogue& catalogue,
                                 const LabelDefinitions& labels, bool amountFilter);

// The cell alignment by row code: 0 left, 1 centre, 2 right.
int StatementCellAlignment(const StatementGrid& grid, int col, int row);

// --- reading -----------------------------------------------------------------------

// Row reading of row for column col (no prefix).
std::string StatementRowReading(const StatementGrid& grid, int row, int col);
// prefix, " ", the reading of row 1 for column 0 (the opening and every move).
std::string StatementOpeningText(const StatementGrid& grid, const std::string& caption);
// The cursor moves: where the cursor goes and what is said.
GridMove StatementUpDown(const StatementGrid& grid, int row, int col, bool down);
GridMove StatementLeftRight(const StatementGrid& grid, int row, int col, bool right);
GridMove StatementHome(const StatementGrid& grid, int row);
GridMove StatementEnd(const StatementGrid& grid, int row);

// --- export and print ----------------------------------------------------------------

// Title, period text, then one line per grid row (columns 0 to 4).
std::vector<std::string> StatementExportLines(const StatementGrid& grid, const std::string& title,
                                              const std::string& periodText, ExportKind kind);
// The HTML kind: the same rows captioned with the title and period. The class
// and the group stand once over their rows (rowspan), the item names head the
// rows, a class total's label heads its row up to the item names with the total
// under 金額, the difference line spans the table.
ExportDocument StatementExportDocument(const StatementGrid& grid, const std::string& title,
                                      const std::string& periodText);
// "収支計算書": title ",期間 " period, every grid row with its page.
PrintDocument StatementPrintDocument(const StatementGrid& grid, const std::string& title,
                                     const std::string& periodText);

}  // namespace sf
