#pragma once
// New and split cash books, and the list the switch menu is built from. No
// toolkit here.
//
// Both new and split build the new cash book completely in a staging folder and
// move it into dat/ by one rename: a failure or a killed program before that
// leaves no half-made cash book among the real ones. A split trims the old cash
// book only after the new one is in place, in one transaction; if the trim
// fails, both books are whole (the new one complete, the old one untrimmed).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/staging.h"
#include "foundation/dates.h"
#include "foundation/errors.h"
#include "foundation/progress.h"
#include "storage/DbisamDb_K.h"

namespace sf {

inline constexpr std::string_view kNewCashBookMode = "新規作成";
inline constexpr std::string_view kSplitMode = "分割";

// The three check boxes of the new-cash-book dialog.
struct CarryOver {
  bool items = false;            // income and expense items with their groups
  bool accounts = false;         // accounts with their groups
  bool openingBalances = false;  // opening balances as the old cash book has them
};

// Makes dat/<name> from the open cash book `old`: the catalogue of the classes
// carried over comes from old, the others are the defaults of a new cash book;
// no entry, no memo and no start password. The name must have passed
// NewCashBookNameProblem. Raises StorageError / FileError naming the cash book;
// dat/ then holds nothing new. hook: "built" (the book is whole in staging),
// "published" (it is in dat/).
void CreateNewCashBook(CashBookDb& old, const std::string& name, CarryOver carry,
                       const StepHook& hook = {});

// The confirmation of a split: "<date>からのデータを\n出納ファイル名 <name>として
// 新規に作成しますか\n分割後は出納ファイル <name>に切替わります".
std::string SplitQuestion(DateNumber d, std::string_view name);

// Raised by SplitCashBook when the new cash book is in dat/ but the old one
// could not be trimmed: nothing is lost, the old one still holds every entry.
struct SplitTrimError : FileError {
  using FileError::FileError;
};

struct SplitOutcome {
  std::int64_t entriesMoved = 0;  // entries dated d or later, now in the new book
  std::int64_t entriesKept = 0;   // entries the old book keeps
};

// Splits the open cash book `a` at date d into dat/<name>: the new cash book
// holds a's items, groups and start password, the entries and memos dated d or
// later, and as opening balance of every account its balance at the start of d
// (as the ledger of a shows it); then a loses those entries and memos, in one
// transaction. Raises StorageError / FileError with a as it was and no new
// cash book; SplitTrimError after the new book is in place. progress hears
// LongPass::Split (units: entries of a). hook steps: "copied" (entries in the
// staging book), "built" (balances written, connection closed), "published"
// (in dat/, before the trim), "trimmed" (inside the trim's transaction).
SplitOutcome SplitCashBook(CashBookDb& a, const std::string& name, DateNumber d,
                           PassProgress* progress = nullptr, const StepHook& hook = {});

// The cash books: the folders of dat/, in the order of the switch menu.
std::vector<std::string> CashBookNames();

// The cash book becomes the current one, in the shared settings and in
// Haset.ini ("データ設定"/"フォルダ設定"); false when the file could not be
// written (kept in memory).
bool MakeCurrentCashBook(const std::string& name);

}  // namespace sf
