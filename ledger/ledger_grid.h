#pragma once
// The ledger grid's contents: column keys, titles, the rows (memo, carried over,
// entries, totals), per-cell alignment, merged cells and the selection marks.
// Built from the period's rows; the window only draws it and the reading code
// (ledger/ledger_texts.h) only reads it.
//
// Row layout:
//   0                 column titles
//   1                 day view: the memo row (its title in cell 0, merged across)
//   carriedRow        "繰越残高" (merged across all columns but the last) and the balance
//   firstEntryRow...  one row per entry; column 0 the running number, "C" after it when marked
//   totalsRow         accounts with at least one entry: "本日集計" (or 週/月/年), the
//                     deposit and withdrawal totals and their difference
// Cells covered by a merge hold "".

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ledger/ledger_query.h"

namespace sf {

class LabelDefinitions;

enum class CellAlign { Left, Centre, Right };

struct CellSpan {
  int row = 0;
  int firstCol = 0;
  int lastCol = 0;
};

inline constexpr std::string_view kCarriedOverLabel = "繰越残高";
inline constexpr std::string_view kMarkLetter = "C";

// The date cell of an entry, 4/5(火). A stored date that names no real day
// (written by another tool) shows its digits as stored, 20110230; no date (a
// row that could not be read) shows nothing.
std::string LedgerDateCell(DateNumber d);

// "no,hinmoku,tekiyo,kari,kasi,zan" and the like, for the item (accounts up to
// id 1000) and the view kind.
std::string LedgerColumnKeys(int item, int viewKind);
// "本日集計", "本週集計", "本月集計", "本年集計".
std::string TotalsLabel(int viewKind);

// What a grid holds besides its cells; LedgerGrid adds the cells.
struct LedgerGridData {
  int item = 1;
  int viewKind = kViewDay;
  bool account = true;
  std::string keyList;                // comma-separated, as GridSize.dat stores them
  std::vector<std::string> keys;      // one per column
  std::vector<std::string> titles;    // labels of the keys
  int entryCount = 0;
  int memoRow = -1;  // 1 in the day view
  int carriedRow = 1;
  int firstEntryRow = 2;
  int totalsRow = -1;  // -1 when there is none
  std::vector<CellSpan> spans;

 protected:
  int rowCount_ = 0;
  std::string memoTitle_;
  std::shared_ptr<const LedgerRows> rows_;
  // Marks by entry: a marked entry is one in toggled_, or with all marked one
  // not in it. Only markable rows are ever marked.
  bool allMarked_ = false;
  std::unordered_set<std::int32_t> toggled_;
};

// The grid's cells are made when they are read, from the period's rows (read in
// blocks as they are needed): a grid of a busy year costs no more to make than
// one of a quiet day.
class LedgerGrid : public LedgerGridData {
 public:
  // cells[row]: the texts of one row, for reading a whole row at once.
  class Rows {
   public:
    explicit Rows(const LedgerGrid* g) : g_(g) {}
    std::vector<std::string> operator[](int row) const;
    size_t size() const;

   private:
    friend class LedgerGrid;
    const LedgerGrid* g_;
  };

  LedgerGrid() = default;
  LedgerGrid(const LedgerGrid& o) : LedgerGridData(o) {}
  LedgerGrid(LedgerGrid&& o) noexcept : LedgerGridData(std::move(o)) {}
  LedgerGrid& operator=(const LedgerGrid& o) {
    LedgerGridData::operator=(o);
    return *this;
  }
  LedgerGrid& operator=(LedgerGrid&& o) noexcept {
    LedgerGridData::operator=(std::move(o));
    return *this;
  }

  Rows cells{this};

  int RowCount() const { return rowCount_; }
  int ColCount() const { return static_cast<int>(keys.size()); }
  int LastRow() const { return RowCount() - 1; }
  int LastCol() const { return ColCount() - 1; }
  // "" outside the grid.
  std::string Cell(int col, int row) const;
  int ColumnOf(std::string_view key) const;  // -1 when absent
  CellAlign Alignment(int col, int row) const;  // Grid1GetAlignment
  bool IsEntryRow(int row) const;
  // Rows whose mark Space can change: first entry row to the row count - 2.
  bool IsMarkableRow(int row) const;
  bool Marked(int row) const;
  // Column 0 becomes the running number, followed by "C" when on.
  void SetMark(int row, bool on);
  // Every markable row on or off.
  void SetAllMarks(bool on);
  int MarkCount() const;  // rows from row 2 on whose column 0 holds "C"
  int MarkableCount() const;
  // The entry ids of the marked rows, in display order.
  std::vector<std::int32_t> MarkedEntries() const;
  // The entry shown in an entry row (nullptr for any other row) and the running
  // balance after it.
  const ItiranType* EntryAt(int row) const;
  Amount BalanceAt(int row) const;
  // The running balance where row stands: the carried-over balance on the memo
  // and carried-over rows, after the entry on an entry row, after the last entry
  // on the totals row.
  Amount RunningBalanceAt(int row) const;
  std::int32_t EntryIdAt(int row) const;  // 0 when row is no entry row
  // The row showing entry id dated date; -1 when the grid shows no such entry.
  int RowOfEntry(std::int32_t id, DateNumber date) const;
  // The period's rows behind the grid (nullptr for an empty grid).
  const LedgerRows* PeriodRows() const { return rows_.get(); }

 private:
  friend LedgerGrid BuildLedgerGrid(std::shared_ptr<const LedgerRows>, int, int, const std::string&,
                                    const LabelDefinitions&);
};

// The grid for the period: item, view kind, the day's memo title (day view;
// "" when none) and the labels for the titles.
LedgerGrid BuildLedgerGrid(std::shared_ptr<const LedgerRows> rows, int item, int viewKind,
                           const std::string& memoTitle, const LabelDefinitions& labels);
LedgerGrid BuildLedgerGrid(const LedgerPeriod& period, int item, int viewKind,
                           const std::string& memoTitle, const LabelDefinitions& labels);

}  // namespace sf
