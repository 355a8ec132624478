// The catalogue: order of the item list, the missing-group rule, lookups.

#include "storage/SaifunaKansuuP.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

// Fills cash books with hand-made rows, loads them into a Catalogue and compares its list and
// lookups with worked results. SetUp empties the share folder after the base class has made the
// home folder, so a new cash book brings no default items and cash, id 1, is the only one listed
// at first; that is why 1 turns up in each expected list. The tests write KamokuTable and
// GroupTable first and load afterwards, and ItemIds reduces the loaded list to its ids so that
// order and omissions show in one comparison.
class CatalogueTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
  }
};

std::vector<int> ItemIds(const Catalogue& c) {
  std::vector<int> ids;
  for (const KamokuType& k : c.Items()) ids.push_back(k.id);
  return ids;
}

TEST_F(CatalogueTest, ItemsInClassGroupOrderItemOrder) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  UpgradeCashBook(db);
  db.Exec("UPDATE GroupTable SET GSortNo=1 WHERE Groupid=0");
  // Expense groups: 7 listed before 0, then 3.
  db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,Key,GSortNo) VALUES "
          "(3,3,'住まい','S',5),(3,7,'食べ物','T',0),(1,2,'銀行',NULL,2)");
  const char* ins =
      "INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,SortNo,HyoujiChk,Key) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)";
  struct Row {
    int id, bun, group;
    const char* name;
    long long opening;
    int sort, shown;
    SqlValue key;
  } rows[] = {
      {2, 1, 2, "普通預金", 50000, 1, 1, "F"}, {3, 1, 0, "財布", 300, 2, 1, nullptr},
      {1001, 2, 0, "給与", 99, 1, 1, nullptr},  {2001, 3, 3, "家賃", 0, 1, 1, nullptr},
      {2002, 3, 7, "外食", 0, 2, 0, "ガ"},      {2003, 3, 7, "食材", 0, 1, 1, nullptr},
      {2004, 3, 0, "雑費", 0, 1, 1, nullptr},   {2005, 3, 3, "修繕", 0, 1, 1, nullptr},
      {2006, 3, 9, "迷子", 0, 1, 1, nullptr},   // group 9 of class 3 does not exist
      {2007, 2, 3, "逆", 0, 1, 1, nullptr},     // group 3 exists only in class 3
  };
  for (const Row& r : rows)
    db.Exec(ins, {r.id, r.bun, r.group, r.name, r.opening, r.sort, r.shown, r.key});
  db.Exec("UPDATE KamokuTable SET SortNo=1 WHERE Kamokuid=1");
  // The null sort number puts item 3 ahead of cash, which has 1, within the same group 0 of class
  // 1.
  db.Exec("UPDATE KamokuTable SET SortNo=NULL, KamokuName=NULL WHERE Kamokuid=3");

  Catalogue cat;
  cat.Load(db);
  // In class 3 the group numbers 0, 1 and 5 give group 7 (2003, 2002), group 0 (2004), then group
  // 3 (2001, 2005, equal sort numbers, by id). 2006 and 2007 drop out because their pair of class
  // and group has no row.
  EXPECT_EQ(ItemIds(cat), (std::vector<int>{3, 1, 2, 1001, 2003, 2002, 2004, 2001, 2005}));
  // Three groups come with a new cash book and three were inserted above.
  EXPECT_EQ(cat.GroupCount(), 6);
  ASSERT_EQ(cat.Groups(3).size(), 3u);
  EXPECT_EQ(cat.Groups(3)[0].name, "食べ物");
  EXPECT_EQ(cat.Groups(3)[0].key, "T");
  EXPECT_EQ(cat.Groups(1).size(), 2u);
  EXPECT_TRUE(cat.Groups(4).empty());

  const KamokuType* k = cat.FindItem(2002);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->groupName, "食べ物");
  EXPECT_FALSE(k->shown);
  EXPECT_EQ(k->key, "ガ");
  EXPECT_EQ(cat.FindItem(3)->name, "");  // a null name reads as empty
  EXPECT_EQ(cat.FindItem(2)->openingBalance, 50000);

  // Positions count from 1, so 0 means not listed. Items left out for want of a group answer just
  // like ids that do not exist: zeros and an empty name.
  struct Lookup {
    int id, position, cls, group;
    const char* name;
    Amount opening;
  } lookups[] = {
      {2, 3, 1, 2, "普通預金", 50000}, {1001, 4, 2, 0, "給与", 99}, {2005, 9, 3, 3, "修繕", 0},
      {2006, 0, 0, 0, "", 0},          {2007, 0, 0, 0, "", 0},      {0, 0, 0, 0, "", 0},
      {4242, 0, 0, 0, "", 0},
  };
  for (const Lookup& l : lookups) {
    EXPECT_EQ(cat.ItemPosition(l.id), l.position) << l.id;
    EXPECT_EQ(cat.ItemClass(l.id), l.cls) << l.id;
    EXPECT_EQ(cat.ItemGroup(l.id), l.group) << l.id;
    EXPECT_EQ(cat.ItemName(l.id), l.name) << l.id;
    EXPECT_EQ(cat.ItemOpeningBalance(l.id), l.opening) << l.id;
  }
}

TEST_F(CatalogueTest, MissingNoGroupRowHidesThatClassesUngroupedItems) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk,SortNo) "
          "VALUES (1001,2,0,'給与',1,0),(2001,3,0,'食費',1,0)");
  db.Exec("DELETE FROM GroupTable WHERE KamokuBun=2 AND Groupid=0");
  Catalogue cat;
  cat.Load(db);
  EXPECT_EQ(ItemIds(cat), (std::vector<int>{1, 2001}));
  EXPECT_EQ(cat.ItemName(1001), "");
  // A reload after the group is back shows the item again.
  db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae) VALUES (2,0,'登録なし')");
  cat.Load(db);
  EXPECT_EQ(ItemIds(cat), (std::vector<int>{1, 1001, 2001}));
}

TEST_F(CatalogueTest, EqualSortNumbersKeepIdOrder) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  // The ids go in unsorted, so insertion order cannot pass for id order.
  for (int id : {1005, 1002, 1009, 1001})
    db.Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,SortNo) VALUES (?1,2,0,'x',3)",
            {id});
  Catalogue cat;
  cat.LoadItems(db);
  EXPECT_EQ(ItemIds(cat), (std::vector<int>{1, 1001, 1002, 1005, 1009}));
}

}  // namespace
}  // namespace sf
