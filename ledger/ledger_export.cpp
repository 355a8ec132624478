/*
 * Turns a filled LedgerGrid into export content: finished text lines for CSV and fixed width, or a
 * table description for HTML. Both builders first call ReadExportRows, which copies the grid's
 * cells and the entries behind them into one LedgerExportRows, and from then on format only that
 * copy. Reading is therefore complete, and a read failure already thrown as StorageError, before
 * the first line or table row is built. The functions at the end put together the title and the
 * messages shown around an export.
 */
#include "ledger/ledger_export.h"

#include "foundation/text.h"
#include "ledger/ledger_texts.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"

namespace sf {

namespace {

// One output column: the key of its label, then the width and alignment for fixed-width text. The
// HTML table uses the alignment alone, to tell numeric columns from text.
struct ExportColumn {
  const char* key;
  int width;
  int alignment;  // 0 left, 1 centre, 2 right
};

// The order here is the order of the output fields. The first four must match those of
// kItemColumns, because the entry loops below write them by position for both layouts.
constexpr ExportColumn kAccountColumns[] = {
    {"no", 4, 2},   {"hizuke", 7, 1}, {"hinmoku", 17, 0}, {"tekiyo", 24, 0},
    {"kari", 13, 2}, {"kasi", 13, 2},  {"zan", 13, 2}};
constexpr ExportColumn kItemColumns[] = {
    {"no", 4, 2}, {"hizuke", 7, 1}, {"hinmoku", 17, 0}, {"tekiyo", 24, 0}, {"kingaku", 13, 2}, {"zan", 13, 2}};
// The first four columns stand before the amounts in both layouts.
constexpr int kLeadColumns = 4;
constexpr int kDateColumn = 1;
// Comes to 52, the sum of the first four widths in both tables. A width changed there must be
// changed here too, and in the literal widths of the entry line in LedgerExportLines.
constexpr int kLeadWidth = 4 + 7 + 17 + 24;
constexpr int kAmountWidth = 13;

// 4/5; a stored date that names no real day keeps its digits, as on screen.
std::string ExportDate(DateNumber d) { return IsRealDate(d) ? ShortDateText(d) : LedgerDateCell(d); }

// Adds no quoting, so text that may hold a comma has to pass through CsvQuoted first. Empty fields
// keep their place: three of them give ",,".
std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i];
  }
  return out;
}

// The rows of the file, read once from the grid for every kind.
struct LedgerExportRows {
  std::vector<ExportColumn> columns;
  int amounts = 0;  // 3 (account) or 2 (income or expense item)
  DateNumber year = 0;
  std::vector<std::string> labels;
  std::string carriedLabel, carried;
  struct Entry {
    std::string number, date, other, description;
    // In display order, left to right, with the balance last.
    std::vector<std::string> amounts;
  };
  std::vector<Entry> entries;
  bool hasTotals = false;
  std::string totalsLabel;
  std::vector<std::string> totals;
};

LedgerExportRows ReadExportRows(const LedgerGrid& grid, const LabelDefinitions& labels, DateNumber periodStart) {
  LedgerExportRows out;
  out.columns = grid.account ? std::vector<ExportColumn>(std::begin(kAccountColumns), std::end(kAccountColumns))
                             : std::vector<ExportColumn>(std::begin(kItemColumns), std::end(kItemColumns));
  // 7 - 4 = 3 for an account, 6 - 4 = 2 for an item.
  out.amounts = static_cast<int>(out.columns.size()) - kLeadColumns;
  const int lastCol = grid.LastCol();
  const LedgerRows* rows = grid.PeriodRows();

  DateNumber first = periodStart;
  if (rows && rows->Count() > 0) first = rows->Row(0).date;
  // Dates are numbers of the form yyyymmdd, so 20110405 / 10000 gives 2011.
  out.year = first / 10000;
  for (const ExportColumn& c : out.columns) out.labels.push_back(labels.Label(c.key));
  out.carriedLabel = grid.Cell(0, grid.carriedRow);
  out.carried = grid.Cell(lastCol, grid.carriedRow);

  out.entries.reserve(static_cast<size_t>(grid.entryCount));
  for (int k = 0; k < grid.entryCount; ++k) {
    const int row = grid.firstEntryRow + k;
    LedgerExportRows::Entry e;
    e.number = grid.Cell(0, row);
    // Amount columns are counted from the right edge because the day view has no date column. With
    // a = 3, 2, 1 an account reads columns 4, 5, 6 in the month view and 3, 4, 5 in the day view.
    for (int a = out.amounts; a >= 1; --a) e.amounts.push_back(grid.Cell(lastCol + 1 - a, row));
    // Date, other item and description come from the entry itself rather than from cells, since
    // the grid's columns differ between views and its date cell carries the weekday.
    const ItiranType* read = grid.EntryAt(row);
    if (!read) throw StorageError("出納帳の " + std::to_string(k + 1) + " 件目を読めません");
    // Copied: the pointer lasts only until the next read of the rows.
    const ItiranType entry = *read;
    e.date = ExportDate(entry.date);
    e.other = entry.otherItemName;
    e.description = entry.description;
    out.entries.push_back(std::move(e));
  }

  if (grid.totalsRow >= 0) {
    out.hasTotals = true;
    out.totalsLabel = grid.Cell(0, grid.totalsRow);
    for (int a = out.amounts; a >= 1; --a) out.totals.push_back(grid.Cell(lastCol + 1 - a, grid.totalsRow));
  }

  if (rows) {
    // Asked only after the last cell has been read, so that a failure in any of the reads above
    // stops the export.
    if (std::string failure = rows->TakeReadFailure(); !failure.empty()) throw StorageError(failure);
  }
  return out;
}

}  // namespace

