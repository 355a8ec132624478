#pragma once
// The program's four printed lists, each drawn page by page onto PrintPage:
//   the ledger list ("データ"), the income and expense statement ("収支計算書"),
//   the cash, account and item totals ("品目集計") and the items-by-period table
//   ("入出金品目一覧表").
// Each layout is a page count and a page for page n (1 .. count) of plain input,
// so the same pages go to the preview, the printer and a PDF file. A page number
// outside 1 .. count draws the headings and frame only, as does an empty list.
// inverse: the preview's white-on-black display; pages for the printer and PDF
// are always drawn with inverse false.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "reports/print_page.h"

namespace sf {

class LedgerGrid;

// "title,second line": the text before the first comma, and the rest.
struct PrintTitle {
  std::string title;
  std::string secondLine;
};
PrintTitle SplitPrintTitle(std::string_view titleLines);

// A date in the Japanese era calendar as printed, 令和7年3月4日 (no leading zeros).
std::string EraDateText(DateNumber d);

// --- Ledger list --------------------------------------------------------------

// What the ledger grid shows, without the window: the column titles, the carried
// row, the entry rows' cells (running balance in the last column) and the totals
// row (empty when the list has none: items, and accounts without entries).
struct LedgerPrintInput {
  PrintTitle title;
  bool account = true;
  bool dayView = false;
  std::vector<std::string> titles;
  std::string carriedLabel = "繰越残高";
  std::string carriedBalance;
  std::vector<std::vector<std::string>> entries;
  std::vector<std::string> totals;  // the totals row's cells: label first, totals in the last three
  DateNumber printDate = 0;         // 印刷日 on page 1
};

// The input as the ledger grid holds it; titleLines is "<item>一覧表,期間 <period>".
// The day view's memo row is not printed.
LedgerPrintInput LedgerPrintFromGrid(const LedgerGrid& grid, std::string_view titleLines,
                                     DateNumber printDate);

inline constexpr int kLedgerEntriesPerPage = 45;
// 45 rows to a page, the totals row taking the place of an entry: 45 entries of
// an account fill page 1 and put the totals row on page 2. At least 1.
int LedgerPageCount(const LedgerPrintInput& in);
PrintPage LedgerListPage(const LedgerPrintInput& in, int page, bool inverse);

// --- Statement and totals ---------------------------------------------------------

// One grid row of a statement or totals window as handed to printing: its page
// (from 1) and the texts of all its columns, the hidden row code or row kind last.
// The first record is the grid's header row; it heads every page.
struct insatusetType {
  int page = 1;
  std::vector<std::string> cells;
};

// The last page number among the rows, at least 1.
int PrintRowsPageCount(const std::vector<insatusetType>& rows);

// Page of each statement row in grid order (header first): page 1 takes 43 rows,
// every later page 44, which is what fits below the header in rows of 60.
std::vector<insatusetType> StatementPrintRows(const std::vector<std::vector<std::string>>& gridRows);
// The totals take 43 rows on every page.
std::vector<insatusetType> TotalsPrintRows(const std::vector<std::vector<std::string>>& gridRows);

// Row codes of the statement: "" or "0" header, "999" class total, "1000" the
// difference, any other an item row of the group it names.
PrintPage StatementPage(const PrintTitle& title, const std::vector<insatusetType>& rows, int page,
                        bool inverse);
// Row kinds of the totals: "top", "data", "syukei", "last".
PrintPage TotalsPage(const PrintTitle& title, const std::vector<insatusetType>& rows, int page,
                     bool inverse);

// --- Items by period ------------------------------------------------------------------

// One landscape page. lines: CR LF separated, the first line empty, each further
// line the cells of one grid row joined by "|" (the header row first). Rows that
// do not fit on the sheet are left off.
PrintPage ItemsByPeriodPage(const PrintTitle& title, std::string_view lines, bool inverse);

// --- A document ------------------------------------------------------------------------

// The print kinds a caller asks for.
enum class PrintKind { LedgerList, Statement, Totals, ItemsByPeriod };

// What the preview shows and the printer and PDF writer receive.
struct PrintDocument {
  PrintKind kind = PrintKind::LedgerList;
  PrintTitle title;
  LedgerPrintInput ledger;            // LedgerList
  std::vector<insatusetType> rows;    // Statement, Totals
  std::string lines;                  // ItemsByPeriod

  int PageCount() const;
  PrintPage Page(int page, bool inverse) const;
  // The preview window's caption for page n.
  std::string Caption(int page) const;
};

}  // namespace sf
