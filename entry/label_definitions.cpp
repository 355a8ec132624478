/*
 * Turns label definitions into grid cells and spoken readings, checks a user text, and writes the
 * labels out as numbered lines. Titles, cells and readings share the TeigiColumn order, so a new
 * column has to be added to each of them. LabelTextProblem keeps out texts that the line format or
 * the encoding could not hold, and WriteTeigiFile passes the lines of TeigiFileLines to the CP932
 * writer.
 */
#include "entry/label_definitions.h"

#include "entry/input_rules.h"
#include "foundation/codepage.h"

namespace sf {

std::vector<std::string> TeigiTitles() { return {"No", "ﾌｨｰﾙﾄﾞ", "規定名", "項目名"}; }

std::string TeigiCell(const teigiType& label, int rowNumber, int col) {
  switch (col) {
    case kTeigiNoCol: return std::to_string(rowNumber);
    case kTeigiKeyCol: return label.key;
    case kTeigiDefaultCol: return label.defaultLabel;
    case kTeigiUserCol: return label.userLabel;
    default: return {};
  }
}

std::vector<GridColumn> TeigiReadingColumns() {
  std::vector<GridColumn> columns;
  const std::vector<std::string> titles = TeigiTitles();
  columns.emplace_back(titles[kTeigiNoCol], GridColumnKind::RowNumber);
  columns.back().rowReading = [](std::string_view cell) { return std::string(cell); };
  columns.back().cellReading = [](std::string_view cell) { return " " + std::string(cell); };
  for (int col = kTeigiKeyCol; col < kTeigiColCount; ++col) {
    const std::string title = titles[col];
    // The reading lambda captures its own copy of the title, because titles is gone once the
    // function returns.
    columns.emplace_back(title);
    // An empty user text is still named, so the user hears that it is empty.
    columns.back().rowReading = [title](std::string_view cell) { return title + "　" + std::string(cell) + " "; };
  }
  return columns;
}

GridDescription TeigiGridDescription(int rowCount, std::function<std::string(int col, int row)> cellText) {
  GridDescription g;
  g.columns = TeigiReadingColumns();
  g.rowCount = rowCount;
  g.cellText = std::move(cellText);
  return g;
}

std::string TeigiRowPrefix() { return std::string(kTeigiCaption) + " "; }

std::string TeigiCaptionedRow(const GridDescription& grid, int row, int fromCol) {
  return TeigiRowPrefix() + ReadRow(grid, row, fromCol);
}

std::string LabelTextProblem(std::string_view text) {
  if (std::string problem = NameProblem(text); !problem.empty()) return problem;
  if (const std::string bad = FirstNonCp932Char(text); !bad.empty())
    return "「" + bad + "」はシフトJISにない文字のため使えません";
  // Length is checked last, on text already known to fit the encoding. Four double-byte characters
  // make 8 bytes and pass; one more half-width character makes 9 and is refused.
  if (SjisLength(text) > kMaxLabelBytes) return std::string(kLabelTooLongMessage);
  return {};
}

std::vector<std::string> TeigiFileLines(const std::vector<teigiType>& labels) {
  std::vector<std::string> lines;
  lines.emplace_back(kTeigiHeaderLine);
  int n = 0;
  // An empty user text still leaves its comma, as in "1=idno,ID,", so each line keeps the same
  // fields.
  for (const teigiType& t : labels)
    lines.push_back(std::to_string(++n) + "=" + t.key + "," + t.defaultLabel + "," + t.userLabel);
  lines.emplace_back(kTeigiEndLine);
  return lines;
}

void WriteTeigiFile(const std::filesystem::path& file, const std::vector<teigiType>& labels) {
  WriteCp932Lines(file, TeigiFileLines(labels));
}

}  // namespace sf
