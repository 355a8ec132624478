/*
 * Turns ledger, statement, totals and period tables into drawn pages, with PrintDocument choosing
 * the page builder by its kind. Ledger pages take their slice of entries from the page number at
 * drawing time, whereas statement and totals rows carry a page number that Paged stamped on them
 * beforehand. The table builders work alike: column widths become edges, and a running y moves
 * down row by row until the closing lines can be drawn. Each page is built from the input alone,
 * so pages can be asked for in any order and repeatedly.
 */
#include "reports/print_layouts.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "ledger/ledger_grid.h"

namespace sf {

namespace {

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

// Rows may be shorter than the table; a missing cell reads as empty text instead of running past
// the end.
std::string CellOf(const std::vector<std::string>& cells, size_t i) {
  return i < cells.size() ? cells[i] : std::string();
}

// Left edges of the columns from x0, one past the last: the right edge.
std::vector<int> Edges(int x0, const std::vector<int>& widths) {
  // Gives one edge more than there are widths: from 100, the widths 90, 300 and 250 give 100, 190,
  // 490 and 740. Even without widths the result holds x0, so back() is valid for callers.
  std::vector<int> e{x0};
  for (int w : widths) e.push_back(e.back() + w);
  return e;
}

// Keeps empty parts, so "a||b" split on "|" gives "a", "" and "b", and an empty text gives one
// empty part. The separator must not be empty, or the search would never move forward.
std::vector<std::string> SplitOn(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

}  // namespace

// Only the first comma divides: "A,B,C" gives the title "A" and the second line "B,C". Without a
// comma the second line is empty.
PrintTitle SplitPrintTitle(std::string_view titleLines) {
  const size_t comma = titleLines.find(',');
  if (comma == std::string_view::npos) return {std::string(titleLines), std::string()};
  return {std::string(titleLines.substr(0, comma)), std::string(titleLines.substr(comma + 1))};
}

// Takes the date as the digits yyyymmdd and writes it with the Japanese era: 20240305 becomes
// 令和6年3月5日. An ICU failure gives an empty string.
std::string EraDateText(DateNumber d) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale japanese("ja_JP@calendar=japanese");
  // Both calendars run on GMT, so handing the moment from one to the other cannot shift the day.
  std::unique_ptr<icu::Calendar> gregorian(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("en_US"), status));
  std::unique_ptr<icu::Calendar> era(
      icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), japanese, status));
  if (U_FAILURE(status)) return std::string();
  gregorian->clear();
  // ICU counts months from 0, hence the minus 1: 20240305 sets 2024, 2, 5. The clear before it
  // removes the current time of day, which a new calendar starts with.
  gregorian->set(d / 10000, d / 100 % 100 - 1, d % 100);
  era->setTime(gregorian->getTime(status), status);
  // Must be read before adoptCalendar below, which takes ownership of the era calendar and leaves
  // the pointer empty.
  const int year = era->get(UCAL_YEAR, status);
  // The era's name alone: the locale's own patterns would write the first year 元年.
  icu::SimpleDateFormat eraName(icu::UnicodeString::fromUTF8("GGGG"), japanese, status);
  if (U_FAILURE(status)) return std::string();
  eraName.adoptCalendar(era.release());
  icu::UnicodeString name;
  eraName.format(gregorian->getTime(status), name);
  std::string out;
  name.toUTF8String(out);
  return out + std::to_string(year) + "年" + std::to_string(d / 100 % 100) + "月" + std::to_string(d % 100) + "日";
}

// --- Ledger list ------------------------------------------------------------------

