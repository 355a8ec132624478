// Items by period on the entry fixture's cash book: the periods, the amounts
// from the kept sums, the filter, the readings, the export lines and the print
// hand-over, on entries whose figures are worked out by hand.
//
// Catalogue order of the fixture: income 賞与 1001, 給料 1003, 副業 1004;
// expense 雑費 2006, 外食 2002, 食材 2001, 菓子 2003, 家賃 2004, 古い 2005.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sqlite3.h>

#include "reports/items_by_period.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

class ItemsByPeriodTest : public test::FixtureBookTest {
 protected:
  ItemsByPeriodTable Open(int tag, DateNumber start, int firstMonth = 1, Restriction r = {}) {
    ItemsByPeriodRequest q;
    q.tag = tag;
    q.displayedStart = start;
    q.restriction = r;
    q.weekStart = 1;
    q.firstMonth = firstMonth;
    return ItemsByPeriodTable(*db_, catalogue_, labels_, q);
  }
  // Income: cash on the debit side; expense: cash on the credit side.
  void Income(DateNumber d, int item, Amount a) { test::AddEntry(*db_, catalogue_, d, 1, item, a); }
  void Expense(DateNumber d, int item, Amount a) { test::AddEntry(*db_, catalogue_, d, item, 1, a); }
  // The grid row of the item named so (0 when not shown).
  static int RowOf(const ItemsByPeriodTable& t, const std::string& name) {
    for (int r = 1; r < t.RowCount() - 1; ++r)
      if (t.Cell(0, r) == name) return r;
    return 0;
  }
  static std::vector<std::string> RowCells(const ItemsByPeriodTable& t, int row) {
    std::vector<std::string> out;
    for (int c = 0; c < t.ColCount(); ++c) out.push_back(t.Cell(c, row));
    return out;
  }

  LabelDefinitions labels_;
};

TEST_F(ItemsByPeriodTest, IncomeYearFromTheFirstMonthAddsAnItemsDaysInItsMonth) {
  Income(20080331, 1003, 9);      // before the year
  Income(20080403, 1003, 1000);
  Income(20080425, 1003, 2500);
  Income(20090331, 1001, 700);    // last day of the year
  Income(20090401, 1001, 5);      // after it
  Expense(20080410, 2001, 300);   // an expense item is no income
  test::AddEntry(*db_, catalogue_, 20080410, 1003, 1, 40);  // income item on the debit side
  ItemsByPeriodTable t = Open(3, 20080510, 4);

  EXPECT_EQ(t.Dates(), (Period{20080401, 20090331}));
  ASSERT_EQ(t.DateColumns(), 12);
  EXPECT_EQ(t.Headers()[1], "2008年 4月");
  EXPECT_EQ(t.Headers()[12], "2009年 3月");
  EXPECT_EQ(t.Headers()[13], "品目合計");
  EXPECT_EQ(t.ColumnKeys().front(), 200804);
  EXPECT_EQ(t.TitleText(), "年間 入金一覧表");
  EXPECT_EQ(t.PeriodText(), "2008年 4月～2009年 3月");
  EXPECT_EQ(t.WindowCaption(), "年間 入金一覧表 2008年 4月～2009年 3月 - Saifuna2");

  ASSERT_EQ(t.RowCount(), 5);  // header, 賞与, 給料, 副業, total
  EXPECT_EQ(RowCells(t, 2), (std::vector<std::string>{"給料", "3,500", "", "", "", "", "", "", "", "", "", "", "",
                                                       "3,500", "1003"}));
  EXPECT_EQ(t.Cell(12, 1), "700");
  EXPECT_EQ(RowCells(t, 3)[13], "0");  // 副業: no entry, total 0
  EXPECT_EQ(RowCells(t, 4), (std::vector<std::string>{"合計", "3,500", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                                       "0", "700", "4,200", ""}));
}

