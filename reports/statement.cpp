/*
 * Turns the cash book's stored daily and monthly sums for a date range into a statement grid, and
 * that grid into speech, export lines, a table and a print document. ComputeStatementFigures reads
 * the database, BuildStatementGrid joins its figures with the catalogue and the labels, and the
 * functions after it work on the finished grid alone. They tell item rows, class totals and the
 * difference apart by the code in a row's last cell, so codes and merges must stay in step with
 * the rows.
 */
#include "reports/statement.h"

#include <algorithm>

#include "foundation/errors.h"
#include "foundation/product.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

namespace {

const char* const kOverflowText = "金額の合計が大きすぎるため集計できません";

// The built-in reports an overflow, where plain signed addition would be undefined.
Amount Add(Amount a, Amount b) {
  Amount out = 0;
  if (__builtin_add_overflow(a, b, &out)) throw StatementError(kOverflowText);
  return out;
}

Amount Sub(Amount a, Amount b) {
  Amount out = 0;
  if (__builtin_sub_overflow(a, b, &out)) throw StatementError(kOverflowText);
  return out;
}

std::string Money(Amount a) { return AmountText(a, true); }

std::string DayText(DateNumber d) { return DateCaption(d, "年月日") + WeekdayName(d) + "曜 "; }

std::string RangeText(DateNumber first, DateNumber last) { return DayText(first) + "～ " + DayText(last); }

// An item code is a number from 100 to 399, the class digit followed by a two-digit group: "205"
// passes, "999" and "1000" do not. Text that std::stol cannot read counts as no item.
bool IsItemCode(const std::string& code) {
  if (code.empty() || code == "0") return false;
  try {
    const long v = std::stol(code);
    return v >= 100 && v <= 399;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The days of partial months from the daily sums, whole months from the monthly
// ones; each item by its primary key.
const char* const kStatementDaySql[2] = {
    "SELECT KasiSum FROM HiSyukeiTable WHERE Kamokuid=?1 AND Hizuke BETWEEN ?2 AND ?3",
    "SELECT KariSum FROM HiSyukeiTable WHERE Kamokuid=?1 AND Hizuke BETWEEN ?2 AND ?3"};
// The upper month is left out here, while BETWEEN in the daily statements takes in both days. The
// index is the side ComputeStatementFigures loops over, so the order of the two strings matters.
const char* const kStatementMonthSql[2] = {
    "SELECT KasiSum FROM TukiSyukeiTable WHERE Kamokuid=?1 AND Nengetu>=?2 AND Nengetu<?3",
    "SELECT KariSum FROM TukiSyukeiTable WHERE Kamokuid=?1 AND Nengetu>=?2 AND Nengetu<?3"};
// Only asked when a class's sums are all 0 (entries of 0 yen, or amounts that
// cancel): is there an entry on the class's side at all?
const char* const kStatementSideExistsSql[2] = {
    "SELECT EXISTS(SELECT 1 FROM SiwakeTable INDEXED BY SiwakeKasiHizuke"
    " WHERE Kasiid=?1 AND Hizuke BETWEEN ?2 AND ?3)",
    "SELECT EXISTS(SELECT 1 FROM SiwakeTable INDEXED BY SiwakeKariHizuke"
    " WHERE Kariid=?1 AND Hizuke BETWEEN ?2 AND ?3)"};

// --- the range ---------------------------------------------------------------------------

std::string StatementRangeProblem(int kind, DateNumber first, DateNumber last) {
  if (kind < kStatementPeriod || kind > kStatementYear) return "集計の種類が正しくありません";
  if (!IsRealDate(first)) return "開始日が日付ではありません";
  if (kind != kStatementPeriod) return "";
  if (!IsRealDate(last)) return "終了日が日付ではありません";
  if (first > last) return "開始日が終了日より後になっています";
  return "";
}

// The last day is derived from the moved first day: a week from 20250303 with steps 1 runs from
// 20250310 to 20250316. A freely chosen period has no length to step by and gives nothing, as does
// a date function that throws.
std::optional<Period> StatementMove(int kind, DateNumber first, int steps) {
  try {
    Period p;
    switch (kind) {
      case kStatementDay:
        p.start = AddDays(first, steps);
        p.end = p.start;
        break;
      case kStatementWeek:
        p.start = AddDays(first, 7 * steps);
        p.end = AddDays(p.start, 6);
        break;
      case kStatementMonth:
        p.start = AddMonths(first, steps);
        p.end = MonthsPeriodEnd(p.start, 1);
        break;
      case kStatementYear:
        p.start = AddMonths(first, 12 * steps);
        p.end = MonthsPeriodEnd(p.start, 12);
        break;
      default:
        return std::nullopt;
    }
    if (!IsRealDate(p.start) || !IsRealDate(p.end)) return std::nullopt;
    return p;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string StatementTitle(const LabelDefinitions& labels, int kind) {
  static const char* const words[] = {" 期間指定", "日間", "週間", "月間", "年間"};
  // The words follow the order of StatementKind; the clamp keeps an unknown kind inside the array.
  const int k = std::clamp(kind, 0, 4);
  return labels.Label("kari") + labels.Label("kasi") + "計算書 " + words[k] + "集計";
}

std::string StatementPeriodText(int kind, DateNumber first, DateNumber last) {
  switch (kind) {
    case kStatementDay: return DayText(first);
    case kStatementWeek: return WeekOfMonthCaption(first) + " " + RangeText(first, last);
    case kStatementYear: return MonthCaption(first) + " ～ " + MonthCaption(last);
    default: return RangeText(first, last);
  }
}

std::string StatementCaption(const std::string& title, const std::string& periodText, int kind) {
  return title + (kind == kStatementPeriod ? "　" : " ") + periodText + " - " + std::string(kProductTitle);
}

// --- the figures ---------------------------------------------------------------------------

Amount StatementFigures::Item(int id) const {
  auto it = items.find(id);
  return it == items.end() ? 0 : it->second;
}

Amount StatementFigures::Group(int bun, int group) const {
  auto it = groups.find({bun, group});
  return it == groups.end() ? 0 : it->second;
}

// Splits the range into at most three spans, sums each item over them, then settles whether each
// class has rows. A reversed range gives empty figures with neither class present, not an error.
StatementFigures ComputeStatementFigures(CashBookDb& db, const Catalogue& catalogue, DateNumber first,
                                         DateNumber last) {
  StatementFigures f;
  if (first > last) return f;
  // Whole months: from first's month (or the next when first is not its day 1)
  // up to the month before the day after last.
  int firstMonth = first / 100;
  int endMonth = firstMonth;  // exclusive; equal: days only
  try {
    // The step goes through a real date so that December rolls over: 202412 becomes 202501, not
    // 202413.
    if (first % 100 != 1) firstMonth = AddMonths(first / 100 * 100 + 1, 1) / 100;
    endMonth = last % 100 == DaysInMonthOf(DateNumberToDate(last)) ? AddMonths(last / 100 * 100 + 1, 1) / 100
                                                                    : last / 100;
  } catch (const std::exception&) {
    endMonth = firstMonth;  // at the calendar's end: every day from the daily sums
  }
  struct Span {
    bool months;
    std::int64_t from, to;
  };
  // For example 20250115 to 20250410 gives firstMonth 202502 and endMonth 202504: days 20250115 to
  // 20250200, months 202502 and 202503, then days 20250400 to 20250410.
  std::vector<Span> spans;
  // endMonth can even be the smaller one: 20250110 to 20250120 lies inside one month and gives
  // 202502 and 202501.
  if (endMonth <= firstMonth) {
    spans.push_back({false, first, last});
  } else {
    // Day 00 is above every day of the month before and below every day of its own month, so it
    // marks the boundary without the month's length being known.
    if (first % 100 != 1) spans.push_back({false, first, std::int64_t{firstMonth} * 100});
    spans.push_back({true, firstMonth, endMonth});
    // Not needed when last ends a month: 20250430 gives endMonth 202505, and 20250501 is past
    // last.
    if (std::int64_t{endMonth} * 100 + 1 <= last) spans.push_back({false, std::int64_t{endMonth} * 100, last});
  }

  for (int side = 0; side < 2; ++side) {
    const int bun = side == 0 ? kClassIncome : kClassExpense;
    bool& present = side == 0 ? f.incomePresent : f.expensePresent;
    for (const KamokuType& item : catalogue.Items()) {
      if (item.bun != bun) continue;
      Amount total = 0;
      for (const Span& s : spans) {
        Statement st = db.Prepare(s.months ? kStatementMonthSql[side] : kStatementDaySql[side]);
        st.Bind({item.id, static_cast<long long>(s.from), static_cast<long long>(s.to)});
        while (st.Step()) total = Add(total, st.Int(0));
      }
      if (total != 0) present = true;
      f.items[item.id] = total;
      Amount& group = f.groups[{bun, item.group}];
      group = Add(group, total);
    }
    if (present) continue;
    for (const KamokuType& item : catalogue.Items()) {
      if (item.bun != bun) continue;
      if (db.QueryInt(kStatementSideExistsSql[side], {item.id, first, last}).value_or(0) != 0) {
        present = true;
        break;
      }
    }
  }
  return f;
}

// --- the grid ------------------------------------------------------------------------------

const std::string& StatementGrid::Cell(int col, int row) const {
  // A shared empty string lets a position outside the grid still return a reference, so callers
  // need not check bounds first.
  static const std::string none;
  if (row < 0 || row >= RowCount() || col < 0) return none;
  const auto& r = rows[static_cast<size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)] : none;
}

int StatementGrid::BaseRow(int col, int row) const {
  // The merges BuildStatementGrid makes do not overlap, so the first hit is the only one.
  for (const GridMerge& m : merges)
    if (col >= m.col && col < m.col + m.colSpan && row >= m.row && row < m.row + m.rowSpan) return m.row;
  return row;
}

bool StatementGrid::IsClassTotal(int row) const { return row > 0 && Cell(5, row) == kClassTotalCode; }
bool StatementGrid::IsDifference(int row) const { return row > 0 && Cell(5, row) == kDifferenceCode; }

// Writes the header, each present class's items in catalogue order with its total, and last the
// difference; merges for repeated cells are then worked out from the finished rows. With no class
// present the header and the difference remain, so row 1 exists in any case.
StatementGrid BuildStatementGrid(const StatementFigures& figures, const Catalogue& catalogue,
                                 const LabelDefinitions& labels, bool amountFilter) {
  StatementGrid g;
  const std::string group = labels.Label("group");
  g.rows.push_back({"種別", group + "名", group + "合計", labels.Label("hinmoku") + "名", "金額", ""});
  const std::string classLabel[2] = {labels.Label("kari"), labels.Label("kasi")};
  Amount classTotal[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    if (!(side == 0 ? figures.incomePresent : figures.expensePresent)) continue;
    const int bun = side == 0 ? kClassIncome : kClassExpense;
    const auto& groups = catalogue.Groups(bun);
    for (const KamokuType& item : catalogue.Items()) {
      if (item.bun != bun) continue;
      const Amount total = figures.Item(item.id);
      // The filter drops negative totals as well as 0, and dropped items are not in the class
      // total. A class that loses all its item rows this way still keeps its total row.
      if (amountFilter && total <= 0) continue;
      classTotal[side] = Add(classTotal[side], total);
      // The first group's name stays when the item's group number is not in the list; with no
      // groups at all the name is blank.
      std::string groupName = groups.empty() ? std::string() : groups.front().name;
      for (const GruopType& gr : groups)
        if (gr.groupId == item.group) {
          groupName = gr.name;
          break;
        }
      // The group's total is repeated on each of its rows, and the merges below show it once.
      // Class 2 with group 5 gets the code "205".
      g.rows.push_back({classLabel[side], groupName, Money(figures.Group(bun, item.group)), item.name,
                        Money(total), std::to_string(bun) + ZeroPad(item.group, 2)});
    }
    g.rows.push_back({classLabel[side] + "合計", "", "", Money(classTotal[side]), "", kClassTotalCode});
    // The label covers columns 0 to 2 and the total covers 3 and 4, so the total must be read from
    // column 3.
    g.merges.push_back({0, g.LastRow(), 3, 1});
    g.merges.push_back({3, g.LastRow(), 2, 1});
  }
  g.incomeTotal = classTotal[0];
  g.expenseTotal = classTotal[1];
  const Amount difference = Sub(classTotal[0], classTotal[1]);
  g.rows.push_back({classLabel[0] + "合計" + Money(classTotal[0]) + " - " + classLabel[1] + "合計" +
                        Money(classTotal[1]) + "= 差額 " + Money(difference),
                    "", "", "", "", kDifferenceCode});
  g.merges.push_back({0, g.LastRow(), 5, 1});

  // Runs of item rows: one group's name and total, one class's label.
  const int last = g.LastRow();
  for (int r = 1; r < last;) {
    if (g.IsClassTotal(r)) {
      ++r;
      continue;
    }
    int end = r;
    while (end < last && !g.IsClassTotal(end)) ++end;
    if (end - r > 1) g.merges.push_back({0, r, 1, end - r});
    // Only neighbouring rows with the same code are joined. Codes "101", "101", "102" in rows 1 to
    // 3 give column 0 one merge over all three rows and columns 1 and 2 one each over rows 1 and
    // 2; row 3 needs none there.
    for (int s = r; s < end;) {
      int e = s;
      while (e < end && g.Cell(5, e) == g.Cell(5, s)) ++e;
      if (e - s > 1) {
        g.merges.push_back({1, s, 1, e - s});
        g.merges.push_back({2, s, 1, e - s});
      }
      s = e;
    }
    r = end;
  }
  return g;
}

int StatementCellAlignment(const StatementGrid& grid, int col, int row) {
  const std::string& code = grid.Cell(5, row);
  if (row == 0 || code.empty() || code == "0") return 1;
  if (IsItemCode(code)) return col == 0 ? 1 : (col == 2 || col == 4) ? 2 : 0;
  if (code == kClassTotalCode) return col <= 2 ? 1 : 2;
  return 1;
}

// --- reading -------------------------------------------------------------------------------

std::string StatementRowReading(const StatementGrid& g, int row, int col) {
  if (g.IsClassTotal(row)) return g.Cell(0, row) + " " + g.Cell(3, row);
  if (g.IsDifference(row)) return g.Cell(0, row);
  auto hc = [&](int c) { return g.Cell(c, 0) + " " + g.Cell(c, row); };
  switch (col) {
    case 1: return hc(1) + " " + hc(2);
    case 3: return hc(3) + " " + hc(4);
    case 2: return hc(2);
    case 4: return hc(4);
    default: return hc(0);
  }
}

std::string StatementOpeningText(const StatementGrid& grid, const std::string& caption) {
  return caption + " " + StatementRowReading(grid, 1, 0);
}

// Moves to the nearest row whose key cell differs, so a merged block is one step. With group A in
// rows 1 and 2 and B in rows 3 and 4, column 1 goes down from 1 to 3; going up from 3 finds row 2,
// and BaseRow brings it to 1. When no row differs the cursor stays and its row is read again.
GridMove StatementUpDown(const StatementGrid& g, int row, int col, bool down) {
  GridMove m{row, col, {}};
  if (!down && row <= 1) {
    m.newRow = 1;
    m.text = std::string(kUpperEdgeWord) + " " + StatementRowReading(g, 1, col);
    return m;
  }
  if (down && row >= g.LastRow()) {
    m.newRow = g.LastRow();
    m.text = std::string(kLowerEdgeWord) + " " + StatementRowReading(g, m.newRow, col);
    return m;
  }
  // The key cell: the current column's, or for a total the name to its left.
  const int key = (col == 2 || col == 4) ? col - 1 : col;
  const std::string& current = g.Cell(key, row);
  if (down) {
    for (int r = row + 1; r <= g.LastRow(); ++r)
      if (g.Cell(key, r) != current) {
        m.newRow = r;
        break;
      }
  } else {
    for (int r = row - 1; r >= 1; --r)
      if (g.Cell(key, r) != current) {
        m.newRow = g.BaseRow(col, r);  // the grid stands on a merged cell's first row
        break;
      }
  }
  m.text = " " + StatementRowReading(g, m.newRow, col);
  return m;
}

GridMove StatementLeftRight(const StatementGrid& g, int row, int col, bool right) {
  GridMove m{row, col, {}};
  const std::string edge(right ? kRightEdgeWord : kLeftEdgeWord);
  // The difference is one cell over all columns, so both directions are an edge and the cursor
  // keeps its column.
  if (g.IsDifference(row)) {
    m.text = edge + g.Cell(0, row);
    return m;
  }
  if (g.IsClassTotal(row)) {
    const std::string text = g.Cell(0, row) + " " + g.Cell(3, row);
    // Columns 0 and 1 count as the left edge and 2 to 4 as the right one; other moves shift one
    // column and speak the same text without the edge word.
    if ((!right && col <= 1) || (right && col >= 2)) {
      m.text = edge + text;
    } else {
      m.newCol = col + (right ? 1 : -1);
      m.text = text;
    }
    return m;
  }
  if ((!right && col <= 0) || (right && col >= 4)) {
    m.text = edge + g.Cell(col, 0) + " " + g.Cell(col, row);
    return m;
  }
  m.newCol = col + (right ? 1 : -1);
  m.text = g.Cell(m.newCol, 0) + " " + g.Cell(m.newCol, row);
  return m;
}

GridMove StatementHome(const StatementGrid& g, int row) {
  return {row, 0, std::string(kLeftEdgeWord) + g.Cell(0, 0) + " " + g.Cell(0, row)};
}

GridMove StatementEnd(const StatementGrid& g, int row) {
  return {row, 4, std::string(kRightEdgeWord) + g.Cell(4, 0) + " " + g.Cell(4, row)};
}

// --- export and print ----------------------------------------------------------------------

std::vector<std::string> StatementExportLines(const StatementGrid& g, const std::string& title,
                                              const std::string& periodText, ExportKind kind) {
  std::vector<std::string> lines{title, periodText};
  const bool csv = kind == ExportKind::Csv;
  auto csvLine = [](std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : ",") + CsvQuoted(f);
    return line;
  };
  auto F = [&](int col, int row, int width, int align) { return FixedField(g.Cell(col, row), width, align); };
  std::string previousGroup;
  for (int r = 0; r <= g.LastRow(); ++r) {
    const std::string& group = g.Cell(1, r);
    if (r == 0) {
      previousGroup.clear();
      lines.push_back(csv ? csvLine({g.Cell(0, 0), g.Cell(1, 0), g.Cell(2, 0), g.Cell(3, 0), g.Cell(4, 0)})
                          : F(0, 0, 8, 1) + F(1, 0, 13, 1) + F(2, 0, 13, 1) + F(3, 0, 17, 1) + F(4, 0, 13, 1));
    } else if (r == g.LastRow()) {
      previousGroup.clear();
      lines.push_back(g.Cell(0, r));
    } else if (group.find("合計") != std::string::npos) {
      lines.push_back(csv ? csvLine({g.Cell(0, r), "", "", "", g.Cell(4, r)}) : F(0, r, 20, 1) + F(4, r, 41, 2));
    } else if (group != previousGroup || g.IsClassTotal(r)) {
      // A class total has an empty group name, so storing it here makes the next class write its
      // group again even when both classes use the same name.
      previousGroup = group;
      lines.push_back(csv ? csvLine({g.Cell(0, r), g.Cell(1, r), g.Cell(2, r), g.Cell(3, r), g.Cell(4, r)})
                          : F(0, r, 8, 0) + F(1, r, 13, 1) + F(2, r, 13, 2) + " " + F(3, r, 17, 0) +
                                F(4, r, 13, 2));
    } else {
      // Further rows of a group leave its name and total blank; in CSV the empty fields keep the
      // later columns in place.
      lines.push_back(csv ? csvLine({g.Cell(0, r), "", "", g.Cell(3, r), g.Cell(4, r)})
                          : F(0, r, 32, 0) + F(3, r, 17, 0) + F(4, r, 12, 2));
    }
  }
  return lines;
}

ExportDocument StatementExportDocument(const StatementGrid& g, const std::string& title,
                                      const std::string& periodText) {
  ExportTable table;
  table.caption = title + " " + periodText;
  for (int c = 0; c < 5; ++c) table.headers.push_back(g.Cell(c, 0));
  table.numeric = {false, false, true, false, true};  // the group total and the amount
  table.rowHeader = 3;                                 // the item name
  // The rows a merged cell of the screen covers below its first row.
  auto rowSpan = [&](int col, int row) {
    for (const GridMerge& m : g.merges)
      if (m.col == col && m.row == row && m.colSpan == 1) return m.rowSpan;
    return 1;
  };
  for (int r = 1; r <= g.LastRow(); ++r) {
    ExportRow row;
    if (g.IsDifference(r)) {
      row = {{{g.Cell(0, r), 5, 1, ExportCell::Align::Text}}, true};
    } else if (g.IsClassTotal(r)) {
      // The label heads the row up to the item names; the total stands under 金額.
      row = {{{g.Cell(0, r), 4, 1, ExportCell::Align::Text}, {g.Cell(3, r), 1, 1, ExportCell::Align::Number}}, true};
    } else {
      // The class and the group stand once over their rows, as on screen.
      for (int c = 0; c < 5; ++c) {
        // A cell covered by a merge from above must be left out: the rowspan already fills its
        // place, and another cell would push the row to the right.
        if (c < 3 && g.BaseRow(c, r) != r) continue;
        row.cells.push_back({g.Cell(c, r), 1, c < 3 ? rowSpan(c, r) : 1});
      }
    }
    table.rows.push_back(std::move(row));
  }
  return {{}, {std::move(table)}};
}

PrintDocument StatementPrintDocument(const StatementGrid& grid, const std::string& title,
                                     const std::string& periodText) {
  PrintDocument doc;
  doc.kind = PrintKind::Statement;
  // The split is at the first comma, so a comma inside title would move the rest of it to the
  // second line.
  doc.title = SplitPrintTitle(title + ",期間 " + periodText);
  doc.rows = StatementPrintRows(grid.rows);
  return doc;
}

}  // namespace sf
