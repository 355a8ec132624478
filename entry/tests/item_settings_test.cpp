// The item and group settings rules: free ids and the ids given at registration,
// item order within groups, row states, the refusals, and registration as one
// transaction that refreshes only the entries of regrouped items.
#include <gtest/gtest.h>

#include <functional>

#include "entry/group_settings.h"
#include "entry/item_settings.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

// Gives the tests a book with its catalogue and helpers that read the tables directly, so that
// what was written is compared and not what a settings object remembers. Settings classes 0, 1 and
// 2 (accounts, income, expense) are KamokuBun 1, 2 and 3 in the tables; mixing up the two
// numberings addresses the wrong class.
class MasterSettingsTest : public test::FixtureBookTest {
 protected:
  // Replaces the items of a class: {id, group, SortNo} each named "品<id>".
  void SetItems(int bun, std::vector<std::array<int, 3>> items) {
    // Kamokuid 1 is cash, which belongs to class 1 and must survive when the accounts are
    // replaced.
    db_->Exec("DELETE FROM KamokuTable WHERE KamokuBun=?1 AND Kamokuid>1", {bun});
    for (const auto& [id, group, sort] : items)
      db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk,SortNo) "
                "VALUES (?1,?2,?3,?4,1,?5)",
                {id, bun, group, "品" + std::to_string(id), sort});
    // Item settings are opened on the catalogue, so without this they would list the items just
    // deleted.
    catalogue_.Load(*db_);
  }
  std::vector<int> Ids(int bun) {
    std::vector<int> ids;
    Statement st = db_->Prepare("SELECT Kamokuid FROM KamokuTable WHERE KamokuBun=?1 ORDER BY Kamokuid");
    st.Bind({bun});
    while (st.Step()) ids.push_back(static_cast<int>(st.Int(0)));
    return ids;
  }
  // Gives -1 when the query yields no value, which matches no id, group or flag expected here.
  int Int(const std::string& sql, const SqlArgs& args = {}) {
    return static_cast<int>(db_->QueryInt(sql, args).value_or(-1));
  }
  std::string Text(const std::string& sql, const SqlArgs& args = {}) {
    return db_->QueryText(sql, args).value_or("<none>");
  }
  // Every name and group of KamokuTable, to see that nothing was written.
  std::string ItemTable() {
    // Two snapshots are equal only if names, groups, order, shown flags and keys all are.
    // KisyuKingaku is not part of it, so a change there would go unseen.
    std::string all;
    Statement st = db_->Prepare("SELECT Kamokuid,KamokuName,GroupNo,SortNo,HyoujiChk,Key FROM KamokuTable "
                                "ORDER BY Kamokuid");
    while (st.Step())
      all += std::to_string(st.Int(0)) + st.Text(1) + "/" + std::to_string(st.Int(2)) + "/" +
             std::to_string(st.Int(3)) + "/" + std::to_string(st.Int(4)) + st.Text(5) + ";";
    return all;
  }
  // Sorted by class and then by group id, so the groups of class 1 come first and can be cut off
  // in front of the first "2:".
  std::string GroupTableText() {
    std::string all;
    Statement st = db_->Prepare("SELECT KamokuBun,Groupid,Namae,Key,GSortNo FROM GroupTable ORDER BY KamokuBun,Groupid");
    while (st.Step())
      all += std::to_string(st.Int(0)) + ":" + std::to_string(st.Int(1)) + st.Text(2) + st.Text(3) + "/" +
             std::to_string(st.Int(4)) + ";";
    return all;
  }
  int IndexOf(const ItemSettings& s, const std::string& name) {
    for (int i = 0; i < s.RowCount(); ++i)
      if (s.Rows()[static_cast<size_t>(i)].name == name) return i;
    // Records the failure and goes on with row 0, so the test fails but still runs on. With equal
    // names the first row is the one found.
    ADD_FAILURE() << "no row " << name;
    return 0;
  }
  std::vector<std::string> Names(const ItemSettings& s) {
    std::vector<std::string> names;
    for (const ItemRow& r : s.Rows()) names.push_back(r.name);
    return names;
  }
  std::vector<std::string> States(const ItemSettings& s) {
    std::vector<std::string> states;
    for (const ItemRow& r : s.Rows()) states.emplace_back(RowStateText(r.state));
    return states;
  }
};

// --- ids -------------------------------------------------------------------------------------

TEST(FreeIds, GapsBelowTheHighestIdInUse) {
  struct Case {
    const char* name;
    int settingsClass;
    std::vector<int> ids;
    std::vector<int> free;
  } cases[] = {
      {"expense gaps", 2, {2001, 2002, 2005}, {2003, 2004}},
      {"unordered input", 1, {1004, 1001, 1002}, {1003}},
      {"no item", 1, {}, {}},
      {"first ids missing", 2, {2003}, {2001, 2002}},
      {"cash is never free", 0, {1, 2, 5}, {3, 4}},
      {"no cash: accounts still start at 2", 0, {4}, {2, 3}},
  };
  // Free ids run from the first id of the class to the highest in use: 2001, 2002 and 2005 leave
  // 2003 and 2004. Without items there is no highest id and so nothing is free. Accounts start at
  // 2, because 1 is cash.
  for (const Case& c : cases) EXPECT_EQ(FreeIdsOf(ClassRangeOf(c.settingsClass), c.ids), c.free) << c.name;
}