LedgerPrintInput LedgerPrintFromGrid(const LedgerGrid& grid, std::string_view titleLines,
                                     DateNumber printDate) {
  // In the grid, cells is indexed by row, while Cell takes the column first and then the row.
  LedgerPrintInput in;
  in.title = SplitPrintTitle(titleLines);
  in.account = grid.account;
  in.dayView = grid.viewKind == kViewDay;
  in.titles = grid.cells[0];
  in.carriedLabel = grid.Cell(0, grid.carriedRow);
  in.carriedBalance = grid.Cell(grid.LastCol(), grid.carriedRow);
  for (int r = grid.firstEntryRow; r < grid.firstEntryRow + grid.entryCount; ++r)
    in.entries.push_back(grid.cells[r]);
  // A negative totals row means the grid has none. in.totals then stays empty, which is how
  // HasTotals tells the two cases apart.
  if (grid.totalsRow >= 0) in.totals = grid.cells[grid.totalsRow];
  in.printDate = printDate;
  return in;
}

namespace {

// The number of widths also fixes the number of columns drawn, so it must match the order of cells
// in the entries. The day view leaves out the 160 column, and an account adds a last column of
// 250, giving five to seven columns.
std::vector<int> LedgerWidths(const LedgerPrintInput& in) {
  if (in.dayView) return in.account ? std::vector<int>{90, 310, 450, 250, 250, 250}
                                    : std::vector<int>{90, 310, 450, 250, 250};
  return in.account ? std::vector<int>{90, 160, 310, 450, 250, 250, 250}
                    : std::vector<int>{90, 160, 310, 450, 250, 250};
}

bool HasTotals(const LedgerPrintInput& in) { return !in.totals.empty(); }

}  // namespace

int LedgerPageCount(const LedgerPrintInput& in) {
  // The totals take up a row like an entry. If the entries fill the last page exactly, the totals
  // therefore go to one more page, which then holds only the carried line and the totals.
  const int rows = static_cast<int>(in.entries.size()) + (HasTotals(in) ? 1 : 0);
  // Rounds up to whole pages; an empty ledger still has one page, with its header and carried
  // line.
  return std::max(1, (rows + kLedgerEntriesPerPage - 1) / kLedgerEntriesPerPage);
}

