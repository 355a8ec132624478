/*
 * Lays out one period's ledger as rows and columns and produces each cell's text on request.
 * BuildLedgerGrid fixes the layout once: column keys, titles, special row positions, row count and
 * merged spans. Cell, Alignment and the balance functions then compare a row with those positions
 * and fetch entry data from the shared LedgerRows. Selection marks are kept as one "all marked"
 * flag plus a set of exceptions by entry id, so marking everything touches no rows. A newly built
 * grid starts without marks.
 */
#include "ledger/ledger_grid.h"

#include <algorithm>

#include "foundation/text.h"
#include "storage/settings.h"

namespace sf {

namespace {

std::string RunningNumber(int k) { return std::to_string(k); }

// Maps a column key to the entry's text. A key not listed, "no" among them, gives an empty string;
// Cell makes the running number itself.
std::string EntryCell(const std::string& key, const ItiranType& row, Amount balance) {
  if (key == "hizuke") return LedgerDateCell(row.date);
  if (key == "hinmoku") return row.otherItemName;
  if (key == "tekiyo") return row.description;
  if (key == "kari") return row.depositText;
  if (key == "kasi") return row.withdrawalText;
  if (key == "kingaku") return AmountText(row.amount, true);
  if (key == "zan") return AmountText(balance, true);
  return {};
}

}  // namespace

std::string LedgerDateCell(DateNumber d) {
  if (d == 0) return {};
  if (!IsRealDate(d)) return std::to_string(d);
  return ShortDateText(d) + "(" + WeekdayName(d) + ")";
}

// The day view drops hizuke, so a column's index depends on the view; look it up with ColumnOf
// instead of assuming a position.
std::string LedgerColumnKeys(int item, int viewKind) {
  const bool account = item <= 1000;
  if (viewKind == kViewDay)
    return account ? "no,hinmoku,tekiyo,kari,kasi,zan" : "no,hinmoku,tekiyo,kingaku,zan";
  return account ? "no,hizuke,hinmoku,tekiyo,kari,kasi,zan" : "no,hizuke,hinmoku,tekiyo,kingaku,zan";
}

// Field counts from 1, so view kind 3 picks 月 and gives "本月集計".
std::string TotalsLabel(int viewKind) { return "本" + Field("日,週,月,年", viewKind) + "集計"; }

// Builds the whole line anew through Cell on each call, so keep the result when several cells of
// one row are needed.
std::vector<std::string> LedgerGrid::Rows::operator[](int row) const {
  std::vector<std::string> line;
  line.reserve(static_cast<size_t>(g_->ColCount()));
  for (int c = 0; c < g_->ColCount(); ++c) line.push_back(g_->Cell(c, row));
  return line;
}

size_t LedgerGrid::Rows::size() const { return static_cast<size_t>(g_->RowCount()); }

// Special rows are tested before entry rows. An absent memo or totals row is stored as -1, which
// cannot match because negative rows have already been turned away.
std::string LedgerGrid::Cell(int col, int row) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return {};
  if (row == 0) return titles[static_cast<size_t>(col)];
  if (row == memoRow) return col == 0 ? memoTitle_ : std::string();
  if (row == carriedRow) {
    if (col == 0) return std::string(kCarriedOverLabel);
    if (col == LastCol()) return AmountText(rows_ ? rows_->CarriedOver() : 0, true);
    return {};
  }
  if (row == totalsRow) {
    const int cols = ColCount();
    // rows_ needs no null test here: a totals row exists only when the grid was built with at
    // least one entry.
    const Amount in = rows_->DepositTotal(), out = rows_->WithdrawalTotal();
    if (col == 0) return TotalsLabel(viewKind);
    if (col == cols - 3) return AmountText(in, true);
    if (col == cols - 2) return AmountText(out, true);
    // Deposits less withdrawals, without the carried-over balance. Totals of 500 and 200 show 300
    // whatever was carried over; RunningBalanceAt gives the balance after the last entry for this
    // same row.
    if (col == cols - 1) return AmountText(in - out, true);
    return {};
  }
  if (!IsEntryRow(row)) return {};
  const int k = row - firstEntryRow;
  if (col == 0) return RunningNumber(k + 1) + (Marked(row) ? std::string(kMarkLetter) : "");
  // Fetched before the row, so that no further read comes between Row(k) and the use of its result
  // in EntryCell.
  const Amount balance = rows_->BalanceAfter(k);
  return EntryCell(keys[static_cast<size_t>(col)], rows_->Row(k), balance);
}

