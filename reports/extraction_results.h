#pragma once
// The hand-over from the extraction criteria to the results window: the entries
// found, in date order, and the call that shows them.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class QWidget;

namespace sf {

class CashBookDb;
class Catalogue;

struct ExtractedEntry {
  std::int32_t entryId = 0;  // id_No
  DateNumber date = 0;       // Hizuke
  std::int32_t kariId = 0;   // debit item
  std::int32_t kasiId = 0;   // credit item
  std::string description;   // Tekiyou
  Amount amount = 0;         // Kingaku
};

// Shows the results window modally (found holds at least one entry); the window
// may correct and delete entries of db.
void RunExtractionResults(QWidget* parent, CashBookDb& db, const Catalogue& catalogue,
                          std::vector<ExtractedEntry> found);

}  // namespace sf
