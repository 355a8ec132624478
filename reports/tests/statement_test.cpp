// The income and expense statement's core on the entry fixture's cash book:
// figures worked out by hand, the same figures as a direct sum over the entries
// for many ranges, the grid, its readings, the export lines and the print rows.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <random>

#include "foundation/codepage.h"
#include "reports/statement.h"
#include "storage/settings.h"
#include "testsupport/fixture_book.h"

using namespace sf;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Each test gets its own fixture object from gtest, so entries added in one test are not meant to
// reach the next. The tests write entries through AddEntry or AddRawEntry, let
// ComputeStatementFigures sum them, and mostly pass the result on to BuildStatementGrid. The
// expected numbers count on a book whose March 2011 holds nothing but what the test itself adds.
class StatementTest : public FixtureBookTest {
 protected:
  // The side decides what an entry counts as. An income item counts from the credit side (kasi)
  // and an expense item from the debit side (kari), so (1, 1003, 200000) is income of 200,000 and
  // (2002, 1, 3000) is an expense of 3,000. Swapping the two ids makes an entry that is in no
  // total.
  void Add(DateNumber d, int kari, int kasi, Amount amount) { AddEntry(*db_, catalogue_, d, kari, kasi, amount); }

  // March 2011 with entries around it (see MarchFigures).
  void FillMarch() {
    // The sums that the March tests repeat come from here: income 200,000 + 50,000 + 1,000 =
    // 251,000, expense 3,000 + 7,000 + 60,000 + 1,500 = 71,500, difference 179,500. Changing one
    // amount means changing the figures, grid, reading, export and filter expectations as well.
    Add(20110305, 1, 1003, 200000);  // 給料
    Add(20110310, 1, 1001, 50000);   // 賞与
    Add(20110301, 1, 1004, 1000);    // 副業 (hidden item), first day
    // The amounts just outside the range are unlike all the others, so a range that is one day too
    // wide shows up in the totals at once: 1003 would become 299,999 instead of 200,000.
    Add(20110228, 1, 1003, 99999);   // the day before
    Add(20110401, 2002, 1, 88888);   // the day after
    Add(20110307, 2002, 1, 3000);    // 外食
    Add(20110315, 2001, 1, 7000);    // 食材
    Add(20110320, 2004, 2, 60000);   // 家賃 from the bank
    Add(20110331, 2003, 1, 1500);    // 菓子, last day
    // Item 2002 stands on the credit side here, so its total stays 3,000 and becomes neither 2,500
    // nor 3,500.
    Add(20110321, 1, 2002, 500);     // a refund against 外食: in no total
    Add(20110322, 2, 1, 10000);      // between two accounts: in no total
  }

  // Call this once in a test. It adds the March entries before it builds the grid, so a second
  // call on the same book would double every amount.
  StatementGrid MarchGrid(bool filter = false) {
    FillMarch();
    return BuildStatementGrid(ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331), catalogue_, labels_,
                              filter);
  }

  LabelDefinitions labels_;
};

// at() throws for a row the grid does not have, so a grid that came out too short fails the test
// instead of reading past the end. A negative row becomes a huge index and throws as well.
V Row(const StatementGrid& g, int r) { return g.rows.at(static_cast<size_t>(r)); }

}  // namespace

// --- figures --------------------------------------------------------------------------------

TEST_F(StatementTest, MarchFiguresByHand) {
  FillMarch();
  const StatementFigures f = ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331);
  EXPECT_TRUE(f.incomePresent);
  EXPECT_TRUE(f.expensePresent);
  // 2005 and 2006 have no entries and must still answer 0, as must their groups further down.
  const std::map<int, Amount> items{{1001, 50000}, {1003, 200000}, {1004, 1000}, {2006, 0}, {2002, 3000},
                                    {2001, 7000},  {2003, 1500},   {2004, 60000}, {2005, 0}};
  for (const auto& [id, total] : items) EXPECT_EQ(f.Item(id), total) << id;
  // The first argument is the class, 2 for income and 3 for expense, the second the group within
  // it. Group (2, 2) is 200,000 + 1,000, with the hidden item counted, and group (3, 3) is 3,000 +
  // 7,000 + 1,500 = 11,500.
  EXPECT_EQ(f.Group(2, 0), 50000);
  EXPECT_EQ(f.Group(2, 2), 201000);
  EXPECT_EQ(f.Group(3, 0), 0);
  EXPECT_EQ(f.Group(3, 3), 11500);
  EXPECT_EQ(f.Group(3, 4), 60000);
  EXPECT_EQ(f.Group(3, 5), 0);
}