int LedgerGrid::ColumnOf(std::string_view key) const {
  for (int c = 0; c < ColCount(); ++c)
    if (keys[c] == key) return c;
  return -1;
}

// The title, memo and carried-over rows are settled before the column is checked; the check then
// guards the lookup in keys.
CellAlign LedgerGrid::Alignment(int col, int row) const {
  if (row == 0) return CellAlign::Centre;
  if (row == memoRow) return CellAlign::Left;
  if (row == carriedRow) return col == LastCol() ? CellAlign::Right : CellAlign::Centre;
  if (col < 0 || col >= ColCount()) return CellAlign::Centre;
  const std::string& key = keys[col];
  if (!account) {
    if (key == "kingaku" || key == "kari" || key == "kasi" || key == "zan") return CellAlign::Right;
    if (key == "hinmoku" || key == "tekiyo") return CellAlign::Left;
    return CellAlign::Centre;
  }
  // Has to come before the totals test, so that the totals themselves are right-aligned and only
  // their label is centred.
  if (RowCount() > 3 && row >= firstEntryRow && col >= ColCount() - 3) return CellAlign::Right;
  if (row == totalsRow) return CellAlign::Centre;
  if (key == "hinmoku" || key == "tekiyo") return CellAlign::Left;
  return CellAlign::Centre;
}

bool LedgerGrid::IsEntryRow(int row) const {
  return row >= firstEntryRow && row < firstEntryRow + entryCount;
}

bool LedgerGrid::IsMarkableRow(int row) const {
  return row >= firstEntryRow && row <= RowCount() - 2;
}

// The pointer is good only until the rows are read again; copy the entry to keep it longer.
const ItiranType* LedgerGrid::EntryAt(int row) const {
  if (!IsEntryRow(row) || !rows_) return nullptr;
  return &rows_->Row(row - firstEntryRow);
}

Amount LedgerGrid::BalanceAt(int row) const {
  if (!IsEntryRow(row) || !rows_) return 0;
  return rows_->BalanceAfter(row - firstEntryRow);
}

// Rows that are neither an entry nor the totals row, the title row included, fall through to the
// carried-over balance.
Amount LedgerGrid::RunningBalanceAt(int row) const {
  if (!rows_) return 0;
  if (IsEntryRow(row)) return BalanceAt(row);
  if (row == totalsRow && entryCount > 0) return BalanceAt(firstEntryRow + entryCount - 1);
  return rows_->CarriedOver();
}

std::int32_t LedgerGrid::EntryIdAt(int row) const {
  const ItiranType* e = EntryAt(row);
  return e ? e->entryId : 0;
}

bool LedgerGrid::Marked(int row) const {
  // Only entry rows can be markable: the totals row is the last row.
  if (!IsMarkableRow(row) || !IsEntryRow(row)) return false;
  // With no marks at all the answer is known without fetching the entry for its id.
  if (!allMarked_ && toggled_.empty()) return false;
  // The set holds exceptions to the flag: an id in it is marked when allMarked_ is false and
  // unmarked when it is true.
  return allMarked_ != (toggled_.count(EntryIdAt(row)) > 0);
}

void LedgerGrid::SetMark(int row, bool on) {
  if (!IsMarkableRow(row) || !IsEntryRow(row) || ColCount() == 0) return;
  const std::int32_t id = EntryIdAt(row);
  // With everything marked, switching one row off inserts its id, and switching it on again erases
  // it.
  if (on != allMarked_) {
    toggled_.insert(id);
  } else {
    toggled_.erase(id);
  }
}

