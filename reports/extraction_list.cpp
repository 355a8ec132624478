#include "reports/extraction_list.h"

#include <algorithm>

#include "foundation/codepage.h"
#include "ledger/ledger_edit.h"
#include "speech/words.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

namespace {

constexpr int kFirstAccountlessId = 1000;  // ids below are accounts
constexpr const char* kDifferenceWord = " 入金合計と出金合計の差額 ";
constexpr const char* kDepositTotalWord = " 入金合計 ";
constexpr const char* kWithdrawalTotalWord = "出金合計 ";
constexpr const char* kOverflowText = "金額合計が大きすぎて計算できません";

bool IsAccount(int id) { return id > 0 && id < kFirstAccountlessId; }

Amount Add(Amount a, Amount b) {
  Amount sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw ExtractionListError(kOverflowText);
  return sum;
}

Amount Subtract(Amount a, Amount b) {
  Amount d = 0;
  if (__builtin_sub_overflow(a, b, &d)) throw ExtractionListError(kOverflowText);
  return d;
}

ExtractionRow MakeRow(ExtractedEntry e, const Catalogue& catalogue) {
  ExtractionRow r;
  if (IsAccount(e.kariId)) {
    r.selfId = e.kariId;
    r.otherId = e.kasiId;
    r.amountCol = 5;
  } else if (IsAccount(e.kasiId)) {
    r.selfId = e.kasiId;
    r.otherId = e.kariId;
    r.amountCol = 6;
  }
  if (r.amountCol != 0) {
    r.selfName = catalogue.ItemName(r.selfId);
    r.otherName = catalogue.ItemName(r.otherId);
  }
  r.entry = std::move(e);
  return r;
}

// CSV: bare unless a comma or a double quote needs quoting; empty as "".
std::string CsvField(const std::string& value) {
  if (value.empty()) return "\"\"";
  if (value.find_first_of(",\"") != std::string::npos) return CsvQuoted(value);
  return value;
}

// Aligned as on screen within width bytes, then blanks up to width + 1.
std::string TextField(const std::string& value, int width, int alignment) {
  std::string out = value;
  int length = SjisLength(value);
  if (alignment == 2) {
    if (length < width) out = std::string(width - length, ' ') + out;
    length = std::max(length, width);
  } else if (alignment == 1) {
    while (length < width) {
      out = " " + out + " ";
      length += 2;
    }
  }
  if (length < width + 1) out += std::string(width + 1 - length, ' ');
  return out;
}

}  // namespace

std::array<std::string, kExtractionColumns> ExtractionHeaders(const LabelDefinitions& labels) {
  return {labels.Label("no"),     labels.Label("hizuke"), "自分" + labels.Label("hinmoku"),
          "相手" + labels.Label("hinmoku"), labels.Label("tekiyo"), labels.Label("kari"),
          labels.Label("kasi")};
}

ExtractionList::ExtractionList(std::vector<ExtractedEntry> found, const Catalogue& catalogue,
                               std::array<std::string, kExtractionColumns> headers)
    : headers_(std::move(headers)) {
  rows_.reserve(found.size());
  for (ExtractedEntry& e : found) rows_.push_back(MakeRow(std::move(e), catalogue));
}

ExtractionList::Totals ExtractionList::SumOf(bool markedOnly) const {
  Totals t;
  for (const ExtractionRow& r : rows_) {
    if (markedOnly && !r.marked) continue;
    if (r.amountCol == 5) t.deposit = Add(t.deposit, r.entry.amount);
    if (r.amountCol == 6) t.withdrawal = Add(t.withdrawal, r.entry.amount);
  }
  t.difference = Subtract(t.deposit, t.withdrawal);
  return t;
}

std::string ExtractionList::Cell(int col, int row) const {
  if (row == 0) return headers_.at(col);
  if (row == TotalRow()) {
    if (col == 0) return kExtractionTotalLabel;
    if (col < 4) return "";
    if (!totals_) totals_ = SumOf(false);  // raises when beyond 64 bits
    const Totals& t = *totals_;
    return AmountText(col == 4 ? t.difference : col == 5 ? t.deposit : t.withdrawal, true);
  }
  const ExtractionRow& r = Row(row);
  switch (col) {
    case 0: return std::to_string(row) + (r.marked ? "C" : "");
    case 1: return DateCaption(r.entry.date, "/") + "(" + WeekdayName(r.entry.date) + ")";
    case 2: return r.selfName;
    case 3: return r.otherName;
    case 4: return r.entry.description;
    default: return r.amountCol == col ? AmountText(r.entry.amount, true) : "";
  }
}