// Whole months from the monthly sums, the days at either end from the daily
// ones: every shape of range gives what a sum over the entries gives.
TEST_F(StatementTest, SameFiguresAsTheEntriesForManyRanges) {
  // The fixed seed repeats the same draws in each run. The order in which the arguments of one Add
  // call draw their numbers is up to the compiler, but that does not matter here, because the
  // expected sums are read back from the table.
  std::mt19937 rng(7);
  const int incomes[] = {1001, 1003, 1004};
  const int expenses[] = {2001, 2002, 2003, 2004, 2005, 2006};
  {
    // One transaction around all the inserts spares SQLite a commit for each of them. It has to be
    // committed and closed before the ranges are read.
    Transaction tx(*db_);
    for (int i = 0; i < 600; ++i) {
      // The offsets run from 0 to 499, so the days lie between 20101120 and 20120402, which is
      // also one of the ranges below.
      const DateNumber d = AddDays(20101120, static_cast<int>(rng() % 500));
      // Amounts run from -2,000 to 17,999. The cast comes before the subtraction because rng() is
      // unsigned: a draw of 500 has to become -1,500 and not wrap round to a huge number.
      const Amount a = static_cast<Amount>(rng() % 20000) - 2000;
      switch (rng() % 4) {
        case 0: Add(d, 1 + static_cast<int>(rng() % 2), incomes[rng() % 3], a); break;
        case 1: Add(d, expenses[rng() % 6], 1 + static_cast<int>(rng() % 2), a); break;
        case 2: Add(d, 1, expenses[rng() % 6], a); break;  // refunds: nowhere
        default: Add(d, incomes[rng() % 3], expenses[rng() % 6], a); break;  // both sides odd: nowhere
      }
    }
    // No month of a four-digit year follows December 9999, so an end bound taken from "the next
    // month" would fail here. The ranges reach this month as a part month, as a whole month and as
    // the end of a whole year.
    Add(99991230, 2002, 1, 42);  // the calendar's last month
    Add(99991231, 1, 1003, 43);
    tx.Commit();
  }
  // The other shapes include whole months alone, 20110215 to 20110410 with March whole between two
  // part months, a single day, two days across a month end with no whole month, one end of a
  // month, and a range far wider than the entries.
  const Period ranges[] = {{99991215, 99991231}, {99990101, 99991231}, {99991201, 99991231},{20110101, 20111231}, {20110215, 20110410}, {20110301, 20110331},
                           {20110310, 20110310}, {20101120, 20120402}, {20110131, 20110201},
                           {20110401, 20110415}, {20110115, 20110131}, {20000101, 20301231}};
  for (const Period& p : ranges) {
    const StatementFigures f = ComputeStatementFigures(*db_, catalogue_, p.start, p.end);
    for (const KamokuType& item : catalogue_.Items()) {
      // Items of a class below 2 are neither income nor expense and have no figure to compare.
      if (item.bun < 2) continue;
      // A column name cannot be bound as a parameter, so the side goes into the SQL as text while
      // the item and the dates are bound.
      const char* side = item.bun == 2 ? "Kasiid" : "Kariid";
      // SUM over no rows is NULL in SQL. IFNULL turns that into 0, which is what Item() has to
      // answer for an item without entries in the range.
      const Amount expected = db_->QueryInt(std::string("SELECT IFNULL(SUM(Kingaku),0) FROM SiwakeTable WHERE ") +
                                                side + "=?1 AND Hizuke BETWEEN ?2 AND ?3",
                                            {item.id, p.start, p.end})
                                  .value_or(0);
      EXPECT_EQ(f.Item(item.id), expected) << p.start << ".." << p.end << " item " << item.id;
    }
  }
}

