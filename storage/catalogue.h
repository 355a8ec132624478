#pragma once
// The item and group catalogue: the in-memory copy of KamokuTable and GroupTable
// of the open cash book. Loaded after opening and after items or groups change;
// read-only in between except for the working amounts, which reports and the
// split use as scratch space.
//
// Invariants: an item is catalogued only when a group row of its class and group
// number exists; the cash-book row (Kamokuid 0) is never catalogued; lookups take
// the first item of the list with the id.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/dates.h"

namespace sf {

class CashBookDb;

// Item classes (KamokuBun).
enum ItemClassKind : int { kClassAccount = 1, kClassIncome = 2, kClassExpense = 3 };

// An id below 1000 is an account; 1001 and above an income or expense item.
inline bool IsAccountId(int id) { return id < 1000; }

struct KamokuType {
  std::int32_t id = 0;
  std::int32_t bun = 0;  // class: 1 account, 2 income, 3 expense
  std::string name;
  Amount openingBalance = 0;  // KisyuKingaku
  std::array<Amount, 3> work{};
  std::int32_t group = 0;     // GroupNo
  std::string groupName;      // Namae of the item's group
  bool shown = true;          // HyoujiChk
  std::int32_t sortNo = 0;
  std::string key;            // access key
};

struct GruopType {
  std::int32_t idNo = 0;     // id_No
  std::int32_t groupId = 0;  // Groupid
  std::int32_t bun = 0;      // KamokuBun
  std::string name;          // Namae
  std::string key;
};

class Catalogue {
 public:
  // Three group lists (one per class, in GSortNo order) and the group count.
  void LoadGroups(CashBookDb& db);
  // The item list in class, group order, item order (ties by id). When the first
  // row of the join is the cash-book row, its name is the start password; it is
  // given back through startPassword when that is not null.
  void LoadItems(CashBookDb& db, std::string* startPassword = nullptr);
  void Load(CashBookDb& db) {
    LoadGroups(db);
    LoadItems(db);
  }

  const std::vector<KamokuType>& Items() const { return items_; }
  // For the working amounts.
  std::vector<KamokuType>& MutableItems() { return items_; }
  // bun 1..3; an empty list for any other value.
  const std::vector<GruopType>& Groups(int bun) const;
  int GroupCount() const { return groupCount_; }

  int ItemPosition(int id) const;  // 1-based; 0 when not catalogued
  int ItemClass(int id) const;     // 0 when not catalogued
  int ItemGroup(int id) const;     // 0 when not catalogued
  std::string ItemName(int id) const;         // "" when not catalogued
  Amount ItemOpeningBalance(int id) const;    // 0 when not catalogued
  const KamokuType* FindItem(int id) const;   // nullptr when not catalogued

 private:
  std::vector<KamokuType> items_;
  std::array<std::vector<GruopType>, 3> groups_;
  int groupCount_ = 0;
  std::unordered_map<std::int32_t, size_t> firstIndex_;
};

}  // namespace sf
