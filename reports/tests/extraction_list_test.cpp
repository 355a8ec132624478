// The extraction results' core on the entry fixture's cash book: rows and
// totals worked out by hand, marks, readings, export lines, deletion in one
// transaction and a correction taken over into its row.
#include <gtest/gtest.h>

#include "foundation/codepage.h"
#include "reports/extraction.h"
#include "reports/extraction_list.h"
#include "storage/settings.h"
#include "testsupport/fixture_book.h"

using namespace sf;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

const std::array<std::string, kExtractionColumns> kHeaders = {"No", "日付", "自分品目", "相手品目",
                                                              "摘要", "入金", "出金"};

class ExtractionListTest : public FixtureBookTest {
 protected:
  // 1 salary into cash, 2 food paid in cash, 3 cash to the bank (two accounts),
  // 4 between two items (no account). Deposits 305,000, withdrawals 1,200.
  void SetUp() override {
    FixtureBookTest::SetUp();
    Add(20240401, 1, 1003, 300000, "給料");
    Add(20240402, 2001, 1, 1200, "やさい,\"特売\"");
    Add(20240403, 2, 1, 5000, "");
    Add(20240405, 2002, 1001, 700, "振替");
    outside_ = AddEntry(*db_, catalogue_, 20240406, 2002, 1, 999, "結果の外");
  }
  void Add(DateNumber d, int kari, int kasi, Amount amount, const std::string& text) {
    const auto id = AddEntry(*db_, catalogue_, d, kari, kasi, amount, text);
    found_.push_back({static_cast<std::int32_t>(id), d, kari, kasi, text, amount});
  }
  // The four entries by their dates (totals from their statement), or those of
  // a description pattern (totals summed while matching).
  ExtractionList List(std::string pattern = "", std::string lastDay = "2024/4/5") {
    const ExtractionPlan plan = BuildExtractionStatement({.firstDay = "2024/4/1", .lastDay = lastDay, .pattern = pattern});
    return ExtractionList(*db_, RunExtractionStatement(*db_, *plan.statement, pattern), catalogue_, kHeaders);
  }
  V RowCells(const ExtractionList& list, int row) const {
    V cells;
    for (int c = 0; c < kExtractionColumns; ++c) cells.push_back(list.Cell(c, row));
    return cells;
  }
  std::int64_t EntryCount() { return *db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable"); }

  std::vector<ExtractedEntry> found_;
  std::int64_t outside_ = 0;
};

TEST_F(ExtractionListTest, RowsSidesAndTotals) {
  const ExtractionList list = List();
  ASSERT_EQ(list.RowCount(), 6);
  EXPECT_EQ(RowCells(list, 0), V(kHeaders.begin(), kHeaders.end()));
  EXPECT_EQ(RowCells(list, 1), (V{"1", "2024/4/1(月)", "現金", "給料", "給料", "300,000", ""}));
  EXPECT_EQ(RowCells(list, 2), (V{"2", "2024/4/2(火)", "現金", "食材", "やさい,\"特売\"", "", "1,200"}));
  // Between two accounts: the debit account is 自分, the amount a deposit.
  EXPECT_EQ(RowCells(list, 3), (V{"3", "2024/4/3(水)", "普通預金", "現金", "", "5,000", ""}));
  // Between two items: no sides, no amount, nothing to the totals.
  EXPECT_EQ(RowCells(list, 4), (V{"4", "2024/4/5(金)", "", "", "振替", "", ""}));
  EXPECT_EQ(RowCells(list, 5), (V{"金額合計", "", "", "", "303,800", "305,000", "1,200"}));
  EXPECT_EQ(list.Caption(), "抽出結果 2024年 4月 1日月曜 ～ 2024年 4月 5日金曜 4件");
  EXPECT_EQ(list.Alignment(1, 2), 1);
  EXPECT_EQ(list.Alignment(0, 2), 2);
  EXPECT_EQ(list.Alignment(4, 2), 0);
  EXPECT_EQ(list.Alignment(2, 5), 1);
  EXPECT_EQ(list.Alignment(4, 5), 2);
}

TEST_F(ExtractionListTest, SingleDayCaptionAndNegativeDifference) {
  const ExtractionList list = List("やさい");
  EXPECT_EQ(list.Caption(), "抽出結果 2024年 4月 2日火曜 1件");
  EXPECT_EQ(RowCells(list, 2), (V{"金額合計", "", "", "", "-1,200", "0", "1,200"}));
}

// The totals summed while matching descriptions and those of the statement
// agree, also after a row is deleted.
TEST_F(ExtractionListTest, TotalsOfAPatternAndOfTheStatementAgree) {
  for (const std::string pattern : {"", "給料|やさい|振替"}) {
    db_->Exec("UPDATE SiwakeTable SET Tekiyou='給料' WHERE Tekiyou=''");
    ExtractionList list = List(pattern);
    ASSERT_EQ(list.Count(), 4) << pattern;
    EXPECT_EQ(RowCells(list, 5), (V{"金額合計", "", "", "", "303,800", "305,000", "1,200"})) << pattern;
  }
  ExtractionList list = List("給料|やさい|振替");
  list.ToggleMark(2);
  list.DeleteMarked();
  EXPECT_EQ(RowCells(list, 4), (V{"金額合計", "", "", "", "305,000", "305,000", "0"}));
}

TEST_F(ExtractionListTest, TotalsBeyondSixtyFourBitsAreSaidNotShownWrong) {
  const Amount max = std::numeric_limits<Amount>::max();
  AddEntry(*db_, catalogue_, 20240407, 1, 1003, max, "大");
  AddEntry(*db_, catalogue_, 20240408, 1, 1003, 1, "大");
  for (const std::string pattern : {"", "大"}) {
    ExtractionList list = List(pattern, "2024/4/8");
    EXPECT_EQ(list.Cell(4, list.TotalRow()), "金額合計が大きすぎて計算できません") << pattern;
    EXPECT_EQ(list.Cell(5, list.TotalRow()), "") << pattern;
    // Exporting the marked rows whose sum leaves 64 bits is refused.
    list.MarkAll(true);
    EXPECT_THROW(list.ExportLines(ExportKind::Csv), ExtractionListError) << pattern;
  }
}

TEST_F(ExtractionListTest, Marks) {
  ExtractionList list = List();
  EXPECT_EQ(list.ToggleMark(2), "ﾁｪｯｸ");
  EXPECT_EQ(list.Cell(0, 2), "2C");
  EXPECT_EQ(list.MarkCount(), 1);
  EXPECT_EQ(list.ToggleMark(list.TotalRow()), "");  // the total row is never marked
  EXPECT_EQ(list.Cell(0, list.TotalRow()), "金額合計");
  EXPECT_EQ(list.ToggleMark(2), "ﾁｪｯｸ ﾅｼ");
  EXPECT_EQ(list.MarkCount(), 0);
  EXPECT_EQ(list.MarkAll(true), "全行選択");
  EXPECT_EQ(list.MarkCount(), 4);
  EXPECT_EQ(list.Cell(0, 4), "4C");
  EXPECT_EQ(list.Cell(0, list.TotalRow()), "金額合計");
  EXPECT_EQ(list.MarkAll(false), "全行選択解除");
  EXPECT_EQ(list.Cell(0, 1), "1");
}

TEST_F(ExtractionListTest, Readings) {
  ExtractionList list = List();
  list.ToggleMark(1);
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"row from 0", list.RowReading(1, 0, false), "1C 2024年 4月 1日 月曜 自分品目 現金 相手品目 給料 摘要 給料 入金 300,000"},
      {"simple reading", list.RowReading(1, 1, true), " 2024年 4月 1日 自分品目 現金 相手品目 給料 摘要 給料 入金 300,000"},
      {"empty cells skipped", list.RowReading(4, 2, false), " 摘要 振替"},
      {"total from label", list.RowReading(5, 2, false),
       "金額合計 入金合計と出金合計の差額 303,800 入金合計 305,000出金合計 1,200"},
      {"total from 5", list.RowReading(5, 5, false), " 入金合計 305,000出金合計 1,200"},
      {"opening", list.OpeningText(false), list.Caption() + " " + list.RowReading(1, 0, false)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  struct Move {
    const char* name;
    GridMove got;
    int row, col;
    std::string text;
  } moves[] = {
      {"up at row 1", list.UpDown(1, 4, false, false), 1, 4, "ｳｴﾊｼ   摘要 給料 入金 300,000"},
      {"down to total", list.UpDown(4, 6, true, false), 5, 6, " 出金合計 1,200"},
      {"down at total", list.UpDown(5, 6, true, false), 5, 6, "ｼﾀﾊｼ  出金合計 1,200"},
      {"left at 0", list.LeftRight(2, 0, false, false), 2, 0, "ﾋﾀﾞﾘﾊｼ 2"},
      {"right to date", list.LeftRight(2, 0, true, false), 2, 1, "2024年 4月 2日 火曜"},
      {"right to empty", list.LeftRight(2, 4, true, false), 2, 5, "入金 "},
      {"right at 6", list.LeftRight(2, 6, true, false), 2, 6, "ﾐｷﾞﾊｼ 出金 1,200"},
      {"total block right", list.LeftRight(5, 2, true, false), 5, 4, " 入金合計と出金合計の差額 303,800"},
      {"total 4 left", list.LeftRight(5, 4, false, false), 5, 0, "金額合計"},
      {"total block left", list.LeftRight(5, 3, false, false), 5, 0, "ﾋﾀﾞﾘﾊｼ 金額合計"},
      {"total at 6", list.LeftRight(5, 6, true, false), 5, 6, "ﾐｷﾞﾊｼ 出金合計 1,200"},
  };
  for (const Move& m : moves) {
    EXPECT_EQ(m.got.newRow, m.row) << m.name;
    EXPECT_EQ(m.got.newCol, m.col) << m.name;
    EXPECT_EQ(m.got.text, m.text) << m.name;
  }
}

TEST_F(ExtractionListTest, ExportWritesHeaderMarkedRowsAndTheirTotal) {
  ExtractionList list = List();
  list.ToggleMark(2);
  list.ToggleMark(3);
  EXPECT_EQ(list.ExportLines(ExportKind::Csv),
            (V{"No,日付,自分品目,相手品目,摘要,入金,出金",
               "2C,2024/4/2(火),現金,食材,\"やさい,\"\"特売\"\"\",\"\",\"1,200\"",
               "3C,2024/4/3(水),普通預金,現金,\"\",\"5,000\",\"\"",
               "金額合計,金額合計,金額合計,金額合計,\"3,800\",\"5,000\",\"1,200\""}));
  // Widths in Shift-JIS bytes: 8, 12, 8, 8, 13, 5, 5; centring adds a blank on
  // both sides at a time; each column then gets blanks up to its width plus one.
  const V text = list.ExportLines(ExportKind::Text);
  EXPECT_EQ(text, (V{"   No        日付     自分品目 相手品目      摘要      入金  出金 ",
                     "      2C 2024/4/2(火) 現金     食材     やさい,\"特売\"       1,200 ",
                     "      3C 2024/4/3(水) 普通預金 現金                   5,000       ",
                     "金額合計   金額合計   金額合計 金額合計         3,800 5,000 1,200 "}));
  for (const std::string& line : text) EXPECT_EQ(SjisLength(line), SjisLength(text[0])) << line;
}

TEST_F(ExtractionListTest, DeleteRemovesOnlyTheMarkedEntries) {
  ExtractionList list = List();
  list.ToggleMark(1);
  list.ToggleMark(3);
  EXPECT_EQ(list.DeleteMarked(), 2);
  EXPECT_EQ(EntryCount(), 3);  // rows 2 and 4 and the entry outside the results
  EXPECT_EQ(*db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE id_No=?1", {outside_}), 1);
  EXPECT_EQ(RowCells(list, 1), (V{"1", "2024/4/2(火)", "現金", "食材", "やさい,\"特売\"", "", "1,200"}));
  EXPECT_EQ(list.Cell(0, 2), "2");
  EXPECT_EQ(list.MarkCount(), 0);
  EXPECT_EQ(list.Caption(), "抽出結果 2024年 4月 2日火曜 ～ 2024年 4月 5日金曜 2件");
  list.MarkAll(true);
  EXPECT_EQ(list.DeleteMarked(), 0);
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(ExtractionListTest, DeleteFailingHalfwayDeletesNothing) {
  ExtractionList list = List();
  list.MarkAll(true);
  // The third entry cannot be deleted: the first two must come back.
  db_->Exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON SiwakeTable WHEN old.id_No=" +
            std::to_string(found_[2].entryId) + " BEGIN SELECT RAISE(ABORT,'refused'); END");
  EXPECT_ANY_THROW(list.DeleteMarked());
  EXPECT_EQ(EntryCount(), 5);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.MarkCount(), 4);
}

TEST_F(ExtractionListTest, CorrectionHandOverAndTakeOver) {
  ExtractionList list = List();
  // From column 3 the counterpart account (現金) is corrected from its own side.
  EntryHandOver h = list.CorrectionHandOver(3, 3);
  EXPECT_EQ(h.entryId, found_[2].entryId);
  EXPECT_EQ(h.accountId, 1);
  EXPECT_EQ(h.itemId, 2);
  EXPECT_FALSE(h.accountIsDebit);
  EXPECT_EQ(h.date, 20240403);
  EXPECT_EQ(h.amount, 5000);
  // The dialog chose 2002 on the other side and a new amount.
  h.itemId = 2002;
  h.amount = 6000;
  h.description = "外食代";
  list.ApplyCorrection(3, 3, h);
  EXPECT_EQ(RowCells(list, 3), (V{"3", "2024/4/3(水)", "外食", "現金", "外食代", "6,000", ""}));
  EXPECT_EQ(RowCells(list, 5), (V{"金額合計", "", "", "", "304,800", "306,000", "1,200"}));

  // From any other column the account side is the account.
  h = list.CorrectionHandOver(2, 4);
  EXPECT_EQ(h.accountId, 1);
  EXPECT_EQ(h.itemId, 2001);
  EXPECT_FALSE(h.accountIsDebit);
  h.itemId = 2003;
  list.ApplyCorrection(2, 4, h);
  EXPECT_EQ(list.Cell(3, 2), "菓子");
  EXPECT_EQ(list.Row(2).entry.kariId, 2003);

  // No account side: corrected from the debit item.
  h = list.CorrectionHandOver(4, 2);
  EXPECT_EQ(h.accountId, 2002);
  EXPECT_EQ(h.itemId, 1001);
  EXPECT_TRUE(h.accountIsDebit);
}

}  // namespace
