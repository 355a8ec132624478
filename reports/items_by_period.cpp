/*
 * Builds a table of income or expense items against the days or months of one period, with row,
 * column and grand totals, and gives it out as grid text, speech, export and print. The request is
 * checked and turned into a period first; Load then sums the bookings into locals and replaces the
 * table in one go, after which ApplyFilter lists the visible items in shown_. The readings,
 * exports and print lines take their cells from Cell. Move and SetFilter both end in ApplyFilter,
 * whose answer they pass on.
 */
#include "reports/items_by_period.h"

#include <unordered_map>

#include "foundation/errors.h"
#include "foundation/export_text.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

namespace {

constexpr const char* kNoDateMessage = "集計する期間の日付が正しくありません";
constexpr const char* kNoEarlierMessage = "これより前の期間は集計できません";
constexpr const char* kNoLaterMessage = "これより後の期間は集計できません";
constexpr const char* kTooLargeMessage = "合計の金額が大きすぎて集計できません";

// Tags come in threes, income 1 to 3 and expense 4 to 6: tag 5 gives (5 - 1) % 3 = 1, a month. The
// constructor calls this before the tag is checked; a tag out of range gets some type here and is
// then refused by ItemsOpeningPeriod.
ItemsPeriodType TypeOf(int tag) {
  switch ((tag - 1) % 3) {
    case 0: return ItemsPeriodType::Week;
    case 1: return ItemsPeriodType::Month;
    default: return ItemsPeriodType::Year;
  }
}

// A sum that would leave 64 bits is refused, never wrapped.
Amount Add(Amount a, Amount b) {
  Amount out = 0;
  if (__builtin_add_overflow(a, b, &out)) throw ItemsByPeriodError(kTooLargeMessage);
  return out;
}

// The period's first and last day for a table of this type starting at first:
// a week of 7 days, a calendar month, or 12 months. A period running past the
// last date number ends there.
Period PeriodFrom(ItemsPeriodType type, DateNumber first) {
  switch (type) {
    case ItemsPeriodType::Week: {
      // The days left are measured before adding, so AddDays is not asked for a day past the last
      // date number. With 6 left the week just fits; with 3 it ends after 4 days.
      const int left = DayDifference(first, kLastDateNumber);
      return {first, left < 6 ? kLastDateNumber : AddDays(first, 6)};
    }
    case ItemsPeriodType::Month: return {first, MonthsPeriodEnd(first, 1)};
    default: return {first, MonthsPeriodEnd(first, 12)};
  }
}

// A CSV field: bare unless it holds a comma or a double quote; empty as "".
std::string CsvField(const std::string& v) {
  if (v.empty()) return "\"\"";
  if (v.find(',') != std::string::npos || v.find('"') != std::string::npos) return CsvQuoted(v);
  return v;
}

}  // namespace

Period ItemsOpeningPeriod(const ItemsByPeriodRequest& r) {
  if (r.tag < 1 || r.tag > 6) throw ItemsByPeriodError("一覧表の種類が正しくありません");
  if (!IsRealDate(r.displayedStart)) throw ItemsByPeriodError(kNoDateMessage);
  const ItemsPeriodType type = TypeOf(r.tag);
  try {
    // With firstMonth 4 a displayed 20240215 gives 20240401: only the year is taken from the
    // displayed day, so the start may fall after it.
    if (type == ItemsPeriodType::Year) {
      // Day 1 of the first month in the displayed day's calendar year; not limited.
      const DateNumber first = DateNumberYear(r.displayedStart) * 10000 + r.firstMonth * 100 + 1;
      // Stops a firstMonth outside 1 to 12, which would make a number such as 20241301.
      if (!IsRealDate(first)) throw ItemsByPeriodError(kNoDateMessage);
      return PeriodFrom(type, first);
    }
    const int kind = type == ItemsPeriodType::Week ? kViewWeek : kViewMonth;
    return ClampToRestriction(kind, r.displayedStart, true, r.weekStart, r.firstMonth, r.restriction);
  } catch (const ConversionError&) {
    throw ItemsByPeriodError(kNoDateMessage);
  }
}

