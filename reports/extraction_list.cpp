/*
 * Turns a list of found entry keys into the grid, speech and export texts of the results, reading
 * rows from the database only when one is asked for. Grid row r stands for index r - 1 in both
 * keys_ and marks_, so the two change together. CachedRow gets a block through ReadRows and
 * MakeRow, and Cell formats it for the readings and exports. Corrections live in corrected_ and
 * win over what the database returns. The totals are summed once and then adjusted, so they must
 * be known before a deletion or correction changes the entries.
 */
#include "reports/extraction_list.h"

#include <algorithm>

#include "foundation/codepage.h"
#include "ledger/ledger_edit.h"
#include "speech/words.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

namespace {

constexpr const char* kDifferenceWord = " 入金合計と出金合計の差額 ";
constexpr const char* kDepositTotalWord = " 入金合計 ";
constexpr const char* kWithdrawalTotalWord = "出金合計 ";
constexpr const char* kOverflowText = "金額合計が大きすぎて計算できません";
constexpr int kBlockRows = 200;    // rows read at a time: some screens' worth
constexpr size_t kKeptBlocks = 8;

bool IsAccount(int id) { return id > 0 && id < kFirstItemId; }

// The row's share in the totals, by the column its amount shows in (a corrected
// row keeps its column).
void AddShare(ExtractionTotals& t, const ExtractionRow& r, int sign = 1) {
  // The 1 and 0 are not the entry's ids: 1 passes as an id below 1000, so AddToTotals takes that
  // side for an account. Column 5 gives a deposit, column 6 a withdrawal, and amountCol 0 changes
  // neither sum. The real ids could put a corrected row into the other total.
  AddToTotals(t, r.amountCol == 5 ? 1 : 0, r.amountCol == 6 ? 1 : 0, r.entry.amount, sign);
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
    // One blank goes on each side per pass, so an odd gap overshoots by one: length 2 in width 5
    // grows to 4, then 6. That is already width + 1, and the padding below adds nothing more.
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

// marks_ takes its size from keys_, since found.keys has been moved from by then; this needs keys_
// declared before marks_ in the class. db and catalogue are held by reference and must outlive the
// list.
ExtractionList::ExtractionList(CashBookDb& db, FoundEntries found, const Catalogue& catalogue,
                               std::array<std::string, kExtractionColumns> headers)
    : db_(db),
      catalogue_(catalogue),
      keys_(std::move(found.keys)),
      marks_(keys_.size(), 0),
      headers_(std::move(headers)),
      totals_(found.totals),
      totalsSql_(std::move(found.totalsSql)),
      totalsArgs_(std::move(found.totalsArgs)) {}

// The debit side is tested first, so a transfer between two accounts shows once, as a deposit:
// debit 3 and credit 7 give selfId 3, otherId 7 and column 5. Debit 1005 and credit 3 give selfId
// 3, otherId 1005 and column 6.
ExtractionRow ExtractionList::MakeRow(ExtractedEntry e) const {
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
    r.selfName = catalogue_.ItemName(r.selfId);
    r.otherName = catalogue_.ItemName(r.otherId);
  }
  r.entry = std::move(e);
  return r;
}

// Rows first .. first + count - 1 (indexes into keys_), as the cash book holds
// them now; a corrected row as its correction left it; an entry no longer there
// keeps its date and nothing else.
std::vector<ExtractionRow> ExtractionList::ReadRows(int first, int count) const {
  std::string sql = "SELECT id_No, Hizuke, Kariid, Kasiid, Tekiyou, Kingaku FROM SiwakeTable WHERE id_No IN (";
  SqlArgs args;
  for (int i = 0; i < count; ++i) {
    sql += i ? ",?" : "?";
    args.emplace_back(static_cast<long long>(keys_[first + i].entryId));
  }
  Statement q = db_.Prepare(sql + ")", false);
  q.Bind(args);
  // The statement sets no order, so the rows are collected by entry number first and the loop
  // below puts them back in the order of keys_.
  std::unordered_map<std::int32_t, ExtractedEntry> read;
  while (q.Step()) {
    ExtractedEntry e;
    e.entryId = static_cast<std::int32_t>(q.Int(0));
    e.date = static_cast<DateNumber>(q.Int(1));
    e.kariId = static_cast<std::int32_t>(q.Int(2));
    e.kasiId = static_cast<std::int32_t>(q.Int(3));
    e.description = q.Text(4);
    e.amount = q.Int(5);
    read.emplace(e.entryId, std::move(e));
  }
  std::vector<ExtractionRow> rows;
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    const FoundKey& k = keys_[first + i];
    // A correction is looked up first, so a row read again after its block was replaced keeps its
    // column and sides, which MakeRow might choose differently from the new ids.
    if (auto c = corrected_.find(k.entryId); c != corrected_.end()) {
      rows.push_back(c->second);
    } else if (auto e = read.find(k.entryId); e != read.end()) {
      rows.push_back(MakeRow(std::move(e->second)));
    } else {
      ExtractionRow gone;
      gone.entry.entryId = k.entryId;
      gone.entry.date = k.date;
      rows.push_back(std::move(gone));
    }
    // A snapshot of the mark at reading time; ToggleMark and MarkAll change only marks_, so the
    // current mark has to be taken from there.
    rows.back().marked = marks_[first + i] != 0;
  }
  return rows;
}

