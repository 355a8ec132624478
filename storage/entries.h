#pragma once
// Writing single entries of SiwakeTable. The monthly summary follows through the
// table's triggers; a multi-entry change belongs inside a Transaction.

#include <cstdint>
#include <string>

#include "foundation/dates.h"

namespace sf {

class CashBookDb;
class Catalogue;

struct SiwakeRecord {
  std::int64_t id = 0;  // id_No; 0 for a new entry
  DateNumber date = 0;  // Hizuke
  std::int32_t kariBun = 0, kariSub = 0, kariId = 0;  // debit side (receives)
  std::int32_t kasiBun = 0, kasiSub = 0, kasiId = 0;  // credit side (gives)
  Amount amount = 0;
  std::string description;  // Tekiyou
  DateNumber registered = 0;  // Tourokubi
  DateNumber changed = 0;     // Kousinbi
};

// Class and group of both sides from the catalogue (0 for an uncatalogued id).
void FillSides(SiwakeRecord& r, const Catalogue& catalogue);
// Inserts the entry and returns its id_No. Both writers refuse (StorageError,
// nothing written) a date that names no real day: the program never stores one.
std::int64_t InsertEntry(CashBookDb& db, const SiwakeRecord& r);
// Rewrites entry r.id; false when there is no such entry.
bool UpdateEntry(CashBookDb& db, const SiwakeRecord& r);
// False when there is no such entry.
bool DeleteEntry(CashBookDb& db, std::int64_t id);

}  // namespace sf
