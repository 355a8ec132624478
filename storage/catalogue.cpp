/*
 * Reads the groups and items of a cash book into memory and answers lookups by item id from there,
 * without touching the database again. Each load replaces what the previous one left, so a changed
 * table shows only after loading again. Items stay in query order, with an index from id to
 * position that the lookups share.
 */
#include "storage/catalogue.h"

#include "storage/DbisamDb_K.h"

namespace sf {

void Catalogue::LoadGroups(CashBookDb& db) {
  for (auto& list : groups_) list.clear();
  groupCount_ = 0;
  Statement st = db.Prepare(
      "SELECT id_No, Groupid, KamokuBun, Namae, Key FROM GroupTable ORDER BY KamokuBun, GSortNo, id_No");
  while (st.Step()) {
    ++groupCount_;
    GruopType g;
    g.idNo = static_cast<std::int32_t>(st.Int(0));
    g.groupId = static_cast<std::int32_t>(st.Int(1));
    g.bun = static_cast<std::int32_t>(st.Int(2));
    g.name = st.Text(3);
    g.key = st.Text(4);
    // A group of a class outside 1 to 3 is in no list, yet groupCount_ has already counted it.
    if (g.bun >= 1 && g.bun <= 3) groups_[static_cast<size_t>(g.bun - 1)].push_back(std::move(g));
  }
}

void Catalogue::LoadItems(CashBookDb& db, std::string* startPassword) {
  items_.clear();
  firstIndex_.clear();
  // The inner join drops an item whose class and group number match no GroupTable row.
  Statement st = db.Prepare(
      "SELECT KamokuTable.Kamokuid, KamokuTable.KamokuBun, KamokuTable.GroupNo, "
      "KamokuTable.KamokuName, KamokuTable.KisyuKingaku, KamokuTable.HyoujiChk, "
      "KamokuTable.SortNo, KamokuTable.Key, GroupTable.Namae "
      "FROM KamokuTable INNER JOIN GroupTable ON KamokuTable.GroupNo=GroupTable.Groupid "
      "and KamokuTable.KamokuBun=GroupTable.KamokuBun "
      "ORDER BY KamokuTable.KamokuBun, GroupTable.GSortNo, KamokuTable.SortNo, KamokuTable.Kamokuid");
  bool first = true;
  while (st.Step()) {
    std::int32_t id = static_cast<std::int32_t>(st.Int(0));
    // Only the very first row can be the start password row; an id 0 in a later row is kept as an
    // ordinary item.
    if (first && id == 0) {
      first = false;
      if (startPassword) *startPassword = st.Text(3);
      continue;
    }
    first = false;
    KamokuType k;
    k.id = id;
    k.bun = static_cast<std::int32_t>(st.Int(1));
    k.group = static_cast<std::int32_t>(st.Int(2));
    k.name = st.Text(3);
    k.openingBalance = st.Int(4);
    k.shown = st.Int(5) != 0;
    k.sortNo = static_cast<std::int32_t>(st.Int(6));
    k.key = st.Text(7);
    k.groupName = st.Text(8);
    // emplace keeps the first position when an id comes up again, and size() before the push_back
    // is the index the item is about to get.
    firstIndex_.emplace(id, items_.size());
    items_.push_back(std::move(k));
  }
}

const std::vector<GruopType>& Catalogue::Groups(int bun) const {
  static const std::vector<GruopType> none;
  if (bun < 1 || bun > 3) return none;
  return groups_[static_cast<size_t>(bun - 1)];
}

// The pointer leads into items_, so the next LoadItems makes it invalid.
const KamokuType* Catalogue::FindItem(int id) const {
  auto it = firstIndex_.find(id);
  return it == firstIndex_.end() ? nullptr : &items_[it->second];
}

// Counts from 1, so that 0 can mean an unknown id: the item at index 0 gives 1.
int Catalogue::ItemPosition(int id) const {
  auto it = firstIndex_.find(id);
  return it == firstIndex_.end() ? 0 : static_cast<int>(it->second) + 1;
}

int Catalogue::ItemClass(int id) const {
  const KamokuType* k = FindItem(id);
  return k ? k->bun : 0;
}

int Catalogue::ItemGroup(int id) const {
  const KamokuType* k = FindItem(id);
  return k ? k->group : 0;
}

std::string Catalogue::ItemName(int id) const {
  const KamokuType* k = FindItem(id);
  return k ? k->name : std::string();
}

Amount Catalogue::ItemOpeningBalance(int id) const {
  const KamokuType* k = FindItem(id);
  return k ? k->openingBalance : 0;
}

}  // namespace sf