TEST_F(ItemsByPeriodTest, MonthColumnsFollowTheMonthWhenPaging) {
  Expense(20090228, 2002, 100);
  Expense(20090329, 2001, 10);
  Expense(20090330, 2001, 20);
  Expense(20090331, 2004, 30000);
  ItemsByPeriodTable t = Open(5, 20090214);
  EXPECT_EQ(t.Dates(), (Period{20090201, 20090228}));
  EXPECT_EQ(t.DateColumns(), 28);
  EXPECT_EQ(t.Headers()[1], "2/1(日)");
  EXPECT_EQ(t.PeriodText(), "2009年 2月 1日日曜 ～ 2009年 2月28日土曜 ");
  EXPECT_EQ(t.Cell(28, RowOf(t, "外食")), "100");

  EXPECT_TRUE(t.Move(*db_, 1));
  EXPECT_EQ(t.Dates(), (Period{20090301, 20090331}));
  ASSERT_EQ(t.DateColumns(), 31);
  EXPECT_EQ(t.Headers()[31], "3/31(火)");
  const int total = t.RowCount() - 1;
  EXPECT_EQ(t.Cell(29, RowOf(t, "食材")), "10");
  EXPECT_EQ(t.Cell(32, RowOf(t, "食材")), "30");
  EXPECT_EQ(t.Cell(31, total), "30,000");
  EXPECT_EQ(t.Cell(1, total), "0");
  EXPECT_EQ(t.Cell(32, total), "30,030");
  EXPECT_EQ(t.Cell(32, RowOf(t, "外食")), "0");

  EXPECT_TRUE(t.Move(*db_, -2));
  EXPECT_EQ(t.Dates(), (Period{20090101, 20090131}));
}

TEST_F(ItemsByPeriodTest, WeekAndYearSteps) {
  ItemsByPeriodTable w = Open(1, 20090415);  // Wednesday; weeks start on Sunday
  EXPECT_EQ(w.Dates(), (Period{20090412, 20090418}));
  EXPECT_EQ(w.PeriodText(), "2週目 2009年 4月12日日曜 ～ 2009年 4月18日土曜 ");
  EXPECT_TRUE(w.Move(*db_, 1));
  EXPECT_EQ(w.Dates(), (Period{20090419, 20090425}));
  EXPECT_TRUE(w.Move(*db_, -3));
  EXPECT_EQ(w.Dates(), (Period{20090329, 20090404}));
  EXPECT_EQ(w.Headers()[4], "4/1(水)");

  ItemsByPeriodTable y = Open(6, 20090115, 4);  // January belongs to the calendar year's April
  EXPECT_EQ(y.Dates(), (Period{20090401, 20100331}));
  EXPECT_TRUE(y.Move(*db_, -1));
  EXPECT_EQ(y.Dates(), (Period{20080401, 20090331}));
}

// The first week and month stay inside a restriction that is on; the year and
// the later moves do not.
TEST_F(ItemsByPeriodTest, OpeningPeriodKeepsInsideTheRestriction) {
  const Restriction r{20110401, 20120331, 1};
  EXPECT_EQ(Open(1, 20110301, 4, r).Dates(), (Period{20120325, 20120331}));
  EXPECT_EQ(Open(2, 20120415, 4, r).Dates(), (Period{20120301, 20120331}));
  EXPECT_EQ(Open(2, 20120415, 4, Restriction{20110401, 20120331, 2}).Dates(), (Period{20120401, 20120430}));
  EXPECT_EQ(Open(3, 20120415, 4, r).Dates(), (Period{20120401, 20130331}));
  ItemsByPeriodTable t = Open(2, 20120415, 4, r);
  EXPECT_TRUE(t.Move(*db_, 1));
  EXPECT_EQ(t.Dates(), (Period{20120401, 20120430}));
}