void LedgerGrid::SetAllMarks(bool on) {
  // Stays false when nothing can be marked, so an empty grid never counts as fully marked.
  allMarked_ = on && MarkableCount() > 0 && ColCount() > 0;
  toggled_.clear();
}

int LedgerGrid::MarkCount() const {
  const int toggled = static_cast<int>(toggled_.size());
  // Correct only while toggled_ holds ids of markable rows alone, which SetMark ensures. Five
  // markable rows, all marked, with two switched off give 5 - 2 = 3.
  return allMarked_ ? MarkableCount() - toggled : toggled;
}

int LedgerGrid::MarkableCount() const {
  // An account's month view with 3 entries has 6 rows: min(4, 4) - 2 + 1 = 3. An item's has 5 rows
  // and no totals row: min(3, 4) - 2 + 1 = 2.
  int n = std::min(RowCount() - 2, firstEntryRow + entryCount - 1) - firstEntryRow + 1;
  return n > 0 ? n : 0;
}

std::vector<std::int32_t> LedgerGrid::MarkedEntries() const {
  std::vector<std::int32_t> ids;
  // Leaves before All() is asked for the period's entries when there are no marks.
  if (!allMarked_ && toggled_.empty()) return ids;
  const std::vector<ItiranType>& all = rows_->All().rows;
  for (int k = 0; k < entryCount && k < static_cast<int>(all.size()); ++k) {
    const int row = firstEntryRow + k;
    if (!IsMarkableRow(row)) continue;
    if (allMarked_ != (toggled_.count(all[static_cast<size_t>(k)].entryId) > 0))
      ids.push_back(all[static_cast<size_t>(k)].entryId);
  }
  return ids;
}

int LedgerGrid::RowOfEntry(std::int32_t id, DateNumber date) const {
  const int k = rows_ ? rows_->IndexOf(id, date) : -1;
  return k < 0 ? -1 : firstEntryRow + k;
}

// A day view of an account with 3 entries gets titles 0, memo 1, carried over 2, entries 3 to 5
// and totals 6, so 7 rows. A month view without entries ends after the carried-over row, with 2.
LedgerGrid BuildLedgerGrid(std::shared_ptr<const LedgerRows> rows, int item, int viewKind,
                           const std::string& memoTitle, const LabelDefinitions& labels) {
  LedgerGrid g;
  g.item = item;
  g.viewKind = viewKind;
  g.account = item <= 1000;
  g.keyList = LedgerColumnKeys(item, viewKind);
  for (int i = 1; i <= FieldCount(g.keyList); ++i) {
    g.keys.push_back(Field(g.keyList, i));
    g.titles.push_back(labels.Label(g.keys.back()));
  }
  const int cols = g.ColCount();
  const bool day = viewKind == kViewDay;
  g.entryCount = rows ? rows->Count() : 0;
  g.memoRow = day ? 1 : -1;
  g.carriedRow = day ? 2 : 1;
  g.firstEntryRow = g.carriedRow + 1;
  int count = g.firstEntryRow + g.entryCount;
  if (g.account && g.entryCount > 0) {
    g.totalsRow = count;
    ++count;
  }
  g.rowCount_ = count;
  g.memoTitle_ = day ? memoTitle : std::string();
  // Moved last, because the entry count above is still taken from rows.
  g.rows_ = std::move(rows);
  if (day) g.spans.push_back({1, 0, cols - 1});
  g.spans.push_back({g.carriedRow, 0, cols - 2});
  // Leaves the three amount columns unmerged: with seven columns the label covers 0 to 3.
  if (g.totalsRow >= 0) g.spans.push_back({g.totalsRow, 0, cols - 4});
  return g;
}

LedgerGrid BuildLedgerGrid(const LedgerPeriod& period, int item, int viewKind,
                           const std::string& memoTitle, const LabelDefinitions& labels) {
  return BuildLedgerGrid(std::make_shared<const LedgerRows>(period), item, viewKind, memoTitle,
                         labels);
}

}  // namespace sf