TEST_F(StatementTest, ClassesPresentOnlyWithEntriesOnTheirSide) {
  // Whether a class is present depends on its entries and not on its totals. The 0 yen income and
  // the two expenses that cancel both total 0, and yet their class is present.
  struct Case {
    const char* name;
    std::function<void()> fill;
    bool income, expense;
  } cases[] = {
      {"nothing", [] {}, false, false},
      {"a refund against an expense item only", [&] { Add(20110305, 1, 2002, 500); }, false, false},
      {"an account transfer only", [&] { Add(20110305, 2, 1, 500); }, false, false},
      {"an income entry of 0 yen", [&] { Add(20110305, 1, 1003, 0); }, true, false},
      {"expense amounts that cancel on one day",
       [&] {
         // 5,000 and -5,000 on the same day and item leave a daily sum of 0, so the presence of
         // the class cannot be read off the sums.
         Add(20110305, 2002, 1, 5000);
         Add(20110305, 2002, 1, -5000);
       },
       false, true},
      {"an expense outside the range", [&] { Add(20110401, 2002, 1, 5000); }, false, false},
  };
  for (const Case& c : cases) {
    // The cases share one book, so each starts by removing the entries of the one before. fill()
    // has to run after this.
    db_->Exec("DELETE FROM SiwakeTable");
    c.fill();
    const StatementFigures f = ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331);
    EXPECT_EQ(f.incomePresent, c.income) << c.name;
    EXPECT_EQ(f.expensePresent, c.expense) << c.name;
  }
}

// The sums hold an entry whose two sides are the same item on the debit side:
// as expense for an expense item, not as income for an income item.
TEST_F(StatementTest, EntryWithTheSameItemOnBothSides) {
  // The raw call takes no catalogue, unlike Add. With 2002 on both sides the 800 counts once, as
  // an expense.
  AddRawEntry(*db_, 20110305, 2002, 2002, 800);
  AddRawEntry(*db_, 20110306, 1003, 1003, 900);
  const StatementFigures f = ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331);
  EXPECT_EQ(f.Item(2002), 800);
  // A direct sum over Kasiid would give 900 here. The random entries above never put one item on
  // both sides, so the comparison made there still holds.
  EXPECT_EQ(f.Item(1003), 0);
  EXPECT_TRUE(f.incomePresent);  // it is on the credit side
}

// An item gone from the catalogue has no row and counts in no total.
TEST_F(StatementTest, DeletedItemCountsNowhere) {
  Add(20110305, 2002, 1, 300);
  // 2099 is not in the catalogue, so the entry goes in by the raw call. Its 700 would make the
  // expense total 1,000 if it were counted.
  AddRawEntry(*db_, 20110305, 2099, 1, 700);
  const StatementGrid g = BuildStatementGrid(ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331),
                                             catalogue_, labels_, false);
  EXPECT_EQ(g.expenseTotal, 300);
  // Cell takes the column first and then the row. The last row is the difference, so the one
  // before it is the expense total, which has its sum in column 3.
  EXPECT_EQ(g.Cell(3, g.LastRow() - 1), "300");
}

TEST_F(StatementTest, SumsBeyond64BitsRaise) {
  // For a 64-bit Amount this is 2^62. One such value fits, but two add up to 2^63, one more than
  // the largest Amount.
  const Amount big = std::numeric_limits<Amount>::max() / 2 + 1;
  // Each case overflows at another stage of the adding: monthly sums of one item, daily sums of
  // one item, items into a group, groups into a class, and income minus expense. In the last case
  // big - (-big) is 2^63 although both totals fit.
  struct Case {
    const char* name;
    std::function<void()> fill;
    Period range;
  } cases[] = {
      {"one item over two whole months", [&] { Add(20110105, 2002, 1, big); Add(20110205, 2002, 1, big); },
       {20110101, 20110228}},
      {"one item over days of two months", [&] { Add(20110130, 2002, 1, big); Add(20110202, 2002, 1, big); },
       {20110115, 20110220}},
      {"one group of two items", [&] { Add(20110105, 2002, 1, big); Add(20110105, 2001, 1, big); },
       {20110105, 20110105}},
      {"the class of two groups", [&] { Add(20110105, 2002, 1, big); Add(20110105, 2004, 1, big); },
       {20110101, 20110131}},
      {"the difference", [&] { Add(20110105, 1, 1003, big); Add(20110105, 2002, 1, -big); },
       {20110101, 20110131}},
  };
  for (const Case& c : cases) {
    db_->Exec("DELETE FROM SiwakeTable");
    c.fill();
    // Computing and building stand in one expression, so the check holds whichever of the two
    // raises the error.
    EXPECT_THROW(BuildStatementGrid(ComputeStatementFigures(*db_, catalogue_, c.range.start, c.range.end),
                                    catalogue_, labels_, false),
                 StatementError)
        << c.name;
  }
  // Each of them alone is a figure.
  db_->Exec("DELETE FROM SiwakeTable");
  // The range is that of the first case, with one of its two entries. The sums must have been
  // cleared along with the entries, or the earlier amounts would still be added in.
  Add(20110105, 2002, 1, big);
  EXPECT_EQ(ComputeStatementFigures(*db_, catalogue_, 20110101, 20110228).Item(2002), big);
}