PrintPage LedgerListPage(const LedgerPrintInput& in, int page, bool inverse) {
  PrintPage p(PageOrientation::Portrait, inverse);
  const std::vector<int> widths = LedgerWidths(in);
  const int cols = static_cast<int>(widths.size());
  const int tableWidth = Sum(widths);
  const int x0 = (p.Width() - tableWidth) / 2;
  const std::vector<int> x = Edges(x0, widths);
  const int right = x.back();
  const int itemCol = in.dayView ? 1 : 2;  // hinmoku; the description follows it
  // The first page leaves 100 more above the table, for the title lines drawn below.
  const int top = page == 1 ? 300 : 200;

  // Header.
  p.Rect(x0, top, tableWidth, 50, 2);
  for (int c = 0; c < cols; ++c) {
    p.Text(x[c], top + 10, widths[c], 35, TextAlign::Centre, CellOf(in.titles, c));
    p.Line(x[c], top, x[c], top + 50, 1);
  }
  p.Text(1650, 140, 380, 30, TextAlign::Centre, "ページ " + std::to_string(page));
  if (page == 1) {
    p.Text(0, 100, p.Width(), 50, TextAlign::Centre, in.title.title);
    p.Text(0, 200, p.Width(), 30, TextAlign::Centre, in.title.secondLine);
    p.Text(1600, 200, 380, 30, TextAlign::Centre, "印刷日 " + EraDateText(in.printDate));
  }

  // The carried line: the balance before the page's first entry.
  const int n = static_cast<int>(in.entries.size());
  // Limited on both sides, so a page number beyond the entries gives an empty range instead of
  // reading past the end. That is the normal case for a page that holds only the totals.
  const int first = std::min(n, std::max(0, (page - 1) * kLedgerEntriesPerPage));
  const int last = std::min(n, first + kLedgerEntriesPerPage);  // one past
  int y = top + 50;
  p.Line(x[cols - 1], y, x[cols - 1], y + 50, 1);
  p.Text(x0, y + 10, x[cols - 1] - x0, 35, TextAlign::Centre,
         page == 1 ? in.carriedLabel : std::string("繰越金額"));
  // Later pages carry over the last column of the entry just before them. On a page with only
  // totals, first equals n, so this is the last entry's balance. The test for 0 also prevents an
  // index of -1.
  const std::string carried =
      first == 0 ? in.carriedBalance : CellOf(in.entries[first - 1], cols - 1);
  p.Text(x[cols - 1], y + 10, 245, 35, TextAlign::Right, carried);
  y += 50;

  // Entries.
  const int entriesTop = y;
  for (int i = first; i < last; ++i) {
    p.Line(x0, y, right, y, 1);
    for (int c = 0; c < cols; ++c) {
      const std::string cell = CellOf(in.entries[i], c);
      // The column before the item is centred only when there is an account; item and description
      // are left-aligned with a gap of 5, and everything else is right-aligned with a gap of 8.
      if (c == itemCol - 1 && in.account)
        p.Text(x[c], y + 10, widths[c], 35, TextAlign::Centre, cell);
      else if (c == itemCol || c == itemCol + 1)
        p.Text(x[c] + 5, y + 10, widths[c] - 5, 35, TextAlign::Left, cell);
      else
        p.Text(x[c], y + 10, widths[c] - 8, 35, TextAlign::Right, cell);
    }
    y += 50;
  }
  // The inner column lines are drawn in one stroke over all entries, once y is known. Without
  // entries y has not moved, and no lines are drawn.
  for (int c = 1; c < cols; ++c)
    if (y > entriesTop) p.Line(x[c], entriesTop, x[c], y, 1);

  // Totals after the last entry: on the last page only.
  if (HasTotals(in) && page == LedgerPageCount(in)) {
    p.Line(x0, y, right, y, 2);
    p.Text(x0, y + 8, x[itemCol + 2] - x0, 35, TextAlign::Centre, CellOf(in.totals, 0));
    for (int c = cols - 3; c < cols; ++c) {
      p.Line(x[c], y, x[c], y + 50, 1);
      p.Text(x[c], y + 10, widths[c] - 8, 35, TextAlign::Right, CellOf(in.totals, c));
    }
    y += 50;
  }

  // Frame.
  p.Line(x0, top, x0, y, 2);
  p.Line(right, top, right, y, 2);
  p.Line(x0, y, right, y, 2);
  return p;
}

// --- Statement and totals ----------------------------------------------------------------

int PrintRowsPageCount(const std::vector<insatusetType>& rows) {
  // Takes the highest page number found, so the rows need not be in order; an empty list counts as
  // one page.
  int last = 1;
  for (const insatusetType& r : rows) last = std::max(last, r.page);
  return last;
}

namespace {

// The header is row 0 of the input and counts towards firstPage, whereas laterPages counts body
// rows only, since the page builders draw the header again on each page.
std::vector<insatusetType> Paged(const std::vector<std::vector<std::string>>& gridRows, int firstPage,
                                 int laterPages) {
  std::vector<insatusetType> out;
  for (size_t i = 0; i < gridRows.size(); ++i) {
    const int index = static_cast<int>(i);
    // With 43 and 44, as for the statement, indexes 0 to 42 go to page 1, 43 to 86 to page 2, and
    // 87 gives 2 + 44 / 44 = 3.
    const int page = index < firstPage ? 1 : 2 + (index - firstPage) / laterPages;
    out.push_back({page, gridRows[i]});
  }
  return out;
}

// The rows drawn on a page below the header: the page's rows but the header record.
std::vector<const insatusetType*> RowsOfPage(const std::vector<insatusetType>& rows, int page) {
  // The pointers refer into the caller's vector and hold only while it exists unchanged. Starting
  // at 1 skips the header record and also suits an empty vector.
  std::vector<const insatusetType*> out;
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i].page == page) out.push_back(&rows[i]);
  return out;
}

// Gives HeaderCells something lasting to refer to when there are no rows, as it returns a
// reference.
const std::vector<std::string> kNoCells;

