/*
 * Turns a grid cell, a row or a cursor move into the words to announce. The move functions work
 * out the new position first, read it through ReadRow for up and down or ReadCell for left and
 * right, and return position and text together; Home and End build their text from the title and
 * the cell directly. Nothing is kept between calls, so the caller must store the returned
 * position. A grid without data rows answers with emptyText on every path.
 */
#include "speech/grid_reading.h"

#include <exception>

#include "foundation/dates.h"
#include "speech/words.h"

namespace sf {
namespace {

// rowCount includes the title rows: with firstDataRow 1, a rowCount of 1 means no data and 2 means
// one data row.
bool HasDataRows(const GridDescription& g) { return g.rowCount > g.firstDataRow; }
int LastRow(const GridDescription& g) { return g.rowCount - 1; }
// The size becomes an int before the subtraction, so a grid without columns gives -1 and the loops
// and range checks below take no column.
int LastColumn(const GridDescription& g) { return static_cast<int>(g.columns.size()) - 1; }

// An unset cellText reads as an empty cell; calling an empty std::function would throw.
std::string Cell(const GridDescription& g, int col, int row) {
  return g.cellText ? g.cellText(col, row) : std::string();
}

// A date cell that is not a date ("4/5(火)" style) is read as it stands.
std::string DateReading(std::string_view cell, bool simple) {
  try {
    std::string spoken = SpokenDate(cell, simple);
    if (!spoken.empty()) return spoken;
  } catch (const std::exception&) {
  }
  return std::string(cell);
}

}  // namespace

std::string ReadCell(const GridDescription& g, int col, int row) {
  if (!HasDataRows(g)) return g.emptyText;
  // Only the column is checked; the row goes to cellText as given.
  if (col < 0 || col > LastColumn(g)) return {};
  const GridColumn& c = g.columns[col];
  std::string v = Cell(g, col, row);
  // The column's own reading replaces everything below, so it also gets empty cells and the title
  // is not added for it.
  if (c.cellReading) return c.cellReading(v);
  switch (c.kind) {
    case GridColumnKind::RowNumber:
      return v;
    case GridColumnKind::Date:
      return v.empty() ? BlankWord(v) : DateReading(v, g.simpleReading);
    case GridColumnKind::Mark:
      return CheckWord(std::string_view(v));
    case GridColumnKind::AccessKey:
      return AccessKeyWord(v);
    case GridColumnKind::Plain:
      break;
  }
  return c.title + " " + BlankWord(v);
}

std::string ReadRow(const GridDescription& g, int row, int fromCol) {
  if (!HasDataRows(g)) return g.emptyText;
  std::string text;
  // A negative start counts as 0 and one past the last column gives an empty text. In a grid of
  // five columns, fromCol 2 reads columns 2, 3 and 4.
  for (int col = fromCol < 0 ? 0 : fromCol; col <= LastColumn(g); ++col) {
    const GridColumn& c = g.columns[col];
    std::string v = Cell(g, col, row);
    if (c.rowReading) {
      // The result is appended as it is, so a rowReading must bring its own separators.
      text += c.rowReading(v);
      continue;
    }
    switch (c.kind) {
      case GridColumnKind::RowNumber:
        if (!v.empty()) text += "　" + v + " ";
        break;
      case GridColumnKind::Date:
        if (!v.empty()) text += " " + DateReading(v, g.simpleReading);
        break;
      case GridColumnKind::Mark:
        text += "　" + CheckWord(std::string_view(v));
        break;
      case GridColumnKind::AccessKey:
        text += AccessKeyWord(v);
        break;
      case GridColumnKind::Plain:
        if (!v.empty()) text += "　" + CellWord(c.title, v) + " ";
        break;
    }
  }
  return text;
}

GridMove GridUpDown(const GridDescription& g, int row, int col, bool down) {
  GridMove m{row, col, {}};
  if (!HasDataRows(g)) {
    m.text = g.emptyText;
    return m;
  }
  std::string prefix;
  if (down) {
    // With firstDataRow 1 and rowCount 4 the data rows are 1 to 3: Down from 2 goes to 3, Down
    // from 3 stays there and gets the edge word.
    if (row < LastRow(g)) {
      m.newRow = row + 1;
    } else {
      prefix = kLowerEdgeWord;
    }
  } else {
    if (row > g.firstDataRow) {
      m.newRow = row - 1;
    } else {
      prefix = kUpperEdgeWord;
    }
  }
  m.text = prefix + g.rowPrefixJoiner + ReadRow(g, m.newRow, col);
  return m;
}

GridMove GridLeftRight(const GridDescription& g, int row, int col, bool right) {
  GridMove m{row, col, {}};
  if (!HasDataRows(g)) {
    m.text = g.emptyText;
    return m;
  }
  std::string prefix;
  if (right) {
    if (col < LastColumn(g)) {
      m.newCol = col + 1;
    } else {
      prefix = kRightEdgeWord;
    }
  } else {
    // The left stop is firstColumn, not 0, so columns before it are never entered from the right.
    if (col > g.firstColumn) {
      m.newCol = col - 1;
    } else {
      prefix = kLeftEdgeWord;
    }
  }
  m.text = prefix + ReadCell(g, m.newCol, row);
  return m;
}

GridMove GridHome(const GridDescription& g, int row) {
  GridMove m{row, g.firstColumn, {}};
  if (!HasDataRows(g) || g.columns.empty()) {
    m.text = g.emptyText;
    return m;
  }
  // Home speaks the raw cell text: neither the column's kind nor its own readings apply.
  // firstColumn must be a valid index here.
  m.text = std::string(kLeftEdgeWord) + g.columns[g.firstColumn].title + " " +
           Cell(g, g.firstColumn, row);
  return m;
}

GridMove GridEnd(const GridDescription& g, int row) {
  GridMove m{row, LastColumn(g), {}};
  if (!HasDataRows(g) || g.columns.empty()) {
    // Without columns LastColumn is -1; the cursor column is raised to 0 so that the caller never
    // gets a negative one.
    m.newCol = 0 > m.newCol ? 0 : m.newCol;
    m.text = g.emptyText;
    return m;
  }
  m.text = std::string(kRightEdgeWord) + g.columns[m.newCol].title + " " + Cell(g, m.newCol, row);
  return m;
}

}  // namespace sf