// What the sums cannot tell apart is decided: an entry from an income item to
// itself moves nothing and is left out; the same for an expense item is in the
// expense table, as the entries would give it; an item that is gone has no row
// and no part in any total.
TEST_F(ItemsByPeriodTest, SameItemEntriesAndItemsNoLongerCatalogued) {
  test::AddEntry(*db_, catalogue_, 20090402, 1003, 1003, 500);
  test::AddEntry(*db_, catalogue_, 20090402, 2001, 2001, 60);
  test::AddRawEntry(*db_, 20090402, 1, 1099, 7000);  // an income id with no item
  test::AddRawEntry(*db_, 20090402, 2099, 1, 8000);
  Income(20090403, 1003, 1);
  ItemsByPeriodTable in = Open(1, 20090402);
  EXPECT_EQ(in.Cell(5, RowOf(in, "給料")), "");
  EXPECT_EQ(in.Cell(6, RowOf(in, "給料")), "1");
  EXPECT_EQ(in.GrandTotal(), 1);
  ItemsByPeriodTable out = Open(4, 20090402);
  EXPECT_EQ(out.Cell(5, RowOf(out, "食材")), "60");
  EXPECT_EQ(out.GrandTotal(), 60);
  EXPECT_EQ(out.RowCount(), 8);
}

TEST_F(ItemsByPeriodTest, FilterKeepsItemRowsWithAmountsAndFollowsThePeriod) {
  Expense(20090407, 2003, 250);
  Expense(20090414, 2004, 80000);
  ItemsByPeriodTable t = Open(4, 20090407);
  EXPECT_EQ(t.RowCount(), 8);
  EXPECT_TRUE(t.SetFilter(true));
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_EQ(RowCells(t, 1)[0], "菓子");
  EXPECT_EQ(RowCells(t, 1)[3], "250");
  EXPECT_EQ(RowCells(t, 1)[9], "2003");
  EXPECT_EQ(t.Cell(0, 2), "合計");

  EXPECT_TRUE(t.Move(*db_, 1));
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_EQ(RowCells(t, 1), (std::vector<std::string>{"家賃", "", "", "80,000", "", "", "", "", "80,000", "2004"}));

  // A week without amounts: the full table, the filter off.
  EXPECT_FALSE(t.Move(*db_, 1));
  EXPECT_FALSE(t.Filter());
  EXPECT_EQ(t.RowCount(), 8);
  EXPECT_FALSE(t.SetFilter(true));
  EXPECT_FALSE(t.Filter());
  EXPECT_EQ(t.RowCount(), 8);
  EXPECT_EQ(RowCells(t, 7), (std::vector<std::string>{"合計", "0", "0", "0", "0", "0", "0", "0", "0", ""}));
}

TEST_F(ItemsByPeriodTest, BadRequestsAndMovesLeaveNothingHalfBuilt) {
  EXPECT_THROW(Open(2, 20090230), ItemsByPeriodError);
  EXPECT_THROW(Open(2, 0), ItemsByPeriodError);
  EXPECT_THROW(Open(7, 20090201), ItemsByPeriodError);
  EXPECT_THROW(Open(0, 20090201), ItemsByPeriodError);
  EXPECT_THROW(Open(3, 20090201, 13), ItemsByPeriodError);

  ItemsByPeriodTable t = Open(3, 99990601);
  EXPECT_EQ(t.Dates(), (Period{99990101, 99991231}));
  EXPECT_THROW(t.Move(*db_, 1), ItemsByPeriodError);
  EXPECT_EQ(t.Dates(), (Period{99990101, 99991231}));
  EXPECT_EQ(t.DateColumns(), 12);
  ItemsByPeriodTable w = Open(1, 10000101);
  EXPECT_EQ(w.Dates().start, 10000101);
  EXPECT_THROW(w.Move(*db_, -1), ItemsByPeriodError);
}