TEST_F(MasterSettingsTest, OpeningListsTheClassInCatalogueOrderWithItsGroupsAndFreeIds) {
  ItemSettings expense(*db_, catalogue_, 2);
  EXPECT_EQ(expense.Title(), "出金品目");
  EXPECT_EQ(expense.Caption(), "出金品目設定 - Saifuna2");
  EXPECT_EQ(Names(expense), (std::vector<std::string>{"雑費", "外食", "食材", "菓子", "家賃", "古い"}));
  EXPECT_EQ(expense.GroupIds(), (std::vector<int>{0, 3, 4, 5}));
  // The six expense items have the ids 2001 to 2006 without a gap.
  EXPECT_TRUE(expense.FreeIds().empty());
  EXPECT_EQ(expense.Rows()[1].key, "B");
  // Hidden items are listed too, as this is where they can be shown again.
  EXPECT_FALSE(expense.Rows()[5].shown);

  ItemSettings accounts(*db_, catalogue_, 0);  // cash is never listed
  EXPECT_EQ(Names(accounts), (std::vector<std::string>{"普通預金", "定期預金"}));
  ItemSettings income(*db_, catalogue_, 1);
  EXPECT_EQ(income.FreeIds(), (std::vector<int>{1002}));
  EXPECT_EQ(income.NamePrompt(true), "新規 入金品目名");
  EXPECT_EQ(income.NamePrompt(false), "訂正 入金品目名");
}

TEST_F(MasterSettingsTest, NewItemsTakeTheGapsFirstThenIdsAboveTheHighest) {
  // Leaves one gap, 1003, below the highest id 1004. The first new item fills it and the second
  // goes on to 1005.
  SetItems(2, {{1001, 0, 1}, {1002, 0, 2}, {1004, 0, 3}});
  ItemSettings income(*db_, catalogue_, 1);
  income.Add("新一");
  income.Add("新二");
  ASSERT_EQ(income.Register(*db_, catalogue_), "");
  EXPECT_EQ(Ids(2), (std::vector<int>{1001, 1002, 1003, 1004, 1005}));
  EXPECT_EQ(Int("SELECT Kamokuid FROM KamokuTable WHERE KamokuName='新一'"), 1003);
  EXPECT_EQ(Int("SELECT Kamokuid FROM KamokuTable WHERE KamokuName='新二'"), 1005);
  // The settings object works out its free ids again after registering, so it can be used further
  // without reopening.
  EXPECT_TRUE(income.FreeIds().empty());
  EXPECT_EQ(catalogue_.ItemName(1005), "新二");
  // Shown, no key, the class's first group.
  EXPECT_EQ(Int("SELECT HyoujiChk FROM KamokuTable WHERE Kamokuid=1005"), 1);
  EXPECT_EQ(Int("SELECT GroupNo FROM KamokuTable WHERE Kamokuid=1005"), 0);
  EXPECT_EQ(Int("SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=1005"), 2);
}

TEST_F(MasterSettingsTest, AFirstItemOfAnEmptyClassGetsTheClassesFirstId) {
  for (const auto& [settingsClass, expected] : {std::pair{0, 2}, std::pair{1, 1001}, std::pair{2, 2001}}) {
    const int bun = settingsClass + 1;
    SetItems(bun, {});
    ItemSettings s(*db_, catalogue_, settingsClass);
    // Holds for accounts as well, although cash is still in the table, since cash is not listed.
    ASSERT_EQ(s.RowCount(), 0);
    s.Add("最初");
    ASSERT_EQ(s.Register(*db_, catalogue_), "");
    EXPECT_EQ(Int("SELECT Kamokuid FROM KamokuTable WHERE KamokuName='最初' AND KamokuBun=?1", {bun}), expected)
        << "class " << settingsClass;
  }
  EXPECT_EQ(Text("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1"), "現金");
}