const std::vector<std::string>& HeaderCells(const std::vector<insatusetType>& rows) {
  return rows.empty() ? kNoCells : rows.front().cells;
}

// The header row of the statement and the totals: a box 60 high at `top` across
// the columns (edges x), each column's title centred `textDown` below its top.
void HeaderRow(PrintPage& p, const std::vector<insatusetType>& rows, const std::vector<int>& x,
               const std::vector<int>& widths, int top, int textDown) {
  p.Rect(x.front(), top, x.back() - x.front(), 60, 1);
  const std::vector<std::string>& header = HeaderCells(rows);
  // Expects one more edge than widths; each column draws the line at its right side, and the box
  // supplies the left one.
  for (size_t c = 0; c < widths.size(); ++c) {
    p.Text(x[c], top + textDown, widths[c], 35, TextAlign::Centre, CellOf(header, c));
    p.Line(x[c + 1], top, x[c + 1], top + 60, 1);
  }
}

}  // namespace

std::vector<insatusetType> StatementPrintRows(const std::vector<std::vector<std::string>>& gridRows) {
  return Paged(gridRows, 43, 44);
}

std::vector<insatusetType> TotalsPrintRows(const std::vector<std::vector<std::string>>& gridRows) {
  return Paged(gridRows, 43, 43);
}

// Cell 5 is not printed but decides how a row is drawn: "999" is a sum row with its label across
// three columns, "1000" is one centred line across the table, and any other code is an ordinary
// row whose equal neighbours form a group.
PrintPage StatementPage(const PrintTitle& title, const std::vector<insatusetType>& rows, int page,
                        bool inverse) {
  PrintPage p(PageOrientation::Portrait, inverse);
  const std::vector<int> widths{90, 300, 250, 300, 250};
  const int tableWidth = Sum(widths);
  const int x0 = (p.Width() - tableWidth) / 2;
  const std::vector<int> x = Edges(x0, widths);
  const int right = x.back();
  const int pages = PrintRowsPageCount(rows);

  p.Text(0, 80, p.Width(), 50, TextAlign::Centre, title.title);
  p.Text(x0, 200, 1800, 40, TextAlign::Left, title.secondLine);
  if (pages > 1)
    p.Text(x0 + tableWidth, 100, 250, 40, TextAlign::Right, std::to_string(page) + "ページ");

  const int headerTop = 250;
  HeaderRow(p, rows, x, widths, headerTop, 10);

  int y = headerTop + 60;
  std::string previousCode;
  bool firstOnPage = true;
  bool classLabelShown = false;  // the current class's label on this page
  for (const insatusetType* row : RowsOfPage(rows, page)) {
    const std::vector<std::string>& cells = row->cells;
    const std::string code = CellOf(cells, 5);
    if (code == "999") {
      p.Line(x0, y, right, y, 1);
      p.Text(x0, y + 12, x[3] - x0, 35, TextAlign::Centre, CellOf(cells, 0));
      p.Line(x[3], y, x[3], y + 60, 1);
      // 540 is the last two columns together, 300 + 250, less a gap of 10 at the right.
      p.Text(x[3], y + 12, 540, 35, TextAlign::Right, CellOf(cells, 3));
      p.Line(x0, y + 60, right, y + 60, 1);
      // The next ordinary row after a sum starts a new class and prints its label again.
      classLabelShown = false;
    } else if (code == "1000") {
      p.Text(x0, y + 12, tableWidth, 35, TextAlign::Centre, CellOf(cells, 0));
    } else {
      for (int c = 0; c < 5; ++c) p.Line(x[c], y, x[c], y + 60, 1);
      // The flag starts as false on each page, so a class that continues from the page before has
      // its label repeated at the top.
      if (!classLabelShown) {
        p.Text(x[0], y + 12, widths[0], 35, TextAlign::Centre, CellOf(cells, 0));
        classLabelShown = true;
      }
      // Cells 1 and 2 are printed once per run of equal codes: for 101, 101, 102 they appear on
      // the first and third rows. The flag repeats them at the top of a page, and also covers a
      // first row whose code is empty, which would equal the initial previousCode.
      if (firstOnPage || code != previousCode) {
        p.Text(x[1] + 5, y + 12, widths[1] - 5, 35, TextAlign::Left, CellOf(cells, 1));
        p.Text(x[2], y + 12, widths[2] - 10, 35, TextAlign::Right, CellOf(cells, 2));
        // Starts at the second column, so the class column stays open across its groups.
        p.Line(x[1], y, right, y, 1);
      }
      p.Text(x[3] + 5, y + 12, widths[3] - 5, 35, TextAlign::Left, CellOf(cells, 3));
      p.Text(x[4], y + 12, widths[4] - 10, 35, TextAlign::Right, CellOf(cells, 4));
    }
    previousCode = code;
    firstOnPage = false;
    y += 60;
  }

  p.Line(x0, headerTop, x0, y, 2);
  p.Line(right, headerTop, right, y, 2);
  p.Line(x0, y, right, y, 2);
  return p;
}