int ExtractionList::Alignment(int col, int row) const {
  if (row == 0) return 1;
  if (row == TotalRow()) return col < 4 ? 1 : 2;
  if (col == 1) return 1;
  return col == 0 || col >= 5 ? 2 : 0;
}

std::string ExtractionList::Caption() const {
  if (rows_.empty()) return "抽出結果 0件";  // all deleted: the window is closing
  const DateNumber first = rows_.front().entry.date;
  const DateNumber last = rows_.back().entry.date;
  std::string period = DateCaption(first, "年月日") + WeekdayName(first) + "曜 ";
  if (first != last) period += "～ " + DateCaption(last, "年月日") + WeekdayName(last) + "曜 ";
  return "抽出結果 " + period + std::to_string(Count()) + "件";
}

std::string ExtractionList::ToggleMark(int row) {
  if (!IsResultRow(row)) return "";
  ExtractionRow& r = rows_[row - 1];
  r.marked = !r.marked;
  return r.marked ? kExtractionMarkedWord : kExtractionUnmarkedWord;
}

std::string ExtractionList::MarkAll(bool marked) {
  for (ExtractionRow& r : rows_) r.marked = marked;
  return marked ? kExtractionAllMarkedWord : kExtractionAllUnmarkedWord;
}

int ExtractionList::MarkCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const ExtractionRow& r) { return r.marked; }));
}

std::string ExtractionList::DateReading(DateNumber date, bool simpleReading) const {
  std::string s = DateCaption(date, "年月日");
  if (!simpleReading) s += " " + WeekdayName(date) + "曜";
  return s;
}

std::string ExtractionList::RowReading(int row, int col, bool simpleReading) const {
  std::string s;
  if (row == TotalRow()) {
    if (col <= 3) s += kExtractionTotalLabel;
    if (col <= 4) s += kDifferenceWord + Cell(4, row);
    if (col <= 5) s += kDepositTotalWord + Cell(5, row);
    s += kWithdrawalTotalWord + Cell(6, row);
    return s;
  }
  for (int c = col; c < kExtractionColumns; ++c) {
    if (c == 0) s += Cell(0, row);
    else if (c == 1) s += " " + DateReading(Row(row).entry.date, simpleReading);
    else if (std::string cell = Cell(c, row); !cell.empty()) s += " " + headers_[c] + " " + cell;
  }
  return s;
}

std::string ExtractionList::OpeningText(bool simpleReading) const {
  return Caption() + " " + RowReading(1, 0, simpleReading);
}

GridMove ExtractionList::UpDown(int row, int col, bool down, bool simpleReading) const {
  std::string prefix;
  int target = row + (down ? 1 : -1);
  if (target < 1) {
    target = 1;
    prefix = kUpperEdgeWord;
  } else if (target > TotalRow()) {
    target = TotalRow();
    prefix = kLowerEdgeWord;
  }
  return {target, col, prefix + " " + RowReading(target, col, simpleReading)};
}

std::string ExtractionList::ReadingCell(int row, int col, bool simpleReading) const {
  if (row == TotalRow()) {
    if (col <= 3) return kExtractionTotalLabel;
    if (col == 4) return kDifferenceWord + Cell(4, row);
    if (col == 5) return kDepositTotalWord + Cell(5, row);
    return kWithdrawalTotalWord + Cell(6, row);
  }
  if (col == 0) return Cell(0, row);
  if (col == 1) return DateReading(Row(row).entry.date, simpleReading);
  return headers_[col] + " " + Cell(col, row);
}

