#pragma once
// The extraction results (抽出結果) without the window: one row per entry found,
// its account side and counterpart, the total row, the marks, the readings of
// the cursor moves, the export lines, the deletion of the marked entries and a
// correction taken over from the entry dialog.
//
// Grid rows: 0 the header, 1..n the entries, n+1 the total row (columns 0 to 3
// one merged label cell). Columns: no, hizuke, 自分, 相手, tekiyo, kari (deposit),
// kasi (withdrawal).
//
// Account side: the debit item when it is an account (id below 1000), else the
// credit item when it is one; its amount shows under 入金 when the account side
// is the debit item and under 出金 otherwise. An entry between two items has
// neither side nor amount and adds nothing to the totals.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/export_html.h"
#include "foundation/export_text.h"
#include "reports/extraction_results.h"
#include "speech/grid_reading.h"
#include "ui/dialog_records.h"

namespace sf {

class CashBookDb;
class Catalogue;
class LabelDefinitions;

// Totals that would not fit in 64 bits; the message is ready to show.
struct ExtractionListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int kExtractionColumns = 7;
inline constexpr const char* kExtractionWidthEntry = "tyusyutuitiran";
inline constexpr const char* kExtractionWidthKeys = "no,hizuke,jibun,aite,tekiyo,kari,kasi";
inline constexpr const char* kExtractionTotalLabel = "金額合計";
inline constexpr const char* kExtractionMarkedWord = "ﾁｪｯｸ";
inline constexpr const char* kExtractionUnmarkedWord = "ﾁｪｯｸ ﾅｼ";
inline constexpr const char* kExtractionAllMarkedWord = "全行選択";
inline constexpr const char* kExtractionAllUnmarkedWord = "全行選択解除";
inline constexpr const char* kExtractionDeleteQuestion = "削除しますか";

// The dates of a caption: the first day, and "～ " and the last when they differ.
std::string ExtractionPeriodText(DateNumber first, DateNumber last);

// The header texts: the labels of no and hizuke, "自分"/"相手" + the label of
// hinmoku, the labels of tekiyo, kari and kasi.
std::array<std::string, kExtractionColumns> ExtractionHeaders(const LabelDefinitions& labels);

struct ExtractionRow {
  ExtractedEntry entry;
  int selfId = 0;        // account side, 0 when none
  int otherId = 0;       // counterpart, 0 when no account side
  std::string selfName;
  std::string otherName;
  int amountCol = 0;     // 5 deposit, 6 withdrawal, 0 no amount
  bool marked = false;
};

// The rows are read from the cash book a block at a time when they are shown or
// read, and a few blocks are kept; a corrected row keeps what the correction
// gave it. The totals come with the entries found or from their statement, run
// when the total row is first needed (a million entries open at once); a
// deletion or a correction then changes them by the rows' own shares.
class ExtractionList {
 public:
  ExtractionList(CashBookDb& db, FoundEntries found, const Catalogue& catalogue,
                 std::array<std::string, kExtractionColumns> headers);

  int Count() const { return static_cast<int>(keys_.size()); }
  int RowCount() const { return Count() + 2; }
  int TotalRow() const { return Count() + 1; }
  bool IsResultRow(int row) const { return row >= 1 && row <= Count(); }
  ExtractionRow Row(int row) const;
  const std::array<std::string, kExtractionColumns>& Headers() const { return headers_; }

  // The grid's text; the total row's label is in column 0 (columns 1 to 3 empty).
  // Totals beyond 64 bits show the message ExtractionListError carries.
  std::string Cell(int col, int row) const;
  // 0 left, 1 centre, 2 right, as on screen.
  int Alignment(int col, int row) const;

  // "抽出結果 " period text, count, "件".
  std::string Caption() const;

  // --- marks ---
  // Space: toggles a result row's mark and answers what is said; "" on the total
  // row (nothing changes).
  std::string ToggleMark(int row);
  // データ全選択 / データ全選択解除: what is said.
  std::string MarkAll(bool marked);
  int MarkCount() const { return markCount_; }

  // --- reading ---
  std::string RowReading(int row, int col, bool simpleReading) const;
  std::string OpeningText(bool simpleReading) const;  // caption, " ", row 1 from column 0
  GridMove UpDown(int row, int col, bool down, bool simpleReading) const;
  GridMove LeftRight(int row, int col, bool right, bool simpleReading) const;

  // --- export: the header, the marked rows, their total row ---
  // Raises ExtractionListError when the marked rows' totals leave 64 bits.
  std::vector<std::string> ExportLines(ExportKind kind) const;
  // The HTML kind: the same rows, captioned "抽出結果 " + the marked rows' dates
  // + their count + "件"; the dates head the rows, the total label its row.
  ExportDocument ExportDocumentOf() const;

  // --- delete ---
  // Deletes the marked rows' entries in one transaction (a failure deletes none
  // and raises, leaving the list as it was); the rows left are renumbered and
  // unmarked. Returns how many rows are left.
  int DeleteMarked();

  // --- correct ---
  // The entry dialog's hand-over for a result row corrected from column col:
  // from column 3 the counterpart is the account, otherwise the account side.
  // A row without an account side is corrected from its debit item. The totals
  // are made sure of first: the correction then changes them by its difference.
  EntryHandOver CorrectionHandOver(int row, int col) const;
  // After "変更": the item chosen (column 2 when corrected from column 3, else
  // column 3), the description and the amount (in the column that held it).
  void ApplyCorrection(int row, int col, const EntryHandOver& written);

 private:
  struct Block {
    int first = -1;  // index into keys_
    std::vector<ExtractionRow> rows;
    std::uint64_t used = 0;
  };
  const ExtractionRow& CachedRow(int row) const;
  // The header, the marked rows and their total row, with the cells' alignments
  // (0 left, 1 centre, 2 right), and the first and last marked dates.
  struct ExportRows {
    std::vector<std::vector<std::string>> table;
    std::vector<std::vector<int>> align;
    DateNumber first = 0, last = 0;
  };
  ExportRows MarkedExportRows() const;
  std::vector<ExtractionRow> ReadRows(int first, int count) const;
  ExtractionRow MakeRow(ExtractedEntry e) const;
  const ExtractionTotals& Totals() const;
  std::string TotalCell(int col) const;
  std::string ReadingCell(int row, int col, bool simpleReading) const;
  std::string DateReading(DateNumber date, bool simpleReading) const;

  CashBookDb& db_;
  const Catalogue& catalogue_;
  std::vector<FoundKey> keys_;
  std::vector<std::uint8_t> marks_;
  int markCount_ = 0;
  std::unordered_map<std::int32_t, ExtractionRow> corrected_;  // by entry number
  std::array<std::string, kExtractionColumns> headers_;
  mutable std::vector<Block> blocks_;
  mutable std::uint64_t uses_ = 0;
  mutable std::optional<ExtractionTotals> totals_;
  std::string totalsSql_;
  SqlArgs totalsArgs_;
};

}  // namespace sf