// Each item by its primary key in the sums, and the fallback by its side index,
// whatever the statistics say.
TEST_F(StatementTest, QueriesSeekByItemWhateverTheStatistics) {
  // One entry of 100 on every third day, starting on 1 January. Offsets 0, 3, ... 87 fall within
  // the 90 days up to 31 March, which makes 30 entries and the 3,000 expected at the end.
  for (int i = 0; i < 50; ++i) Add(AddDays(20110101, i * 3), 2002, 1, 100);
  auto fakeStats = [&] {
    // ANALYZE is what creates sqlite_stat1, so it has to run before the rows there can be replaced
    // by invented ones.
    db_->Exec("ANALYZE");
    db_->Exec("DELETE FROM sqlite_stat1");
    // A book that claims one item and every date apart: the date index looks best.
    for (const char* idx : {"SiwakeKariHizuke", "SiwakeKasiHizuke"})
      db_->Exec("INSERT INTO sqlite_stat1 VALUES ('SiwakeTable', ?1, '1000000 1000000 1')", {idx});
    // In these rows the first number is the row count of the index and each further one the
    // average number of rows that share the leading columns. "1000000 1" therefore claims a single
    // entry per date, while the item indexes claim that the item narrows nothing down.
    db_->Exec("INSERT INTO sqlite_stat1 VALUES ('SiwakeTable', 'SiwakeHizuke', '1000000 1')");
    // SQLite reads the statistics when it loads the schema, so the book is opened again to make
    // them count. The reset comes first because the argument of emplace is evaluated while the old
    // connection would still be open.
    db_.reset();
    db_.emplace(OpenCashBook("fixture", "tarnobu"));
  };
  // The states run in this order on one book. The first has to come before any ANALYZE, and the
  // last replaces the invented rows with measured ones.
  struct State {
    const char* name;
    std::function<void()> make;
  } states[] = {{"no statistics", [] {}}, {"misleading statistics", fakeStats},
                {"full statistics", [&] { db_->Exec("ANALYZE"); }}};
  for (const State& s : states) {
    s.make();
    // Side 0 is income, looked up by Kasiid, and side 1 is expense, looked up by Kariid.
    for (int side = 0; side < 2; ++side) {
      struct Q {
        const char* sql;
        // Text that SQLite's plan must contain. The plan writes > and < for inclusive bounds too,
        // so these strings say nothing about whether the ends of the range count.
        const char* seek;
      } queries[] = {{kStatementDaySql[side], "PRIMARY KEY (Kamokuid=? AND Hizuke>? AND Hizuke<?)"},
                     {kStatementMonthSql[side], "PRIMARY KEY (Kamokuid=? AND Nengetu>? AND Nengetu<?)"},
                     {kStatementSideExistsSql[side], side == 0 ? "SiwakeKasiHizuke (Kasiid=? AND Hizuke>? AND Hizuke<?)"
                                                               : "SiwakeKariHizuke (Kariid=? AND Hizuke>? AND Hizuke<?)"}};
      for (const Q& q : queries) {
        Statement st = db_->Prepare(std::string("EXPLAIN QUERY PLAN ") + q.sql, false);
        // EXPLAIN QUERY PLAN describes the query without running it, so it does no harm that the
        // month query gets full dates here or that side 0 gets an expense item.
        st.Bind({2002, 20110101, 20110331});
        std::string plan;
        while (st.Step()) plan += st.Text(3) + "\n";
        EXPECT_NE(plan.find(q.seek), std::string::npos) << s.name << ":\n" << plan;
        // SCAN stands for a walk through a whole table or index, SEARCH for a seek. Both checks
        // are needed, since a plan can have one step that seeks and another that scans.
        EXPECT_EQ(plan.find("SCAN"), std::string::npos) << s.name << ":\n" << plan;
      }
    }
  }
  EXPECT_EQ(ComputeStatementFigures(*db_, catalogue_, 20110101, 20110331).Item(2002), 3000);
}