ItemsByPeriodTable::ItemsByPeriodTable(CashBookDb& db, const Catalogue& catalogue,
                                       const LabelDefinitions& labels, const ItemsByPeriodRequest& request)
    : tag_(request.tag), type_(TypeOf(request.tag)), income_(request.tag <= 3) {
  const Period p = ItemsOpeningPeriod(request);
  itemLabel_ = labels.Label("hinmoku");
  sideLabel_ = labels.Label(income_ ? "kari" : "kasi");
  const int bun = income_ ? kClassIncome : kClassExpense;
  for (const KamokuType& k : catalogue.Items())
    if (k.bun == bun) items_.push_back({k.id, k.name, {}, 0});
  Load(db, p);
}

// The new values are built in locals, so an exception from a date, the statement or Add leaves the
// table on its previous period. The answer is that of ApplyFilter: false when the filter had to be
// switched off.
bool ItemsByPeriodTable::Load(CashBookDb& db, const Period& p) {
  if (!IsRealDate(p.start) || !IsRealDate(p.end) || p.start > p.end) throw ItemsByPeriodError(kNoDateMessage);
  std::vector<int> keys;
  std::vector<std::string> headers{itemLabel_};
  if (type_ == ItemsPeriodType::Year) {
    int y = p.start / 10000, m = p.start / 100 % 100;
    // Keys are year and month, 202404 for April 2024. The second test ends the columns early when
    // the last date number cut the period short.
    for (int i = 0; i < 12 && y * 100 + m <= YearMonthOf(p.end); ++i) {
      keys.push_back(y * 100 + m);
      headers.push_back(MonthCaption(y * 10000 + m * 100 + 1));
      if (++m > 12) m = 1, ++y;
    }
  } else {
    // The test for the end sits inside the loop, ahead of the step, because p.end may be the last
    // date number and AddDays would go past it.
    for (DateNumber d = p.start;; d = AddDays(d, 1)) {
      keys.push_back(d);
      headers.push_back(ShortDateText(d) + "(" + WeekdayName(d) + ")");
      if (d >= p.end) break;
    }
  }
  headers.push_back(itemLabel_ + "合計");
  headers.push_back("");

  // Keys have the form of the statement's first column, yyyymm or yyyymmdd, so a sum finds its
  // column by number.
  std::unordered_map<int, size_t> column;
  for (size_t c = 0; c < keys.size(); ++c) column[keys[c]] = c;
  const bool year = type_ == ItemsPeriodType::Year;
  const int low = income_ ? 1001 : 2001, high = income_ ? 2000 : 3000;
  std::vector<ItemRow> items = items_;
  std::vector<Amount> columnTotals(keys.size(), 0);
  Amount grand = 0;
  Statement st = db.Prepare(year ? kItemMonthSumsSql : kItemDaySumsSql);
  for (ItemRow& row : items) {
    row.amounts.assign(keys.size(), 0);
    row.total = 0;
    // Such a row stays in the table with zero amounts, and no query is run for it.
    if (row.id < low || row.id > high) continue;  // only ids of the class's range are booked as such
    st.Bind({row.id, year ? YearMonthOf(p.start) : p.start, year ? YearMonthOf(p.end) : p.end});
    while (st.Step()) {
      auto it = column.find(static_cast<int>(st.Int(0)));
      if (it == column.end()) continue;  // a date number that is no day of the period
      Amount& cell = row.amounts[it->second];
      cell = Add(cell, st.Int(income_ ? 2 : 1));
    }
    for (size_t c = 0; c < keys.size(); ++c) {
      row.total = Add(row.total, row.amounts[c]);
      columnTotals[c] = Add(columnTotals[c], row.amounts[c]);
    }
  }
  // Summed over the items whether shown or not, so the total row does not change with the filter.
  for (Amount a : columnTotals) grand = Add(grand, a);

  // keys_, headers_ and the amounts share column positions and must be replaced together; shown_
  // holds indexes into items_, so ApplyFilter has to follow.
  period_ = p;
  keys_ = std::move(keys);
  headers_ = std::move(headers);
  items_ = std::move(items);
  columnTotals_ = std::move(columnTotals);
  grandTotal_ = grand;
  return ApplyFilter();
}

