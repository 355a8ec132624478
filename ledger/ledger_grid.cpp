#include "ledger/ledger_grid.h"

#include "foundation/text.h"
#include "storage/settings.h"

namespace sf {

namespace {

const std::string kEmpty;

std::string RunningNumber(int k) { return std::to_string(k); }

std::string EntryCell(const std::string& key, const ItiranType& row, Amount balance) {
  if (key == "hizuke") return ShortDateText(row.date) + "(" + WeekdayName(row.date) + ")";
  if (key == "hinmoku") return row.otherItemName;
  if (key == "tekiyo") return row.description;
  if (key == "kari") return row.depositText;
  if (key == "kasi") return row.withdrawalText;
  if (key == "kingaku") return AmountText(row.amount, true);
  if (key == "zan") return AmountText(balance, true);
  return {};
}

}  // namespace

std::string LedgerColumnKeys(int item, int viewKind) {
  const bool account = item <= 1000;
  if (viewKind == kViewDay)
    return account ? "no,hinmoku,tekiyo,kari,kasi,zan" : "no,hinmoku,tekiyo,kingaku,zan";
  return account ? "no,hizuke,hinmoku,tekiyo,kari,kasi,zan" : "no,hizuke,hinmoku,tekiyo,kingaku,zan";
}

std::string TotalsLabel(int viewKind) { return "本" + Field("日,週,月,年", viewKind) + "集計"; }

const std::string& LedgerGrid::Cell(int col, int row) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return kEmpty;
  return cells[row][col];
}

int LedgerGrid::ColumnOf(std::string_view key) const {
  for (int c = 0; c < ColCount(); ++c)
    if (keys[c] == key) return c;
  return -1;
}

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

bool LedgerGrid::Marked(int row) const {
  return Cell(0, row).find(kMarkLetter) != std::string::npos;
}

void LedgerGrid::SetMark(int row, bool on) {
  if (!IsMarkableRow(row) || ColCount() == 0) return;
  cells[row][0] = RunningNumber(row - firstEntryRow + 1) + (on ? std::string(kMarkLetter) : "");
}

int LedgerGrid::MarkCount() const {
  int n = 0;
  for (int r = 2; r < RowCount(); ++r)
    if (Marked(r)) ++n;
  return n;
}

int LedgerGrid::MarkableCount() const {
  int n = RowCount() - 1 - firstEntryRow;
  return n > 0 ? n : 0;
}

std::vector<std::int32_t> LedgerGrid::MarkedEntries() const {
  std::vector<std::int32_t> ids;
  for (int k = 0; k < entryCount; ++k)
    if (Marked(firstEntryRow + k)) ids.push_back(entryIds[k]);
  return ids;
}

LedgerGrid BuildLedgerGrid(const LedgerPeriod& period, int item, int viewKind,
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
  g.entryCount = static_cast<int>(period.rows.size());
  g.memoRow = day ? 1 : -1;
  g.carriedRow = day ? 2 : 1;
  g.firstEntryRow = g.carriedRow + 1;
  int rows = g.firstEntryRow + g.entryCount;
  if (g.account && g.entryCount > 0) {
    g.totalsRow = rows;
    ++rows;
  }
  g.cells.assign(rows, std::vector<std::string>(cols));
  g.cells[0] = g.titles;
  if (day) {
    g.cells[1][0] = memoTitle;
    g.spans.push_back({1, 0, cols - 1});
  }
  g.cells[g.carriedRow][0] = std::string(kCarriedOverLabel);
  g.cells[g.carriedRow][cols - 1] = AmountText(period.carriedOver, true);
  g.spans.push_back({g.carriedRow, 0, cols - 2});
  g.entryIds.reserve(g.entryCount);
  for (int k = 0; k < g.entryCount; ++k) {
    const ItiranType& e = period.rows[k];
    std::vector<std::string>& line = g.cells[g.firstEntryRow + k];
    line[0] = RunningNumber(k + 1);
    for (int c = 1; c < cols; ++c) line[c] = EntryCell(g.keys[c], e, period.balances[k]);
    g.entryIds.push_back(e.entryId);
  }
  if (g.totalsRow >= 0) {
    std::vector<std::string>& line = g.cells[g.totalsRow];
    line[0] = TotalsLabel(viewKind);
    line[cols - 3] = AmountText(period.depositTotal, true);
    line[cols - 2] = AmountText(period.withdrawalTotal, true);
    line[cols - 1] = AmountText(period.depositTotal - period.withdrawalTotal, true);
    g.spans.push_back({g.totalsRow, 0, cols - 4});
  }
  return g;
}

}  // namespace sf
