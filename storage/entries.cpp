/*
 * Writes, rewrites and deletes single rows of SiwakeTable by bound parameters, after a date check
 * for the two writers; FillSides can first set a record's classes and groups from the catalogue.
 */
#include "storage/entries.h"

#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"

namespace sf {

// Call it before writing when an id has changed: InsertEntry and UpdateEntry store these four
// values as they find them.
void FillSides(SiwakeRecord& r, const Catalogue& catalogue) {
  r.kariBun = catalogue.ItemClass(r.kariId);
  r.kariSub = catalogue.ItemGroup(r.kariId);
  r.kasiBun = catalogue.ItemClass(r.kasiId);
  r.kasiSub = catalogue.ItemGroup(r.kasiId);
}

namespace {

void RequireRealDate(const CashBookDb& db, DateNumber d) {
  if (!IsRealDate(d))
    throw StorageError("出納ファイル「" + db.Name() + "」に日付 " + std::to_string(d) +
                       " の明細は書き込めません（正しい日付ではありません）");
}

}  // namespace

std::int64_t InsertEntry(CashBookDb& db, const SiwakeRecord& r) {
  RequireRealDate(db, r.date);
  db.Exec(
      "INSERT INTO SiwakeTable (Tourokubi,Kousinbi,KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,"
      "Kingaku,Hizuke,Tekiyou) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
      {r.registered, r.changed, r.kariBun, r.kariSub, r.kariId, r.kasiBun, r.kasiSub, r.kasiId,
       static_cast<long long>(r.amount), r.date, r.description});
  // Valid because the insert ran just before on this connection.
  return db.LastInsertId();
}

bool UpdateEntry(CashBookDb& db, const SiwakeRecord& r) {
  // Tourokubi is not among the fields set below, so the registration date of the stored entry
  // stays.
  RequireRealDate(db, r.date);
  db.Exec(
      "UPDATE SiwakeTable SET Kousinbi=?2,KariBun=?3,KariSub=?4,Kariid=?5,KasiBun=?6,KasiSub=?7,"
      "Kasiid=?8,Kingaku=?9,Hizuke=?10,Tekiyou=?11 WHERE id_No=?1",
      {static_cast<long long>(r.id), r.changed, r.kariBun, r.kariSub, r.kariId, r.kasiBun,
       r.kasiSub, r.kasiId, static_cast<long long>(r.amount), r.date, r.description});
  return db.Changes() > 0;
}

bool DeleteEntry(CashBookDb& db, std::int64_t id) {
  db.Exec("DELETE FROM SiwakeTable WHERE id_No=?1", {static_cast<long long>(id)});
  return db.Changes() > 0;
}

}  // namespace sf