// --- range, moves and texts -------------------------------------------------------------------

TEST(StatementRangeTest, ProblemsAndMoves) {
  // An empty string means that the range is good. Kind 0 needs two real dates in order, and a
  // single day is allowed; kind 3 takes the first date and accepts 0 as the last.
  EXPECT_EQ(StatementRangeProblem(0, 20110301, 20110331), "");
  EXPECT_EQ(StatementRangeProblem(0, 20110301, 20110301), "");
  EXPECT_NE(StatementRangeProblem(0, 20110331, 20110301), "");
  EXPECT_NE(StatementRangeProblem(0, 20110230, 20110331), "");
  EXPECT_NE(StatementRangeProblem(0, 20110301, 0), "");
  EXPECT_NE(StatementRangeProblem(3, 2011031, 0), "");
  EXPECT_EQ(StatementRangeProblem(3, 20110301, 0), "");
  // Both dates are good here, so it is the kind that is refused.
  EXPECT_NE(StatementRangeProblem(5, 20110301, 20110331), "");

  // A move takes the first date of the period and works out the end anew. Two months back from
  // April gives an end of 28 February in 2011 and 29 February in 2012, and a year that begins in
  // April still runs from April to March after the move.
  struct Case {
    int kind;
    DateNumber first;
    int steps;
    Period expected;
  } cases[] = {
      {3, 20110301, 0, {20110301, 20110331}}, {3, 20110301, 1, {20110401, 20110430}},
      {3, 20110401, -2, {20110201, 20110228}}, {3, 20120401, -2, {20120201, 20120229}},
      {1, 20110301, -1, {20110228, 20110228}}, {2, 20110808, 1, {20110815, 20110821}},
      {4, 20110401, 1, {20120401, 20130331}},  {4, 20110401, -1, {20100401, 20110331}},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementMove(c.kind, c.first, c.steps), c.expected) << c.kind;
  // There is no move past year 9999 or to a date before 10000101, and kind 0 has no step of its
  // own. The result then tests false.
  EXPECT_FALSE(StatementMove(4, 99990101, 1));
  EXPECT_FALSE(StatementMove(1, 10000101, -1));
  EXPECT_FALSE(StatementMove(0, 20110301, 1));
}

TEST(StatementRangeTest, TitlesPeriodTextsAndCaptions) {
  LabelDefinitions labels;
  // The title of kind 0 has two spaces in the middle, that of kind 3 has one.
  EXPECT_EQ(StatementTitle(labels, 0), "入金出金計算書  期間指定集計");
  EXPECT_EQ(StatementTitle(labels, 3), "入金出金計算書 月間集計");
  // Month and day are padded to two places, and the text ends in a space. The year kind below
  // names months only and has no space at the end.
  EXPECT_EQ(StatementPeriodText(0, 20110301, 20110331), "2011年 3月 1日火曜 ～ 2011年 3月31日木曜 ");
  EXPECT_EQ(StatementPeriodText(1, 20110301, 20110301), "2011年 3月 1日火曜 ");
  EXPECT_EQ(StatementPeriodText(2, 20110808, 20110814), "2週目  2011年 8月 8日月曜 ～ 2011年 8月14日日曜 ");
  EXPECT_EQ(StatementPeriodText(4, 20110401, 20120331), "2011年 4月 ～ 2012年 3月");
  // Kind 0 joins title and period with a full-width space, kind 3 with an ordinary one.
  EXPECT_EQ(StatementCaption("T", "P ", 0), "T　P  - Saifuna2");
  EXPECT_EQ(StatementCaption("T", "P ", 3), "T P  - Saifuna2");
}

// --- grid -----------------------------------------------------------------------------------