// Cell 6 names the kind of row and is not printed itself. A kind other than "top" or "data", or a
// missing one, is drawn in the summary form.
PrintPage TotalsPage(const PrintTitle& title, const std::vector<insatusetType>& rows, int page,
                     bool inverse) {
  PrintPage p(PageOrientation::Portrait, inverse);
  const std::vector<int> widths{90, 400, 250, 250, 250, 250};
  const int tableWidth = Sum(widths);
  const int x0 = (p.Width() - tableWidth) / 2;
  const std::vector<int> x = Edges(x0, widths);
  const int right = x.back();
  const int pages = PrintRowsPageCount(rows);

  if (page == 1) {
    p.Text(0, 80, p.Width(), 50, TextAlign::Centre, title.title);
    p.Text(x0, 200, 1200, 40, TextAlign::Left, title.secondLine);
  }
  if (pages > 1)
    p.Text(x0 + 1240, 100, 250, 40, TextAlign::Right, std::to_string(page) + "ページ");

  // Later pages have no title, so their table starts 70 higher.
  const int headerTop = page == 1 ? 250 : 180;
  HeaderRow(p, rows, x, widths, headerTop, 12);

  int y = headerTop + 60;
  for (const insatusetType* row : RowsOfPage(rows, page)) {
    const std::vector<std::string>& cells = row->cells;
    const std::string kind = CellOf(cells, 6);
    // The outer edges close every row; the kinds add their own inner lines.
    p.Line(x0, y, x0, y + 60, 1);
    p.Line(right, y, right, y + 60, 1);
    if (kind == "top") {
      // Merges the six columns into three fields: columns 0 to 2, columns 3 and 4, and column 5.
      // The cells read are the first of each field.
      p.Text(x0, y + 12, x[3] - x0, 35, TextAlign::Centre, CellOf(cells, 0));
      p.Line(x[3], y, x[3], y + 60, 1);
      p.Text(x[3], y + 12, x[5] - x[3], 35, TextAlign::Centre, CellOf(cells, 3));
      p.Line(x[5], y, x[5], y + 60, 1);
      p.Text(x[5], y + 12, widths[5], 35, TextAlign::Right, CellOf(cells, 5));
    } else if (kind == "data") {
      for (int c = 0; c < 6; ++c) {
        if (c > 0) p.Line(x[c], y, x[c], y + 60, 1);
        if (c == 1)
          p.Text(x[c], y + 12, widths[c], 35, TextAlign::Centre, CellOf(cells, c));
        else
          p.Text(x[c], y + 12, widths[c] - 5, 35, TextAlign::Right, CellOf(cells, c));
      }
    } else {  // "syukei" and "last"
      // The label spans the first two columns, so cell 1 is not drawn for these rows; the amounts
      // start at column 2.
      p.Text(x0, y + 12, x[2] - x0, 35, TextAlign::Centre, CellOf(cells, 0));
      for (int c = 2; c < 6; ++c) {
        p.Line(x[c], y, x[c], y + 60, 1);
        p.Text(x[c], y + 12, widths[c] - 5, 35, TextAlign::Right, CellOf(cells, c));
      }
    }
    p.Line(x0, y + 60, right, y + 60, 1);
    y += 60;
  }
  return p;
}