TEST_F(MasterSettingsTest, ItemsAreNumberedWithinTheirGroupInListOrder) {
  // The old SortNo values have gaps and give no more than the list order. Registration numbers
  // each group afresh from 1: 2010, 2003 and 2008 become 1, 2, 3, and then 2002 and 2001 become 1,
  // 2.
  SetItems(3, {{2010, 0, 5}, {2003, 0, 7}, {2008, 0, 9}, {2002, 3, 4}, {2001, 3, 8}});
  ItemSettings s(*db_, catalogue_, 2);
  s.Add("追加分");  // a new row of group 0 below the group-3 rows
  ASSERT_EQ(s.Register(*db_, catalogue_), "");
  auto sortNo = [this](int id) { return Int("SELECT SortNo FROM KamokuTable WHERE Kamokuid=?1", {id}); };
  EXPECT_EQ((std::vector<int>{sortNo(2010), sortNo(2003), sortNo(2008), sortNo(2002), sortNo(2001)}),
            (std::vector<int>{1, 2, 3, 1, 2}));
  // The new row stands last in the list, below another group, but is counted as the fourth of its
  // own group.
  EXPECT_EQ(Int("SELECT SortNo FROM KamokuTable WHERE KamokuName='追加分'"), 4);
}

// --- row states --------------------------------------------------------------------------------

