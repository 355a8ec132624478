// The printed lists on their abstract pages: page counts, carried lines, where
// each text goes, and the inverse display.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ledger/ledger_grid.h"
#include "ledger/ledger_query.h"
#include "reports/print_layouts.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

// The texts of a page that read exactly `text`.
std::vector<PageText> Find(const PrintPage& p, const std::string& text) {
  // Keeps the order in which the page holds its texts, so front() and an index refer to that
  // order. The match is on the whole text: "収入" does not find "収入合計".
  std::vector<PageText> out;
  for (const PageText& t : p.Texts())
    if (t.text == text) out.push_back(t);
  return out;
}

// Gives nothing both when the text is missing and when it appears more than once, so a plain
// EXPECT_TRUE on it proves exactly one appearance.
std::optional<PageText> One(const PrintPage& p, const std::string& text) {
  auto found = Find(p, text);
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

// --- The ledger list, from a real ledger grid -------------------------------------------

// Cash (opening 1,000) with `count` deposits of 100 from 給与 in the week of
// 2011-04-03, each with its own description e1, e2, ...
class LedgerPrintTest : public test::TempHome {
 protected:
  // The order matters: the temporary home must stand before the book is opened in it, and the
  // catalogue is loaded last so that it sees what FillSmallBook wrote.
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("p", "tarnobu"));
    test::FillSmallBook(*db_);
    cat_.Load(*db_);
  }
  void TearDown() override {
    // Closes the book before the base class takes the home away.
    db_.reset();
    TempHome::TearDown();
  }
  // Adds the deposits and runs the ledger's own path: query, grid, then print input. Layout tests
  // built on it also notice when the grid's columns change.
  LedgerPrintInput Input(int count, int view, DateNumber from, DateNumber to) {
    // Entries are spread over three days by adding i % 3 to the date number, which works because
    // the days stay inside one month. For 20110403, e1 falls on the 4th, e2 on the 5th and e3 on
    // the 3rd.
    const int days = from == to ? 1 : 3;
    for (int i = 1; i <= count; ++i)
      test::AddEntry(*db_, cat_, from + i % days, 1, 1001, 100, "e" + std::to_string(i));
    LedgerGrid g = BuildLedgerGrid(LedgerPeriodQuery(*db_, cat_, 1, from, to), 1, view, "今日のメモ", labels_);
    return LedgerPrintFromGrid(g, "現金一覧表,期間 2011年4月3日～4月9日", 20110428);
  }
  std::optional<CashBookDb> db_;
  Catalogue cat_;
  LabelDefinitions labels_;
};

TEST_F(LedgerPrintTest, FortyFiveEntriesFillPageOneAndPutTheTotalsOnPageTwo) {
  const LedgerPrintInput in = Input(45, kViewWeek, 20110403, 20110409);
  // 45 rows fit below the carried line on page 1. The entries take all of them, so the totals row
  // moves on.
  ASSERT_EQ(LedgerPageCount(in), 2);

  const PrintPage p1 = LedgerListPage(in, 1, false);
  for (int i = 1; i <= 45; ++i) EXPECT_TRUE(One(p1, "e" + std::to_string(i))) << i;
  EXPECT_TRUE(Find(p1, "本週集計").empty());
  ASSERT_TRUE(One(p1, "繰越残高"));
  EXPECT_EQ(One(p1, "1,000")->align, TextAlign::Right);
  EXPECT_TRUE(One(p1, "現金一覧表"));
  EXPECT_TRUE(One(p1, "期間 2011年4月3日～4月9日"));
  EXPECT_TRUE(One(p1, "印刷日 平成23年4月28日"));
  EXPECT_TRUE(One(p1, "ページ 1"));

  const PrintPage p2 = LedgerListPage(in, 2, false);
  EXPECT_TRUE(One(p2, "ページ 2"));
  EXPECT_TRUE(Find(p2, "現金一覧表").empty()) << "the title is on page 1 only";
  for (int i = 1; i <= 45; ++i) EXPECT_TRUE(Find(p2, "e" + std::to_string(i)).empty()) << i;
  // The carried line: the running balance after page 1's last entry.
  const auto carried = One(p2, "繰越金額");
  ASSERT_TRUE(carried);
  // 200 is the top of the list, 50 the heading row and 10 the distance of the text from the top of
  // its row.
  EXPECT_EQ(carried->y, 200 + 50 + 10) << "later pages start higher";
  const auto balance = Find(p2, "5,500");
  ASSERT_FALSE(balance.empty());
  EXPECT_EQ(balance.front().y, carried->y);
  // The totals row right under the carried line: deposits, withdrawals, difference.
  const auto totals = One(p2, "本週集計");
  ASSERT_TRUE(totals);
  // The heading and carried rows take 50 each, and the text of the totals row sits 8 below the
  // row's top instead of 10.
  EXPECT_EQ(totals->y, 200 + 100 + 8);
  // 45 deposits of 100 make 4,500, and with no withdrawals the difference is the same amount, so
  // it is printed twice.
  EXPECT_EQ(Find(p2, "4,500").size(), 2u);
}