bool ItemsByPeriodTable::ApplyFilter() {
  shown_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    bool any = false;
    // Looks at the single amounts, not the total: an item with 500 and -500 totals 0 but stays
    // visible.
    for (Amount a : items_[i].amounts) any = any || a != 0;
    if (!filter_ || any) shown_.push_back(static_cast<int>(i));
  }
  if (!filter_ || !shown_.empty()) return true;
  // A filter that would leave no row is switched off and the list filled again; false tells the
  // caller so. The second call returns at the test above, so it goes no deeper.
  filter_ = false;
  return ApplyFilter(), false;
}

bool ItemsByPeriodTable::Move(CashBookDb& db, int step) {
  Period p;
  try {
    // step counts periods, negative for earlier: -1 in a week table goes back 7 days, in a year
    // table 12 months. period_ is left alone until Load has its sums.
    const DateNumber first = type_ == ItemsPeriodType::Week    ? AddDays(period_.start, 7 * step)
                             : type_ == ItemsPeriodType::Month ? AddMonths(period_.start, step)
                                                               : AddMonths(period_.start, 12 * step);
    p = PeriodFrom(type_, first);
  } catch (const ConversionError&) {
    throw ItemsByPeriodError(step < 0 ? kNoEarlierMessage : kNoLaterMessage);
  }
  return Load(db, p);
}

bool ItemsByPeriodTable::SetFilter(bool on) {
  filter_ = on;
  return ApplyFilter();
}

// --- texts ----------------------------------------------------------------------------

std::string ItemsByPeriodTable::TitleText() const {
  static const char* const words[] = {"週間", "月間", "年間"};
  return std::string(words[static_cast<int>(type_) - 1]) + " " + sideLabel_ + "一覧表";
}

std::string ItemsByPeriodTable::PeriodText() const {
  const DateNumber s = period_.start, e = period_.end;
  if (type_ == ItemsPeriodType::Year) return MonthCaption(s) + "～" + MonthCaption(e);
  std::string out = type_ == ItemsPeriodType::Week ? WeekOfMonthCaption(s) : std::string();
  return out + DateCaption(s, "年月日") + WeekdayName(s) + "曜 ～ " + DateCaption(e, "年月日") + WeekdayName(e) +
         "曜 ";
}

std::string ItemsByPeriodTable::WindowCaption() const {
  return TitleText() + " " + PeriodText() + " - " + std::string(kProductTitle);
}

// --- grid -----------------------------------------------------------------------------

std::string ItemsByPeriodTable::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
  if (row == 0) return headers_[static_cast<size_t>(col)];
  const int n = DateColumns();
  if (row == RowCount() - 1) {
    if (col == 0) return "合計";
    if (col <= n) return AmountText(columnTotals_[static_cast<size_t>(col - 1)], true);
    return col == n + 1 ? AmountText(grandTotal_, true) : std::string();
  }
  // Two lookups: grid row 1 is shown_[0], which gives the index in items_. Without the filter the
  // two orders agree; with it, items may be missing in between.
  const ItemRow& r = items_[static_cast<size_t>(shown_[static_cast<size_t>(row - 1)])];
  if (col == 0) return r.name;
  if (col <= n) return AmountText(r.amounts[static_cast<size_t>(col - 1)], false);
  return col == n + 1 ? AmountText(r.total, true) : std::to_string(r.id);
}

// --- readings ---------------------------------------------------------------------------

std::string ItemsByPeriodTable::SpokenHeading(int col, bool simpleReading) const {
  const std::string& h = headers_[static_cast<size_t>(col)];
  if (col == 0 || col == TotalColumn() || type_ == ItemsPeriodType::Year) return h;
  return SpokenDate(h, simpleReading);
}

std::string ItemsByPeriodTable::RowReading(int row, int fromCol, bool simpleReading) const {
  std::string out;
  // Ends at the total, so the id column is not spoken. Item name and total are read even when
  // blank, through BlankWord; date columns are passed over when empty.
  for (int c = std::max(fromCol, 0); c <= TotalColumn(); ++c) {
    const std::string cell = Cell(c, row);
    if (c == 0 || c == TotalColumn()) {
      out += " " + headers_[static_cast<size_t>(c)] + " " + BlankWord(cell);
    } else if (!cell.empty()) {
      out += " " + SpokenHeading(c, simpleReading) + " " + cell;
    }
  }
  return out;
}

std::string ItemsByPeriodTable::PeriodAnnouncement(int row, int fromCol, bool simpleReading) const {
  return TitleText() + " " + PeriodText() + RowReading(row, fromCol, simpleReading);
}