// The reference is good until its block is read over or blocks_ is cleared, so a caller that
// changes the row works on a copy. Header and total rows raise an exception and have to be handled
// before the call.
const ExtractionRow& ExtractionList::CachedRow(int row) const {
  if (!IsResultRow(row)) throw std::out_of_range("no such result row");
  const int index = row - 1;
  // Rounds down to a block start: row 400 has index 399 and lies in the block at 200, row 401 has
  // index 400 and opens the next.
  const int first = index / kBlockRows * kBlockRows;
  ++uses_;
  for (Block& b : blocks_) {
    if (b.first == first) {
      b.used = uses_;
      return b.rows[index - first];
    }
  }
  Block* slot = nullptr;
  if (blocks_.size() < kKeptBlocks) {
    slot = &blocks_.emplace_back();
  } else {
    slot = &*std::min_element(blocks_.begin(), blocks_.end(),
                              [](const Block& a, const Block& b) { return a.used < b.used; });
  }
  slot->first = -1;  // a failed read leaves no half block behind
  slot->rows = ReadRows(first, std::min(kBlockRows, Count() - first));
  slot->first = first;
  slot->used = uses_;
  return slot->rows[index - first];
}

ExtractionRow ExtractionList::Row(int row) const {
  ExtractionRow r = CachedRow(row);
  r.marked = marks_[row - 1] != 0;
  return r;
}

// The statement sums the entries as they stand when it runs. While totals_ is set it is not run
// again, so later changes must be applied to totals_ itself; an exception leaves it unset.
const ExtractionTotals& ExtractionList::Totals() const {
  if (!totals_) totals_ = SumFoundEntries(db_, totalsSql_, totalsArgs_);
  return *totals_;
}

std::string ExtractionList::TotalCell(int col) const {
  if (col == 0) return kExtractionTotalLabel;
  if (col < 4) return "";
  const ExtractionTotals& t = Totals();
  Amount difference = 0;
  // The difference can leave 64 bits though both sums fit, when their signs differ. The message
  // then stands in column 4 alone, and columns 5 and 6 are blank.
  if (t.overflow || __builtin_sub_overflow(t.deposit, t.withdrawal, &difference)) return col == 4 ? kOverflowText : "";
  return AmountText(col == 4 ? difference : col == 5 ? t.deposit : t.withdrawal, true);
}