TEST_F(LedgerPrintTest, FortyFourEntriesAndTheTotalsFitOnePage) {
  const LedgerPrintInput in = Input(44, kViewWeek, 20110403, 20110409);
  // 44 entries and the totals row make exactly the 45 rows of page 1.
  ASSERT_EQ(LedgerPageCount(in), 1);
  const PrintPage p = LedgerListPage(in, 1, false);
  // Week view of an account: no, hizuke, hinmoku, tekiyo, kari, kasi, zan from x0 = (2100 - 1760) / 2 = 170.
  const int rowTop = 300 + 100 + 43 * 50;  // the 44th entry
  // e44 is also last by date: 44 % 3 = 2 puts it on 5 April, the latest of the three days, behind
  // the other entries of that day.
  const auto last = One(p, "e44");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->y, rowTop + 10);
  EXPECT_EQ(last->x, 170 + 90 + 160 + 310 + 5) << "description left-aligned at x + 5";
  EXPECT_EQ(last->align, TextAlign::Left);
  const auto totals = One(p, "本週集計");
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->y, rowTop + 50 + 8);
  EXPECT_EQ(totals->x, 170);
  // The label spans the first four columns, 1010 wide, and ends where the amount columns begin.
  EXPECT_EQ(totals->w, 90 + 160 + 310 + 450) << "across the columns up to the description";
  // The date centred in its column, the item name left-aligned, amounts right-aligned.
  for (const PageText& t : p.Texts()) {
    // Only texts on the last entry's line are looked at. The column is then known from x: 260 is
    // the date, 425 the item name, and 1180 or more an amount.
    if (t.y != rowTop + 10) continue;
    if (t.x == 170 + 90) {
      EXPECT_EQ(t.align, TextAlign::Centre) << t.text;
    } else if (t.x == 170 + 250 + 5) {
      EXPECT_EQ(t.text, "給与");
    } else if (t.x >= 170 + 1010) {
      EXPECT_EQ(t.align, TextAlign::Right) << t.text;
    }
  }
  // The frame closes under the totals row.
  const int bottom = rowTop + 100;
  bool frameBottom = false;
  for (const PageOp& op : p.Ops())
    if (const auto* l = std::get_if<PageLine>(&op))
      frameBottom |= l->y1 == bottom && l->y2 == bottom && l->pen == 2 && l->x1 == 170 && l->x2 == 1930;
  EXPECT_TRUE(frameBottom);
}

TEST_F(LedgerPrintTest, DayViewCarriesTheLedgersLabelAndLeavesTheMemoOut) {
  const LedgerPrintInput in = Input(3, kViewDay, 20110405, 20110405);
  EXPECT_TRUE(in.dayView);
  const PrintPage p = LedgerListPage(in, 1, false);
  ASSERT_TRUE(One(p, "繰越残高"));
  // The carried label covers the columns before the balance: 1350 of 1600, which leaves 250 for
  // the amount.
  EXPECT_EQ(One(p, "繰越残高")->w, 90 + 310 + 450 + 250 + 250);
  EXPECT_TRUE(Find(p, "今日のメモ").empty());
  EXPECT_TRUE(One(p, "本日集計"));
  // Day view of an account: six columns from (2100 - 1600) / 2.
  EXPECT_EQ(One(p, "e1")->x, 250 + 90 + 310 + 5);
}

