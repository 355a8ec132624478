#pragma once
// Cash, account and item totals: the movements of cash and the accounts (総合)
// or of one account (単体) day by day or month by month with a running balance,
// for a week, a month or a year.
//
// Everything is computed from the daily sums the cash book keeps per item and
// date (HiSyukeiTable), one primary-key seek per account; entries are never
// walked. Two consequences, both the same as the ledger's balances:
// - an entry whose two sides are the same account counts once, as money in;
// - the entries of an account no longer in the catalogue are counted in 総合
//   (their account ids are taken from the sums), with no opening balance.
// For 総合 the carried balance is the combined balance of every account before
// the first day, so the running balance follows its own movements.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "foundation/export_html.h"
#include "reports/print_layouts.h"

namespace sf {

class CashBookDb;
class Catalogue;

// The figures cannot be computed as asked; what() is the message for the user.
class TotalsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TotalsScope { Combined, Single };  // 総合, 単体

// The ledger menu items' Tags.
enum class TotalsKind { WeekByDay = 1, MonthByDay = 2, YearByMonth = 3, YearByMonthAndDay = 4 };

// "総合" / "単体" and the Tag as decimal text; raises TotalsError on anything else.
TotalsScope ParseTotalsScope(std::string_view text);
TotalsKind ParseTotalsKind(std::string_view tagText);

// The ledger view kind handed to PeriodOf: week, month or year.
int TotalsViewKind(TotalsKind kind);

// The first period: the one of the kind's view that holds the ledger's first
// displayed day. Raises TotalsError when that day is no date.
Period TotalsFirstPeriod(TotalsKind kind, DateNumber ledgerStart, int weekStartDay, int firstMonth);
// One step back (-1) or forward (+1). Raises TotalsError past the calendar's ends.
Period TotalsMovedPeriod(TotalsKind kind, const Period& p, int step);

// One date that has movements.
struct TotalsDay {
  DateNumber date = 0;
  Amount in = 0;
  Amount out = 0;
};

// The dates of s..e with movements of the account (単体) or of any account
// (総合), in date order, from the daily sums. Raises TotalsError for a period
// that is no period and when a sum leaves 64 bits.
std::vector<TotalsDay> TotalsDays(CashBookDb& db, TotalsScope scope, int account, DateNumber s,
                                  DateNumber e);
// The balance carried into s: that of the account (単体) or the sum of the
// balances of every account, those in the catalogue and those only in the sums (総合).
Amount TotalsCarried(CashBookDb& db, const Catalogue& catalogue, TotalsScope scope, int account,
                     DateNumber s);

// The statements used, for the query-plan check: account ids in the daily sums
// (?1 below ?2), and one account's days (?1 the account, ?2..?3 the dates).
extern const char* const kTotalsAccountIdsSql;
extern const char* const kTotalsAccountDaysSql;
extern const char* const kTotalsAccountBalanceSql;

// The grid's columns: No, 日付, 入金, 出金, 差額, 残高 and the hidden row kind.
inline constexpr int kTotalsColumns = 7;
inline constexpr int kTotalsLastVisibleColumn = 5;
using TotalsCells = std::array<std::string, kTotalsColumns>;

// The report as shown: rows[0] is the top row; the header is apart.
struct TotalsReport {
  TotalsKind kind = TotalsKind::MonthByDay;
  DateNumber first = 0, last = 0;
  Amount carried = 0;
  std::array<std::string, 6> headers;
  std::string titleText;   // 週の日別集計 ...
  std::string periodText;
  std::string topTitle;
  std::string carriedLabel;
  std::vector<TotalsCells> rows;

  std::string Caption() const { return titleText + " " + periodText; }
  bool HasData() const { return rows.size() > 1; }
};

// The rows from the carried balance and the day records (pure; raises
// TotalsError when a sum or balance leaves 64 bits).
TotalsReport BuildTotals(TotalsKind kind, std::string_view scopeName, DateNumber first, DateNumber last,
                         Amount carried, const std::vector<TotalsDay>& days,
                         const std::array<std::string, 6>& headers);
// TotalsCarried, TotalsDays and BuildTotals together.
TotalsReport ComputeTotals(CashBookDb& db, const Catalogue& catalogue, TotalsKind kind, TotalsScope scope,
                           int account, std::string_view scopeName, const Period& period,
                           const std::array<std::string, 6>& headers);

// --- Reading ------------------------------------------------------------------------
// Rows are counted as in rows (0 the top row). blankWord is what an empty cell
// reads as (BlankWord's word); the date cells are read with simpleReading.

struct TotalsReading {
  std::string blankWord = " 空欄 ";
  bool simpleReading = false;
};

// The reading of a row from column c.
std::string TotalsRowReading(const TotalsReport& r, int row, int col, const TotalsReading& how);

// A cursor move: where the cursor goes and what is announced.
struct TotalsMove {
  int row = 0;
  int col = 0;
  std::string text;
};
TotalsMove TotalsUpDown(const TotalsReport& r, int row, int col, int step, const TotalsReading& how);
TotalsMove TotalsLeftRight(const TotalsReport& r, int row, int col, int step, const TotalsReading& how);
TotalsMove TotalsHome(const TotalsReport& r, int row, bool ctrl, const TotalsReading& how);
TotalsMove TotalsEnd(const TotalsReport& r, int row, bool ctrl, const TotalsReading& how);
// The cell a selection at (row, col) really means: the merged blocks of the top
// row and of the label of syukei and last rows start at their first column.
int TotalsBlockStart(const TotalsReport& r, int row, int col);

// --- Export and printing -----------------------------------------------------------

std::vector<std::string> TotalsCsvLines(const TotalsReport& r);
std::vector<std::string> TotalsTextLines(const TotalsReport& r);
// The HTML kind: the same rows captioned with title and period; the dates head
// the rows, the merged labels of the top, subtotal and last rows head theirs.
ExportDocument TotalsExportDocument(const TotalsReport& r);
// Print kind "品目集計": title and rows (header first) for the preview.
PrintDocument TotalsPrintDocument(const TotalsReport& r);

// Messages (caption "確認").
std::string TotalsOverflowText();
std::string TotalsNoDateText();
std::string TotalsBadPeriodText();
std::string TotalsBeyondCalendarText();   // a move past the calendar's ends
std::string TotalsOutsideCalendarText();  // a period the report cannot name

}  // namespace sf