// Both kinds run through the same sequence of year, labels, carried-over row, entries and totals;
// csv only decides how each line is put together.
std::vector<std::string> LedgerExportLines(const LedgerGrid& grid, const LabelDefinitions& labels,
                                           ExportKind kind, DateNumber periodStart) {
  const bool csv = kind == ExportKind::Csv;
  const LedgerExportRows data = ReadExportRows(grid, labels, periodStart);
  const std::vector<ExportColumn>& columns = data.columns;
  const int amounts = data.amounts;

  std::vector<std::string> lines;
  // The four extra lines are the year, the labels, the carried-over row and the totals.
  lines.reserve(data.entries.size() + 4);
  lines.push_back(std::to_string(data.year) + "年");

  std::vector<std::string> fields;
  std::string titles;
  for (size_t i = 0; i < columns.size(); ++i)
    titles += FixedField(data.labels[i], columns[i].width, columns[i].alignment);
  lines.push_back(csv ? Join(data.labels) : titles);

  // The carried-over row: its label over the columns before the balance.
  if (csv) {
    // Every CSV line after the year has one field per column. For an account that is seven, with
    // the label in the third and the balance in the seventh.
    fields.assign(columns.size(), "");
    fields[2] = CsvQuoted(data.carriedLabel);
    fields.back() = CsvQuoted(data.carried);
    lines.push_back(Join(fields));
  } else {
    // For an account the label is centred in 52 + 2 * 13 = 78 bytes and the balance adds 13, which
    // makes the 91 of an entry line. For an item it is 65 + 13 = 78.
    lines.push_back(FixedField(data.carriedLabel, kLeadWidth + (amounts - 1) * kAmountWidth, 1) +
                    FixedField(data.carried, kAmountWidth, 2));
  }

  for (const LedgerExportRows::Entry& e : data.entries) {
    if (csv) {
      fields = {e.number, CsvQuoted(e.date), CsvQuoted(e.other), CsvQuoted(e.description)};
      for (const std::string& cell : e.amounts) fields.push_back(CsvQuoted(cell));
      lines.push_back(Join(fields));
    } else {
      std::string line = FixedField(e.number, 4, 2) + FixedField(e.date, 7, 1) + FixedField(e.other, 17, 0) +
                         FixedField(e.description, 24, 0);
      for (const std::string& cell : e.amounts) line += FixedField(cell, kAmountWidth, 2);
      lines.push_back(std::move(line));
    }
  }

  if (data.hasTotals) {
    if (csv) {
      // Starts with the four lead fields only; the totals pushed after them bring an account's
      // line to seven.
      fields.assign(kLeadColumns, "");
      fields[2] = CsvQuoted(data.totalsLabel);
      for (const std::string& cell : data.totals) fields.push_back(CsvQuoted(cell));
      lines.push_back(Join(fields));
    } else {
      std::string line = FixedField(data.totalsLabel, kLeadWidth, 1);
      for (const std::string& cell : data.totals) line += FixedField(cell, kAmountWidth, 2);
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// The first row's label spans all columns but one, and the totals label spans the four lead
// columns, so the cells pushed after them land under the same headers as the entries' amounts.
ExportDocument LedgerExportDocument(const LedgerGrid& grid, const LabelDefinitions& labels,
                                    const std::string& itemName, Period displayed) {
  const LedgerExportRows data = ReadExportRows(grid, labels, displayed.start);
  ExportTable table;
  table.caption = LedgerExportTitle(itemName) + " " + LedgerPeriodText(grid.viewKind, displayed);
  table.headers = data.labels;
  for (const ExportColumn& c : data.columns) table.numeric.push_back(c.alignment == 2);  // no and the amounts
  table.rowHeader = kDateColumn;
  const int columns = static_cast<int>(data.columns.size());

  // The carried-over row: its label heads the row across the columns before the balance.
  table.rows.push_back({{{data.carriedLabel, columns - 1, 1, ExportCell::Align::Text}, {data.carried}}, false});
  for (const LedgerExportRows::Entry& e : data.entries) {
    ExportRow row;
    row.cells = {{e.number}, {e.date}, {e.other}, {e.description}};
    for (const std::string& cell : e.amounts) row.cells.push_back({cell});
    table.rows.push_back(std::move(row));
  }
  if (data.hasTotals) {
    ExportRow row{{{data.totalsLabel, kLeadColumns, 1, ExportCell::Align::Text}}, true};
    for (const std::string& cell : data.totals) row.cells.push_back({cell});
    table.rows.push_back(std::move(row));
  }
  return {{}, {std::move(table)}};
}

std::string LedgerExportTitle(const std::string& itemName) { return itemName + "一覧表"; }

std::string ExportFailedMessage(const std::string& file, const std::string& reason) {
  return "ファイル " + file + " を保存できませんでした\n" + reason;
}

std::string ExportFolderNotOpenedMessage(const std::string& folder) {
  return "ファイル保存先フォルダ " + folder + " を開けませんでした";
}

std::string ExportFolderQuestion(const std::string& folder) { return folder + "\n(設定しますか)"; }

}  // namespace sf
