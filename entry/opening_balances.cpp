/*
 * Turns the catalogue's accounts into editable balance rows, describes the grid that shows and
 * reads them, and checks typed balances before they are written. BalanceRows supplies the rows,
 * BalanceCell their texts and BalanceReadingColumns the spoken form. An edit starts from
 * BalanceDigits and comes back through ParseBalanceInput. WriteOpeningBalances stores the changed
 * pairs and then reloads the catalogue, so rows built earlier do not follow by themselves.
 */
#include "entry/opening_balances.h"

#include "foundation/product.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

namespace {

// " " + title + "　" + cell + " ": the name and balance in a row reading.
std::string RowPart(const std::string& title, std::string_view cell) {
  return " " + title + "　" + std::string(cell) + " ";
}

}  // namespace

std::string BalanceWindowCaption() { return std::string(kBalanceTitle) + " - " + std::string(kProductTitle); }

std::vector<BalanceRow> BalanceRows(const Catalogue& catalogue) {
  std::vector<BalanceRow> rows;
  // The lower bound keeps out id 0, the row whose KamokuName holds the start password.
  for (const KamokuType& item : catalogue.Items())
    if (item.id > 0 && item.id < 1000) rows.push_back({item.id, item.name, item.openingBalance, false});
  return rows;
}

std::string BalanceCell(const BalanceRow& row, int rowNumber, int col) {
  switch (col) {
    case kBalanceNoCol: return std::to_string(rowNumber);
    case kBalanceNameCol: return row.name;
    case kBalanceAmountCol: return AmountText(row.balance, true);
    case kBalanceIdCol: return std::to_string(row.id);
    case kBalanceStateCol: return row.changed ? std::string(kBalanceChangedState) : std::string();
    default: return {};
  }
}

std::vector<std::string> BalanceTitles() { return {Label("no"), Label("kouza"), std::string(kBalanceHeader)}; }

std::vector<GridColumn> BalanceReadingColumns() {
  std::vector<GridColumn> columns;
  const std::vector<std::string> titles = BalanceTitles();
  columns.emplace_back(titles[kBalanceNoCol], GridColumnKind::RowNumber);
  // Passes the cell through unchanged, so the row number is read without its title.
  columns.back().rowReading = [](std::string_view cell) { return std::string(cell); };
  for (int col : {kBalanceNameCol, kBalanceAmountCol}) {
    columns.emplace_back(titles[col]);
    // The lambda captures its own copy, because titles is gone by the time the reading is used.
    const std::string title = titles[col];
    columns.back().rowReading = [title](std::string_view cell) { return RowPart(title, cell); };
  }
  return columns;
}

GridDescription BalanceGridDescription(int rowCount, std::function<std::string(int col, int row)> cellText) {
  GridDescription g;
  g.columns = BalanceReadingColumns();
  g.rowCount = rowCount;
  g.cellText = std::move(cellText);
  g.emptyText = "登録なし";  // only a damaged cash book has no account at all
  return g;
}

std::string BalanceRowPrefix() { return BalanceWindowCaption() + " "; }

std::string BalanceCaptionedRow(const GridDescription& grid, int row, int fromCol) {
  return BalanceRowPrefix() + ReadRow(grid, row, fromCol);
}

std::string BalanceDigits(std::string_view cell) {
  std::string out;
  for (char c : cell)
    if ((c >= '0' && c <= '9') || c == '-') out += c;
  return out.empty() ? "0" : out;
}

BalanceInput ParseBalanceInput(std::string_view text) {
  std::string reduced;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-') reduced += c;
  if (reduced.empty()) return {std::nullopt, std::string(kBalanceEmptyMessage)};
  // A minus counts as the sign only in first place. "5-3" keeps its minus within digits, and "-"
  // leaves digits empty; both are refused below.
  const bool negative = reduced.front() == '-';
  const std::string digits = negative ? reduced.substr(1) : reduced;
  // One minus sign, in front of at least one digit.
  if (digits.empty() || digits.find('-') != std::string::npos)
    return {std::nullopt, std::string(kBalanceNotNumberMessage)};
  // Leading zeros are dropped before the length check, so "00000000000012" passes as 12. A text of
  // zeros leaves significant empty and the value stays 0.
  const size_t first = digits.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? std::string() : digits.substr(first);
  if (static_cast<int>(significant.size()) > kMaxBalanceDigits)
    return {std::nullopt, std::string(kBalanceTooLongMessage)};
  // The check above limits this loop to 13 digits, so value ends at 9999999999999 at most.
  Amount value = 0;
  for (char c : significant) value = value * 10 + (c - '0');
  return {negative ? -value : value, {}};
}

void WriteOpeningBalances(CashBookDb& db, Catalogue& catalogue,
                          const std::vector<std::pair<int, Amount>>& changed) {
  // With nothing changed, neither a journaled write is opened nor the catalogue reloaded.
  if (changed.empty()) return;
  {
    // The inner block ends the transaction before the reload. If an update throws, both Commit and
    // Load are skipped, and the catalogue in memory keeps its former balances.
    JournaledWrite tx(db, WriteKind::OpeningBalances);
    for (const auto& [id, balance] : changed)
      db.Exec("UPDATE KamokuTable SET KisyuKingaku=?1 WHERE Kamokuid=?2", {balance, id});
    tx.Commit();
  }
  catalogue.Load(db);
}

}  // namespace sf