TEST_F(MasterSettingsTest, RowStatesFollowTheChanges) {
  using Step = std::function<void(ItemSettings&, int)>;
  const Step rename = [](ItemSettings& s, int r) { s.Rename(r, "改名"); };
  const Step regroup = [](ItemSettings& s, int r) { s.StepGroup(r, "グループ"); };
  const Step toggle = [](ItemSettings& s, int r) { s.ToggleShown(r, "表示"); };
  const Step key = [](ItemSettings& s, int r) { s.SetKey(r, 'q'); };
  const Step clearKey = [](ItemSettings& s, int r) { s.ClearKey(r); };
  const Step del = [](ItemSettings& s, int r) { s.Delete(r); };
  // Marking for deletion outweighs other changes, and a new row stays new. Taking the mark back
  // does not lead to 既存 again but to 訂正, which a later change turns into 変更.
  struct Case {
    const char* name;
    bool newRow;
    std::vector<Step> steps;
    std::string state;
  } cases[] = {
      {"loaded", false, {}, "既存"},
      {"renamed", false, {rename}, "変更"},
      {"regrouped", false, {regroup}, "変更"},
      {"hidden", false, {toggle}, "変更"},
      {"key given", false, {key}, "変更"},
      {"key cleared", false, {clearKey}, "変更"},
      {"marked", false, {del}, "削除"},
      {"marked then renamed", false, {del, rename, regroup, toggle, key}, "削除"},
      {"unmarked", false, {del, del}, "訂正"},
      {"unmarked then changed", false, {del, del, toggle}, "変更"},
      {"new, changed", true, {rename, regroup, toggle, key}, "新規"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case. Nothing is registered, so each one starts from the same stored
    // rows.
    ItemSettings s(*db_, catalogue_, 2);
    // This row has a key, so that clearing it takes something away.
    const int row = c.newRow ? s.Add("新") : 1;  // 外食, key B, group 3
    for (const Step& step : c.steps) step(s, row);
    EXPECT_EQ(RowStateText(s.Rows()[static_cast<size_t>(row)].state), c.state) << c.name;
  }
}

TEST_F(MasterSettingsTest, SpaceStepsThroughTheGroupsAndTogglesShown) {
  ItemSettings s(*db_, catalogue_, 2);
  // The returned text is the caption passed in with the new group's name. The steps go through
  // groups 0, 3, 4 and 5.
  EXPECT_EQ(s.StepGroup(0, "グループ"), "グループ 食べ物");
  EXPECT_EQ(s.StepGroup(0, "グループ"), "グループ 住まい");
  EXPECT_EQ(s.StepGroup(0, "グループ"), "グループ 空");
  EXPECT_EQ(s.StepGroup(0, "グループ"), "グループ 登録なし");  // after the last, the first
  // Four steps have brought the row back to group 0, and it still counts as regrouped.
  EXPECT_TRUE(s.GroupChanged());
  EXPECT_EQ(s.ToggleShown(0, "表示"), "表示 ﾁｪｯｸ ﾅｼ ");
  EXPECT_EQ(s.ToggleShown(0, "表示"), "表示 ﾁｪｯｸ ");
  // A digit is refused as a key and leaves the row alone; a letter is stored in upper case.
  EXPECT_FALSE(s.SetKey(0, '1'));
  EXPECT_TRUE(s.SetKey(0, 'x'));
  EXPECT_EQ(s.Rows()[0].key, "X");

  // A class with one group: Space changes nothing.
  db_->Exec("DELETE FROM GroupTable WHERE KamokuBun=1 AND Groupid<>0");
  // Needed along with the delete, as the catalogue does not name items whose group is gone.
  db_->Exec("UPDATE KamokuTable SET GroupNo=0 WHERE KamokuBun=1");
  catalogue_.Load(*db_);
  ItemSettings accounts(*db_, catalogue_, 0);
  EXPECT_EQ(accounts.StepGroup(0, "グループ"), "");
  EXPECT_EQ(RowStateText(accounts.Rows()[0].state), "既存");
}

// --- refusals ----------------------------------------------------------------------------------

TEST_F(MasterSettingsTest, AllHiddenCountsDeletedRowsForItemsButNotForAccounts) {
  // For items a marked row counts as hidden: with 賞与 and 副業 hidden, marking 給料 leaves nothing
  // shown and brings the refusal. For accounts a marked or unmarked row is not counted among the
  // hidden ones, so marking 定期預金 lifts the refusal.
  ItemSettings income(*db_, catalogue_, 1);  // 賞与 shown, 給料 shown, 副業 hidden
  income.ToggleShown(IndexOf(income, "賞与"), "表示");
  EXPECT_EQ(income.RegisterRefusal(), "");
  income.Delete(IndexOf(income, "給料"));
  EXPECT_EQ(income.RegisterRefusal(), "全てを表示チェックなしには出来ません");

  ItemSettings accounts(*db_, catalogue_, 0);  // 普通預金 shown, 定期預金 hidden
  accounts.ToggleShown(IndexOf(accounts, "普通預金"), "表示");
  EXPECT_EQ(accounts.RegisterRefusal(), "全てを表示チェックなしには出来ません");
  accounts.Delete(IndexOf(accounts, "定期預金"));
  EXPECT_EQ(accounts.RegisterRefusal(), "");
  accounts.Delete(IndexOf(accounts, "定期預金"));  // unmarked: "訂正" does not count either
  EXPECT_EQ(accounts.RegisterRefusal(), "");
}

TEST_F(MasterSettingsTest, DeleteIsRefusedForUsedItemsAndAsksByState) {
  test::AddEntry(*db_, catalogue_, 20110401, 2, 1001, 5000);  // 賞与 into 普通預金
  // Account 3 has a balance but no entries, so its refusal can come from the balance alone.
  db_->Exec("UPDATE KamokuTable SET KisyuKingaku=300 WHERE Kamokuid=3");
  // The balance was set behind the catalogue's back, and the settings opened below work from the
  // catalogue.
  catalogue_.Load(*db_);

  ItemSettings income(*db_, catalogue_, 1);
  // AskDelete changes nothing: it gives either a refusal or the question to put to the user.
  // Delete then acts without asking, so callers have to ask first.
  const auto used = income.AskDelete(*db_, catalogue_, IndexOf(income, "賞与"));
  EXPECT_EQ(used.refusal,
            "この入金品目の登録データがあるため入金品目を削除できません \nこの賞与のデータを削除してからやり直してください");
  ItemSettings accounts(*db_, catalogue_, 0);
  EXPECT_EQ(accounts.AskDelete(*db_, catalogue_, IndexOf(accounts, "普通預金")).refusal,
            "この口座の登録データがあるため口座を削除できません \nこの普通預金のデータを削除してからやり直してください");
  EXPECT_EQ(accounts.AskDelete(*db_, catalogue_, IndexOf(accounts, "定期預金")).refusal,
            "この口座は期首金額が設定しているため口座を削除できません \nこの期首金額を訂正してからやり直してください");

  // The index stays valid through the next steps, because marking and unmarking leave the row in
  // the list.
  const int row = IndexOf(income, "給料");
  EXPECT_EQ(income.AskDelete(*db_, catalogue_, row).question, "給料 を削除しますか");
  EXPECT_EQ(income.Delete(row), ItemSettings::DeleteEffect::Marked);
  EXPECT_EQ(income.DeleteCaption(row), "削除解除(&D)");
  EXPECT_EQ(income.AskDelete(*db_, catalogue_, row).question, "給料 の削除待ちを解除しますか");
  EXPECT_EQ(income.Delete(row), ItemSettings::DeleteEffect::Unmarked);
  EXPECT_EQ(income.DeleteCaption(row), "削除(&D)");

  const int added = income.Add("臨時");
  EXPECT_EQ(income.DeleteCaption(added), "クリア(&D)");
  EXPECT_EQ(income.AskDelete(*db_, catalogue_, added).question, "臨時 をクリアしますか");
  // A new row has nothing stored to delete, so it leaves the list at once and the count is back at
  // 3.
  EXPECT_EQ(income.Delete(added), ItemSettings::DeleteEffect::Removed);
  EXPECT_EQ(income.RowCount(), 3);
}

TEST_F(MasterSettingsTest, AddStopsAt998Rows) {
  ItemSettings s(*db_, catalogue_, 2);
  // Checks on the way up that no count below the limit is refused. Each name takes the row count
  // at that moment, so the names differ.
  while (s.RowCount() < kMaxItemRows) {
    ASSERT_EQ(s.AddRefusal(), "");
    s.Add("品" + std::to_string(s.RowCount()));
  }
  EXPECT_EQ(s.AddRefusal(), "出金品目は998迄しか追加できません");
}

TEST_F(MasterSettingsTest, MovingWithinAGroupPlacesTheRowAtTheChosenEntry) {
  ItemSettings s(*db_, catalogue_, 2);  // 雑費 | 外食 食材 菓子 | 家賃 | 古い
  // 雑費 is the only row of its group, and a row can move only among the rows of its own group.
  EXPECT_EQ(s.AskMove(0).refusal, "２つ以上ないと並び替えが出来ません");
  // The choices are joined with commas, which works because names with a half-width comma are
  // refused.
  EXPECT_EQ(s.AskMove(2).handed, "外食 の上,食材 現在の位置,菓子 の下");
  // The second argument is a distance: two places up from row 3 is row 1.
  ASSERT_TRUE(s.Move(3, -2));  // 菓子 to 外食's place
  EXPECT_EQ(Names(s), (std::vector<std::string>{"雑費", "菓子", "外食", "食材", "家賃", "古い"}));
  // A move marks the whole list as changed, the groups it did not touch included.
  EXPECT_EQ(States(s), (std::vector<std::string>{"変更", "変更", "変更", "変更", "変更", "変更"}));
  EXPECT_FALSE(s.Move(1, 0));

  // A new row of group 0 at the bottom moves up to 雑費's place.
  ItemSettings t(*db_, catalogue_, 2);
  const int added = t.Add("新");
  t.Delete(4);  // 家賃 marked: keeps its state through the move
  EXPECT_EQ(t.AskMove(added).handed, "雑費 の上,新 現在の位置");
  // The distance counts rows of the group, not of the list: one step up takes 新 from the bottom,
  // past the other groups, to the top.
  ASSERT_TRUE(t.Move(added, -1));
  EXPECT_EQ(Names(t), (std::vector<std::string>{"新", "雑費", "外食", "食材", "菓子", "家賃", "古い"}));
  EXPECT_EQ(States(t), (std::vector<std::string>{"新規", "変更", "変更", "変更", "変更", "削除", "変更"}));

  // One regrouped row blocks moving for the others as well; the question here is about row 3, not
  // row 2.
  t.StepGroup(2, "グループ");
  EXPECT_EQ(t.AskMove(3).refusal, "グループを変更した場合は並び替えが出来ません\n一度登録してから､並び替えをしてください");
}

TEST(MasterNames, RefusedNames) {
  struct Case {
    const char* name;
    const char* text;
    bool refused;
  } cases[] = {
      {"empty", "", true},
      {"half-width blanks", "  ", true},
      {"ideographic blank", "　", true},
      {"comma", "食,費", true},
      {"blank inside", "食　費", false},
      {"8 double-byte characters", "あいうえおかきく", false},
      {"9 double-byte characters", "あいうえおかきくけ", true},
      {"16 single-byte characters", "abcdefghijklmnop", false},
      {"17 single-byte characters", "abcdefghijklmnopq", true},
      {"no Shift-JIS form", "食費😀", true},
  };
  // Any text returned is a refusal. The limit is 16 bytes in Shift-JIS, so eight double-byte
  // characters fit and nine, with 18 bytes, do not.
  for (const Case& c : cases) EXPECT_EQ(!MasterNameProblem(c.text).empty(), c.refused) << c.name;
  EXPECT_EQ(MasterNameProblem("食,費"), "半角のカンマを取り除いてください");
  EXPECT_EQ(MasterNameProblem("😀"), "「😀」はShift-JISで表せない文字のため登録できません");
}

// --- registration ------------------------------------------------------------------------------

TEST_F(MasterSettingsTest, RegistrationWritesEveryRowAndDeletesTheMarkedOnes) {
  ItemSettings s(*db_, catalogue_, 2);
  s.Rename(IndexOf(s, "雑費"), "日用品");
  s.SetKey(IndexOf(s, "家賃"), 'y');
  s.ToggleShown(IndexOf(s, "古い"), "表示");
  s.Delete(IndexOf(s, "菓子"));
  const int added = s.Add("新品");
  s.Delete(added);  // cleared: never written
  ASSERT_EQ(s.Register(*db_, catalogue_), "");
  EXPECT_EQ(Ids(3), (std::vector<int>{2001, 2002, 2004, 2005, 2006}));
  EXPECT_EQ(Text("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=2006"), "日用品");
  EXPECT_EQ(Text("SELECT Key FROM KamokuTable WHERE Kamokuid=2004"), "Y");
  EXPECT_EQ(Int("SELECT HyoujiChk FROM KamokuTable WHERE Kamokuid=2005"), 1);
  EXPECT_EQ(catalogue_.ItemName(2006), "日用品");
  EXPECT_EQ(catalogue_.ItemName(2003), "");
  // Five rows are left, as the marked one has gone from the list, and all count as stored again.
  EXPECT_EQ(States(s), (std::vector<std::string>(5, "既存")));
}

TEST_F(MasterSettingsTest, RegistrationIsAllOrNothing) {
  // The second row written fails: the first must not stay written.
  db_->Exec("CREATE TRIGGER fail_second BEFORE UPDATE ON KamokuTable WHEN NEW.Kamokuid=2002 "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const std::string before = ItemTable();
  ItemSettings s(*db_, catalogue_, 2);
  s.Rename(0, "日用品");
  s.Add("新品");
  EXPECT_THROW(s.Register(*db_, catalogue_), StorageError);
  EXPECT_EQ(ItemTable(), before);
  // A transaction left open would get in the way of the second registration below.
  EXPECT_FALSE(db_->InTransaction());
  // The list keeps its changes and may be registered again.
  EXPECT_EQ(States(s).front(), "変更");
  // The new row has not kept a number from the failed try. It gets one when the registration
  // succeeds: 2007, as 2001 to 2006 are taken.
  EXPECT_EQ(s.Rows().back().id, 0);
  EXPECT_EQ(s.FreeIds(), std::vector<int>{});
  db_->Exec("DROP TRIGGER fail_second");
  ASSERT_EQ(s.Register(*db_, catalogue_), "");
  EXPECT_EQ(Text("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=2006"), "日用品");
  EXPECT_EQ(Int("SELECT Kamokuid FROM KamokuTable WHERE KamokuName='新品'"), 2007);
}

TEST_F(MasterSettingsTest, AFailingEntryRefreshUndoesTheItemWrites) {
  test::AddEntry(*db_, catalogue_, 20110401, 2004, 1, 70000);  // 家賃 paid in cash
  // Lets the item rows be written and fails in the next stage, when the group copied into the
  // entries is brought up to date. Both stages have to share one transaction.
  db_->Exec("CREATE TRIGGER fail_refresh BEFORE UPDATE OF KariSub ON SiwakeTable "
            "BEGIN SELECT RAISE(ABORT, 'locked'); END");
  const std::string before = ItemTable();
  ItemSettings s(*db_, catalogue_, 2);
  s.StepGroup(IndexOf(s, "家賃"), "グループ");
  EXPECT_THROW(s.Register(*db_, catalogue_), StorageError);
  EXPECT_EQ(ItemTable(), before);
  // The entry keeps group 4, in step with the item row that was rolled back as well.
  EXPECT_EQ(Int("SELECT KariSub FROM SiwakeTable"), 4);
}

TEST_F(MasterSettingsTest, OnlyTheEntriesOfRegroupedItemsAreRewritten) {
  test::AddEntry(*db_, catalogue_, 20110401, 2004, 1, 70000);  // 家賃, group 4
  test::AddEntry(*db_, catalogue_, 20110402, 2006, 1, 300);    // 雑費, group 0
  test::AddEntry(*db_, catalogue_, 20110403, 1, 1003, 200000); // 給料 into cash
  // A stale copy that a whole-table refresh would mend: it must stay untouched.
  db_->Exec("UPDATE SiwakeTable SET KariSub=99 WHERE Kariid=2006");

  // A new name does not touch the entries, which carry the item's id and group, so nothing is
  // refreshed.
  ItemSettings renameOnly(*db_, catalogue_, 2);
  renameOnly.Rename(IndexOf(renameOnly, "家賃"), "住居費");
  ASSERT_EQ(renameOnly.Register(*db_, catalogue_), "");
  EXPECT_TRUE(renameOnly.RefreshedItems().empty());

  ItemSettings s(*db_, catalogue_, 2);
  s.StepGroup(IndexOf(s, "住居費"), "グループ");  // 4 -> 5
  s.Rename(IndexOf(s, "外食"), "外食費");
  ASSERT_EQ(s.Register(*db_, catalogue_), "");
  // 外食 was changed in the same registration but kept its group, so its id is missing here.
  EXPECT_EQ(s.RefreshedItems(), std::vector<int>{2004});
  EXPECT_EQ(Int("SELECT KariSub FROM SiwakeTable WHERE Kariid=2004"), 5);
  // The stale 99 is still there, which proves that entries of other items were left alone.
  EXPECT_EQ(Int("SELECT KariSub FROM SiwakeTable WHERE Kariid=2006"), 99);
  EXPECT_EQ(Int("SELECT KasiSub FROM SiwakeTable WHERE Kasiid=1003"), 2);
}

TEST_F(MasterSettingsTest, IdsOutsideTheClassRangeAreRefusedNamingTheItem) {
  // Two strays of the expense class: 3005 lies above its range, and 1500 lies within the range of
  // the income items.
  db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk) VALUES (3005,3,0,'はみ出し',1)");
  db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk) VALUES (1500,3,0,'迷子',1)");
  catalogue_.Load(*db_);
  const std::string before = ItemTable();

  ItemSettings expense(*db_, catalogue_, 2);
  EXPECT_EQ(Names(expense).size(), 6u);  // neither is listed
  expense.Rename(0, "日用品");
  expense.Add("新品");
  // Of the two strays the one with the lower number is named, and nothing is written, not even the
  // valid changes.
  EXPECT_EQ(expense.Register(*db_, catalogue_),
            "「迷子」(番号 1500)は出金品目の番号の範囲(2001～3000)の外にあるため登録できません");
  EXPECT_EQ(ItemTable(), before);

  ItemSettings income(*db_, catalogue_, 1);
  income.Rename(0, "臨時収入");
  // Income is refused because of an item that is not its own, since 1500 takes up a number in the
  // income range.
  EXPECT_EQ(income.Register(*db_, catalogue_),
            "「迷子」(番号 1500)は入金品目の番号の範囲(1001～2000)にある別の分類の項目のため登録できません");
  EXPECT_EQ(ItemTable(), before);

  // With 1500 gone, income can register, while expense is still held up by 3005.
  db_->Exec("DELETE FROM KamokuTable WHERE Kamokuid=1500");
  EXPECT_EQ(expense.Register(*db_, catalogue_),
            "「はみ出し」(番号 3005)は出金品目の番号の範囲(2001～3000)の外にあるため登録できません");
  EXPECT_EQ(income.Register(*db_, catalogue_), "");
}

