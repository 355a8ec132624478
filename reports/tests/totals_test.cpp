// Cash, account and item totals on small cash books worked out by hand.

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "foundation/dates.h"
#include "foundation/export_text.h"
#include "ledger/ledger_query.h"
#include "reports/totals.h"
#include "storage/balances.h"
#include "testsupport/cash_book.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

// Headings of the six visible columns. The rows have a seventh cell for the kind of row, which has
// no heading.
const std::array<std::string, 6> kHeaders = {"No", "日付", "入金", "出金", "差額", "残高"};

// Cells 0..6 of a row as one text, "|" between them, for compact expectations.
std::string Joined(const TotalsCells& c) {
  std::string s;
  for (size_t i = 0; i < c.size(); ++i) s += (i ? "|" : "") + c[i];
  return s;
}

// Works on a fixture book of its own, with helpers that keep the expected sums short. The tests
// read the finished rows as text, where row 0 is the top row with the carried balance and no
// header row is counted.
class TotalsTest : public test::FixtureBookTest {
 protected:
  // Changes the opening balance in the table and loads the catalogue again; without that the
  // totals would be computed with a catalogue that still has the old opening balance.
  void SetOpening(int id, Amount amount) {
    db_->Exec("UPDATE KamokuTable SET KisyuKingaku=?1 WHERE Kamokuid=?2", {static_cast<long long>(amount), id});
    catalogue_.Load(*db_);
  }
  // Money goes into the account kari and out of the account kasi: 2, 1003 is a deposit to account
  // 2, and 2001, 2 a withdrawal from it.
  void Add(DateNumber d, int kari, int kasi, Amount amount) { test::AddRawEntry(*db_, d, kari, kasi, amount); }
  // The name only serves the titles. The tests pass account 0 with the combined scope, which is
  // not about one account.
  TotalsReport Compute(TotalsKind kind, TotalsScope scope, int account, DateNumber s, DateNumber e,
                       const std::string& name = "現金") {
    return ComputeTotals(*db_, catalogue_, kind, scope, account, name, Period{s, e}, kHeaders);
  }
};

// The balance runs 10,000 + 3,000 - 1,000 = 12,000 and then 12,500. The April entry lies after the
// period and the 777 touches only account 1, so neither may show. The last row has sums but no
// balance.
TEST_F(TotalsTest, SingleAccountDayRowsAndCarriedBalance) {
  SetOpening(2, 10000);
  Add(20080305, 2, 1003, 3000);   // deposit
  Add(20080305, 2001, 2, 1000);   // withdrawal
  Add(20080320, 2, 1, 500);       // from cash
  Add(20080410, 2, 1003, 99999);  // after the month
  Add(20080305, 1, 1003, 777);    // another account only
  TotalsReport r = Compute(TotalsKind::MonthByDay, TotalsScope::Single, 2, 20080301, 20080331, "普通預金");
  ASSERT_EQ(r.rows.size(), 4u);
  EXPECT_EQ(Joined(r.rows[0]), "2008年 3月度 普通預金|||2008年 2月繰越残高||10,000|top");
  EXPECT_EQ(Joined(r.rows[1]), "1|3/5(水曜)|3,000|1,000|2,000|12,000|data");
  EXPECT_EQ(Joined(r.rows[2]), "2|3/20(木曜)|500||500|12,500|data");
  EXPECT_EQ(Joined(r.rows[3]), "集計結果||3,500|1,000|2,500||last");
  EXPECT_EQ(r.Caption(),
            "月の日別集計 2008年 3月 1日土曜 ～ 2008年 3月31日月曜 集計 普通預金");

  // The next month starts from the balance this one ends with, and entries
  // before the period count whatever month they are in.
  Add(20071231, 1003, 2, 40);  // the account gives 40
  r = Compute(TotalsKind::MonthByDay, TotalsScope::Single, 2, 20080401, 20080430, "普通預金");
  EXPECT_EQ(r.carried, 12460);
  EXPECT_EQ(r.rows[1][5], "112,459");
}

