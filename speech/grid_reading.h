#pragma once
// Reading a grid aloud, shared by every grid window. A window describes its
// columns and how to get a cell's text; the moves return where the cursor goes
// and what to announce, and the window moves its cursor and announces the text.
//
// Default readings by column kind:
//   kind       one cell alone            in a row reading (from a column to the last)
//   RowNumber  the value                 "　" + value + " "
//   Date       SpokenDate(value)         " " + SpokenDate(value)
//   Mark       CheckWord(value)          "　" + CheckWord(value)
//   AccessKey  AccessKeyWord(value)      AccessKeyWord(value)
//   Plain      title + " " + BlankWord   "　" + CellWord(title, value) + " "
// An empty cell is skipped in a row reading (except Mark and AccessKey, whose
// words say "not checked" / "no key"); an empty date cell read alone is the
// blank word. A window whose texts differ sets the column's own readings.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

enum class GridColumnKind { RowNumber, Date, Mark, AccessKey, Plain };

struct GridColumn {
  GridColumn() = default;
  GridColumn(std::string columnTitle, GridColumnKind columnKind = GridColumnKind::Plain)
      : title(std::move(columnTitle)), kind(columnKind) {}

  std::string title;
  GridColumnKind kind = GridColumnKind::Plain;
  // Optional replacements of the kind's reading; they receive the cell text.
  std::function<std::string(std::string_view cell)> cellReading;
  std::function<std::string(std::string_view cell)> rowReading;
};

struct GridDescription {
  std::vector<GridColumn> columns;  // index = grid column
  int rowCount = 0;                 // all rows, title rows included
  int firstDataRow = 1;             // rows above it are title rows
  int firstColumn = 0;              // leftmost column the cursor reaches
  std::function<std::string(int col, int row)> cellText;
  bool simpleReading = false;       // dates without the weekday
  // Put between the edge word (or an empty prefix) and the row in Up/Down.
  std::string rowPrefixJoiner;
  // Every reading of a grid without data rows (for example "登録なし").
  std::string emptyText;
};

struct GridMove {
  int newRow = 0;
  int newCol = 0;
  std::string text;
};

std::string ReadCell(const GridDescription& grid, int col, int row);
std::string ReadRow(const GridDescription& grid, int row, int fromCol);

// Up (down = false) / Down: at the first data row Up and at the last row Down keep
// the row and speak "ｳｴﾊｼ " / "ｼﾀﾊｼ " before the row read from the current column.
GridMove GridUpDown(const GridDescription& grid, int row, int col, bool down);
// Left / Right: one cell; at the ends the column stays and "ﾋﾀﾞﾘﾊｼ " / "ﾐｷﾞﾊｼ " comes first.
GridMove GridLeftRight(const GridDescription& grid, int row, int col, bool right);
// Home / End: the edge word, the first / last column's title, " " and its cell
// text in the given row (Ctrl+Home / Ctrl+End pass the first data / last row).
GridMove GridHome(const GridDescription& grid, int row);
GridMove GridEnd(const GridDescription& grid, int row);

}  // namespace sf