// --- groups ----------------------------------------------------------------------------------

TEST_F(MasterSettingsTest, NewGroupsGetNumbersAboveTheHighestAndSortFromTwo) {
  db_->Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,GSortNo) VALUES (1,1,'現金類',2)");
  db_->Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,GSortNo) VALUES (1,3,'証券',3)");
  // Leaves the ids 0, 1 and 3. Unlike item ids the gap is not filled: the new group gets 4, one
  // above the highest.
  db_->Exec("DELETE FROM GroupTable WHERE KamokuBun=1 AND Groupid=2");
  GroupSettings g(*db_, 0);
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Caption(), "口座グループ設定");
  g.Add("新しい");
  ASSERT_EQ(g.Register(*db_, catalogue_), "");
  EXPECT_EQ(Int("SELECT Groupid FROM GroupTable WHERE Namae='新しい'"), 4);
  // Registration numbers the sort order afresh from 2, beginning with group 0.
  EXPECT_EQ(GroupTableText().substr(0, GroupTableText().find("2:")),
            "1:0登録なし/2;1:1現金類/3;1:3証券/4;1:4新しい/5;");
  EXPECT_EQ(catalogue_.Groups(1).back().name, "新しい");
}

TEST_F(MasterSettingsTest, GroupRulesFirstRowMovesAndDeletes) {
  GroupSettings g(*db_, 2);  // 登録なし, 食べ物, 住まい, 空
  // The first row, 登録なし, is fixed: it can be neither deleted nor moved.
  EXPECT_FALSE(g.CanDelete(0));
  EXPECT_FALSE(g.CanMove(0));
  EXPECT_TRUE(g.CanMove(1));
  EXPECT_EQ(g.AskDelete(*db_, 1).refusal, "登録データがあるため削除できません");
  EXPECT_EQ(g.AskDelete(*db_, 3).refusal, "登録データがあるため削除できません");  // only a hidden item

  // The first row is not offered as a place, since nothing may go above it.
  EXPECT_EQ(g.MoveHanded(3), "食べ物 の上,住まい の上,空 現在の位置");
  // Here the second argument is the target row itself, unlike the distance that the item settings
  // take.
  ASSERT_TRUE(g.Move(3, 1));  // 空 to the second row
  EXPECT_EQ(g.Rows()[1].name, "空");
  EXPECT_EQ(RowStateText(g.Rows()[1].state), "訂正");
  EXPECT_EQ(RowStateText(g.Rows()[2].state), "訂正");  // 食べ物, whose place it took
  // 住まい has slid down a row, but only the moved row and the one whose place it took change state.
  EXPECT_EQ(RowStateText(g.Rows()[3].state), "既存");

  GroupSettings two(*db_, 1);  // 登録なし, 給与
  // With 登録なし fixed, a single further row has nowhere to go.
  EXPECT_FALSE(two.CanMove(1));

  // A group without items: marked, given a key (stays marked), unmarked.
  db_->Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,GSortNo) VALUES (3,6,'予備',4)");
  GroupSettings h(*db_, 2);
  EXPECT_EQ(h.AskDelete(*db_, 4).question, "削除待ちに設定しますか\n登録時に削除されます");
  h.Delete(4);
  h.SetKey(4, 'z');
  EXPECT_EQ(RowStateText(h.Rows()[4].state), "削除");
  EXPECT_EQ(h.DeleteCaption(4), "削除キャンセル(&D)");
  EXPECT_EQ(h.AskDelete(*db_, 4).question, "削除のキャンセルをしますか");
  h.Delete(4);
  EXPECT_EQ(RowStateText(h.Rows()[4].state), "訂正");
  h.ClearKey(4);
  // For groups too, a change after unmarking turns 訂正 into 変更.
  EXPECT_EQ(RowStateText(h.Rows()[4].state), "変更");
  const int added = h.Add("臨時");
  EXPECT_EQ(h.AskDelete(*db_, added).question, "クリアしますか");
}