// Row 0 and the total row must be answered before CachedRow, which throws for them.
std::string ExtractionList::Cell(int col, int row) const {
  if (row == 0) return headers_.at(col);
  if (row == TotalRow()) return TotalCell(col);
  const ExtractionRow& r = CachedRow(row);
  switch (col) {
    case 0: return std::to_string(row) + (marks_[row - 1] ? "C" : "");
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

std::string ExtractionPeriodText(DateNumber first, DateNumber last) {
  std::string period = DateCaption(first, "年月日") + WeekdayName(first) + "曜 ";
  if (first != last) period += "～ " + DateCaption(last, "年月日") + WeekdayName(last) + "曜 ";
  return period;
}

std::string ExtractionList::Caption() const {
  if (keys_.empty()) return "抽出結果 0件";  // all deleted: the window is closing
  return "抽出結果 " + ExtractionPeriodText(keys_.front().date, keys_.back().date) + std::to_string(Count()) + "件";
}

std::string ExtractionList::ToggleMark(int row) {
  if (!IsResultRow(row)) return "";
  std::uint8_t& m = marks_[row - 1];
  m = !m;
  // markCount_ has to equal the number of nonzero marks, since DeleteMarked decides by it whether
  // nothing or the whole list goes.
  markCount_ += m ? 1 : -1;
  return m ? kExtractionMarkedWord : kExtractionUnmarkedWord;
}

std::string ExtractionList::MarkAll(bool marked) {
  std::fill(marks_.begin(), marks_.end(), marked ? 1 : 0);
  markCount_ = marked ? Count() : 0;
  return marked ? kExtractionAllMarkedWord : kExtractionAllUnmarkedWord;
}

std::string ExtractionList::DateReading(DateNumber date, bool simpleReading) const {
  std::string s = DateCaption(date, "年月日");
  if (!simpleReading) s += " " + WeekdayName(date) + "曜";
  return s;
}

// Reads from column col to the right end; on the total row col 5 gives just the deposit and
// withdrawal totals. row must not be the header, because the date comes from keys_[row - 1].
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
    // Number and date are spoken without a heading; the other columns get theirs and are skipped
    // when empty, which silences the amount column the row does not use.
    if (c == 0) s += Cell(0, row);
    else if (c == 1) s += " " + DateReading(keys_[row - 1].date, simpleReading);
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
  if (col == 1) return DateReading(keys_[row - 1].date, simpleReading);
  return headers_[col] + " " + Cell(col, row);
}

GridMove ExtractionList::LeftRight(int row, int col, bool right, bool simpleReading) const {
  // The total row's label block (columns 0 to 3) is one stop, at column 0.
  const bool total = row == TotalRow();
  // On the total row a step right from column 2 counts as one from 0 and goes to 4; a step left
  // from 2 ends at 0 with the edge word. From 4 a step left goes to 0.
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

ExtractionList::ExportRows ExtractionList::MarkedExportRows() const {
  ExportRows out;
  out.table.emplace_back(headers_.begin(), headers_.end());
  out.align.emplace_back(kExtractionColumns, 1);
  ExtractionTotals t;
  for (int r = 1; r <= Count(); ++r) {
    if (!marks_[r - 1]) continue;
    // Cell(c, r) below asks for the same row, hence the same block, so this reference holds
    // through the loop.
    const ExtractionRow& row = CachedRow(r);
    AddShare(t, row);
    if (out.first == 0) out.first = row.entry.date;
    out.last = row.entry.date;
    std::vector<std::string> cells;
    std::vector<int> a;
    for (int c = 0; c < kExtractionColumns; ++c) {
      cells.push_back(Cell(c, r));
      a.push_back(Alignment(c, r));
    }
    out.table.push_back(std::move(cells));
    out.align.push_back(std::move(a));
  }
  Amount difference = 0;
  if (t.overflow || __builtin_sub_overflow(t.deposit, t.withdrawal, &difference))
    throw ExtractionListError(kOverflowText);
  // The label fills four cells so that this row has seven like the others; ExportDocumentOf takes
  // just the first of them.
  out.table.push_back({kExtractionTotalLabel, kExtractionTotalLabel, kExtractionTotalLabel, kExtractionTotalLabel,
                       AmountText(difference, true), AmountText(t.deposit, true), AmountText(t.withdrawal, true)});
  out.align.push_back({1, 1, 1, 1, 2, 2, 2});
  return out;
}

ExportDocument ExtractionList::ExportDocumentOf() const {
  const ExportRows rows = MarkedExportRows();
  ExportTable table;
  const int marked = static_cast<int>(rows.table.size()) - 2;
  table.caption = "抽出結果 " + (marked > 0 ? ExtractionPeriodText(rows.first, rows.last) : std::string()) +
                  std::to_string(marked) + "件";
  table.headers = rows.table.front();
  table.numeric = {true, false, false, false, false, true, true};
  table.rowHeader = 1;  // the date
  for (size_t i = 1; i + 1 < rows.table.size(); ++i) {
    ExportRow row;
    for (const std::string& cell : rows.table[i]) row.cells.push_back({cell});
    table.rows.push_back(std::move(row));
  }
  // The total row: one label over the four columns the screen merges, then the
  // difference (under 摘要), the deposits and the withdrawals.
  const std::vector<std::string>& total = rows.table.back();
  // The difference states its alignment itself, because table.numeric has column 4, the
  // descriptions, as text.
  ExportRow row{{{total[0], 4, 1, ExportCell::Align::Text}, {total[4], 1, 1, ExportCell::Align::Number}}, true};
  row.cells.push_back({total[5]});
  row.cells.push_back({total[6]});
  table.rows.push_back(std::move(row));
  return {{}, {std::move(table)}};
}

std::vector<std::string> ExtractionList::ExportLines(ExportKind kind) const {
  const ExportRows rows = MarkedExportRows();
  const std::vector<std::vector<std::string>>& table = rows.table;
  const std::vector<std::vector<int>>& align = rows.align;

  std::vector<std::string> lines;
  if (kind == ExportKind::Csv) {
    for (const auto& cells : table) {
      std::string line;
      for (int c = 0; c < kExtractionColumns; ++c) line += (c ? "," : "") + CsvField(cells[c]);
      lines.push_back(std::move(line));
    }
    return lines;
  }
  // Widths need a full pass first: each is the longest cell of its column, header and total row
  // included, so TextField meets no value longer than its width.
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

// The order matters: ids and left are filled while the entries can still be read, then the entries
// are deleted, and only then are keys_, marks_ and corrected_ cut down. With every row marked,
// left stays empty.
int ExtractionList::DeleteMarked() {
  if (markCount_ == 0) return Count();
  std::vector<std::int32_t> ids;
  ids.reserve(markCount_);
  const bool all = markCount_ == Count();
  // The totals of the rows left: read before the entries go (their statement
  // would no longer see them), less the deleted rows' shares.
  std::optional<ExtractionTotals> left;
  if (!all) left = Totals();
  for (int r = 1; r <= Count(); ++r) {
    if (!marks_[r - 1]) continue;
    ids.push_back(keys_[r - 1].entryId);
    if (left) {
      const ExtractionRow& row = CachedRow(r);
      // Takes off what the row shows now, corrected amount and kept column included, to match what
      // ApplyCorrection put in. Deposits of 5000 less a marked deposit of 1200 leave 3800.
      AddShare(*left, row, -1);
    }
  }
  DeleteEntries(db_, ids);  // one transaction: raises before anything is gone from the list
  size_t kept = 0;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (marks_[i]) {
      corrected_.erase(keys_[i].entryId);
      continue;
    }
    keys_[kept++] = keys_[i];
  }
  keys_.resize(kept);
  marks_.assign(kept, 0);
  markCount_ = 0;
  // Blocks are found by index and the indexes have shifted, so an old block would show the wrong
  // entries.
  blocks_.clear();
  // Totals that had left 64 bits may fit again: summed anew from the rows left.
  if (left && left->overflow) {
    left = ExtractionTotals{};
    for (int r = 1; r <= Count(); ++r) {
      const ExtractionRow& row = CachedRow(r);
      AddShare(*left, row);
    }
  }
  totals_ = left;
  return Count();
}

EntryHandOver ExtractionList::CorrectionHandOver(int row, int col) const {
  (void)Totals();
  const ExtractionRow& r = CachedRow(row);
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
  // Tells ApplyCorrection which id goes back to the debit side. For debit 3 and credit 1005
  // corrected from column 3, the account is 1005, the item 3, and this is false.
  h.accountIsDebit = r.entry.kariId == h.accountId;
  return h;
}

void ExtractionList::ApplyCorrection(int row, int col, const EntryHandOver& written) {
  ExtractionRow r = CachedRow(row);
  const ExtractionRow before = r;
  r.entry.kariId = written.accountIsDebit ? written.accountId : written.itemId;
  r.entry.kasiId = written.accountIsDebit ? written.itemId : written.accountId;
  r.entry.description = written.description;
  r.entry.amount = written.amount;
  if (r.amountCol != 0) {  // no account side: no item cell shows it
    // From column 3 the item handed over was the row's own side: in the example of
    // CorrectionHandOver a written item 5 becomes both kariId and selfId.
    if (col == 3) {
      r.selfId = written.itemId;
      r.selfName = catalogue_.ItemName(written.itemId);
    } else {
      r.otherId = written.itemId;
      r.otherName = catalogue_.ItemName(written.itemId);
    }
    // The row keeps its column: the totals change by the amount's difference.
    (void)Totals();  // known already: CorrectionHandOver made sure of them
    // Old share off, new share on, in the same column: a deposit corrected from 1200 to 1500
    // raises the deposits by 300.
    AddShare(*totals_, before, -1);
    AddShare(*totals_, r);
  }
  // Kept by entry number, so it outlasts both the loss of its block and the renumbering after a
  // deletion.
  corrected_[r.entry.entryId] = r;
  const int first = (row - 1) / kBlockRows * kBlockRows;
  for (Block& b : blocks_)
    if (b.first == first) b.rows[row - 1 - first] = r;
}

}  // namespace sf