TEST_F(StatementTest, MarchGridRowsAndMerges) {
  const StatementGrid g = MarchGrid();
  // The heading, 3 income items, their total, 6 expense items, their total and the difference make
  // 13 rows. Items without entries have rows too while the filter is off.
  ASSERT_EQ(g.RowCount(), 13);
  EXPECT_EQ(Row(g, 0), (V{"種別", "グループ名", "グループ合計", "品目名", "金額", ""}));
  // The sixth column holds class * 100 + group: 200 is class 2, group 0, and 303 is class 3, group
  // 3. Class totals have 999 there and the difference 1000.
  EXPECT_EQ(Row(g, 1), (V{"入金", "登録なし", "50,000", "賞与", "50,000", "200"}));
  EXPECT_EQ(Row(g, 2), (V{"入金", "給与", "201,000", "給料", "200,000", "202"}));
  EXPECT_EQ(Row(g, 3), (V{"入金", "給与", "201,000", "副業", "1,000", "202"}));
  EXPECT_EQ(Row(g, 4), (V{"入金合計", "", "", "251,000", "", "999"}));
  EXPECT_EQ(Row(g, 5), (V{"出金", "登録なし", "0", "雑費", "0", "300"}));
  EXPECT_EQ(Row(g, 8), (V{"出金", "食べ物", "11,500", "菓子", "1,500", "303"}));
  EXPECT_EQ(Row(g, 10), (V{"出金", "空", "0", "古い", "0", "305"}));
  EXPECT_EQ(Row(g, 11), (V{"出金合計", "", "", "71,500", "", "999"}));
  EXPECT_EQ(Row(g, 12), (V{"入金合計251,000 - 出金合計71,500= 差額 179,500", "", "", "", "", "1000"}));
  // Each merge is column, row, columns wide, rows high. {0, 5, 1, 6} joins the class label over
  // rows 5 to 10. Groups with one item, such as rows 1 and 9, need no merge.
  const std::vector<GridMerge> merges{{0, 4, 3, 1}, {3, 4, 2, 1}, {0, 11, 3, 1}, {3, 11, 2, 1}, {0, 12, 5, 1},
                                      {0, 1, 1, 3}, {1, 2, 1, 2}, {2, 2, 1, 2},  {0, 5, 1, 6},  {1, 6, 1, 3},
                                      {2, 6, 1, 3}};
  // The order of the merges is not part of what is checked. Sorting by the top left cell is
  // enough, as no two of the expected merges begin at the same one.
  auto sorted = [](std::vector<GridMerge> m) {
    std::sort(m.begin(), m.end(), [](const GridMerge& a, const GridMerge& b) {
      return std::tie(a.row, a.col) < std::tie(b.row, b.col);
    });
    return m;
  };
  EXPECT_EQ(sorted(g.merges), sorted(merges));
  // The arguments are column, then row. The expected values are 1 for the heading, the label of a
  // class total and the difference, 0 for a group name, and 2 for amounts, including the sum of a
  // class total.
  EXPECT_EQ(StatementCellAlignment(g, 0, 0), 1);
  EXPECT_EQ(StatementCellAlignment(g, 1, 2), 0);
  EXPECT_EQ(StatementCellAlignment(g, 4, 2), 2);
  EXPECT_EQ(StatementCellAlignment(g, 2, 4), 1);
  EXPECT_EQ(StatementCellAlignment(g, 3, 4), 2);
  EXPECT_EQ(StatementCellAlignment(g, 3, 12), 1);
}

// Only items above 0 get a row; the group totals keep every item; a class whose
// items all total 0 keeps its total row.
TEST_F(StatementTest, AmountFilter) {
  // An entry of 0 yen keeps the income class present, so its total row stays although no item row
  // is left above it.
  Add(20110305, 1, 1003, 0);
  Add(20110306, 2002, 1, 3000);
  Add(20110307, 2001, 1, -1000);
  const StatementGrid g = BuildStatementGrid(ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331),
                                             catalogue_, labels_, true);
  ASSERT_EQ(g.RowCount(), 5);
  EXPECT_EQ(Row(g, 1), (V{"入金合計", "", "", "0", "", "999"}));
  // The group total is 3,000 - 1,000 = 2,000 because it keeps the item without a row, while the
  // class total in the next row is 3,000, the sum of the rows shown. The difference follows the
  // class totals: 0 - 3,000.
  EXPECT_EQ(Row(g, 2), (V{"出金", "食べ物", "2,000", "外食", "3,000", "303"}));
  EXPECT_EQ(Row(g, 3), (V{"出金合計", "", "", "3,000", "", "999"}));
  EXPECT_EQ(g.Cell(0, 4), "入金合計0 - 出金合計3,000= 差額 -3,000");
}