TEST_F(MasterSettingsTest, AGroupEmptiedInTheItemSettingsCanThenBeDeleted) {
  GroupSettings before(*db_, 2);
  EXPECT_FALSE(before.AskDelete(*db_, 2).refusal.empty());  // 住まい holds 家賃
  ItemSettings items(*db_, catalogue_, 2);
  items.StepGroup(IndexOf(items, "家賃"), "グループ");
  // The group check asks the item table, so the new group of 家賃 has to be registered before 住まい
  // counts as empty.
  ASSERT_EQ(items.Register(*db_, catalogue_), "");
  GroupSettings after(*db_, 2);
  EXPECT_TRUE(after.AskDelete(*db_, 2).refusal.empty());
  after.Delete(2);
  ASSERT_EQ(after.Register(*db_, catalogue_), "");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM GroupTable WHERE KamokuBun=3 AND Groupid=4"), 0);
  // Groups 0, 3 and 5 are left, and the catalogue has been reloaded by the registration.
  EXPECT_EQ(catalogue_.Groups(3).size(), 3u);
}

TEST_F(MasterSettingsTest, GroupRegistrationIsAllOrNothing) {
  // Fires on the second new group, so the rename and the first insert have gone through by then
  // and must be undone.
  db_->Exec("CREATE TRIGGER fail_insert BEFORE INSERT ON GroupTable WHEN NEW.Namae='二つ目' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const std::string before = GroupTableText();
  GroupSettings g(*db_, 1);
  g.Rename(1, "給料等");
  g.Add("一つ目");
  g.Add("二つ目");
  EXPECT_THROW(g.Register(*db_, catalogue_), StorageError);
  EXPECT_EQ(GroupTableText(), before);
  // The rename is still waiting in the list after the failure. For groups it shows as 訂正, where a
  // renamed item shows 変更.
  EXPECT_EQ(RowStateText(g.Rows()[1].state), "訂正");

  // A marked group that an item took meanwhile is not deleted: nothing is written.
  db_->Exec("DROP TRIGGER fail_insert");
  db_->Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,GSortNo) VALUES (2,7,'予備',2)");
  GroupSettings h(*db_, 1);
  h.Delete(2);
  h.Rename(1, "給料等");
  // Done after the group was marked, so registration has to look at the items again and cannot
  // rely on the check made when marking.
  db_->Exec("UPDATE KamokuTable SET GroupNo=7 WHERE Kamokuid=1001");
  const std::string marked = GroupTableText();
  EXPECT_EQ(h.Register(*db_, catalogue_), "「予備」は登録データがあるため削除できません");
  EXPECT_EQ(GroupTableText(), marked);
}