GridMove ExtractionList::LeftRight(int row, int col, bool right, bool simpleReading) const {
  // The total row's label block (columns 0 to 3) is one stop, at column 0.
  const bool total = row == TotalRow();
  int from = total && col <= 3 ? 0 : col;
  int to = from;
  std::string edge;
  if (right) {
    if (from == kExtractionColumns - 1) edge = kRightEdgeWord;
    else to = total && from == 0 ? 4 : from + 1;
  } else {
    if (from == 0) edge = kLeftEdgeWord;
    else to = total && from == 4 ? 0 : from - 1;
  }
  return {row, to, edge + ReadingCell(row, to, simpleReading)};
}

std::vector<std::string> ExtractionList::ExportLines(ExportKind kind) const {
  std::vector<std::vector<std::string>> table;
  std::vector<std::vector<int>> align;
  table.emplace_back(headers_.begin(), headers_.end());
  align.emplace_back(kExtractionColumns, 1);
  for (int r = 1; r <= Count(); ++r) {
    if (!Row(r).marked) continue;
    std::vector<std::string> cells;
    std::vector<int> a;
    for (int c = 0; c < kExtractionColumns; ++c) {
      cells.push_back(Cell(c, r));
      a.push_back(Alignment(c, r));
    }
    table.push_back(std::move(cells));
    align.push_back(std::move(a));
  }
  const Totals t = SumOf(true);
  table.push_back({kExtractionTotalLabel, kExtractionTotalLabel, kExtractionTotalLabel, kExtractionTotalLabel,
                   AmountText(t.difference, true), AmountText(t.deposit, true), AmountText(t.withdrawal, true)});
  align.push_back({1, 1, 1, 1, 2, 2, 2});

  std::vector<std::string> lines;
  if (kind == ExportKind::Csv) {
    for (const auto& cells : table) {
      std::string line;
      for (int c = 0; c < kExtractionColumns; ++c) line += (c ? "," : "") + CsvField(cells[c]);
      lines.push_back(std::move(line));
    }
    return lines;
  }
  std::array<int, kExtractionColumns> widths{};
  for (const auto& cells : table)
    for (int c = 0; c < kExtractionColumns; ++c) widths[c] = std::max(widths[c], SjisLength(cells[c]));
  for (size_t i = 0; i < table.size(); ++i) {
    std::string line;
    for (int c = 0; c < kExtractionColumns; ++c) line += TextField(table[i][c], widths[c], align[i][c]);
    lines.push_back(std::move(line));
  }
  return lines;
}

int ExtractionList::DeleteMarked(CashBookDb& db) {
  std::vector<std::int32_t> ids;
  for (const ExtractionRow& r : rows_)
    if (r.marked) ids.push_back(r.entry.entryId);
  if (ids.empty()) return Count();
  DeleteEntries(db, ids);  // one transaction: raises before anything is gone from the list
  std::erase_if(rows_, [](const ExtractionRow& r) { return r.marked; });
  totals_.reset();
  return Count();
}

EntryHandOver ExtractionList::CorrectionHandOver(int row, int col) const {
  const ExtractionRow& r = Row(row);
  EntryHandOver h;
  h.entryId = r.entry.entryId;
  h.date = r.entry.date;
  h.description = r.entry.description;
  h.amount = r.entry.amount;
  if (r.amountCol == 0) {
    h.accountId = r.entry.kariId;
    h.itemId = r.entry.kasiId;
  } else if (col == 3) {
    h.accountId = r.otherId;
    h.itemId = r.selfId;
  } else {
    h.accountId = r.selfId;
    h.itemId = r.otherId;
  }
  h.accountIsDebit = r.entry.kariId == h.accountId;
  return h;
}

void ExtractionList::ApplyCorrection(int row, int col, const EntryHandOver& written, const Catalogue& catalogue) {
  ExtractionRow& r = rows_.at(row - 1);
  r.entry.kariId = written.accountIsDebit ? written.accountId : written.itemId;
  r.entry.kasiId = written.accountIsDebit ? written.itemId : written.accountId;
  r.entry.description = written.description;
  r.entry.amount = written.amount;
  if (r.amountCol == 0) return;  // no account side: no item cell shows it
  if (col == 3) {
    r.selfId = written.itemId;
    r.selfName = catalogue.ItemName(written.itemId);
  } else {
    r.otherId = written.itemId;
    r.otherName = catalogue.ItemName(written.itemId);
  }
  totals_.reset();
}

}  // namespace sf
