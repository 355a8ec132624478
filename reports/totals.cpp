/*
 * Turns stored daily and monthly sums into a grid of text rows with a running balance, then
 * speaks, navigates, exports and prints that grid. ComputeTotals fetches the day records and the
 * carried balance and hands both to BuildTotals, which works without the database. Column 6 of a
 * row holds its kind ("top", "data", "syukei" or "last"); the reading, cursor and export code
 * branches on it, so a new kind or a moved cell has to be followed through there as well.
 */
#include "reports/totals.h"

#include <map>

#include "foundation/errors.h"
#include "foundation/export_text.h"
#include "storage/DbisamDb_K.h"
#include "storage/balances.h"
#include "storage/catalogue.h"

namespace sf {

namespace {

// Both limits apply to the ids found in the sums and to the catalogue's items, so the two sources
// agree on what counts as an account.
constexpr int kFirstAccount = 1;
constexpr int kAccountsEnd = 1000;  // account ids are below this

// The builtin reports a result that does not fit in Amount, so a sum that is too large ends the
// report with a message instead of showing a wrapped figure.
Amount Add(Amount a, Amount b) {
  Amount r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw TotalsError(TotalsOverflowText());
  return r;
}
Amount Sub(Amount a, Amount b) {
  Amount r = 0;
  if (__builtin_sub_overflow(a, b, &r)) throw TotalsError(TotalsOverflowText());
  return r;
}

// Column 1 of the day rows. DateReading hands this same text to SpokenDate, so a change of format
// here also changes what that function has to read.
std::string DayText(DateNumber d) { return ShortDateText(d) + "(" + WeekdayName(d) + "曜)"; }

// The row is used as an index without a check, so the caller must pass one that exists.
const std::string& Kind(const TotalsReport& r, int row) { return r.rows[static_cast<size_t>(row)][6]; }

}  // namespace

// Each step asks for the smallest id above the last one, so the many days of an account are
// skipped. Ids 1, 2 and 5 come out in three steps. MIN gives NULL when nothing is left, which ends
// the recursion because NULL<?2 is not true; the outer WHERE drops that NULL and also a first id
// at or above ?2.
const char* const kTotalsAccountIdsSql =
    "WITH RECURSIVE item(id) AS (SELECT MIN(Kamokuid) FROM HiSyukeiTable WHERE Kamokuid>=?1"
    " UNION ALL SELECT (SELECT MIN(Kamokuid) FROM HiSyukeiTable WHERE Kamokuid>item.id)"
    " FROM item WHERE item.id<?2) "
    "SELECT id FROM item WHERE id IS NOT NULL AND id<?2";
// A date whose Kensu is not above 0 gives no row. The fourth column is 1 only when both sums are
// still stored as integers; readers test it before they use the sums.
const char* const kTotalsAccountDaysSql =
    "SELECT Hizuke, KariSum, KasiSum, typeof(KariSum)='integer' AND typeof(KasiSum)='integer'"
    " FROM HiSyukeiTable"
    " WHERE Kamokuid=?1 AND Hizuke BETWEEN ?2 AND ?3 AND Kensu>0 ORDER BY Hizuke";
// An account's monthly sums before month ?2, added up here with overflow checks.
// The last column is 0 for a sum that left 64 bits in SQLite (it turns into a
// floating-point number there, and would read back cut).
const char* const kTotalsAccountBalanceSql =
    "SELECT KariSum, KasiSum, typeof(KariSum)='integer' AND typeof(KasiSum)='integer'"
    " FROM TukiSyukeiTable WHERE Kamokuid=?1 AND Nengetu<?2";

std::string TotalsOverflowText() { return "金額が大きすぎるため集計できません。"; }
std::string TotalsNoDateText() { return "集計する期間の日付が正しくありません。"; }
std::string TotalsBadPeriodText() { return "集計する期間の開始日が終了日より後になっています。"; }
std::string TotalsOutsideCalendarText() { return "この期間は集計できません。"; }
std::string TotalsBeyondCalendarText() { return "これより先の期間には移動できません。"; }

TotalsScope ParseTotalsScope(std::string_view text) {
  if (text == "総合") return TotalsScope::Combined;
  if (text == "単体") return TotalsScope::Single;
  throw TotalsError("集計の種類が正しくありません。");
}

// Accepts exactly one character from 1 to 4, so empty text, "0", "5" and "12" all throw. The cast
// relies on the enum values being the same digits.
TotalsKind ParseTotalsKind(std::string_view tagText) {
  if (tagText.size() == 1 && tagText[0] >= '1' && tagText[0] <= '4')
    return static_cast<TotalsKind>(tagText[0] - '0');
  throw TotalsError("集計の種類が正しくありません。");
}

// The table is indexed by the kind minus 1: MonthByDay (2) reads the second entry, 3. Both year
// kinds share view 4, as they differ in their rows and not in their period.
int TotalsViewKind(TotalsKind kind) {
  static constexpr int kViews[] = {2, 3, 4, 4};
  return kViews[static_cast<int>(kind) - 1];
}

// The date is checked first so that PeriodOf is only asked about a real day.
Period TotalsFirstPeriod(TotalsKind kind, DateNumber ledgerStart, int weekStartDay, int firstMonth) {
  if (!IsRealDate(ledgerStart)) throw TotalsError(TotalsNoDateText());
  return PeriodOf(TotalsViewKind(kind), ledgerStart, weekStartDay, firstMonth);
}

// Moves the start and then works out the end afresh from it, since moving the old end would go
// wrong between months of different lengths. A week starting 20240101 moved by +1 becomes 20240108
// to 20240114.
Period TotalsMovedPeriod(TotalsKind kind, const Period& p, int step) {
  if (!IsRealDate(p.start)) throw TotalsError(TotalsNoDateText());
  try {
    Period out;
    switch (kind) {
      case TotalsKind::WeekByDay:
        out.start = AddDays(p.start, 7 * step);
        out.end = AddDays(out.start, 6);
        break;
      case TotalsKind::MonthByDay:
        out.start = AddMonths(p.start, step);
        out.end = MonthsPeriodEnd(out.start, 1);
        break;
      // Both year kinds. The start need not be January: 20240401 moved by -1 gives 20230401 to
      // 20240331.
      default:
        out.start = AddMonths(p.start, 12 * step);
        out.end = AddDays(AddMonths(out.start, 12), -1);
        break;
    }
    // The end is tested too, because a start close to the calendar's last day can still be a date
    // when the end no longer is. A ConversionError from the date arithmetic gets the same message.
    if (!IsRealDate(out.start) || !IsRealDate(out.end)) throw TotalsError(TotalsBeyondCalendarText());
    return out;
  } catch (const ConversionError&) {
    throw TotalsError(TotalsBeyondCalendarText());
  }
}

// Runs one query per account and merges the results by date. The checks on the period come before
// the first query.
std::vector<TotalsDay> TotalsDays(CashBookDb& db, TotalsScope scope, int account, DateNumber s,
                                  DateNumber e) {
  if (!IsRealDate(s) || !IsRealDate(e)) throw TotalsError(TotalsNoDateText());
  if (s > e) throw TotalsError(TotalsBadPeriodText());
  std::vector<int> accounts;
  // A single account is taken as given; kFirstAccount and kAccountsEnd are not applied to it.
  if (scope == TotalsScope::Single) {
    accounts.push_back(account);
  } else {
    // Every account in the sums, also one no longer in the catalogue.
    Statement ids = db.Prepare(kTotalsAccountIdsSql);
    ids.Bind({kFirstAccount, kAccountsEnd});
    while (ids.Step()) accounts.push_back(static_cast<int>(ids.Int(0)));
  }
  // Each query is in date order for its own account only, so the map puts the dates of several
  // accounts in one order. If account 1 has 500 in and account 2 has 200 out on 20240105, that
  // date ends up as one record with in 500 and out 200.
  std::map<DateNumber, TotalsDay> days;
  for (int id : accounts) {
    Statement st = db.Prepare(kTotalsAccountDaysSql);
    st.Bind({id, s, e});
    while (st.Step()) {
      if (st.Int(3) == 0) throw TotalsError(TotalsOverflowText());
      const auto d = static_cast<DateNumber>(st.Int(0));
      // The first account to reach a date creates its record with zero sums; later accounts add to
      // it.
      TotalsDay& day = days[d];
      day.date = d;
      // A transfer between two accounts is money in for one and out for the
      // other, so in 総合 it shows on both sides and leaves the balance as it was.
      day.in = Add(day.in, st.Int(1));
      day.out = Add(day.out, st.Int(2));
    }
  }
  // Dates without movements have no record, so the result can have gaps and can be empty.
  std::vector<TotalsDay> out;
  out.reserve(days.size());
  for (auto& [d, day] : days) out.push_back(day);
  return out;
}

namespace {

// Opening balance plus the movements before s, summed with overflow checks:
// whole months from the monthly sums, the days of s's month from the daily sums.
Amount AccountBalanceBefore(CashBookDb& db, const Catalogue& catalogue, int account, DateNumber s) {
  Amount b = catalogue.ItemOpeningBalance(account);
  // Dropping the last two digits turns a date into its month: 20240315 gives 202403. The monthly
  // query takes only months before that one and the daily query covers the rest, so no day is
  // counted twice.
  const std::int64_t month = s / 100;
  Statement months = db.Prepare(kTotalsAccountBalanceSql);
  months.Bind({account, month});
  while (months.Step()) {
    if (months.Int(2) == 0) throw TotalsError(TotalsOverflowText());
    // Both steps are checked separately, so an intermediate value beyond 64 bits throws even when
    // the final balance would fit.
    b = Sub(Add(b, months.Int(0)), months.Int(1));
  }
  Statement days = db.Prepare(kTotalsAccountDaysSql);
  // For 20240315 the range is 20240300 to 20240314. Day 00 is no date, but it lies below the first
  // of the month and so works as a lower limit. For 20240301 both limits are 20240300 and no day
  // is found, which is right as nothing of that month comes before it.
  days.Bind({account, month * 100, s - 1});  // date numbers compare as dates
  while (days.Step()) {
    if (days.Int(3) == 0) throw TotalsError(TotalsOverflowText());
    b = Sub(Add(b, days.Int(1)), days.Int(2));
  }
  return b;
}

}  // namespace

// The carried balance of 総合 is the checked sum of the separate account balances, each with its own
// opening balance and earlier movements.
Amount TotalsCarried(CashBookDb& db, const Catalogue& catalogue, TotalsScope scope, int account,
                     DateNumber s) {
  if (!IsRealDate(s)) throw TotalsError(TotalsNoDateText());
  if (scope == TotalsScope::Single) return AccountBalanceBefore(db, catalogue, account, s);
  // Every catalogued account (its opening balance counts even without entries)
  // and every account the sums hold.
  std::map<int, bool> accounts;
  // The map's keys serve as a set, so an account found both in the catalogue and in the sums is
  // added once. Catalogue ids 1 and 2 with sums for 2 and 7 give 1, 2 and 7. Catalogue items
  // outside the account range are left out.
  for (const auto& item : catalogue.Items())
    if (item.id >= kFirstAccount && item.id < kAccountsEnd) accounts[item.id] = true;
  Statement ids = db.Prepare(kTotalsAccountIdsSql);
  ids.Bind({kFirstAccount, kAccountsEnd});
  while (ids.Step()) accounts[static_cast<int>(ids.Int(0))] = true;
  Amount total = 0;
  for (const auto& [id, yes] : accounts) total = Add(total, AccountBalanceBefore(db, catalogue, id, s));
  return total;
}

// --- Rows --------------------------------------------------------------------------

TotalsReport BuildTotals(TotalsKind kind, std::string_view scopeName, DateNumber first, DateNumber last,
                         Amount carried, const std::vector<TotalsDay>& days,
                         const std::array<std::string, 6>& headers) {
  TotalsReport r;
  r.kind = kind;
  r.first = first;
  r.last = last;
  r.carried = carried;
  r.headers = headers;
  const std::string scope(scopeName);
  // The labels name the day or month before the period: none before year 1000.
  if (!IsRealDate(first) || !IsRealDate(last) || first > last || first < 10000201)
    throw TotalsError(TotalsOutsideCalendarText());
  // Used by the week and month kinds; the year kinds name only their first and last month.
  const std::string span = DateCaption(first, "年月日") + WeekdayName(first) + "曜 ～ " +
                           DateCaption(last, "年月日") + WeekdayName(last) + "曜 集計 " + scope;
  switch (kind) {
    case TotalsKind::WeekByDay:
      r.titleText = "週の日別集計";
      r.topTitle = MonthCaption(first) + "度 " + WeekOfMonthCaption(first) + " " + scope;
      // The balance carried into the week is the one at the end of the day before.
      r.carriedLabel = DateCaption(AddDays(first, -1), "年月日") + "前週の繰越残高";
      r.periodText = WeekOfMonthCaption(first) + span;
      break;
    case TotalsKind::MonthByDay:
      r.titleText = "月の日別集計";
      r.topTitle = MonthCaption(first) + "度 " + scope;
      r.carriedLabel = MonthCaption(AddMonths(first, -1)) + "繰越残高";
      r.periodText = span;
      break;
    default: {
      // The year is that of the first day, also when the period runs into the next one: 20240401
      // to 20250331 is titled with 2024 and its carried label names 2023.
      const int year = DateNumberYear(first);
      r.titleText = kind == TotalsKind::YearByMonth ? "年の月別集計" : " 年の月の日別集計 ";
      r.topTitle = std::to_string(year) + "年度 " + scope + " 集計";
      r.carriedLabel = std::to_string(year - 1) + "年の繰越金額 ";
      r.periodText = MonthCaption(first) + "～" + MonthCaption(last) + " " + scope;
      break;
    }
  }
  // The filled cells 0, 3 and 5 are the first columns of the merged blocks, the same ones
  // TotalsBlockStart returns. The cells between them stay empty.
  TotalsCells top;
  top[0] = r.topTitle;
  top[3] = r.carriedLabel;
  top[5] = AmountText(carried, true);
  top[6] = "top";
  r.rows.push_back(top);

  // The balance starts from the carried amount and is changed only by dataRow, so rows must be
  // added in date order.
  Amount balance = carried, totalIn = 0, totalOut = 0;
  // Moves the shared balance on before writing it, so column 5 shows the balance after the row.
  // From a balance of 1000, 300 in and 500 out give -200 in column 4 and 800 in column 5.
  auto dataRow = [&](const std::string& kindText, std::string c0, std::string c1, Amount in, Amount out) {
    balance = Sub(Add(balance, in), out);
    TotalsCells row;
    row[0] = std::move(c0);
    row[1] = std::move(c1);
    row[2] = AmountText(in, false);
    row[3] = AmountText(out, false);
    row[4] = AmountText(Sub(in, out), false);
    row[5] = AmountText(balance, true);
    row[6] = kindText;
    r.rows.push_back(std::move(row));
  };
  // The totals for the last row come straight from the day records, so the grouping by month below
  // cannot change them.
  for (const TotalsDay& d : days) {
    totalIn = Add(totalIn, d.in);
    totalOut = Add(totalOut, d.out);
  }
  if (kind == TotalsKind::YearByMonth) {
    int seq = 0;
    // The inner loop advances the index, which is why this one has no step. It needs the days
    // sorted by date, or a month would show up more than once. Movements in January and March
    // alone give two rows numbered 1 and 2; February gets none.
    for (size_t i = 0; i < days.size();) {
      const int month = YearMonthOf(days[i].date);
      Amount in = 0, out = 0;
      // Kept now because the index already points past this month when the caption is written.
      const DateNumber firstDate = days[i].date;
      for (; i < days.size() && YearMonthOf(days[i].date) == month; ++i) {
        in = Add(in, days[i].in);
        out = Add(out, days[i].out);
      }
      dataRow("data", std::to_string(++seq), MonthCaption(firstDate), in, out);
    }
  } else if (kind == TotalsKind::YearByMonthAndDay) {
    // Groups as above, but adds a row for each day and then closes the month with its sums.
    for (size_t i = 0; i < days.size();) {
      const int month = YearMonthOf(days[i].date);
      const DateNumber firstDate = days[i].date;
      Amount in = 0, out = 0;
      int seq = 0;  // counts again from 1 in every month
      for (; i < days.size() && YearMonthOf(days[i].date) == month; ++i) {
        in = Add(in, days[i].in);
        out = Add(out, days[i].out);
        dataRow("data", std::to_string(++seq), DayText(days[i].date), days[i].in, days[i].out);
      }
      // The month's sums with the balance after its last day.
      TotalsCells row;
      // This row is filled by hand and not through dataRow: the days have already moved the
      // balance, and a second pass would count the month twice.
      row[0] = MonthCaption(firstDate) + "集計";
      row[2] = AmountText(in, false);
      row[3] = AmountText(out, false);
      row[4] = AmountText(Sub(in, out), false);
      row[5] = AmountText(balance, true);
      row[6] = "syukei";
      r.rows.push_back(std::move(row));
    }
  } else {
    int seq = 0;
    for (const TotalsDay& d : days) dataRow("data", std::to_string(++seq), DayText(d.date), d.in, d.out);
  }
  // With no movements the grid keeps only its top row, and HasData tells the two cases apart by
  // that. Column 5 of the last row stays empty, which the readings announce as blank.
  if (!days.empty()) {
    TotalsCells row;
    row[0] = "集計結果";
    row[2] = AmountText(totalIn, true);
    row[3] = AmountText(totalOut, true);
    row[4] = AmountText(Sub(totalIn, totalOut), true);
    row[6] = "last";
    r.rows.push_back(std::move(row));
  }
  return r;
}

// TotalsDays runs first and so refuses a reversed period before any balance is worked out;
// TotalsCarried checks only the start date.
TotalsReport ComputeTotals(CashBookDb& db, const Catalogue& catalogue, TotalsKind kind, TotalsScope scope,
                           int account, std::string_view scopeName, const Period& period,
                           const std::array<std::string, 6>& headers) {
  std::vector<TotalsDay> days = TotalsDays(db, scope, account, period.start, period.end);
  const Amount carried = TotalsCarried(db, catalogue, scope, account, period.start);
  return BuildTotals(kind, scopeName, period.start, period.end, carried, days, headers);
}

// --- Reading -----------------------------------------------------------------------

namespace {

// For readings of a single cell, where silence would leave the user without an answer. In a data
// row read as a whole, empty amounts are skipped instead.
std::string Blank(const std::string& cell, const TotalsReading& how) {
  return cell.empty() ? how.blankWord : cell;
}

// In the year-by-month report column 1 holds a month caption and is read as it stands; in the
// other kinds it holds a day from DayText.
std::string DateReading(const TotalsReport& r, const std::string& cell, const TotalsReading& how) {
  return r.kind == TotalsKind::YearByMonth ? cell : SpokenDate(cell, how.simpleReading);
}

// The text of one cell as a Left or Right move reads it.
std::string CellText(const TotalsReport& r, int row, int col, const TotalsReading& how) {
  const TotalsCells& cells = r.rows[static_cast<size_t>(row)];
  const std::string& kind = cells[6];
  // Every column of a merged block reads the text of that block, so the cursor may stand anywhere
  // inside it.
  if (kind == "top") {
    if (col >= 5) return r.headers[5] + " " + cells[5];
    if (col >= 3) return cells[3];
    return cells[0];
  }
  if (kind == "data") {
    if (col == 0) return cells[0];
    if (col == 1) return DateReading(r, cells[1], how);
    return r.headers[static_cast<size_t>(col)] + " " + Blank(cells[static_cast<size_t>(col)], how);
  }
  // In syukei and last rows columns 0 and 1 share the label; the amounts are announced as totals
  // of their column.
  if (col <= 1) return cells[0];
  return r.headers[static_cast<size_t>(col)] + "合計 " + Blank(cells[static_cast<size_t>(col)], how);
}

}  // namespace

// In the top row columns 0 to 2 give 0, 3 and 4 give 3, and 5 stays 5. A row outside the grid
// returns the column unchanged.
int TotalsBlockStart(const TotalsReport& r, int row, int col) {
  if (row < 0 || row >= static_cast<int>(r.rows.size())) return col;
  const std::string& kind = Kind(r, row);
  if (kind == "top") return col >= 5 ? 5 : col >= 3 ? 3 : 0;
  if ((kind == "syukei" || kind == "last") && col <= 1) return 0;
  return col;
}

// Reads from the given column to the right end, so cells to the left of the cursor are not
// repeated. A row outside the grid reads as nothing.
std::string TotalsRowReading(const TotalsReport& r, int row, int col, const TotalsReading& how) {
  if (row < 0 || row >= static_cast<int>(r.rows.size())) return {};
  const TotalsCells& cells = r.rows[static_cast<size_t>(row)];
  const std::string& kind = cells[6];
  std::string text;
  if (kind == "top") {
    // The label and the balance are read together from column 3 on, even from column 5, as the
    // amount says little without its label.
    if (col >= 3) return cells[3] + " " + cells[5];
    return cells[0] + " " + cells[3] + " " + cells[5];
  }
  if (kind == "data") {
    // An empty amount is left out together with its header, which keeps the reading of a row
    // short.
    for (int c = col; c <= 5; ++c) {
      const std::string& cell = cells[static_cast<size_t>(c)];
      if (c == 0) {
        text += cell;
      } else if (c == 1) {
        text += " " + DateReading(r, cell, how);
      } else if (!cell.empty()) {
        text += " " + r.headers[static_cast<size_t>(c)] + " " + cell;
      }
    }
    return text;
  }
  // syukei and last: the label, then the sums.
  if (col <= 1) text += cells[0];
  // Starting inside the label continues with column 2, the first amount; starting further right
  // begins at that column and leaves out the label.
  for (int c = col <= 1 ? 2 : col; c <= 5; ++c) {
    if (kind == "last" && c == 5) {
      text += " 空欄 ";
    } else {
      text += " " + r.headers[static_cast<size_t>(c)] + "合計 " + cells[static_cast<size_t>(c)];
    }
  }
  return text;
}

// At the top or bottom edge the cursor stays and the same row is read again after an edge word.
// Only the starting row is tested, so the step has to be -1 or +1 for the new row to stay inside
// the grid.
TotalsMove TotalsUpDown(const TotalsReport& r, int row, int col, int step, const TotalsReading& how) {
  const int lastRow = static_cast<int>(r.rows.size()) - 1;
  TotalsMove m{row, col, {}};
  std::string prefix;
  if (step < 0 && row <= 0) {
    prefix = "ｳｴﾊｼ ";
    m.row = 0;
  } else if (step > 0 && row >= lastRow) {
    prefix = "ｼﾀﾊｼ ";
    m.row = lastRow;
  } else {
    m.row = row + step;
  }
  // The column stays the one the user stands in, also across a merged block.
  m.col = col;
  m.text = prefix + " " + TotalsRowReading(r, m.row, col, how);
  return m;
}

// A move that is refused puts the cursor on the edge column and reads that cell again after an
// edge word. The row must exist.
TotalsMove TotalsLeftRight(const TotalsReport& r, int row, int col, int step, const TotalsReading& how) {
  TotalsMove m{row, col, {}};
  const std::string& kind = Kind(r, row);
  bool refused = false;
  if (kind == "top") {
    // Moves go from block to block, whatever column of the block the cursor is in: from column 4
    // left goes to 0 and right goes to 5.
    const int block = TotalsBlockStart(r, row, col);
    if (step < 0) {
      if (block == 0) refused = true;
      m.col = block == 5 ? 3 : 0;
    } else {
      if (block == 5) refused = true;
      m.col = block == 0 ? 3 : 5;
    }
  } else if (kind == "data") {
    if (step < 0) {
      refused = col <= 0;
      m.col = refused ? 0 : col - 1;
    } else {
      refused = col >= 5;
      m.col = refused ? 5 : col + 1;
    }
  } else {
    if (step < 0) {
      refused = col <= 0;
      m.col = refused ? 0 : col - 1;
    } else {
      refused = col >= 5;
      // Columns 0 and 1 are one merged label, so a move right from either lands on the first
      // amount, column 2.
      m.col = refused ? 5 : col <= 1 ? 2 : col + 1;
    }
  }
  const std::string edge = refused ? (step < 0 ? "ﾋﾀﾞﾘﾊｼ " : "ﾐｷﾞﾊｼ ") : "";
  m.text = edge + CellText(r, row, m.col, how);
  return m;
}

// Goes to column 0, with ctrl in the top row. The name of the column is spoken only for data and
// syukei rows.
TotalsMove TotalsHome(const TotalsReport& r, int row, bool ctrl, const TotalsReading& how) {
  TotalsMove m{ctrl ? 0 : row, 0, {}};
  const std::string& kind = Kind(r, m.row);
  const TotalsCells& cells = r.rows[static_cast<size_t>(m.row)];
  if (ctrl) {
    m.text = "ﾋﾀﾞﾘﾊｼ " + cells[0];
  } else if (kind == "top" || kind == "last") {
    m.text = "ﾋﾀﾞﾘﾊｼ  " + cells[0];
  } else {
    m.text = "ﾋﾀﾞﾘﾊｼ " + r.headers[0] + " " + cells[0];
  }
  (void)how;
  return m;
}

// Goes to column 5, with ctrl in the bottom row. It needs at least one row, which BuildTotals
// provides with the top row even when there are no movements.
TotalsMove TotalsEnd(const TotalsReport& r, int row, bool ctrl, const TotalsReading& how) {
  TotalsMove m{ctrl ? static_cast<int>(r.rows.size()) - 1 : row, 5, {}};
  m.text = "ﾐｷﾞﾊｼ " + r.headers[5] + " " + r.rows[static_cast<size_t>(m.row)][5];
  (void)how;
  return m;
}

// --- Export and printing -------------------------------------------------------------

std::vector<std::string> TotalsCsvLines(const TotalsReport& r) {
  std::vector<std::string> lines;
  // The five commas pad the title and period lines to the six columns of the table.
  lines.push_back(r.titleText + ",,,,,");
  lines.push_back(r.periodText + ",,,,,");
  std::string header;
  for (size_t i = 0; i < r.headers.size(); ++i) header += (i ? "," : "") + r.headers[i];
  lines.push_back(header);
  // Quotes keep a comma inside a cell from splitting it into two columns.
  auto q = [](const std::string& s) { return "\"" + s + "\""; };
  for (const TotalsCells& c : r.rows) {
    if (c[6] == "top") {
      // Six fields as in the header: the title stands in the second, the carried label in the
      // fourth and the balance in the sixth.
      lines.push_back("," + q(c[0]) + ",," + q(c[3]) + ",," + q(c[5]));
    } else if (c[6] == "data") {
      lines.push_back(c[0] + "," + q(c[1]) + "," + q(c[2]) + "," + q(c[3]) + "," + q(c[4]) + "," + q(c[5]));
    } else {
      // The label goes under the date and the number field stays empty, which keeps the four
      // amounts under their own headers.
      lines.push_back("," + q(c[0]) + "," + q(c[2]) + "," + q(c[3]) + "," + q(c[4]) + "," + q(c[5]));
    }
  }
  return lines;
}

// Sets fixed-width fields side by side, with a different split for each row kind. The syukei and
// last rows join the first two columns into one label field, 5 + 10 = 15.
std::vector<std::string> TotalsTextLines(const TotalsReport& r) {
  // Widths and alignments are looked up by header position, so both tables need an entry for each
  // of the six headers.
  static constexpr int kWidths[] = {5, 10, 12, 13, 13, 13};
  static constexpr int kAligns[] = {2, 1, 0, 0, 2, 2};
  std::vector<std::string> lines{r.titleText, r.periodText};
  std::string header;
  for (size_t i = 0; i < r.headers.size(); ++i) header += FixedField(r.headers[i], kWidths[i], kAligns[i]);
  lines.push_back(header);
  for (const TotalsCells& c : r.rows) {
    std::string line;
    if (c[6] == "top") {
      line = FixedField(c[0], 27, 1) + FixedField(c[3], 25, 1) + FixedField(c[5], 13, 2);
    } else if (c[6] == "data") {
      line = FixedField(c[0], 5, 2) + FixedField(c[1], 10, 1);
      for (int i = 2; i <= 5; ++i) line += FixedField(c[static_cast<size_t>(i)], 13, 2);
    } else {
      line = FixedField(c[0], 15, 1);
      for (int i = 2; i <= 5; ++i) line += FixedField(c[static_cast<size_t>(i)], 13, 2);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

ExportDocument TotalsExportDocument(const TotalsReport& r) {
  ExportTable table;
  table.caption = r.titleText + " " + r.periodText;
  table.headers.assign(r.headers.begin(), r.headers.end());
  // One flag per visible column; the date in column 1 is the only one not marked numeric.
  table.numeric = {true, false, true, true, true, true};
  table.rowHeader = 1;  // the date
  constexpr auto kText = ExportCell::Align::Text;
  for (const TotalsCells& c : r.rows) {
    ExportRow row;
    // The spans 3, 2 and 1 add up to the six visible columns, so this row is as wide as the
    // header.
    if (c[6] == "top") {
      // The merged blocks of the screen: the title, the carried label, the balance.
      row.cells = {{c[0], 3, 1, kText}, {c[3], 2, 1, kText}, {c[5]}};
    } else if (c[6] == "data") {
      for (int i = 0; i <= kTotalsLastVisibleColumn; ++i) row.cells.push_back({c[static_cast<size_t>(i)]});
    } else {
      row.total = true;
      // The label spans columns 0 and 1, so the loop continues with column 2 and the amounts stay
      // under their headers.
      row.cells.push_back({c[0], 2, 1, kText});
      for (int i = 2; i <= kTotalsLastVisibleColumn; ++i) row.cells.push_back({c[static_cast<size_t>(i)]});
    }
    table.rows.push_back(std::move(row));
  }
  return {{}, {std::move(table)}};
}

PrintDocument TotalsPrintDocument(const TotalsReport& r) {
  std::vector<std::vector<std::string>> grid;
  std::vector<std::string> header(r.headers.begin(), r.headers.end());
  // The rows below are copied whole, with the hidden kind as seventh cell, so the header gets an
  // empty one to match their width.
  header.push_back("");
  grid.push_back(std::move(header));
  for (const TotalsCells& c : r.rows) grid.emplace_back(c.begin(), c.end());
  PrintDocument doc;
  doc.kind = PrintKind::Totals;
  doc.title = SplitPrintTitle(r.titleText + ",期間 " + r.periodText);
  doc.rows = TotalsPrintRows(grid);
  return doc;
}

}  // namespace sf