// The January entry lies before the week, so it makes no row but is part of the carried 250 + 100
// = 350.
TEST_F(TotalsTest, EmptyPeriodHasOnlyTheTopRow) {
  SetOpening(1, 250);
  Add(20080105, 1, 1003, 100);
  TotalsReport r = Compute(TotalsKind::WeekByDay, TotalsScope::Single, 1, 20080210, 20080216);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_FALSE(r.HasData());
  EXPECT_EQ(r.rows[0][5], "350");
  // A zero balance still shows.
  SetOpening(1, -100);
  EXPECT_EQ(Compute(TotalsKind::WeekByDay, TotalsScope::Single, 1, 20080210, 20080216).rows[0][5], "0");
}

// A transfer between two accounts counts as money in and as money out. The difference is blank in
// the day row but 0 in the sums, and the balance stays at 27,000.
TEST_F(TotalsTest, CombinedTransferLeavesTheBalance) {
  SetOpening(1, 20000);
  SetOpening(2, 7000);
  Add(20080310, 2, 1, 5000);  // cash to the bank
  TotalsReport r = Compute(TotalsKind::MonthByDay, TotalsScope::Combined, 0, 20080301, 20080331, "現金・口座");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0][5], "27,000");
  EXPECT_EQ(Joined(r.rows[1]), "1|3/10(月曜)|5,000|5,000||27,000|data");
  EXPECT_EQ(Joined(r.rows[2]), "集計結果||5,000|5,000|0||last");
}

// The combined running balance is, after every day, the sum of the ledgers'
// balances of the accounts; an account deleted from the catalogue still counts,
// and an entry from an account to itself counts once, as money in.
TEST_F(TotalsTest, CombinedBalanceIsTheSumOfTheAccountLedgers) {
  SetOpening(1, 30000);
  SetOpening(2, 120000);
  SetOpening(3, 5000);
  Add(20080115, 1, 1003, 200000);  // before the period
  Add(20080131, 2001, 2, 1500);
  Add(20080201, 2, 1, 10000);
  Add(20080201, 2001, 1, 850);
  Add(20080203, 7, 1003, 4000);  // account 7 is in no catalogue
  Add(20080203, 3, 3, 600);      // an account to itself
  Add(20080214, 1, 2, 2500);
  Add(20080214, 2004, 3, 65000);
  Add(20080229, 1003, 7, 300);
  Add(20080301, 1, 1003, 1);  // after the period
  TotalsReport r = Compute(TotalsKind::MonthByDay, TotalsScope::Combined, 0, 20080201, 20080229, "現金・口座");

  // Adds the balances from entries dated earlier than the given day, so the balance at the end of
  // a day is asked for with the day after it. Account 7 has to be in the list, or its 4,000 and
  // 300 would be missing from the comparison.
  auto sumOfLedgers = [&](DateNumber before) {
    Amount total = 0;
    for (int account : {1, 2, 3, 7}) total += BalanceBefore(*db_, catalogue_, before, account);
    return total;
  };
  EXPECT_EQ(r.carried, sumOfLedgers(20080201));
  EXPECT_EQ(r.carried, 30000 + 120000 + 5000 + 200000 - 1500);
  ASSERT_EQ(r.rows.size(), 6u);
  // The days of the period that have entries, in row order; day i belongs to row i + 1, after the
  // top row.
  const DateNumber days[] = {20080201, 20080203, 20080214, 20080229};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(r.rows[static_cast<size_t>(i + 1)][5], AmountText(sumOfLedgers(AddDays(days[i], 1)), true))
        << days[i];
  // The ledger of each account, summed at the end of the period, says the same.
  Amount ledgers = 0;
  for (int account : {1, 2, 3}) {
    // balances has the running balance after the entries; the last is the one at the end of the
    // period. If an account had no entries, the carried balance would still be its balance.
    LedgerPeriod p = LedgerPeriodQuery(*db_, catalogue_, account, 20080201, 20080229);
    ledgers += p.balances.empty() ? p.carriedOver : p.balances.back();
  }
  // Account 7 is not in the catalogue, so its part is taken from BalanceBefore: 4,000 - 300 =
  // 3,700.
  ledgers += BalanceBefore(*db_, catalogue_, 20080301, 7);
  EXPECT_EQ(r.rows[4][5], AmountText(ledgers, true));
  EXPECT_EQ(Joined(r.rows[2]), "2|2/3(日曜)|4,600||4,600|357,250|data");
  EXPECT_EQ(Joined(r.rows[5]), "集計結果||17,100|78,650|-61,550||last");
}