TEST_F(ItemsByPeriodTest, TotalsThatWouldLeave64BitsAreRefused) {
  const Amount half = std::numeric_limits<Amount>::max() / 2 + 1;
  Expense(20090410, 2001, half);
  Expense(20090410, 2002, half);
  Expense(20090301, 2001, 5);
  EXPECT_THROW(Open(4, 20090410), ItemsByPeriodError);
  ItemsByPeriodTable t = Open(5, 20090301);
  EXPECT_THROW(t.Move(*db_, 1), ItemsByPeriodError);
  EXPECT_EQ(t.Dates(), (Period{20090301, 20090331}));
  EXPECT_EQ(t.GrandTotal(), 5);
}

TEST_F(ItemsByPeriodTest, ReadingsOfRowsAndMoves) {
  Expense(20090407, 2003, 250);
  ItemsByPeriodTable t = Open(4, 20090407);  // 4/5 .. 4/11
  const int row = RowOf(t, "菓子");
  ASSERT_EQ(row, 4);
  EXPECT_EQ(t.RowReading(row, 0, false), " 品目 菓子  4月 7日 火曜 250 品目合計 250");
  EXPECT_EQ(t.RowReading(row, 0, true), " 品目 菓子  4月 7日 250 品目合計 250");
  EXPECT_EQ(t.RowReading(row, 4, true), " 品目合計 250");
  EXPECT_EQ(t.PeriodAnnouncement(1, 0, true),
            "週間 出金一覧表 1週目 2009年 4月 5日日曜 ～ 2009年 4月11日土曜  品目 雑費 品目合計 0");

  auto up = t.UpDown(0, 1, false, true);
  EXPECT_EQ(up.row, 1);
  EXPECT_EQ(up.text, "ｳｴﾊｼ   品目 雑費 品目合計 0");
  auto down = t.UpDown(8, 3, true, true);
  EXPECT_EQ(down.row, 4);
  EXPECT_EQ(down.text, "  品目合計 250");
  auto last = t.UpDown(8, 7, true, true);
  EXPECT_EQ(last.row, 7);
  EXPECT_EQ(last.text, "ｼﾀﾊｼ   品目合計 250");

  auto left = t.LeftRight(0, row, false, true);
  EXPECT_EQ(left.col, 0);
  EXPECT_EQ(left.text, "ﾋﾀﾞﾘﾊｼ 品目 菓子");
  auto right = t.LeftRight(3, row, true, false);
  EXPECT_EQ(right.col, 4);
  EXPECT_EQ(right.text, " 4月 8日 水曜 " + BlankWord(""));
  auto edge = t.LeftRight(8, row, true, false);
  EXPECT_EQ(edge.col, 8);
  EXPECT_EQ(edge.text, "ﾐｷﾞﾊｼ 品目合計 250");
  EXPECT_EQ(t.Home(row).text, "ﾋﾀﾞﾘﾊｼ 品目 菓子");
  EXPECT_EQ(t.End(7).col, 8);
  EXPECT_EQ(t.End(7).text, "ﾐｷﾞﾊｼ 品目合計 250");

  // The year table reads its month headings as they are.
  ItemsByPeriodTable y = Open(6, 20090407, 4);
  EXPECT_EQ(y.RowReading(RowOf(y, "菓子"), 0, false), " 品目 菓子 2009年 4月 250 品目合計 250");
  EXPECT_EQ(y.LeftRight(0, 1, true, false).text, "2009年 4月 " + BlankWord(""));
}