TEST_F(StatementTest, EmptyRangeHasTheDifferenceRowOnly) {
  // A transfer between two accounts makes neither class present, so the heading and the difference
  // are all that remains.
  Add(20110305, 2, 1, 500);
  const StatementGrid g = BuildStatementGrid(ComputeStatementFigures(*db_, catalogue_, 20110301, 20110331),
                                             catalogue_, labels_, false);
  ASSERT_EQ(g.RowCount(), 2);
  EXPECT_EQ(g.Cell(0, 1), "入金合計0 - 出金合計0= 差額 0");
  EXPECT_EQ(StatementRowReading(g, 1, 3), "入金合計0 - 出金合計0= 差額 0");
}

// --- reading ----------------------------------------------------------------------------------

TEST_F(StatementTest, Readings) {
  const StatementGrid g = MarchGrid();
  const std::string diff = "入金合計251,000 - 出金合計71,500= 差額 179,500";
  // The moves are plain functions of grid, row and column. At an edge the position stays and the
  // text begins with the name of that edge; row 0, the heading, is never entered. Up and down step
  // over a merged cell as a whole, so from row 9 upwards the cursor lands on row 6, the first of
  // rows 6 to 8. In a class total row column 2 is the right edge.
  struct Case {
    const char* name;
    GridMove move;
    GridMove expected;
  } cases[] = {
      {"up at row 1", StatementUpDown(g, 1, 0, false), {1, 0, "ｳｴﾊｼ  種別 入金"}},
      {"down over the class's label", StatementUpDown(g, 1, 0, true), {4, 0, " 入金合計 251,000"}},
      {"down over the group", StatementUpDown(g, 2, 1, true), {4, 1, " 入金合計 251,000"}},
      {"down in the names", StatementUpDown(g, 1, 3, true), {2, 3, " 品目名 給料 金額 200,000"}},
      {"down from the group total keys on the group", StatementUpDown(g, 6, 2, true),
       {9, 2, " グループ合計 60,000"}},
      {"up into a merged group lands on its first row", StatementUpDown(g, 9, 1, false),
       {6, 1, " グループ名 食べ物 グループ合計 11,500"}},
      {"down at the last row", StatementUpDown(g, 12, 0, true), {12, 0, "ｼﾀﾊｼ  " + diff}},
      {"left at column 0", StatementLeftRight(g, 2, 0, false), {2, 0, "ﾋﾀﾞﾘﾊｼ 種別 入金"}},
      {"right to the amount", StatementLeftRight(g, 2, 3, true), {2, 4, "金額 200,000"}},
      {"right at column 4", StatementLeftRight(g, 2, 4, true), {2, 4, "ﾐｷﾞﾊｼ 金額 200,000"}},
      {"left to the group", StatementLeftRight(g, 2, 2, false), {2, 1, "グループ名 給与"}},
      {"class total, left from 1", StatementLeftRight(g, 4, 1, false), {4, 1, "ﾋﾀﾞﾘﾊｼ 入金合計 251,000"}},
      {"class total, right from 0", StatementLeftRight(g, 4, 0, true), {4, 1, "入金合計 251,000"}},
      {"class total, right from 2", StatementLeftRight(g, 4, 2, true), {4, 2, "ﾐｷﾞﾊｼ 入金合計 251,000"}},
      {"difference, left", StatementLeftRight(g, 12, 0, false), {12, 0, "ﾋﾀﾞﾘﾊｼ " + diff}},
      {"difference, right", StatementLeftRight(g, 12, 0, true), {12, 0, "ﾐｷﾞﾊｼ " + diff}},
      {"home", StatementHome(g, 3), {3, 0, "ﾋﾀﾞﾘﾊｼ 種別 入金"}},
      {"end", StatementEnd(g, 3), {3, 4, "ﾐｷﾞﾊｼ 金額 1,000"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.move.newRow, c.expected.newRow) << c.name;
    EXPECT_EQ(c.move.newCol, c.expected.newCol) << c.name;
    EXPECT_EQ(c.move.text, c.expected.text) << c.name;
  }
  EXPECT_EQ(StatementRowReading(g, 2, 1), "グループ名 給与 グループ合計 201,000");
  EXPECT_EQ(StatementRowReading(g, 4, 4), "入金合計 251,000");
  EXPECT_EQ(StatementOpeningText(g, "C"), "C 種別 入金");
}

// --- export and print ---------------------------------------------------------------------------

TEST_F(StatementTest, CsvLines) {
  const StatementGrid g = MarchGrid();
  const V lines = StatementExportLines(g, "T", "P", ExportKind::Csv);
  // Title, period and the 13 grid rows, so grid row r is line r + 2. The sixth column is not
  // exported.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "T");
  EXPECT_EQ(lines[1], "P");
  EXPECT_EQ(lines[2], R"("種別","グループ名","グループ合計","品目名","金額")");
  EXPECT_EQ(lines[3], R"("入金","登録なし","50,000","賞与","50,000")");
  EXPECT_EQ(lines[4], R"("入金","給与","201,000","給料","200,000")");
  // Group name and group total are written in the first row of a group and left empty in the rows
  // after it, as the next line and lines[9] show.
  EXPECT_EQ(lines[5], R"("入金","","","副業","1,000")");
  EXPECT_EQ(lines[6], R"("入金合計","","","251,000","")");
  EXPECT_EQ(lines[7], R"("出金","登録なし","0","雑費","0")");
  EXPECT_EQ(lines[9], R"("出金","","","食材","7,000")");
  EXPECT_EQ(lines[13], R"("出金合計","","","71,500","")");
  EXPECT_EQ(lines[14], "入金合計251,000 - 出金合計71,500= 差額 179,500");
}

// Names of a group's first row begin at byte 36 and of further rows at byte 33;
// the amounts end at byte 65 and 61.
TEST_F(StatementTest, TextLines) {
  const StatementGrid g = MarchGrid();
  const V lines = StatementExportLines(g, "T", "P", ExportKind::Text);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[2], "  種別   グループ名  グループ合計      品目名          金額     ");
  // Counts Shift_JIS bytes, where a full-width character takes two. 35 bytes before the name mean
  // that it begins at byte 36. A name that is missing gives the length of the whole line, which
  // fails the check.
  auto before = [](const std::string& line, const std::string& name) {
    return SjisLength(line.substr(0, line.find(name)));
  };
  EXPECT_EQ(before(lines[4], "給料"), 35);
  EXPECT_EQ(SjisLength(lines[4]), 65);
  // The amounts are ASCII, one byte per character in either encoding, so cutting 7 bytes off the
  // end cannot split a character.
  EXPECT_EQ(lines[4].substr(lines[4].size() - 7), "200,000");
  EXPECT_EQ(before(lines[5], "副業"), 32);
  EXPECT_EQ(SjisLength(lines[5]), 61);
  EXPECT_EQ(lines[5].substr(lines[5].size() - 5), "1,000");
  EXPECT_EQ(SjisLength(lines[6]), 65);  // a class total row is written as a full row
  EXPECT_EQ(lines[14], g.Cell(0, 12));
}

TEST_F(StatementTest, PrintDocument) {
  const StatementGrid g = MarchGrid();
  const PrintDocument doc = StatementPrintDocument(g, "入金出金計算書 月間集計", "2011年 3月 1日火曜 ");
  EXPECT_EQ(doc.kind, PrintKind::Statement);
  EXPECT_EQ(doc.title.title, "入金出金計算書 月間集計");
  EXPECT_EQ(doc.title.secondLine, "期間 2011年 3月 1日火曜 ");
  ASSERT_EQ(doc.rows.size(), 13u);
  // The print rows keep the heading and all six cells, unlike the export lines, which drop the
  // sixth.
  EXPECT_EQ(doc.rows[0].cells, Row(g, 0));
  EXPECT_EQ(doc.rows[12].cells[5], "1000");
  EXPECT_EQ(doc.rows[12].page, 1);
  EXPECT_EQ(doc.PageCount(), 1);
}