// Each month with entries closes with a subtotal, and the numbering starts again at 1 after it.
// The balance runs on across months, 1,250 to 1,050, while the subtotal sums cover their own
// month: January is 350 - 100 = 250.
TEST_F(TotalsTest, YearByMonthAndDaySubtotals) {
  SetOpening(1, 1000);
  Add(20080105, 1, 1003, 300);
  Add(20080120, 2001, 1, 100);
  Add(20080120, 1, 1003, 50);
  Add(20081231, 2001, 1, 200);
  TotalsReport r = Compute(TotalsKind::YearByMonthAndDay, TotalsScope::Single, 1, 20080101, 20081231);
  std::vector<std::string> rows;
  for (const auto& c : r.rows) rows.push_back(Joined(c));
  const std::vector<std::string> expected = {
      "2008年度 現金 集計|||2007年の繰越金額 ||1,000|top",
      "1|1/5(土曜)|300||300|1,300|data",
      "2|1/20(日曜)|50|100|-50|1,250|data",
      "2008年 1月集計||350|100|250|1,250|syukei",
      "1|12/31(水曜)||200|-200|1,050|data",
      "2008年12月集計|||200|-200|1,050|syukei",
      "集計結果||350|300|50||last",
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(r.titleText, " 年の月の日別集計 ");
  EXPECT_EQ(r.periodText, "2008年 1月～2008年12月 現金");
}

// The year runs from April 2008 to March 2009 and is named after the year it starts in. Months
// without entries give no row, and the numbers 1 to 3 count the rows shown, not the months. The
// entry of 1 April 2009 falls just outside.
TEST_F(TotalsTest, YearByMonthSkipsMonthsWithoutEntries) {
  Add(20080405, 1, 1003, 300);
  Add(20080420, 2001, 1, 100);
  Add(20080710, 1, 1003, 1000);
  Add(20090331, 2001, 1, 5);
  Add(20090401, 2001, 1, 9999);  // next year
  TotalsReport r = Compute(TotalsKind::YearByMonth, TotalsScope::Single, 1, 20080401, 20090331);
  std::vector<std::string> rows;
  for (size_t i = 1; i < r.rows.size(); ++i) rows.push_back(Joined(r.rows[i]));
  const std::vector<std::string> expected = {
      "1|2008年 4月|300|100|200|200|data",
      "2|2008年 7月|1,000||1,000|1,200|data",
      "3|2009年 3月||5|-5|1,195|data",
      "集計結果||1,300|105|1,195||last",
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(r.rows[0][0], "2008年度 現金 集計");
}

// BuildTotals needs no database: it takes the carried balance and the days ready made, here none,
// and still gives the titles and the top row.
TEST_F(TotalsTest, WeekTitleAndCarriedLabel) {
  TotalsReport r = BuildTotals(TotalsKind::WeekByDay, "現金・口座", 20080302, 20080308, 0, {}, kHeaders);
  EXPECT_EQ(r.topTitle, "2008年 3月度 1週目  現金・口座");
  // The balance carried in is the one at the end of the day before the week.
  EXPECT_EQ(r.carriedLabel, "2008年 3月 1日前週の繰越残高");
  EXPECT_EQ(r.Caption(), "週の日別集計 1週目 2008年 3月 2日日曜 ～ 2008年 3月 8日土曜 集計 現金・口座");
  EXPECT_EQ(r.rows[0][5], "0");
  // For a month the label names the month before, which for January lies in the previous year.
  r = BuildTotals(TotalsKind::MonthByDay, "現金", 20080101, 20080131, 0, {}, kHeaders);
  EXPECT_EQ(r.carriedLabel, "2007年12月繰越残高");
}

// A row gives a day, the period first shown for it and the period one step away. The values cross
// the edges where date arithmetic goes wrong: the end of the leap February 2008, the change from
// January to December, and a week reaching from February into March.
TEST(TotalsPeriodTest, FirstPeriodsAndMoves) {
  struct Case {
    TotalsKind kind;
    DateNumber start;
    int step;
    Period first, moved;
  } cases[] = {
      {TotalsKind::WeekByDay, 20080305, 1, {20080302, 20080308}, {20080309, 20080315}},
      {TotalsKind::WeekByDay, 20080305, -1, {20080302, 20080308}, {20080224, 20080301}},
      {TotalsKind::MonthByDay, 20080215, 1, {20080201, 20080229}, {20080301, 20080331}},
      {TotalsKind::MonthByDay, 20080115, -1, {20080101, 20080131}, {20071201, 20071231}},
      // The calendar year of the day, also before the first month.
      {TotalsKind::YearByMonth, 20080215, 1, {20080401, 20090331}, {20090401, 20100331}},
      {TotalsKind::YearByMonthAndDay, 20080515, -1, {20080401, 20090331}, {20070401, 20080331}},
  };
  for (const Case& c : cases) {
    // Weeks start on Sunday (1) and years in April (4). 15 February 2008 thus gives the year
    // beginning April 2008, although that day comes before it.
    const Period p = TotalsFirstPeriod(c.kind, c.start, 1, 4);
    EXPECT_EQ(p.start, c.first.start) << c.start;
    EXPECT_EQ(p.end, c.first.end) << c.start;
    // The move starts from the computed period, not from the expected one, so a wrong first period
    // can make the second pair of checks fail too.
    const Period m = TotalsMovedPeriod(c.kind, p, c.step);
    EXPECT_EQ(m.start, c.moved.start) << c.start << " " << c.step;
    EXPECT_EQ(m.end, c.moved.end) << c.start << " " << c.step;
  }
}

TEST(TotalsPeriodTest, BadInputGivesAMessage) {
  // 30 February and 0 are no dates. The two moves after them would leave the range of four-digit
  // years, past 9999 and before 1000.
  EXPECT_THROW(TotalsFirstPeriod(TotalsKind::MonthByDay, 20080230, 1, 1), TotalsError);
  EXPECT_THROW(TotalsFirstPeriod(TotalsKind::MonthByDay, 0, 1, 1), TotalsError);
  EXPECT_THROW(TotalsMovedPeriod(TotalsKind::MonthByDay, Period{99991201, 99991231}, 1), TotalsError);
  EXPECT_THROW(TotalsMovedPeriod(TotalsKind::WeekByDay, Period{10000101, 10000107}, -1), TotalsError);
  // The first month of the calendar has no month before it to carry from.
  EXPECT_THROW(BuildTotals(TotalsKind::MonthByDay, "x", 10000101, 10000131, 0, {}, kHeaders), TotalsError);
  // The end lies before the start.
  EXPECT_THROW(BuildTotals(TotalsKind::MonthByDay, "x", 20080301, 20080201, 0, {}, kHeaders), TotalsError);
  // February 1000 can be shown because January comes before it. The year 1000 is divisible by 100
  // but not by 400, so it is no leap year and the month ends on the 28th.
  EXPECT_NO_THROW(BuildTotals(TotalsKind::MonthByDay, "x", 10000201, 10000229 - 1, 0, {}, kHeaders));
  // Kinds and scopes arrive as text. Unknown and empty texts throw instead of falling back to a
  // default.
  EXPECT_THROW(ParseTotalsKind("5"), TotalsError);
  EXPECT_THROW(ParseTotalsKind(""), TotalsError);
  EXPECT_THROW(ParseTotalsScope("全部"), TotalsError);
  EXPECT_EQ(ParseTotalsKind("3"), TotalsKind::YearByMonth);
  EXPECT_EQ(ParseTotalsScope("単体"), TotalsScope::Single);
}

TEST_F(TotalsTest, BadPeriodAndOverflowGiveAMessage) {
  EXPECT_THROW(TotalsDays(*db_, TotalsScope::Single, 1, 20080301, 20080201), TotalsError);
  EXPECT_THROW(TotalsDays(*db_, TotalsScope::Single, 1, 20080231, 20080301), TotalsError);
  // Half the maximum, rounded down, plus one: a single entry fits, but two of them make exactly
  // one more than the maximum.
  const Amount big = std::numeric_limits<Amount>::max() / 2 + 1;
  Add(20080301, 1, 1003, big);
  Add(20080302, 1, 1003, big);
  // Caught by hand instead of with EXPECT_THROW because the text of the error is checked as well.
  // FAIL ends the test when nothing is thrown.
  try {
    Compute(TotalsKind::MonthByDay, TotalsScope::Single, 1, 20080301, 20080331);
    FAIL() << "no overflow reported";
  } catch (const TotalsError& e) {
    EXPECT_EQ(std::string(e.what()), TotalsOverflowText());
  }
  // Carried over instead of within the period: the same.
  EXPECT_THROW(Compute(TotalsKind::MonthByDay, TotalsScope::Combined, 0, 20080401, 20080430), TotalsError);
  // Two accounts each within range but not together.
  EXPECT_THROW(BuildTotals(TotalsKind::MonthByDay, "x", 20080401, 20080430, std::numeric_limits<Amount>::max(),
                           {{20080402, 1, 0}}, kHeaders),
               TotalsError);
}

// Asks SQLite for its query plans in three states of the statistics, since the planner chooses
// from them. Statistics of empty tables are the hardest case: they make a full scan look cheap
// although the table has grown.
TEST_F(TotalsTest, StatementsSeekByAccountWhateverTheStatistics) {
  auto reopen = [&] {  // the statistics are read when the connection opens
    // The old connection is closed before the new one is opened on the same book.
    db_.reset();
    db_.emplace(OpenCashBook("fixture", "tarnobu"));
  };
  // Statistics of the empty tables, then a book that outgrew them.
  db_->Exec("ANALYZE");
  reopen();
  {
    // One transaction for the 400 inserts, so that they are not committed one by one.
    Transaction tx(*db_);
    for (int day = 0; day < 200; ++day) {
      Add(AddDays(20080101, day), 1, 1003, 100);
      Add(AddDays(20080101, day), 2001, 2, 50);
    }
    tx.Commit();
  }
  // The statements under test with example arguments. They are the constants the totals declare,
  // so a change to the SQL is checked here without copying it.
  struct Query {
    const char* name;
    const char* sql;
    SqlArgs args;
  } queries[] = {
      {"ids", kTotalsAccountIdsSql, {1, 1000}},
      {"days", kTotalsAccountDaysSql, {1, 20080201, 20080229}},
      {"months", kTotalsAccountBalanceSql, {1, 200803}},
  };
  auto check = [&](const std::string& state) {
    for (const Query& q : queries) {
      // EXPLAIN QUERY PLAN returns the steps of the plan without running the query. The text of a
      // step is in column 3, after its id, its parent and an unused number.
      Statement st = db_->Prepare(std::string("EXPLAIN QUERY PLAN ") + q.sql, false);
      st.Bind(q.args);
      std::string plan;
      bool seeks = false;
      while (st.Step()) {
        const std::string line = st.Text(3);
        plan += line + "\n";
        // Other steps, such as sorting, do not matter here; only access to the entry table is
        // judged.
        if (line.find("SyukeiTable") == std::string::npos) continue;
        EXPECT_EQ(line.find("SCAN"), std::string::npos) << state << ", " << q.name << ": " << line;
        // A plan without a scan is not enough: at least one step must search the primary key by
        // its leading Kamokuid. The flag also catches a plan that never names the table.
        if (line.find("PRIMARY KEY (Kamokuid") != std::string::npos) seeks = true;
      }
      EXPECT_TRUE(seeks) << state << ", " << q.name << ":\n" << plan;
    }
  };
  check("statistics of empty tables");
  // SQLite keeps the results of ANALYZE in this table. Dropping it takes effect for the planner
  // with the new connection.
  db_->Exec("DROP TABLE IF EXISTS sqlite_stat1");
  reopen();
  check("no statistics");
  db_->Exec("ANALYZE");
  reopen();
  check("full statistics");
}

// --- Reading ---------------------------------------------------------------------

class TotalsReadingTest : public ::testing::Test {
 protected:
  TotalsReadingTest() {
    std::vector<TotalsDay> days = {{20080105, 300, 0}, {20080120, 50, 100}, {20081231, 0, 200}};
    r_ = BuildTotals(TotalsKind::YearByMonthAndDay, "現金", 20080101, 20081231, 1000, days, kHeaders);
  }
  TotalsReport r_;
  // Starts with the default reading, which gives weekdays; a test that wants simple reading
  // switches it on itself.
  TotalsReading how_;
};

// A reading runs from the given column to the end of the row. Row 0 from column 3 leaves out the
// title, and row 3 from column 1 still has its label because columns 0 and 1 are one block. Empty
// amounts of a day are passed over, but the empty balance of the sums row is said as blank.
TEST_F(TotalsReadingTest, RowReadings) {
  struct Case {
    int row, col;
    const char* text;
  } cases[] = {
      {0, 0, "2008年度 現金 集計 2007年の繰越金額  1,000"},
      {0, 3, "2007年の繰越金額  1,000"},
      {1, 0, "1  1月 5日 土曜 入金 300 差額 300 残高 1,300"},
      {2, 3, " 出金 100 差額 -50 残高 1,250"},
      {3, 1, "2008年 1月集計 入金合計 350 出金合計 100 差額合計 250 残高合計 1,250"},
      {5, 4, " 差額合計 -200 残高合計 1,050"},
      {6, 0, "集計結果 入金合計 350 出金合計 300 差額合計 50 空欄 "},
  };
  for (const Case& c : cases) EXPECT_EQ(TotalsRowReading(r_, c.row, c.col, how_), c.text) << c.row << "," << c.col;
  how_.simpleReading = true;
  // Simple reading leaves out the weekday. Starting at column 1 also leaves out the row number.
  EXPECT_EQ(TotalsRowReading(r_, 4, 1, how_), " 12月31日 出金 200 差額 -200 残高 1,050");
}

// Left and right move by block, not by column, in rows with joined cells. Each step is fed the
// column the last one returned, as the window would do it.
TEST_F(TotalsReadingTest, LeftRightAndBlocks) {
  // The top row in blocks: balance, label, title, then the edge.
  TotalsMove m = TotalsLeftRight(r_, 0, 5, -1, how_);
  EXPECT_EQ(m.col, 3);
  EXPECT_EQ(m.text, "2007年の繰越金額 ");
  m = TotalsLeftRight(r_, 0, m.col, -1, how_);
  EXPECT_EQ(m.col, 0);
  EXPECT_EQ(m.text, "2008年度 現金 集計");
  m = TotalsLeftRight(r_, 0, m.col, -1, how_);
  EXPECT_EQ(m.text, "ﾋﾀﾞﾘﾊｼ 2008年度 現金 集計");
  // Starting in the middle of a block works too: from column 1 the next stop is 3, not 2, and from
  // column 4 it is 5.
  m = TotalsLeftRight(r_, 0, 1, 1, how_);
  EXPECT_EQ(m.col, 3);
  m = TotalsLeftRight(r_, 0, 4, 1, how_);
  EXPECT_EQ(m.col, 5);
  EXPECT_EQ(m.text, "残高 1,000");
  EXPECT_EQ(TotalsLeftRight(r_, 0, 5, 1, how_).text, "ﾐｷﾞﾊｼ 残高 1,000");
  // Data rows: one column; blank cells read as blank.
  EXPECT_EQ(TotalsLeftRight(r_, 1, 0, -1, how_).text, "ﾋﾀﾞﾘﾊｼ 1");
  EXPECT_EQ(TotalsLeftRight(r_, 1, 2, 1, how_).text, "出金  空欄 ");
  EXPECT_EQ(TotalsLeftRight(r_, 1, 2, -1, how_).text, " 1月 5日 土曜");
  EXPECT_EQ(TotalsLeftRight(r_, 1, 5, 1, how_).text, "ﾐｷﾞﾊｼ 残高 1,300");
  // Subtotal and last rows: the label block, then the sums.
  m = TotalsLeftRight(r_, 3, 0, 1, how_);
  EXPECT_EQ(m.col, 2);
  EXPECT_EQ(m.text, "入金合計 350");
  EXPECT_EQ(TotalsLeftRight(r_, 3, 2, -1, how_).text, "2008年 1月集計");
  EXPECT_EQ(TotalsLeftRight(r_, 6, 4, 1, how_).text, "残高合計  空欄 ");
  // The label of the sums row starts at column 0, and column 4 of the top row belongs to the label
  // that starts at 3.
  EXPECT_EQ(TotalsBlockStart(r_, 6, 1), 0);
  EXPECT_EQ(TotalsBlockStart(r_, 0, 4), 3);
}

TEST_F(TotalsReadingTest, UpDownHomeEnd) {
  // At the top and bottom the row stays the same and the edge word is put before the reading.
  // Column 2 lies inside the title block of row 0, so the reading still begins with the title.
  TotalsMove m = TotalsUpDown(r_, 0, 2, -1, how_);
  EXPECT_EQ(m.row, 0);
  EXPECT_EQ(m.text, "ｳｴﾊｼ  2008年度 現金 集計 2007年の繰越金額  1,000");
  m = TotalsUpDown(r_, 6, 2, 1, how_);
  EXPECT_EQ(m.row, 6);
  EXPECT_EQ(m.text, "ｼﾀﾊｼ   入金合計 350 出金合計 300 差額合計 50 空欄 ");
  // Between rows the column is kept, so row 2 is read from its difference on.
  m = TotalsUpDown(r_, 1, 4, 1, how_);
  EXPECT_EQ(m.row, 2);
  EXPECT_EQ(m.text, "  差額 -50 残高 1,250");
  // On a joined label Home says the label alone; on a day row it says the heading and the number.
  EXPECT_EQ(TotalsHome(r_, 6, false, how_).text, "ﾋﾀﾞﾘﾊｼ  集計結果");
  EXPECT_EQ(TotalsHome(r_, 2, false, how_).text, "ﾋﾀﾞﾘﾊｼ No 2");
  // The flag stands for the Ctrl key: Home then goes to the first row and End to the last.
  m = TotalsHome(r_, 4, true, how_);
  EXPECT_EQ(m.row, 0);
  EXPECT_EQ(m.text, "ﾋﾀﾞﾘﾊｼ 2008年度 現金 集計");
  m = TotalsEnd(r_, 1, true, how_);
  EXPECT_EQ(m.row, 6);
  EXPECT_EQ(m.col, 5);
  // End on the empty balance says only the heading, without the blank word that TotalsLeftRight
  // adds for the same cell.
  EXPECT_EQ(m.text, "ﾐｷﾞﾊｼ 残高 ");
  EXPECT_EQ(TotalsEnd(r_, 2, false, how_).text, "ﾐｷﾞﾊｼ 残高 1,250");
}

// --- Export and printing ------------------------------------------------------------------

TEST_F(TotalsReadingTest, CsvAndTextLines) {
  // Three lines come before the rows: title, period and headings. Report row n is therefore line n
  // + 3.
  std::vector<std::string> csv = TotalsCsvLines(r_);
  ASSERT_EQ(csv.size(), 3u + r_.rows.size());
  EXPECT_EQ(csv[0], " 年の月の日別集計 ,,,,,");
  EXPECT_EQ(csv[1], "2008年 1月～2008年12月 現金,,,,,");
  EXPECT_EQ(csv[2], "No,日付,入金,出金,差額,残高");
  // Rows other than days leave the number field empty and put their label in the second field. Day
  // rows write the number without quotes, while the remaining fields are quoted even when empty.
  EXPECT_EQ(csv[3], ",\"2008年度 現金 集計\",,\"2007年の繰越金額 \",,\"1,000\"");
  EXPECT_EQ(csv[4], "1,\"1/5(土曜)\",\"300\",\"\",\"300\",\"1,300\"");
  EXPECT_EQ(csv[6], ",\"2008年 1月集計\",\"350\",\"100\",\"250\",\"1,250\"");
  EXPECT_EQ(csv[9], ",\"集計結果\",\"350\",\"300\",\"50\",\"\"");

  // The text export has the same lines as the CSV one, but with fixed widths in place of commas.
  std::vector<std::string> text = TotalsTextLines(r_);
  ASSERT_EQ(text.size(), csv.size());
  EXPECT_EQ(text[0], " 年の月の日別集計 ");
  EXPECT_EQ(text[2], FixedField("No", 5, 2) + FixedField("日付", 10, 1) + FixedField("入金", 12, 0) +
                         FixedField("出金", 13, 0) + FixedField("差額", 13, 2) + FixedField("残高", 13, 2));
  EXPECT_EQ(text[3], FixedField("2008年度 現金 集計", 27, 1) + FixedField("2007年の繰越金額 ", 25, 1) +
                         FixedField("1,000", 13, 2));
  // An empty amount still fills its 13 places; otherwise the following columns would move to the
  // left.
  EXPECT_EQ(text[4], "    1" + FixedField("1/5(土曜)", 10, 1) + FixedField("300", 13, 2) + std::string(13, ' ') +
                         FixedField("300", 13, 2) + FixedField("1,300", 13, 2));
  // The label takes 15 places, the 5 of the number and the 10 of the date together, so the sums
  // stand under the amounts of the days.
  EXPECT_EQ(text[6], FixedField("2008年 1月集計", 15, 1) + FixedField("350", 13, 2) + FixedField("100", 13, 2) +
                         FixedField("250", 13, 2) + FixedField("1,250", 13, 2));
}

TEST(TotalsPrintTest, EveryGridRowWithItsPage) {
  std::vector<TotalsDay> days;
  // Sixty days from 1 January 2008 reach 29 February. With the top row, two subtotals and the sums
  // that makes 64 report rows, enough for a second page.
  for (int i = 0; i < 60; ++i) days.push_back({AddDays(20080101, i), 10, 0});
  TotalsReport r = BuildTotals(TotalsKind::YearByMonthAndDay, "現金", 20080101, 20081231, 0, days, kHeaders);
  PrintDocument doc = TotalsPrintDocument(r);
  EXPECT_EQ(doc.kind, PrintKind::Totals);
  EXPECT_EQ(doc.title.title, " 年の月の日別集計 ");
  EXPECT_EQ(doc.title.secondLine, "期間 2008年 1月～2008年12月 現金");
  ASSERT_EQ(doc.rows.size(), r.rows.size() + 1);  // the header first
  EXPECT_EQ(doc.rows[0].cells[0], "No");
  EXPECT_EQ(doc.rows[1].cells[6], "top");
  EXPECT_EQ(doc.rows.back().cells[6], "last");
  // The header counts as a printed row: rows 0 to 42, that is 43 of them, fill page 1, and the
  // remaining 22 of the 65 go to page 2.
  EXPECT_EQ(doc.rows[42].page, 1);
  EXPECT_EQ(doc.rows[43].page, 2);
  EXPECT_EQ(doc.PageCount(), 2);
}

}  // namespace
}  // namespace sf
