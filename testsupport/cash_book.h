#pragma once
// Cash books for tests, built through the storage API or written raw.
//
// FillEntryFixture: the items and groups below, no entry (fixture_book.h has a
// gtest fixture with that cash book open):
//
//   accounts   1 現金 (登録なし)          2 普通預金 (銀行, key F)   3 定期預金 (銀行, hidden)
//   income     1001 賞与 (登録なし)        1003 給料 (給与, key A)     1004 副業 (給与, hidden, key A)
//   expense    2006 雑費 (登録なし)        2002 外食 (食べ物, key B)   2001 食材 (食べ物, key A)
//              2003 菓子 (食べ物, key A)   2004 家賃 (住まい)          2005 古い (空, hidden)
//   groups     income 0 登録なし, 2 給与 (K); expense 0 登録なし, 3 食べ物 (T), 4 住まい (S),
//              5 空 (E, holding only a hidden item); account 0 登録なし, 2 銀行 (B)
//
// FillSmallBook: four items without groups, for the ledger.

#include <cstdint>
#include <string>

#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/entries.h"

namespace sf::test {

inline void FillEntryFixture(CashBookDb& db) {
  Transaction tx(db);
  // Only the items below and no entry, whatever the cash book held before.
  db.Exec("DELETE FROM SiwakeTable");
  db.Exec("DELETE FROM KamokuTable WHERE Kamokuid>1");
  db.Exec("DELETE FROM GroupTable WHERE Groupid<>0");
  db.Exec("UPDATE KamokuTable SET HyoujiChk=1 WHERE Kamokuid=1");
  db.Exec("UPDATE GroupTable SET GSortNo=0 WHERE Groupid=0");
  const char* group = "INSERT INTO GroupTable (KamokuBun,Groupid,Namae,Key,GSortNo) VALUES (?1,?2,?3,?4,?5)";
  struct G {
    int bun, id;
    const char* name;
    const char* key;
    int sort;
  } groups[] = {{2, 2, "給与", "K", 1}, {3, 3, "食べ物", "T", 1}, {3, 4, "住まい", "S", 2},
                {3, 5, "空", "E", 3},   {1, 2, "銀行", "B", 1}};
  for (const G& g : groups) db.Exec(group, {g.bun, g.id, g.name, g.key, g.sort});
  const char* item =
      "INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk,SortNo,Key) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7)";
  struct K {
    int id, bun, group;
    const char* name;
    int shown, sort;
    SqlValue key;
  } items[] = {
      {2, 1, 2, "普通預金", 1, 1, "F"}, {3, 1, 2, "定期預金", 0, 2, nullptr},
      {1001, 2, 0, "賞与", 1, 1, nullptr}, {1003, 2, 2, "給料", 1, 1, "A"}, {1004, 2, 2, "副業", 0, 2, "A"},
      {2006, 3, 0, "雑費", 1, 1, nullptr}, {2002, 3, 3, "外食", 1, 1, "B"}, {2001, 3, 3, "食材", 1, 2, "A"},
      {2003, 3, 3, "菓子", 1, 3, "A"},     {2004, 3, 4, "家賃", 1, 1, nullptr}, {2005, 3, 5, "古い", 0, 1, nullptr},
  };
  for (const K& k : items) db.Exec(item, {k.id, k.bun, k.group, k.name, k.shown, k.sort, k.key});
  tx.Commit();
}

// The ledger's small cash book, in a new one without default items: cash (1)
// with 1,000 and 銀行 (2) with 5,000 brought forward, the income item 給与 (1001)
// and the expense item 食費 (2001), none in a group; no entry.
inline void FillSmallBook(CashBookDb& db) {
  db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,HyoujiChk) VALUES "
          "(2,1,0,'銀行',5000,1),(1001,2,0,'給与',0,1),(2001,3,0,'食費',0,1)");
  db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
}

// One entry written as the program writes it: both sides' class and group come
// from the catalogue (load it after changing items). `registered` is the day
// stored as its registration and last change (0: none). Returns its id.
inline std::int64_t AddEntry(CashBookDb& db, const Catalogue& catalogue, DateNumber date, int kari,
                             int kasi, Amount amount, const std::string& description = "",
                             DateNumber registered = 0) {
  SiwakeRecord r;
  r.date = date;
  r.kariId = kari;
  r.kasiId = kasi;
  r.amount = amount;
  r.description = description;
  r.registered = r.changed = registered;
  FillSides(r, catalogue);
  return InsertEntry(db, r);
}

// One entry written with raw SQL, as another tool may write it: the date, the
// two items, the amount and perhaps a description (no class or group, no
// registration day), and any date, even one that names no real day.
inline void AddRawEntry(CashBookDb& db, DateNumber date, int kari, int kasi, Amount amount,
                        const SqlValue& description = nullptr) {
  db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku,Tekiyou) VALUES (?1,?2,?3,?4,?5)",
          {date, kari, kasi, static_cast<long long>(amount), description});
}

}  // namespace sf::test