TEST_F(ItemsByPeriodTest, ExportLinesAndPrintHandOver) {
  Expense(20090407, 2003, 1250);
  Expense(20090408, 2001, 9);
  ItemsByPeriodTable t = Open(4, 20090407);
  ASSERT_TRUE(t.SetFilter(true));
  const std::vector<std::string> csv = t.CsvLines();
  EXPECT_EQ(csv, (std::vector<std::string>{
                     "週間 出金一覧表,,,,,,,",
                     "1週目 2009年 4月 5日日曜 ～ 2009年 4月11日土曜 ,,,,,,,",
                     "",
                     "品目,4/5(日),4/6(月),4/7(火),4/8(水),4/9(木),4/10(金),4/11(土),品目合計",
                     "食材,\"\",\"\",\"\",9,\"\",\"\",\"\",9",
                     "菓子,\"\",\"\",\"1,250\",\"\",\"\",\"\",\"\",\"1,250\"",
                     "合計,0,0,\"1,250\",9,0,0,0,\"1,259\"",
                     ""}));

  const std::vector<std::string> text = t.TextLines();
  ASSERT_EQ(text.size(), 6u);
  EXPECT_EQ(text[0], "週間 出金一覧表");
  EXPECT_EQ(text[4], "菓子" + std::string(16, ' ') + std::string(13 * 2, ' ') + "        1,250" +
                         std::string(13 * 4, ' ') + "        1,250");

  PrintDocument d;
  ASSERT_TRUE(t.PrintDocumentOf(d));
  EXPECT_EQ(d.kind, PrintKind::ItemsByPeriod);
  EXPECT_EQ(d.title.title, "週間 出金一覧表");
  EXPECT_EQ(d.title.secondLine, "期間 1週目 2009年 4月 5日日曜 ～ 2009年 4月11日土曜 ");
  EXPECT_EQ(d.lines.substr(0, 2), "\r\n");
  EXPECT_NE(d.lines.find("\r\n菓子|||1,250|||||1,250\r\n合計|0|0|1,250|9|0|0|0|1,259"), std::string::npos);
  EXPECT_EQ(d.PageCount(), 1);

  ItemsByPeriodTable m = Open(5, 20090407);
  PrintDocument none;
  EXPECT_FALSE(m.PrintDocumentOf(none));
  EXPECT_TRUE(none.lines.empty());
}

// The per-item statements seek through the primary key, with and without
// statistics, and also with statistics that call the key useless.
TEST_F(ItemsByPeriodTest, SumsAreSoughtItemByItem) {
  for (int i = 0; i < 40; ++i) Expense(20090401 + i % 28, 2001 + i % 5, 10);
  auto plan = [&](const char* sql) {
    std::string out;
    Statement st = db_->Prepare(std::string("EXPLAIN QUERY PLAN ") + sql, false);
    st.Bind({2001, 20090401, 20090430});
    while (st.Step()) out += st.Text(3) + ";";
    return out;
  };
  auto check = [&](const char* when) {
    // One step: a seek on the key's item and date range ("SEARCH TABLE" in older engines).
    const std::string day = plan(kItemDaySumsSql), month = plan(kItemMonthSumsSql);
    EXPECT_EQ(day.rfind("SEARCH ", 0), 0u) << when << day;
    EXPECT_EQ(std::count(day.begin(), day.end(), ';'), 1) << when << day;
    EXPECT_NE(day.find("HiSyukeiTable USING PRIMARY KEY (Kamokuid=? AND Hizuke>? AND Hizuke<?)"), std::string::npos)
        << when << day;
    EXPECT_EQ(month.rfind("SEARCH ", 0), 0u) << when << month;
    EXPECT_EQ(std::count(month.begin(), month.end(), ';'), 1) << when << month;
    EXPECT_NE(month.find("TukiSyukeiTable USING PRIMARY KEY (Kamokuid=? AND Nengetu>? AND Nengetu<?)"),
              std::string::npos)
        << when << month;
  };
  check("no statistics");
  db_->Exec("ANALYZE");
  db_->Exec("DELETE FROM sqlite_stat1 WHERE tbl IN ('HiSyukeiTable','TukiSyukeiTable')");
  db_->Exec("INSERT INTO sqlite_stat1 VALUES ('HiSyukeiTable','HiSyukeiTable','1000000 1000000 1000000'),"
            "('TukiSyukeiTable','TukiSyukeiTable','1000000 1000000 1000000')");
  db_->Exec("ANALYZE sqlite_master");  // reloads the statistics
  check("misleading statistics");
}

}  // namespace
}  // namespace sf