TEST(LedgerPrint, AnEmptyListIsOnePageOfHeadingsAndFrame) {
  // Entries and totals stay empty. The page must still show headings and the carried line, and the
  // six titles go with account set to false, which has one amount column instead of two.
  LedgerPrintInput in;
  in.account = false;
  in.titles = {"No", "日付", "科目", "摘要", "金額", "残高"};
  in.carriedBalance = "0";
  // The first day of Reiwa, so the print date must read year 1 and not Heisei 31.
  in.printDate = 20190501;
  ASSERT_EQ(LedgerPageCount(in), 1);
  const PrintPage p = LedgerListPage(in, 1, false);
  EXPECT_TRUE(One(p, "摘要"));
  EXPECT_TRUE(One(p, "印刷日 令和1年5月1日"));
  EXPECT_TRUE(One(p, "繰越残高"));
}

// --- Statement and totals ------------------------------------------------------------------

std::vector<std::vector<std::string>> StatementGrid() {
  // The grid has 56 rows: a header, two income items and their total, 50 expense items and their
  // total, and the difference. 43 of them go to page 1 and 13 to page 2, so the page break falls
  // inside the expense group.
  std::vector<std::vector<std::string>> g{{"区分", "分類", "分類計", "品目", "金額", ""}};
  g.push_back({"収入", "給与", "300", "給料", "200", "202"});
  g.push_back({"収入", "給与", "300", "賞与", "100", "202"});
  g.push_back({"収入合計", "", "", "300", "", "999"});
  for (int i = 0; i < 50; ++i)
    g.push_back({"支出", "食べ物", "5,000", "食" + std::to_string(i), "100", "303"});
  g.push_back({"支出合計", "", "", "5,000", "", "999"});
  g.push_back({"入金合計300 - 出金合計5,000= 差額 -4,700", "", "", "", "", "1000"});
  return g;
}

TEST(StatementPrint, ClassAndGroupAppearOncePerPageAndAgainOnTheNext) {
  const std::vector<insatusetType> rows = StatementPrintRows(StatementGrid());
  ASSERT_EQ(PrintRowsPageCount(rows), 2);
  const PrintTitle title = SplitPrintTitle("収支計算書,期間 2011年4月");
  const PrintPage p1 = StatementPage(title, rows, 1, false);
  const PrintPage p2 = StatementPage(title, rows, 2, false);

  // The grid repeats class and group in each row, and the page prints them only where they change.
  // One hit for two income rows shows that the repeat was dropped.
  EXPECT_EQ(Find(p1, "収入").size(), 1u);
  EXPECT_EQ(Find(p1, "給与").size(), 1u);
  EXPECT_EQ(Find(p1, "支出").size(), 1u);
  EXPECT_EQ(Find(p1, "食べ物").size(), 1u);
  EXPECT_EQ(Find(p1, "区分").size(), 1u);
  EXPECT_TRUE(One(p1, "1ページ"));
  // Page 2 opens with the header again and repeats the class and group.
  EXPECT_EQ(Find(p2, "区分").size(), 1u);
  EXPECT_EQ(Find(p2, "支出").size(), 1u);
  ASSERT_EQ(Find(p2, "食べ物").size(), 1u);
  EXPECT_EQ(Find(p2, "食べ物").front().y, 310 + 12);
  EXPECT_TRUE(One(p2, "2ページ"));
  EXPECT_TRUE(One(p2, "収支計算書")) << "the title heads every page";
  // The group total in column 3, the class total across columns 4 and 5.
  const auto totals = Find(p2, "5,000");
  // Both amounts read "5,000", so the count is checked first. After that the index tells the group
  // total from the class total.
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0].x, 455 + 390);
  EXPECT_EQ(totals[1].x, 455 + 640);
  EXPECT_EQ(totals[1].w, 540);
  // The difference across the table.
  const auto diff = One(p2, "入金合計300 - 出金合計5,000= 差額 -4,700");
  ASSERT_TRUE(diff);
  // The table is 1190 wide and centred on the sheet: (2100 - 1190) / 2 = 455. The difference takes
  // that whole width.
  EXPECT_EQ(diff->x, 455);
  EXPECT_EQ(diff->w, 1190);
  EXPECT_EQ(diff->align, TextAlign::Centre);
  // Every row of a page fits on the sheet.
  for (const PrintPage* p : {&p1, &p2})
    for (const PageText& t : p->Texts()) EXPECT_LE(t.y + t.size, p->Height()) << t.text;
}

