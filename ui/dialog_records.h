#pragma once
// The process-wide records through which an opener and the modal window it opens
// talk. The opener fills what the window needs, opens it, and acts only when the
// window leaves a non-empty dialog result text ("nothing was done" is empty).
// These are the only shared mutable values of the window layer; keep it so.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

namespace sf {

class SfGrid;

// What the ledger hands to the entry dialog (entry id 0: a new entry).
struct EntryHandOver {
  std::int64_t entryId = 0;
  int accountId = 0;
  int itemId = 0;
  DateNumber date = 0;
  bool accountIsDebit = true;  // deposit: the account receives the amount
  std::string description;
  Amount amount = 0;
};

struct ReportDateRange {
  DateNumber start = 0;
  DateNumber end = 0;
};

// One row of a statement or totals printout, with the page it goes on (from 1).
struct PrintRow {
  int page = 1;
  std::vector<std::string> cells;  // every grid column, the row code included
};

// What a report hands to the print preview. The print kind travels in the dialog
// request, the page count or print lines in the dialog result text.
struct PrintRequest {
  std::string title;             // "title,second heading line"
  std::vector<PrintRow> rows;    // statement and totals
  const SfGrid* ledgerGrid = nullptr;  // ledger list: read directly, never owned
};

struct DialogRecords {
  std::string request;   // dialog request: what the opened window is to do
  std::string result;    // dialog result text: its answer; empty = nothing done
  std::string prompt;    // input dialog: label text for the name modes
  bool accepted = false; // input dialog / memo: the user confirmed
  EntryHandOver entry;
  int settingsClass = 0;  // 0 accounts, 1 income items, 2 expense items
  ReportDateRange reportRange;
  PrintRequest print;
};

// The one record of the process.
DialogRecords& Dialog();
// Back to the empty record (tests, and a fresh start after a cash-book switch).
void ResetDialogRecords();

}  // namespace sf
