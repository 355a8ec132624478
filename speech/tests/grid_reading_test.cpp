/*
 * Checks the exact text spoken for cells, rows and cursor moves in a grid. The fixture describes a
 * grid through its columns, a row count and a cellText callback, and the tests compare the strings
 * returned by the reading functions, spaces included. Moves return the new position together with
 * the text. The speech log is started first because the wording of a blank cell depends on whether
 * a second reader is available.
 */
#include "speech/grid_reading.h"

#include <gtest/gtest.h>

#include "speech/tests/speech_test_support.h"
#include "speech/words.h"

namespace sf::test {
namespace {

// A small ledger-like grid: one title row, three entry rows.
class GridReadingTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    StartLog(true);
    grid.columns = {{"No", GridColumnKind::RowNumber},
                    {"日付", GridColumnKind::Date},
                    {"摘要", GridColumnKind::Plain},
                    {"入金", GridColumnKind::Plain},
                    {"残高", GridColumnKind::Plain}};
    cells = {{"No", "日付", "摘要", "入金", "残高"},
             {"1", "4/5(火)", "給料", "200,000", "200,000"},
             {"2", "4/6(水)", "", "", "200,000"},
             {"3", "4/7(木)", "利息", "12", "200,012"}};
    // Counts the title row too: 4 here, with data in rows 1 to 3.
    grid.rowCount = static_cast<int>(cells.size());
    // Column comes first in the callback, row first in cells. The cells are read at the time of
    // the call.
    grid.cellText = [this](int col, int row) { return cells[row][col]; };
  }
  GridDescription grid;
  std::vector<std::vector<std::string>> cells;
};

TEST_F(GridReadingTest, RowReadFromAColumnLeavesTheColumnsBeforeIt) {
  // ReadRow takes the row and then the first column to read; ReadCell below takes the column
  // first.
  EXPECT_EQ(ReadRow(grid, 1, 2), "　摘要 給料 　入金 200,000 　残高 200,000 ");
  EXPECT_EQ(ReadRow(grid, 1, 0),
            "　1   4月 5日 火曜　摘要 給料 　入金 200,000 　残高 200,000 ");
  // Empty cells are skipped silently in a row.
  EXPECT_EQ(ReadRow(grid, 2, 2), "　残高 200,000 ");
}

TEST_F(GridReadingTest, SimpleReadingDropsTheWeekday) {
  grid.simpleReading = true;
  EXPECT_EQ(ReadCell(grid, 1, 1), " 4月 5日");
}

TEST_F(GridReadingTest, SingleCells) {
  EXPECT_EQ(ReadCell(grid, 0, 3), "3");
  EXPECT_EQ(ReadCell(grid, 1, 3), " 4月 7日 木曜");
  EXPECT_EQ(ReadCell(grid, 2, 3), "摘要 利息");
}

TEST_F(GridReadingTest, BlankCellFollowsTheSecondReader) {
  EXPECT_EQ(ReadCell(grid, 2, 2), "摘要 くうらん ");
  // Starting again without the second reader changes the wording for the same cell.
  StartLog(false);
  EXPECT_EQ(ReadCell(grid, 2, 2), "摘要  空欄 ");
}