TEST(StatementPrint, RowsAreSplitFortyThreeThenFortyFour) {
  struct Case {
    int gridRows;
    int pages;
    int lastPageRows;
  };
  // Page 1 takes 43 grid rows and later pages 44, so 87 rows fill two pages exactly and the 88th
  // opens a third. The rows hold no cells, as only their number matters here.
  for (const Case c : {Case{1, 1, 1}, Case{43, 1, 43}, Case{44, 2, 1}, Case{87, 2, 44}, Case{88, 3, 1}}) {
    const auto rows = StatementPrintRows(std::vector<std::vector<std::string>>(c.gridRows));
    EXPECT_EQ(PrintRowsPageCount(rows), c.pages) << c.gridRows;
    // Each print row carries its own page number, counted from 1, which is what the page functions
    // select by.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const insatusetType& r) { return r.page == c.pages; }),
              c.lastPageRows)
        << c.gridRows;
  }
  // The totals list has a smaller limit than the statement: 87 rows need three pages here and only
  // two there.
  EXPECT_EQ(PrintRowsPageCount(TotalsPrintRows(std::vector<std::vector<std::string>>(87))), 3);
}

TEST(TotalsPrint, TopRowTitleAndLaterPages) {
  std::vector<std::vector<std::string>> g{{"No", "日付", "入金", "出金", "差額", "残高", ""}};
  g.push_back({"2011年 現金", "", "", "前期繰越", "", "1,000", "top"});
  // The day runs up to 60 on purpose of length only, as the cell is printed as text. Balances are
  // written without a comma, so "1,000" appears once, in the top row.
  for (int i = 1; i <= 60; ++i)
    g.push_back({std::to_string(i), "4月" + std::to_string(i) + "日", "100", "0", "100",
                 std::to_string(1000 + 100 * i), "data"});
  g.push_back({"集計結果", "", "6,000", "0", "6,000", "", "last"});
  const auto rows = TotalsPrintRows(g);
  ASSERT_EQ(PrintRowsPageCount(rows), 2);
  const PrintTitle title = SplitPrintTitle("現金集計,期間 2011年");
  const PrintPage p1 = TotalsPage(title, rows, 1, false);
  const PrintPage p2 = TotalsPage(title, rows, 2, false);
  // The centred table is 1490 wide, so its left edge is at 305.
  const int x0 = (2100 - 1490) / 2;

  ASSERT_TRUE(One(p1, "現金集計"));
  EXPECT_EQ(One(p1, "期間 2011年")->x, x0);
  const auto top = One(p1, "2011年 現金");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->y, 310 + 12);
  EXPECT_EQ(top->w, 740);
  // The opening row joins the first columns into one cell 740 wide, and the next cell starts right
  // behind it at 305 + 740 = 1045.
  EXPECT_EQ(One(p1, "前期繰越")->x, x0 + 740);
  EXPECT_EQ(One(p1, "1,000")->align, TextAlign::Right);
  EXPECT_EQ(One(p1, "4月2日")->align, TextAlign::Centre);
  EXPECT_TRUE(One(p1, "1ページ"));

  EXPECT_TRUE(Find(p2, "現金集計").empty());
  // Later pages carry no title in this list, so the header moves up from the place it has under
  // the title.
  EXPECT_EQ(One(p2, "日付")->y, 180 + 12) << "later pages' header higher up";
  const auto last = One(p2, "集計結果");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->w, 490);
  EXPECT_TRUE(One(p2, "2ページ"));
}

