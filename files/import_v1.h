#pragma once
// Bringing in the CSV exports of the previous generation (Saifuna１): each
// export folder in <documents>/Saifuna１エクスポート becomes a new cash book in
// dat/, named after it (N, or N_in1 … N_in99 when taken).
//
// What must hold:
// - A cash book is built whole in a staging folder (one transaction for its
//   rows, the item sums made once at the end) and moved into dat/ by one
//   rename; a failure or a killed program leaves nothing in dat/.
// - Fields follow CSV quoting: a field that starts with a double quote runs to
//   the closing quote and may hold commas; "" inside it is one quote. A quote
//   that is never closed is taken as text, as the earlier generation wrote it.
// - Amounts and opening balances are 64-bit.
// - A line that cannot be read (too few or too many fields, no date, an amount
//   that is no number, bytes that are no Shift-JIS) is left out and listed with
//   its file and line number; the rest of the cash book is still made.
// - The open cash book, Haset.ini and the shared settings are never touched.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/staging.h"
#include "foundation/progress.h"

namespace sf {

inline constexpr std::string_view kImportFolderName = "Saifuna１エクスポート";
// The four files of one export, in the order they are read.
inline constexpr std::string_view kImportMemoFile = "memo_t.csv";
inline constexpr std::string_view kImportEntryFile = "仕訳_t.csv";
inline constexpr std::string_view kImportItemFile = "科目_t.csv";
inline constexpr std::string_view kImportSettingFile = "環境設定_t.csv";

// <documents>/Saifuna１エクスポート
std::filesystem::path ImportFolder();
// The data names: the folders in the export folder, sorted; none for a missing folder.
std::vector<std::string> ImportDataNames(const std::filesystem::path& exportFolder = ImportFolder());
// The cash-book name the data name gets: itself when dat/ has no folder of that
// name, else the first free name + "_in" + k (k = 1 … 99); nullopt when all are
// taken or the name cannot be a cash-book name.
std::optional<std::string> ImportedBookName(std::string_view dataName);

// One field of a line split by the quoting rules above.
std::vector<std::string> SplitImportLine(std::string_view line);
// Old item id to the new one and its class ({0, 0} for an id outside 0 … 300).
struct MappedItem {
  int id = 0;
  int bun = 0;
};
MappedItem MapOldItemId(std::int64_t oldId);

// A line left out, for the list shown at the end.
struct ImportLineProblem {
  std::string dataName;
  std::string file;  // e.g. "仕訳_t.csv"
  int line = 0;      // from 1
  std::string reason;
};

// What became of one data name.
struct ImportBookOutcome {
  std::string dataName;
  std::string bookName;  // the new cash book; empty when none was made
  std::string failure;   // why none was made; empty when it was
  std::int64_t entries = 0;
  std::int64_t items = 0;
  std::int64_t memos = 0;
};

struct ImportOutcome {
  std::vector<ImportBookOutcome> books;
  std::vector<ImportLineProblem> lines;
  bool AllWell() const;
};

// Imports the data names (top to bottom) from exportFolder. A book that cannot
// be made is told in its outcome and the next one is still imported. progress
// hears LongPass::Import in lines of all the files; hook hears "opened" (the
// staged cash book made), "rows" (its rows written, before the commit),
// "committed" and "published" for each book. Any failure while a book is made
// (an exception from progress or hook too) leaves that book out, told in its
// outcome; the others are made.
ImportOutcome ImportV1(const std::vector<std::string>& dataNames,
                       const std::filesystem::path& exportFolder = ImportFolder(),
                       PassProgress* progress = nullptr, const StepHook& hook = {});

// The list told at the end: the books not made and the lines left out (at most
// maxLines of them, then how many more); empty when everything came in.
std::string ImportProblemsText(const ImportOutcome& outcome, int maxLines = 20);

}  // namespace sf
