#pragma once
// The hand-over from the extraction criteria to the results window: which
// entries were found, in date order, and how their totals are had. The rows
// themselves are read from the cash book when they are shown, so a million
// entries found cost some megabytes, not a million rows of text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "storage/DbisamDb_K.h"

class QWidget;

namespace sf {

class Catalogue;

// One entry as the results show it.
struct ExtractedEntry {
  std::int32_t entryId = 0;  // id_No
  DateNumber date = 0;       // Hizuke
  std::int32_t kariId = 0;   // debit item
  std::int32_t kasiId = 0;   // credit item
  std::string description;   // Tekiyou
  Amount amount = 0;         // Kingaku
};

// Deposits: entries whose debit item is an account. Withdrawals: the others
// whose credit item is one. An entry between two items counts in neither.
struct ExtractionTotals {
  Amount deposit = 0;
  Amount withdrawal = 0;
  bool overflow = false;  // a sum left 64 bits
};

// The ids below kFirstItemId are accounts.
inline constexpr std::int32_t kFirstItemId = 1000;
// Adds (sign 1) or takes away (sign -1) one entry's share; a sum that leaves
// 64 bits sets overflow and is no longer kept.
void AddToTotals(ExtractionTotals& totals, std::int32_t kariId, std::int32_t kasiId, Amount amount, int sign = 1);
// Runs a statement made by the criteria that sums its entries.
ExtractionTotals SumFoundEntries(CashBookDb& db, const std::string& sql, const SqlArgs& args);

struct FoundKey {
  std::int32_t entryId = 0;
  DateNumber date = 0;
};

struct FoundEntries {
  std::vector<FoundKey> keys;  // by date, then entry number
  // Summed while the descriptions were matched; otherwise the statement that
  // sums the found entries, run when the totals are first needed.
  std::optional<ExtractionTotals> totals;
  std::string totalsSql;
  SqlArgs totalsArgs;

  bool empty() const { return keys.empty(); }
  size_t size() const { return keys.size(); }
};

// Shows the results window modally (found holds at least one entry); the window
// may correct and delete entries of db.
void RunExtractionResults(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, FoundEntries found);

}  // namespace sf