// --- Items by period --------------------------------------------------------------------

TEST(ItemsByPeriodPrint, CellsAlignedAndRowsBeyondTheSheetLeftOff) {
  // The text begins with a line break, so the header is the second line. Cells are separated by
  // "|".
  std::string lines = "\r\n品目|4月|5月|合計";
  for (int i = 1; i <= 50; ++i) lines += "\r\n品" + std::to_string(i) + "|1,000|2,000|3,000";
  const PrintPage p = ItemsByPeriodPage(SplitPrintTitle("入出金品目一覧表,期間 2011年"), lines, false);
  EXPECT_EQ(p.Orientation(), PageOrientation::Landscape);
  EXPECT_EQ(p.Width(), 2970);
  const auto head = One(p, "4月");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->align, TextAlign::Left);
  // The first column is 220 wide and starts at 140, and the text is set in by 5, which gives 365.
  EXPECT_EQ(head->x, 140 + 220 + 5);
  EXPECT_EQ(head->y, 205);
  const auto first = One(p, "品1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->align, TextAlign::Left);
  // One row is 45 high, so the first item stands 45 below the header text: 205 + 45 = 250.
  EXPECT_EQ(first->y, 200 + 45 + 5);
  // (2100 - 200) / 45 = 42 rows: the header and 41 items.
  EXPECT_TRUE(One(p, "品41"));
  EXPECT_TRUE(Find(p, "品42").empty());
  for (const PageText& t : Find(p, "2,000")) EXPECT_EQ(t.align, TextAlign::Right);
  for (const PageText& t : p.Texts()) EXPECT_LE(t.y + t.size, 2100) << t.text;
}

// --- The inverse display ----------------------------------------------------------------------

TEST(PrintPageInk, InverseIsTheSamePageWhiteOnABlackSheet) {
  LedgerPrintInput in;
  in.titles = {"No", "日付", "科目", "摘要", "入金", "出金", "残高"};
  in.entries = {{"1", "4/5(火)", "給与", "x", "100", "", "1,100"}};
  in.totals = {"本週集計", "", "", "", "100", "0", "100"};
  const PrintPage normal = LedgerListPage(in, 1, false);
  const PrintPage inverse = LedgerListPage(in, 1, true);
  // The inverse page has one operation more than the normal one, the black fill, and it must come
  // first or it would cover the texts and lines.
  ASSERT_EQ(inverse.Ops().size(), normal.Ops().size() + 1);
  EXPECT_EQ(inverse.Ops().front(), PageOp(PageFill{Ink::Black}));
  for (const PageOp& op : normal.Ops())
    std::visit([](const auto& o) { EXPECT_EQ(o.ink, Ink::Black); }, op);
  // The loop starts behind the fill, so operation i of the inverse page belongs to operation i - 1
  // of the normal page.
  for (size_t i = 1; i < inverse.Ops().size(); ++i) {
    PageOp swapped = inverse.Ops()[i];
    std::visit(
        [](auto& o) {
          EXPECT_EQ(o.ink, Ink::White);
          // With the ink set back to black the whole operation can be compared, so any difference
          // in text, place, size or alignment is found as well.
          o.ink = Ink::Black;
        },
        swapped);
    EXPECT_EQ(swapped, normal.Ops()[i - 1]);
  }
}

TEST(EraDate, EraNameAndYearWithoutLeadingZeros) {
  EXPECT_EQ(EraDateText(20110428), "平成23年4月28日");
  // These two dates are neighbours: Heisei ends on 30 April 2019 with year 2019 - 1988 = 31, and
  // Reiwa begins the next day with year 2019 - 2018 = 1.
  EXPECT_EQ(EraDateText(20190430), "平成31年4月30日");
  EXPECT_EQ(EraDateText(20190501), "令和1年5月1日");
  // The last day of Showa, year 1989 - 1925 = 64. The year alone does not decide the era, because
  // Heisei begins on the following day.
  EXPECT_EQ(EraDateText(19890107), "昭和64年1月7日");
}

}  // namespace
}  // namespace sf