// --- Items by period ------------------------------------------------------------------------

PrintPage ItemsByPeriodPage(const PrintTitle& title, std::string_view lines, bool inverse) {
  PrintPage p(PageOrientation::Landscape, inverse);
  p.Text(0, 80, p.Width(), 50, TextAlign::Centre, title.title);
  p.Text(140, 100, 1200, 40, TextAlign::Left, title.secondLine);

  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> split = SplitOn(lines, "\r\n");
  // The first line of the text is skipped and the second becomes the table's heading row:
  // "H\r\na|b\r\nc|d" gives the rows a, b and c, d.
  for (size_t i = 1; i < split.size(); ++i) rows.push_back(SplitOn(split[i], "|"));
  size_t cols = 0;
  // The longest row sets the number of columns, so shorter rows leave blank fields and x has an
  // edge for every cell drawn.
  for (const auto& r : rows) cols = std::max(cols, r.size());
  std::vector<int> widths;
  for (size_t c = 0; c < cols; ++c) widths.push_back(c == 0 ? 220 : 180);
  const int x0 = 140;
  const std::vector<int> x = Edges(x0, widths);
  const int right = x.back();

  const int top = 200;
  int y = top;
  // This layout has a single page, so drawing stops at the first row whose full height of 45 would
  // not fit above the bottom edge.
  for (size_t r = 0; r < rows.size() && y + 45 <= p.Height(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (r == 0 || c == 0)
        p.Text(x[c] + 5, y + 5, 175, 35, TextAlign::Left, rows[r][c]);
      else
        p.Text(x[c], y + 5, 170, 35, TextAlign::Right, rows[r][c]);
    }
    p.Line(x0, y + 45, right, y + 45, 1);
    y += 45;
  }
  for (size_t c = 1; c < cols; ++c) p.Line(x[c], top, x[c], y, 1);
  p.Line(x0, top, right, top, 2);
  p.Line(x0, y, right, y, 2);
  p.Line(x0, top, x0, y, 2);
  p.Line(right, top, right, y, 2);
  return p;
}

// --- A document -------------------------------------------------------------------------------

int PrintDocument::PageCount() const {
  switch (kind) {
    case PrintKind::LedgerList: return LedgerPageCount(ledger);
    case PrintKind::Statement:
    case PrintKind::Totals: return PrintRowsPageCount(rows);
    case PrintKind::ItemsByPeriod: return 1;
  }
  return 1;
}

// Builds the page anew on each call and keeps no copy. The period table ignores the page number,
// as it has only one page.
PrintPage PrintDocument::Page(int page, bool inverse) const {
  switch (kind) {
    case PrintKind::LedgerList: return LedgerListPage(ledger, page, inverse);
    case PrintKind::Statement: return StatementPage(title, rows, page, inverse);
    case PrintKind::Totals: return TotalsPage(title, rows, page, inverse);
    case PrintKind::ItemsByPeriod: return ItemsByPeriodPage(title, lines, inverse);
  }
  return PrintPage();
}

// The ledger list and the statement share the last name. For page 2 of 3 they give "データ一覧表(A4縦)
// 2/3ページ".
std::string PrintDocument::Caption(int page) const {
  const char* name = kind == PrintKind::Totals          ? "収支計算書(A4縦) "
                     : kind == PrintKind::ItemsByPeriod ? "入出金品目一覧表(A4横) "
                                                        : "データ一覧表(A4縦) ";
  return name + std::to_string(page) + "/" + std::to_string(PageCount()) + "ページ";
}

}  // namespace sf
