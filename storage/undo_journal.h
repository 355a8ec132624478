#pragma once
// The cash book's undo journal: every user action that writes (a "write": the
// entries deleted by one Ctrl+D, one registration of the item settings) can be
// undone and then redone, also after the program was restarted.
//
// How it holds:
// - The journal lives in the cash book's own file: UndoWrite (one row a write:
//   its number, kind, detail, count and whether it is undone), per written table
//   T (SiwakeTable, KamokuTable, GroupTable, MemoTable) a table Undo<T> of row
//   images (Img 0: the row before a change, 1: after it), UndoSequence (the
//   AUTOINCREMENT counters before and after) and UndoSumKeys (the daily and
//   monthly sum rows a write created).
// - Triggers of the connection (TEMP triggers, made by EnsureUndoJournal and again
//   whenever they are found missing) copy the rows into the journal while a
//   JournaledWrite is open, in the write's own transaction, so no write of the
//   program can forget it. A write of the program outside any JournaledWrite
//   (Current 0) clears the journal: what came before it can no longer be undone
//   exactly. Bulk passes (split, import) set the journal aside instead of
//   journaling row by row.
// - Undo of a write puts back, in one transaction, the rows it touched as they
//   were before it (the first image of each row), redo as they were after it (the
//   last image); the sum triggers of SiwakeTable bring the sums back, the sum rows
//   the write created are removed, and the counters are set back. Undo and redo
//   only ever apply to the newest write, so the rows stand as the write left them.
// - At most kUndoWrites writes are kept; a new write drops the undone ones (the
//   redo list); ClearUndoJournal is the barrier of a split, an import, a restore
//   and a switch.
//
// A write that changed nothing leaves no step and keeps the redo list.

#include <cstdint>
#include <optional>

#include "storage/DbisamDb_K.h"

namespace sf {

inline constexpr int kUndoWrites = 100;

// What a write did, for the words that name it. The numbers are stored: never
// renumber them.
enum class WriteKind : int {
  Unknown = 0,
  Add = 1,               // an entry added in the entry window
  Correct = 2,           // an entry corrected there
  Delete = 3,            // marked entries deleted (ledger or extraction)
  Cut = 4,
  Paste = 5,
  Memo = 6,              // a date's memo saved
  Items = 7,             // item settings registered; detail: the settings class 0..2
  Groups = 8,            // group settings registered; detail: the class index 0..2
  OpeningBalances = 9,
  StartPassword = 10,    // set, changed or removed
};

// One write as the journal names it.
struct UndoStep {
  std::int64_t writeNo = 0;
  WriteKind kind = WriteKind::Unknown;
  int detail = 0;
  int count = 0;  // entries for Add..Paste; 0 when no count applies
};

// Makes the journal's tables when missing and this connection's triggers (a
// cash book whose tables changed shape, or whose sums were just rebuilt
// (`reset`), starts with an empty journal). OpenCashBookAt calls it; it writes
// nothing to a cash book that already has the journal.
void EnsureUndoJournal(CashBookDb& db, bool reset = false);

// One user action's write: the transaction it runs in (Commit, or roll back on
// destruction) with its row changes journaled under one write number. Nested
// inside another JournaledWrite it joins that one (one action, one step) and
// its kind and count are ignored.
class JournaledWrite {
 public:
  JournaledWrite(CashBookDb& db, WriteKind kind, int detail = 0);
  JournaledWrite(const JournaledWrite&) = delete;
  JournaledWrite& operator=(const JournaledWrite&) = delete;
  ~JournaledWrite();
  void SetCount(int count) { count_ = count; }
  void Commit();

 private:
  CashBookDb& db_;
  std::optional<Transaction> tx_;
  bool owner_ = false;
  std::int64_t writeNo_ = 0;
  int count_ = 0;
};

// The step Ctrl+Z would undo / Ctrl+Y redo; nullopt when there is none.
std::optional<UndoStep> NextUndo(CashBookDb& db);
std::optional<UndoStep> NextRedo(CashBookDb& db);
// Undoes the newest write not undone / redoes the oldest undone one, in one
// transaction; the step done, nullopt (nothing written) when there is none.
std::optional<UndoStep> UndoLastWrite(CashBookDb& db);
std::optional<UndoStep> RedoWrite(CashBookDb& db);

// The barrier: nothing written before can be undone or redone any more. Runs in
// the caller's transaction when there is one.
void ClearUndoJournal(CashBookDb& db);
// For a bulk pass inside the caller's transaction: the journal is cleared and
// this connection's triggers go until the next JournaledWrite, so the pass's rows
// cost nothing.
void SetUndoJournalAside(CashBookDb& db);

}  // namespace sf
