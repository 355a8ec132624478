#include "ledger/ledger_export.h"

#include "foundation/text.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"

namespace sf {

namespace {

struct ExportColumn {
  const char* key;
  int width;
  int alignment;  // 0 left, 1 centre, 2 right
};

constexpr ExportColumn kAccountColumns[] = {
    {"no", 4, 2},   {"hizuke", 7, 1}, {"hinmoku", 17, 0}, {"tekiyo", 24, 0},
    {"kari", 13, 2}, {"kasi", 13, 2},  {"zan", 13, 2}};
constexpr ExportColumn kItemColumns[] = {
    {"no", 4, 2}, {"hizuke", 7, 1}, {"hinmoku", 17, 0}, {"tekiyo", 24, 0}, {"kingaku", 13, 2}, {"zan", 13, 2}};
// The first four columns stand before the amounts in both layouts.
constexpr int kLeadColumns = 4;
constexpr int kLeadWidth = 4 + 7 + 17 + 24;
constexpr int kAmountWidth = 13;

// 4/5; a stored date that names no real day keeps its digits, as on screen.
std::string ExportDate(DateNumber d) { return IsRealDate(d) ? ShortDateText(d) : LedgerDateCell(d); }

std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += fields[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> LedgerExportLines(const LedgerGrid& grid, const LabelDefinitions& labels,
                                           ExportKind kind, DateNumber periodStart) {
  const bool csv = kind == ExportKind::Csv;
  const std::vector<ExportColumn> columns =
      grid.account ? std::vector<ExportColumn>(std::begin(kAccountColumns), std::end(kAccountColumns))
                   : std::vector<ExportColumn>(std::begin(kItemColumns), std::end(kItemColumns));
  const int amounts = static_cast<int>(columns.size()) - kLeadColumns;  // 3 or 2
  const int lastCol = grid.LastCol();
  const LedgerRows* rows = grid.PeriodRows();

  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(grid.entryCount) + 4);
  DateNumber first = periodStart;
  if (rows && rows->Count() > 0) first = rows->Row(0).date;
  lines.push_back(std::to_string(first / 10000) + "年");

  std::vector<std::string> fields;
  std::string titles;
  for (const ExportColumn& c : columns) {
    fields.push_back(labels.Label(c.key));
    titles += FixedField(fields.back(), c.width, c.alignment);
  }
  lines.push_back(csv ? Join(fields) : titles);

  // The carried-over row: its label over the columns before the balance.
  const std::string carriedLabel = grid.Cell(0, grid.carriedRow);
  const std::string carried = grid.Cell(lastCol, grid.carriedRow);
  if (csv) {
    fields.assign(columns.size(), "");
    fields[2] = CsvQuoted(carriedLabel);
    fields.back() = CsvQuoted(carried);
    lines.push_back(Join(fields));
  } else {
    lines.push_back(FixedField(carriedLabel, kLeadWidth + (amounts - 1) * kAmountWidth, 1) +
                    FixedField(carried, kAmountWidth, 2));
  }

  for (int k = 0; k < grid.entryCount; ++k) {
    const int row = grid.firstEntryRow + k;
    const std::string number = grid.Cell(0, row);
    std::vector<std::string> amountCells;
    for (int a = amounts; a >= 1; --a) amountCells.push_back(grid.Cell(lastCol + 1 - a, row));
    const ItiranType* read = grid.EntryAt(row);
    if (!read) throw StorageError("出納帳の " + std::to_string(k + 1) + " 件目を読めません");
    // Copied: the pointer lasts only until the next read of the rows.
    const ItiranType entry = *read;
    if (csv) {
      fields = {number, CsvQuoted(ExportDate(entry.date)), CsvQuoted(entry.otherItemName),
                CsvQuoted(entry.description)};
      for (const std::string& cell : amountCells) fields.push_back(CsvQuoted(cell));
      lines.push_back(Join(fields));
    } else {
      std::string line = FixedField(number, 4, 2) + FixedField(ExportDate(entry.date), 7, 1) +
                         FixedField(entry.otherItemName, 17, 0) + FixedField(entry.description, 24, 0);
      for (const std::string& cell : amountCells) line += FixedField(cell, kAmountWidth, 2);
      lines.push_back(std::move(line));
    }
  }

  if (grid.totalsRow >= 0) {
    const std::string label = grid.Cell(0, grid.totalsRow);
    std::vector<std::string> cells;
    for (int a = amounts; a >= 1; --a) cells.push_back(grid.Cell(lastCol + 1 - a, grid.totalsRow));
    if (csv) {
      fields.assign(kLeadColumns, "");
      fields[2] = CsvQuoted(label);
      for (const std::string& cell : cells) fields.push_back(CsvQuoted(cell));
      lines.push_back(Join(fields));
    } else {
      std::string line = FixedField(label, kLeadWidth, 1);
      for (const std::string& cell : cells) line += FixedField(cell, kAmountWidth, 2);
      lines.push_back(std::move(line));
    }
  }

  if (rows) {
    if (std::string failure = rows->TakeReadFailure(); !failure.empty()) throw StorageError(failure);
  }
  return lines;
}

std::string ExportFailedMessage(const std::string& file, const std::string& reason) {
  return "ファイル " + file + " を保存できませんでした\n" + reason;
}

std::string ExportFolderNotOpenedMessage(const std::string& folder) {
  return "ファイル保存先フォルダ " + folder + " を開けませんでした";
}

std::string ExportFolderQuestion(const std::string& folder) { return folder + "\n(設定しますか)"; }

}  // namespace sf