ItemsByPeriodTable::GridStep ItemsByPeriodTable::UpDown(int col, int row, bool down, bool simpleReading) const {
  const int last = RowCount() - 1;
  GridStep s{col, row, {}};
  std::string edge;
  if (down) {
    if (row >= last) edge = kLowerEdgeWord, s.row = last;
    else s.row = row + 1;
  } else {
    if (row <= 1) edge = kUpperEdgeWord, s.row = 1;
    else s.row = row - 1;
  }
  s.text = edge + " " + RowReading(s.row, col, simpleReading);
  return s;
}

ItemsByPeriodTable::GridStep ItemsByPeriodTable::LeftRight(int col, int row, bool right, bool simpleReading) const {
  GridStep s{col, row, {}};
  std::string edge;
  if (right) {
    // The total column is the right edge, so the cursor does not reach the id column.
    if (col >= TotalColumn()) edge = kRightEdgeWord, s.col = TotalColumn();
    else s.col = col + 1;
  } else {
    if (col <= 0) edge = kLeftEdgeWord, s.col = 0;
    else s.col = col - 1;
  }
  s.text = edge + SpokenHeading(s.col, simpleReading) + " " + BlankWord(Cell(s.col, row));
  return s;
}

ItemsByPeriodTable::GridStep ItemsByPeriodTable::Home(int row) const {
  return {0, row, std::string(kLeftEdgeWord) + headers_[0] + " " + BlankWord(Cell(0, row))};
}

ItemsByPeriodTable::GridStep ItemsByPeriodTable::End(int row) const {
  const int c = TotalColumn();
  return {c, row, std::string(kRightEdgeWord) + headers_[static_cast<size_t>(c)] + " " + BlankWord(Cell(c, row))};
}

// --- export and print ---------------------------------------------------------------------

std::vector<std::string> ItemsByPeriodTable::CsvLines() const {
  const std::string commas(static_cast<size_t>(DateColumns()), ',');
  std::vector<std::string> lines{TitleText() + commas, PeriodText() + commas, ""};
  for (int r = 0; r < RowCount(); ++r) {
    std::string line;
    for (int c = 0; c <= TotalColumn(); ++c) line += (c ? "," : "") + CsvField(Cell(c, r));
    lines.push_back(line);
  }
  lines.push_back("");  // the file ends with an empty line
  return lines;
}

std::vector<std::string> ItemsByPeriodTable::TextLines() const {
  std::vector<std::string> lines{TitleText(), PeriodText()};
  for (int r = 0; r < RowCount(); ++r) {
    std::string line = FixedField(Cell(0, r), 20, 0);
    for (int c = 1; c <= TotalColumn(); ++c) line += FixedField(Cell(c, r), 13, 2);
    lines.push_back(line);
  }
  return lines;
}

ExportDocument ItemsByPeriodTable::ExportDocumentOf() const {
  ExportTable table;
  table.caption = TitleText() + " " + PeriodText();
  for (int c = 0; c <= TotalColumn(); ++c) {
    table.headers.push_back(Cell(c, 0));
    table.numeric.push_back(c > 0);
  }
  table.rowHeader = 0;  // the item name, or 合計 on the total row
  for (int r = 1; r < RowCount(); ++r) {
    ExportRow row;
    row.total = r == RowCount() - 1;
    for (int c = 0; c <= TotalColumn(); ++c) row.cells.push_back({Cell(c, r)});
    table.rows.push_back(std::move(row));
  }
  return {{}, {std::move(table)}};
}

bool ItemsByPeriodTable::PrintDocumentOf(PrintDocument& document) const {
  // On false document is left as it was, so the caller has to look at the answer.
  if (type_ == ItemsPeriodType::Month) return false;  // a month is many sheets wide
  PrintDocument d;
  d.kind = PrintKind::ItemsByPeriod;
  d.title = SplitPrintTitle(TitleText() + ",期間 " + PeriodText());
  for (int r = 0; r < RowCount(); ++r) {
    // Each line starts with its break, so the text opens with an empty line. Cells are parted by a
    // bar, and the id column is left out.
    d.lines += "\r\n";
    for (int c = 0; c <= TotalColumn(); ++c) d.lines += (c ? "|" : "") + Cell(c, r);
  }
  document = std::move(d);
  return true;
}

}  // namespace sf
