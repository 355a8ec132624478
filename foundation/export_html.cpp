/*
 * Turns an ExportDocument into one complete HTML page held in a string, then hands it to the
 * atomic file writer. ExportHtml settles the title and calls TableHtml for each table, which
 * checks the cell layout row by row while CellHtml writes the elements. Every text taken from the
 * document passes through HtmlEscaped once, on its way into the markup. A table whose cells do not
 * fit its columns raises std::invalid_argument before any writing starts, so an existing file
 * stays as it was.
 */
#include "foundation/export_html.h"

#include <stdexcept>

#include "foundation/codepage.h"
#include "foundation/errors.h"

namespace sf {

namespace {

// The class names num and total must match those written by CellHtml and TableHtml. The text goes
// into the page unescaped.
constexpr const char* kStyle =
    "table { border-collapse: collapse; margin: 0 0 1.5em 0; }\n"
    "caption { caption-side: top; text-align: left; font-weight: bold; padding: 0.3em 0; }\n"
    "th, td { border: 1px solid #666; padding: 0.2em 0.6em; }\n"
    "thead th { background: #eee; }\n"
    "tbody th { text-align: left; font-weight: normal; }\n"
    ".num { text-align: right; }\n"
    "tr.total th, tr.total td { font-weight: bold; }\n";

constexpr const char* kNoRowsText = "行がありません";

std::string Trimmed(std::string_view text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  const size_t to = text.find_last_not_of(" \t");
  return std::string(text.substr(from, to - from + 1));
}

// A title or caption as one line of words: the blanks that pad the screen's
// captions ("年の月の日別集計  2011年") would only be noise in a page's title.
std::string OneLine(std::string_view text) {
  std::string out;
  // Going byte by byte is sound because the bytes of a multi-byte UTF-8 character never equal an
  // ASCII blank.
  for (char c : Trimmed(text)) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

std::string Fault(const std::string& caption, const std::string& what) {
  return "HTMLの表「" + caption + "」: " + what;
}

// One cell's element: th for a row header, td otherwise.
std::string CellHtml(const ExportCell& cell, bool header, bool number) {
  std::string out = header ? "<th scope=\"row\"" : "<td";
  // A span of 1 is the HTML default, so the attribute is left out.
  if (cell.colSpan > 1) out += " colspan=\"" + std::to_string(cell.colSpan) + "\"";
  if (cell.rowSpan > 1) out += " rowspan=\"" + std::to_string(cell.rowSpan) + "\"";
  if (number) out += " class=\"num\"";
  out += ">" + HtmlEscaped(cell.text) + (header ? "</th>" : "</td>");
  return out;
}

std::string TableHtml(const ExportTable& table, const std::string& fallbackCaption) {
  const int columns = static_cast<int>(table.headers.size());
  std::string caption = OneLine(table.caption);
  // The caption is settled before the first check so that error messages can name the table.
  if (caption.empty()) caption = fallbackCaption;
  if (columns == 0) throw std::invalid_argument(Fault(caption, "列がありません"));
  // numeric may be shorter than headers; columns beyond its end count as not numeric.
  auto numericColumn = [&](int c) { return static_cast<size_t>(c) < table.numeric.size() && table.numeric[c]; };

  std::string out = "<table>\n<caption>" + HtmlEscaped(caption) + "</caption>\n<thead>\n<tr>";
  for (int c = 0; c < columns; ++c) {
    std::string label = Trimmed(table.headers[static_cast<size_t>(c)]);
    // A blank header is named by its position from 1, so the third column becomes "3列目".
    if (label.empty()) label = std::to_string(c + 1) + "列目";
    out += "<th scope=\"col\"";
    if (numericColumn(c)) out += " class=\"num\"";
    out += ">" + HtmlEscaped(label) + "</th>";
  }
  out += "</tr>\n</thead>\n<tbody>\n";

  if (table.rows.empty()) {
    out += "<tr><td";
    if (columns > 1) out += " colspan=\"" + std::to_string(columns) + "\"";
    out += ">" + std::string(kNoRowsText) + "</td></tr>\n";
  }
  // Rows still covered by a rowspan from above, per column.
  std::vector<int> covered(static_cast<size_t>(columns), 0);
  const int rowCount = static_cast<int>(table.rows.size());
  for (int r = 0; r < rowCount; ++r) {
    const ExportRow& row = table.rows[static_cast<size_t>(r)];
    const std::string where = std::to_string(r + 1) + "行目";
    out += row.total ? "<tr class=\"total\">" : "<tr>";
    int col = 0;
    auto skipCovered = [&] {
      while (col < columns && covered[static_cast<size_t>(col)] > 0) ++col;
    };
    // Cells carry no column number; each takes the next column that no rowspan from above covers.
    // With two columns, a first cell of rowSpan 2 leaves covered at 1 and 0 after its row, so the
    // next row's only cell lands in the second column.
    for (const ExportCell& cell : row.cells) {
      skipCovered();
      // This must precede the loop below, which indexes covered up to col + colSpan - 1.
      if (cell.colSpan < 1 || cell.rowSpan < 1 || col + cell.colSpan > columns)
        throw std::invalid_argument(Fault(caption, where + "のセルが列からはみ出します"));
      if (r + cell.rowSpan > rowCount) throw std::invalid_argument(Fault(caption, where + "のセルが表の下にはみ出します"));
      for (int c = col; c < col + cell.colSpan; ++c) {
        // The first column is free after skipCovered, so this catches a wide cell running into a
        // covered column further right.
        if (covered[static_cast<size_t>(c)] > 0)
          throw std::invalid_argument(Fault(caption, where + "のセルが上の行のセルと重なります"));
        // The count includes the current row, which the loop at the row's end takes off again.
        covered[static_cast<size_t>(c)] = cell.rowSpan;
      }
      // A blank cell stays a td even in the row header column, and a negative rowHeader matches no
      // column.
      const bool header = table.rowHeader >= col && table.rowHeader < col + cell.colSpan && !Trimmed(cell.text).empty();
      // Align::Column follows the cell's first column, so this has to be read before col moves on.
      const bool number = cell.align == ExportCell::Align::Number ||
                          (cell.align == ExportCell::Align::Column && numericColumn(col));
      out += CellHtml(cell, header, number);
      col += cell.colSpan;
    }
    // Columns at the right edge may be covered from above; they count as filled before the check
    // that the row is complete.
    skipCovered();
    if (col != columns) throw std::invalid_argument(Fault(caption, where + "のセルが列を埋めません"));
    for (int& c : covered)
      if (c > 0) --c;
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  return out;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because where char is signed the bytes of Japanese text would be negative and pass
    // for control characters below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      // The continue belongs to the for loop and skips the control character test. Text that
      // already holds "&amp;" becomes "&amp;amp;", so it must be escaped only once.
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&#39;"; continue;
      default: break;
    }
    // Control characters are errors in an HTML page (also as references): a
    // blank stands in for one. Tab and line ends are ordinary white space.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
      out += ' ';
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      out += ' ';  // U+0080..U+009F
      // Skips the second byte, so the pair C2 85 yields one blank. C2 A0, the no-break space, lies
      // outside the range and is kept.
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ExportHtml(const ExportDocument& document) {
  std::string title = OneLine(document.title);
  if (title.empty() && !document.tables.empty()) title = OneLine(document.tables.front().caption);
  if (title.empty()) title = "Saifuna2";
  std::string out = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    HtmlEscaped(title) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n";
  // The title is passed on unescaped as the fallback caption, since TableHtml escapes it itself.
  for (const ExportTable& table : document.tables) out += TableHtml(table, title);
  out += "</body>\n</html>\n";
  return out;
}

void WriteHtmlExportFile(const std::filesystem::path& file, const ExportDocument& document) {
  // The page is built in full before WriteFileAtomically is entered. Its bytes stay UTF-8, as the
  // page's meta charset declares, and are not converted to CP932.
  WriteFileAtomically(file, ExportHtml(document));
}

}  // namespace sf