TEST_F(GridReadingTest, UpAndDownStopAtTheEdges) {
  struct Case {
    const char* name;
    int row, col;
    bool down;
    int newRow;
    std::string text;
  };
  // A move reads the new row from the current column on. At an edge the row stays and its text
  // follows the edge word; row 1 is the top because row 0 holds the titles. Going down from row 1
  // at column 2 gives only 残高, as the two columns before it are blank in row 2.
  const Case cases[] = {
      {"up at the first data row", 1, 3, false, 1, "ｳｴﾊｼ 　入金 200,000 　残高 200,000 "},
      {"up", 3, 4, false, 2, "　残高 200,000 "},
      {"down", 1, 2, true, 2, "　残高 200,000 "},
      {"down at the last row", 3, 2, true, 3, "ｼﾀﾊｼ 　摘要 利息 　入金 12 　残高 200,012 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridMove m = GridUpDown(grid, c.row, c.col, c.down);
    EXPECT_EQ(m.newRow, c.newRow);
    EXPECT_EQ(m.newCol, c.col);
    EXPECT_EQ(m.text, c.text);
  }
  // The joiner goes between the edge word and the row, hence two spaces instead of one.
  grid.rowPrefixJoiner = " ";
  EXPECT_EQ(GridUpDown(grid, 1, 4, false).text, "ｳｴﾊｼ  　残高 200,000 ");
}

TEST_F(GridReadingTest, LeftAndRightStopAtTheEdges) {
  struct Case {
    const char* name;
    int col;
    bool right;
    int newCol;
    std::string text;
  };
  // Sideways only the cell arrived at is read, and a blank one is spoken, while a row skips it.
  const Case cases[] = {
      {"left at the first column", 0, false, 0, "ﾋﾀﾞﾘﾊｼ 2"},
      {"left onto the date", 2, false, 1, " 4月 6日 水曜"},
      {"right onto a blank", 1, true, 2, "摘要 くうらん "},
      {"right at the last column", 4, true, 4, "ﾐｷﾞﾊｼ 残高 200,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridMove m = GridLeftRight(grid, 2, c.col, c.right);
    EXPECT_EQ(m.newRow, 2);
    EXPECT_EQ(m.newCol, c.newCol);
    EXPECT_EQ(m.text, c.text);
  }
}

TEST_F(GridReadingTest, HomeAndEndNameTheEdgeColumn) {
  GridMove home = GridHome(grid, 3);
  EXPECT_EQ(home.newCol, 0);
  // Home adds the column's title; a left move stopped at the same column reads the number alone.
  EXPECT_EQ(home.text, "ﾋﾀﾞﾘﾊｼ No 3");
  GridMove end = GridEnd(grid, 1);
  EXPECT_EQ(end.newCol, 4);
  EXPECT_EQ(end.text, "ﾐｷﾞﾊｼ 残高 200,000");
}

TEST_F(GridReadingTest, MarkAndAccessKeyColumnsAndOwnReadings) {
  GridDescription items;
  items.columns = {{"No", GridColumnKind::RowNumber},
                   {"表示", GridColumnKind::Mark},
                   {"キー", GridColumnKind::AccessKey},
                   {"名前", GridColumnKind::Plain}};
  std::vector<std::vector<std::string>> rows = {
      {"No", "表示", "キー", "名前"}, {"1", "●", "S", "食費"}, {"2", "", "", "雑費"}};
  items.rowCount = 3;
  // rows is held by reference and has to outlive items.
  items.cellText = [&rows](int col, int row) { return rows[row][col]; };

  EXPECT_EQ(ReadCell(items, 1, 1), "ﾁｪｯｸ ");
  EXPECT_EQ(ReadCell(items, 1, 2), "ﾁｪｯｸ ﾅｼ ");
  EXPECT_EQ(ReadCell(items, 2, 1), " アクセスキー S ");
  EXPECT_EQ(ReadCell(items, 2, 2), " アクセスキー なし");
  // Blank marks and access keys are spoken in a row too, unlike blank plain cells.
  EXPECT_EQ(ReadRow(items, 2, 1), "　ﾁｪｯｸ ﾅｼ  アクセスキー なし　名前 雑費 ");

  // A window with its own wording replaces a column's readings.
  items.columns[1].cellReading = [](std::string_view v) { return "表示 " + CheckWord(v); };
  items.columns[1].rowReading = [](std::string_view v) { return "　表示　" + CheckWord(v); };
  EXPECT_EQ(GridLeftRight(items, 1, 2, false).text, "表示 ﾁｪｯｸ ");
  EXPECT_EQ(ReadRow(items, 1, 1), "　表示　ﾁｪｯｸ  アクセスキー S 　名前 食費 ");
}

TEST_F(GridReadingTest, GridWithoutDataRowsSpeaksItsEmptyText) {
  // Only the title row is left, so row 1 below does not exist and emptyText is returned instead of
  // a reading.
  grid.rowCount = 1;
  grid.emptyText = "登録なし";
  EXPECT_EQ(GridUpDown(grid, 1, 0, true).text, "登録なし");
  EXPECT_EQ(GridLeftRight(grid, 1, 0, true).text, "登録なし");
  EXPECT_EQ(GridHome(grid, 1).text, "登録なし");
  EXPECT_EQ(ReadRow(grid, 1, 0), "登録なし");
}

}  // namespace
}  // namespace sf::test