TEST_F(MasterSettingsTest, ContinuousAddFillsUpTo98Rows) {
  GroupSettings g(*db_, 2);
  // Four groups exist, so 94 new rows fill the list up to 98. The names carry the row's number:
  // the fifth row is 新規5.
  EXPECT_EQ(g.ContinuousAdd(), 94);
  EXPECT_EQ(g.RowCount(), kContinuousAddRows);
  EXPECT_EQ(g.Rows()[4].name, "新規5");
  EXPECT_EQ(g.Rows().back().name, "新規98");
  // Exactly 98 rows still allow one more. The refusal begins at 99, which is the count stored
  // below.
  EXPECT_EQ(g.AddRefusal(), "");
  g.Add("最後");
  EXPECT_EQ(g.AddRefusal(), "グループは98迄しか追加できません");
  ASSERT_EQ(g.Register(*db_, catalogue_), "");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM GroupTable WHERE KamokuBun=3"), 99);
  // The highest id was 5, and 94 filled rows plus 最後 make 95 new ids above it.
  EXPECT_EQ(Int("SELECT MAX(Groupid) FROM GroupTable WHERE KamokuBun=3"), 5 + 95);
}

TEST_F(MasterSettingsTest, AClassWithoutGroupsGetsItsGroupZeroBack) {
  db_->Exec("DELETE FROM GroupTable WHERE KamokuBun=2");
  catalogue_.Load(*db_);
  // An item whose class has no group row is not named by the catalogue, although it is still in
  // the table.
  EXPECT_EQ(catalogue_.ItemName(1001), "");
  GroupSettings g(*db_, 1);
  EXPECT_EQ(g.RowCount(), 0);
  g.Add("登録なし");
  ASSERT_EQ(g.Register(*db_, catalogue_), "");
  // In a class without groups the first new one gets 0 and not 1, and with it 賞与 is found again.
  EXPECT_EQ(Int("SELECT Groupid FROM GroupTable WHERE KamokuBun=2"), 0);
  EXPECT_EQ(catalogue_.ItemName(1001), "賞与");
}

}  // namespace
}  // namespace sf
