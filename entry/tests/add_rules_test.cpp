// The entry dialog's rules: which groups and items it offers, access-key
// stepping, the amount and description checks, and what it writes.
#include <gtest/gtest.h>

#include "entry/add_rules.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

// A fixed date in place of the real one, so the registered and changed stamps can be compared
// exactly.
constexpr DateNumber kToday = 20110428;

// Adds helpers to the fixture book for building choices from its catalogue and for counting and
// reading back the rows of SiwakeTable.
class EntryRulesTest : public test::FixtureBookTest {
 protected:
  // Whether there are several accounts is asked of the database on each call, while the items come
  // from catalogue_. A test that changes KamokuTable therefore has to reload the catalogue before
  // calling this.
  EntryChoices Choices(EntryMode mode, int account, int ownItem, int kind) {
    return EntryChoices(catalogue_, mode, account, ownItem, kind, HasSeveralAccounts(*db_));
  }
  // Falls back to -1, which no expected count can equal, so a query without a value fails the
  // test.
  std::int64_t EntryCount() { return db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1); }

  // The fields stand in the column order of the SELECT in Stored, and the expected rows below are
  // brace-initialised in that order, so the three have to change together.
  struct Row {
    int kariBun, kariSub, kariId, kasiBun, kasiSub, kasiId;
    long long amount;
    int date;
    std::string description;
    int registered, changed;
    // Lets one EXPECT_EQ compare all the columns of an entry.
    bool operator==(const Row&) const = default;
  };
  Row Stored(std::int64_t id) {
    Statement st = db_->Prepare(
        "SELECT KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku,Hizuke,Tekiyou,Tourokubi,"
        "Kousinbi FROM SiwakeTable WHERE id_No=?1");
    // Parameters are numbered from 1 in the SQL, while the columns read below are numbered from 0.
    st.Bind({static_cast<long long>(id)});
    // EXPECT_TRUE and not ASSERT_TRUE, because the fatal form cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(st.Step()) << "no entry " << id;
    return {int(st.Int(0)), int(st.Int(1)), int(st.Int(2)), int(st.Int(3)), int(st.Int(4)),
            int(st.Int(5)), st.Int(6),      int(st.Int(7)), st.Text(8),    int(st.Int(9)),
            int(st.Int(10))};
  }
};

std::vector<std::string> Texts(const std::vector<EntryGroupChoice>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(g.text);
  return out;
}
std::vector<std::string> Names(const std::vector<EntryItemChoice>& items) {
  std::vector<std::string> out;
  for (const auto& k : items) out.push_back(k.name);
  return out;
}
using S = std::vector<std::string>;

// A kind of 0 is a deposit and 1 a withdrawal. firstItems is what the list holds before any group
// has been selected, that is, the items of group 0.
TEST_F(EntryRulesTest, GroupsPerKindWithTransfersAndWithoutTheLedgersAccount) {
  struct Case {
    const char* name;
    int account, kind;
    S groups;
    S firstItems;
  } cases[] = {
      {"deposit into cash", 1, 0, {"入金･登録なし", "入金･給与", "口座･銀行"}, {"賞与"}},
      // 空 holds only a hidden item and is not offered.
      {"withdrawal from cash", 1, 1, {"出金･登録なし", "出金･食べ物", "出金･住まい", "口座･銀行"}, {"雑費"}},
      // 銀行 holds the ledger's own account and a hidden one: nothing to offer.
      {"deposit into the bank", 2, 0, {"入金･登録なし", "入金･給与", "口座･登録なし"}, {"賞与"}},
  };
  for (const Case& c : cases) {
    EntryChoices ch = Choices(EntryMode::Add, c.account, 0, c.kind);
    EXPECT_EQ(Texts(ch.Groups()), c.groups) << c.name;
    EXPECT_EQ(ch.GroupIndex(), 0) << c.name;
    EXPECT_EQ(Names(ch.Items()), c.firstItems) << c.name;
    EXPECT_EQ(ch.ItemIndex(), 0) << c.name;
  }
  EntryChoices bank = Choices(EntryMode::Add, 2, 0, 0);
  // Group 2 is the account group without a name. For the bank's ledger it offers cash, the other
  // side of a transfer.
  bank.SelectGroup(2);
  EXPECT_EQ(Names(bank.Items()), S{"現金"});
  EntryChoices cash = Choices(EntryMode::Add, 1, 0, 0);
  cash.SelectGroup(2);
  EXPECT_EQ(Names(cash.Items()), S{"普通預金"});  // the hidden 定期預金 is not offered
  // The transfer group carries the access key stored with it and the class number 1, which marks
  // accounts in KamokuBun.
  EXPECT_EQ(cash.Groups()[2].key, "B");
  EXPECT_EQ(cash.Groups()[2].bun, 1);
}

TEST_F(EntryRulesTest, OneAccountOffersNoTransfers) {
  db_->Exec("DELETE FROM KamokuTable WHERE KamokuBun=1 AND Kamokuid<>1");
  // The rows were changed behind the catalogue's back; without the reload the choices would still
  // list the deleted accounts.
  catalogue_.Load(*db_);
  EXPECT_FALSE(HasSeveralAccounts(*db_));
  EntryChoices ch = Choices(EntryMode::Add, 1, 0, 1);
  EXPECT_EQ(Texts(ch.Groups()), (S{"出金･登録なし", "出金･食べ物", "出金･住まい"}));
  // A hidden second account still counts: its group has nothing to offer, though.
  db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk) VALUES (5,1,0,'旧口座',0)");
  catalogue_.Load(*db_);
  // HasSeveralAccounts counts the hidden account, but the group list stays as before, because a
  // group without a visible item is left out.
  EXPECT_TRUE(HasSeveralAccounts(*db_));
  EXPECT_EQ(Texts(Choices(EntryMode::Add, 1, 0, 1).Groups()),
            (S{"出金･登録なし", "出金･食べ物", "出金･住まい"}));
}

// The hidden item is added to the visible ones of its group, so 副業 stands beside 給料 and is the one
// selected.
TEST_F(EntryRulesTest, CorrectingAnEntryWhoseItemIsHiddenOffersThatItemOnly) {
  EntryChoices ch = Choices(EntryMode::Correct, 1, 1004, 0);
  EXPECT_EQ(ch.GroupText(), "入金･給与");
  EXPECT_EQ(Names(ch.Items()), (S{"給料", "副業"}));
  EXPECT_EQ(ch.ItemText(), "副業");
  // Stops the test here if nothing is selected, before the pointer is dereferenced.
  ASSERT_NE(ch.SelectedItem(), nullptr);
  EXPECT_EQ(ch.SelectedItem()->id, 1004);

  // A hidden item alone in its group brings the group too, but only for its entry.
  EntryChoices old = Choices(EntryMode::Correct, 1, 2005, 1);
  // A hidden item of the entry's own kind brings its group in at its usual place, before the
  // account group.
  EXPECT_EQ(Texts(old.Groups()), (S{"出金･登録なし", "出金･食べ物", "出金･住まい", "出金･空", "口座･銀行"}));
  EXPECT_EQ(old.GroupText(), "出金･空");
  EXPECT_EQ(old.ItemText(), "古い");
  EntryChoices other = Choices(EntryMode::Correct, 1, 2004, 1);
  EXPECT_EQ(other.GroupText(), "出金･住まい");
  // Entry item 2004 is visible, so the group 空 does not appear and four groups remain.
  EXPECT_EQ(other.Groups().size(), 4u);

  // Another kind: the expense groups, the first group and its first item.
  ch.SetKind(1);
  EXPECT_EQ(ch.GroupText(), "出金･登録なし");
  EXPECT_EQ(ch.ItemText(), "雑費");
  ch.SetKind(0);  // back: the entry's own group and item again
  // The choices remember the entry's own item, so switching the kind away and back does not lose
  // the selection.
  EXPECT_EQ(ch.ItemText(), "副業");
}

// Another tool may write an entry the dialog would never make (cash ← an
// expense item: a refund). Its own item must stay offered and selected, so that
// correcting only the amount keeps its sides.
TEST_F(EntryRulesTest, CorrectingAnEntryWhoseItemTheKindDoesNotOfferKeepsThatItem) {
  struct Case {
    const char* name;
    int account, ownItem, kind;
    S groups;
    std::string group;
    S items;
  } cases[] = {
      {"refund: cash ← an expense item", 1, 2001, 0,
       {"入金･登録なし", "入金･給与", "口座･銀行", "出金･食べ物"}, "出金･食べ物", {"食材"}},
      {"income paid back: an income item ← cash", 1, 1003, 1,
       {"出金･登録なし", "出金･食べ物", "出金･住まい", "口座･銀行", "入金･給与"}, "入金･給与", {"給料"}},
      {"hidden expense item on a deposit", 1, 2005, 0,
       {"入金･登録なし", "入金･給与", "口座･銀行", "出金･空"}, "出金･空", {"古い"}},
  };
  for (const Case& c : cases) {
    EntryChoices ch = Choices(EntryMode::Correct, c.account, c.ownItem, c.kind);
    // A group of the other class is appended after the account group, unlike the hidden group of
    // the same class in the test before.
    EXPECT_EQ(Texts(ch.Groups()), c.groups) << c.name;
    EXPECT_EQ(ch.GroupText(), c.group) << c.name;
    // Although 食べ物 has three visible items, the appended group holds just the one the entry uses.
    EXPECT_EQ(Names(ch.Items()), c.items) << c.name;  // the entry's item alone
    ASSERT_NE(ch.SelectedItem(), nullptr) << c.name;
    EXPECT_EQ(ch.SelectedItem()->id, c.ownItem) << c.name;
  }

  // Registered unchanged, the refund keeps its expense item on the credit side.
  EntryChoices refund = Choices(EntryMode::Correct, 1, 2001, 0);
  EntryRequest request;
  // No entry 7 has to exist: PrepareEntry works from the catalogue and the request, and nothing is
  // written here.
  request.entryId = 7;
  request.accountId = 1;
  request.date = 20110410;
  request.kindIndex = 0;
  request.item = *refund.SelectedItem();
  request.amountText = "150";
  const PreparedEntry p = PrepareEntry(catalogue_, request, kToday);
  ASSERT_EQ(p.problem, "");
  // For a deposit the ledger's account goes to the Kari columns and the item to the Kasi columns,
  // whichever class the item has.
  EXPECT_EQ(p.record.kariId, 1);
  EXPECT_EQ(p.record.kasiBun, 3);
  EXPECT_EQ(p.record.kasiSub, 3);
  EXPECT_EQ(p.record.kasiId, 2001);

  // The user may still choose another: the income groups are there, and the
  // other kind offers the item among all the expense items.
  refund.SelectGroup(1);
  EXPECT_EQ(refund.ItemText(), "給料");
  refund.SetKind(1);
  EXPECT_EQ(refund.GroupText(), "出金･食べ物");
  // Under its natural kind the item is one of three in the full group, and it is still the
  // selected one.
  EXPECT_EQ(Names(refund.Items()), (S{"外食", "食材", "菓子"}));
  EXPECT_EQ(refund.ItemText(), "食材");
  EXPECT_EQ(Texts(refund.Groups()).size(), 4u);  // no group of its own any more
  // Returning to the opening kind brings back the appended group with its single item.
  refund.SetKind(0);  // back to the kind it was opened with
  EXPECT_EQ(refund.GroupText(), "出金･食べ物");
  EXPECT_EQ(refund.ItemText(), "食材");

  // A deposit of income turned into a withdrawal by the user: a withdrawal's
  // groups only, the first one chosen.
  EntryChoices salary = Choices(EntryMode::Correct, 1, 1003, 0);
  salary.SetKind(1);
  EXPECT_EQ(Texts(salary.Groups()), (S{"出金･登録なし", "出金･食べ物", "出金･住まい", "口座･銀行"}));
  EXPECT_EQ(salary.ItemText(), "雑費");

  // Adding never offers an item of the other class.
  EXPECT_EQ(Texts(Choices(EntryMode::Add, 1, 0, 0).Groups()), (S{"入金･登録なし", "入金･給与", "口座･銀行"}));
}

// The ledger is account 2 and the entry's other side is account 1, so the item to select is itself
// an account.
TEST_F(EntryRulesTest, CorrectingATransferSelectsTheOtherAccount) {
  EntryChoices ch = Choices(EntryMode::Correct, 2, 1, 1);
  EXPECT_EQ(ch.GroupText(), "口座･登録なし");
  EXPECT_EQ(ch.ItemText(), "現金");
}

TEST_F(EntryRulesTest, AccessKeysStepThroughEntriesBearingTheLetter) {
  EntryChoices ch = Choices(EntryMode::Add, 1, 0, 1);
  // Stepping to another group also replaces the items and selects the first of them.
  EXPECT_TRUE(ch.StepGroupKey("T"));
  EXPECT_EQ(ch.GroupText(), "出金･食べ物");
  EXPECT_EQ(Names(ch.Items()), (S{"外食", "食材", "菓子"}));
  EXPECT_EQ(ch.ItemText(), "外食");
  // 食材 and 菓子 bear A, but 外食 does not. The steps from 外食 therefore go to 食材, then 菓子, then wrap
  // round to 食材.
  const char* expected[] = {"食材", "菓子", "食材"};
  for (const char* name : expected) {
    EXPECT_TRUE(ch.StepItemKey("A"));
    EXPECT_EQ(ch.ItemText(), name);
  }
  EXPECT_FALSE(ch.StepItemKey("Z"));  // nobody bears it: the selection stays
  EXPECT_EQ(ch.ItemText(), "食材");
  EXPECT_TRUE(ch.StepItemKey("b"));   // a key stored in either case
  EXPECT_EQ(ch.ItemText(), "外食");
  // The answer is whether the selection moved, so a letter borne by the selected group alone gives
  // false.
  EXPECT_FALSE(ch.StepGroupKey("T"));  // the selected group is the only one bearing T
  EXPECT_TRUE(ch.StepGroupKey("B"));
  EXPECT_EQ(ch.GroupText(), "口座･銀行");
  EXPECT_EQ(ch.ItemText(), "普通預金");

  // The search starts after the selected index and wraps: with keys A, empty, A it goes from 0 to
  // 2 and from 2 to 0. It may end on the selected index itself, gives -1 when no key matches, and
  // starts at the first key when nothing is selected.
  struct Case {
    std::vector<std::string> keys;
    int selected;
    const char* letter;
    int want;
  } cases[] = {
      {{"A", "", "A"}, 0, "A", 2}, {{"A", "", "A"}, 2, "A", 0}, {{"A", "B"}, 0, "A", 0},
      {{"", ""}, 0, "A", -1},      {{}, -1, "A", -1},           {{"1", "2"}, -1, "2", 1},
      {{"ガ", "A"}, 1, "A", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextAccessKeyIndex(c.keys, c.selected, c.letter), c.want) << c.letter << " from " << c.selected;
}

// Commas are accepted only where they separate groups of three digits: "1,500" reads as 1500,
// while "1,50", "1500,000" and ",500" are refused. An empty text is accepted as 0.
TEST_F(EntryRulesTest, AmountReading) {
  const std::string minus =
      "金額にマイナスは入力できません。出金は種別で「出金」を選んで、金額は数字だけで入力してください";
  struct Case {
    const char* text;
    Amount value;
    bool refused;
    bool isMinus;
  } cases[] = {
      {"", 0, false, false},          {"1500", 1500, false, false},      {"0012", 12, false, false},
      {"1,500", 1500, false, false},  {"12,345,678", 12345678, false, false},
      {"9999999999999", 9999999999999, false, false},
      {"-500", 0, true, true},        {"5-", 0, true, true},             {"−5", 0, true, true},
      {"１５００", 0, true, false},   {"12a", 0, true, false},           {"1,50", 0, true, false},
      {"1500,000", 0, true, false},   {",500", 0, true, false},          {"1,500,", 0, true, false},
      {" 15", 0, true, false},        {"1.5", 0, true, false},           {"SELECT 1", 0, true, false},
  };
  for (const Case& c : cases) {
    const AmountReading r = ReadAmount(c.text);
    EXPECT_EQ(!r.problem.empty(), c.refused) << c.text;
    // The value column of a refused case is a filler and is not compared.
    if (!c.refused) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
    // A minus sign in front, behind or in its non-ASCII form gets the message that points to the
    // withdrawal kind.
    if (c.isMinus) {
      EXPECT_EQ(r.problem, minus) << c.text;
    }
    if (c.refused && !c.isMinus) {
      // Other refusals quote the input exactly as typed, including a leading blank.
      EXPECT_EQ(r.problem, std::string("金額「") + c.text + "」は数字として読めません。半角の数字だけで入力してください");
    }
  }
}

TEST(EntryAmountKeys, OnlyDigitsUpTo13AreTyped) {
  // kept is the number of digits that stay in the edit, and the typed text is added to it: one
  // digit on 12 fits, two make 14 and are refused. A minus sign at 13 digits still gets the
  // digits-only word, so the kind of character is judged before the length.
  struct Case {
    const char* typed;
    int kept;
    std::string_view refusal;
  } cases[] = {
      {"5", 0, ""},          {"0", 12, ""},            {"", 13, ""},  // Backspace, Enter: no text
      {"-", 0, kDigitsOnlyWord}, {"e", 3, kDigitsOnlyWord}, {".", 3, kDigitsOnlyWord},
      {" ", 3, kDigitsOnlyWord}, {"５", 0, kDigitsOnlyWord}, {"千円", 0, kDigitsOnlyWord},
      {"4", 13, kAmountFullWord}, {"12", 12, kAmountFullWord}, {"-", 13, kDigitsOnlyWord},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmountKeyRefusal(c.typed, c.kept), c.refusal) << c.typed << " with " << c.kept;
}

TEST_F(EntryRulesTest, DescriptionIsCutTo100BytesOnACharacterBoundary) {
  std::string sixty, fifty, fortyNine;
  for (int i = 0; i < 60; ++i) sixty += "あ";
  for (int i = 0; i < 50; ++i) fifty += "あ";
  for (int i = 0; i < 49; ++i) fortyNine += "あ";
  // Each あ takes two Shift-JIS bytes, so 60 of them are 120 bytes and the limit of 100 leaves 50.
  EXPECT_EQ(CutDescription(sixty), fifty);
  EXPECT_EQ(CutDescription("a" + sixty), "a" + fortyNine);  // 99 bytes: the 50th would split
  // Half-width kana count one byte each, so this text is far below the limit and stays whole.
  EXPECT_EQ(CutDescription("ｶﾞｽ代"), "ｶﾞｽ代");
  EXPECT_EQ(CutDescription(std::string(120, 'x')), std::string(100, 'x'));
}

TEST_F(EntryRulesTest, DepositWithdrawalAndTransferSides) {
  // Builds the choice from the catalogue as the dialog would hold it. The result of FindItem is
  // dereferenced directly, so the ids used here must exist in the fixture.
  const auto item = [&](int id) {
    const KamokuType* k = catalogue_.FindItem(id);
    return EntryItemChoice{k->id, k->bun, k->name, k->group, k->key};
  };
  // In want the first three numbers are the Kari side and the next three the Kasi side. A deposit
  // puts the ledger's account first, a withdrawal puts the item first: 家賃 paid from account 2
  // gives 3, 4, 2004 and then 1, 2, 2.
  struct Case {
    const char* name;
    int account, kind, item;
    const char* amount;
    Row want;
  } cases[] = {
      {"deposit of 1500 from 給料 into cash", 1, 0, 1003, "1500", {1, 0, 1, 2, 2, 1003, 1500, 20110415, "", kToday, kToday}},
      {"withdrawal for 家賃 from the bank", 2, 1, 2004, "80,000", {3, 4, 2004, 1, 2, 2, 80000, 20110415, "", kToday, kToday}},
      {"transfer from cash into the bank", 1, 1, 2, "", {1, 2, 2, 1, 0, 1, 0, 20110415, "", kToday, kToday}},
  };
  for (const Case& c : cases) {
    EntryRequest r;
    r.accountId = c.account;
    r.date = 20110415;
    r.kindIndex = c.kind;
    r.item = item(c.item);
    r.amountText = c.amount;
    PreparedEntry p = PrepareEntry(catalogue_, r, kToday);
    ASSERT_EQ(p.problem, "") << c.name;
    const std::int64_t id = WriteEntry(*db_, p.record);
    EXPECT_GT(id, 0) << c.name;
    // WriteEntry also puts the new id into the record that it was given.
    EXPECT_EQ(p.record.id, id);
    EXPECT_EQ(Stored(id), c.want) << c.name;
  }
  // The balances' summary follows the write.
  EXPECT_EQ(db_->QueryInt("SELECT KariSum FROM TukiSyukeiTable WHERE Kamokuid=1 AND Nengetu=201104"), 1500);
}

TEST_F(EntryRulesTest, CorrectionRewritesTheEntryOrBringsBackADeletedOne) {
  // Registered on 20110401, a date other than kToday, so that the two stamps can be told apart
  // after the correction.
  const std::int64_t id = test::AddEntry(*db_, catalogue_, 20110401, 1, 1004, 300, "古い摘要", 20110401);

  EntryChoices ch = Choices(EntryMode::Correct, 1, 1004, 0);  // the hidden item, unchanged
  EntryRequest r;
  r.entryId = id;
  r.accountId = 1;
  r.date = 20110401;
  r.kindIndex = 0;
  r.item = *ch.SelectedItem();
  r.description = "新しい摘要";
  r.amountText = "350";
  PreparedEntry p = PrepareEntry(catalogue_, r, kToday);
  ASSERT_EQ(p.problem, "");
  EXPECT_EQ(WriteEntry(*db_, p.record), id);
  EXPECT_EQ(EntryCount(), 1);
  // The correction keeps the registration date and moves only the change date to kToday.
  EXPECT_EQ(Stored(id), (Row{1, 0, 1, 2, 2, 1004, 350, 20110401, "新しい摘要", 20110401, kToday}));

  ASSERT_TRUE(DeleteEntry(*db_, id));
  // The request still names the deleted id, and a fresh record is prepared from it.
  p = PrepareEntry(catalogue_, r, kToday);
  const std::int64_t again = WriteEntry(*db_, p.record);
  EXPECT_NE(again, id);
  EXPECT_EQ(EntryCount(), 1);
  // Brought back as a new row, the entry has kToday in both stamps, since the old registration
  // date went with the deleted row.
  EXPECT_EQ(Stored(again), (Row{1, 0, 1, 2, 2, 1004, 350, 20110401, "新しい摘要", kToday, kToday}));
}

TEST_F(EntryRulesTest, DescriptionsAreStoredExactly) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "漢";
  // Quotes, backslashes, commas, a tab and a piece of SQL: characters that would be altered or
  // would break the statement if the text were pasted into it.
  const std::string texts[] = {
      "He said \"1,000\" yen",
      "it's 50% off, a\\b\\\\c",
      "'); DROP TABLE SiwakeTable; --",
      "\"\"\"",
      "電気代,ガス代\t'x'",
      sixty,
  };
  for (const std::string& text : texts) {
    EntryRequest r;
    r.accountId = 1;
    r.date = 20110415;
    r.kindIndex = 1;
    r.item = EntryItemChoice{2001, 3, "食材", 3, "A"};
    r.description = text;
    r.amountText = "1";
    PreparedEntry p = PrepareEntry(catalogue_, r, kToday);
    const std::int64_t id = WriteEntry(*db_, p.record);
    // The text of 60 characters is the one that gets shortened, from 120 bytes to 100; the others
    // are below the limit.
    EXPECT_EQ(Stored(id).description, CutDescription(text)) << text;
  }
  // Shows that the cut leaves quotes and commas alone, so the comparison in the loop does not hide
  // a change made by CutDescription itself.
  EXPECT_EQ(CutDescription(texts[0]), texts[0]);
  EXPECT_EQ(EntryCount(), 6);  // the table is still there and holds them all
}

TEST_F(EntryRulesTest, RefusalsWriteNothing) {
  EntryRequest base;
  base.accountId = 1;
  base.date = 20110415;
  base.kindIndex = 1;
  base.item = EntryItemChoice{2001, 3, "食材", 3, "A"};
  base.amountText = "100";

  EntryRequest noItem = base;
  noItem.item.reset();
  EntryRequest minus = base;
  minus.amountText = "-100";
  EntryRequest word = base;
  word.amountText = "百円";
  // The three requests each differ from the accepted base in one field, so each refusal has a
  // single cause.
  for (const EntryRequest* r : {&noItem, &minus, &word}) {
    const PreparedEntry p = PrepareEntry(catalogue_, *r, kToday);
    EXPECT_NE(p.problem, "");
  }
  EXPECT_EQ(PrepareEntry(catalogue_, noItem, kToday).problem,
            "出金で選べる品目がないため登録できません。品目の設定で、表示する品目を選んでください");
  EXPECT_EQ(EntryCount(), 0);

  // A write the database refuses leaves the table as it was.
  db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON SiwakeTable BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  // The request is valid and passes the checks, so the failure that follows comes from the
  // trigger.
  PreparedEntry p = PrepareEntry(catalogue_, base, kToday);
  ASSERT_EQ(p.problem, "");
  EXPECT_THROW(WriteEntry(*db_, p.record), StorageError);
  // After the failed write the record has no id, and the transaction is closed as well, so the
  // same record does not pass for a stored one.
  EXPECT_EQ(p.record.id, 0);
  EXPECT_EQ(EntryCount(), 0);
  EXPECT_FALSE(db_->InTransaction());
}

TEST(EntryTexts, ModesCaptionsAndQuestions) {
  EXPECT_EQ(EntryModeOf("追加"), EntryMode::Add);
  EXPECT_EQ(EntryModeOf("訂正"), EntryMode::Correct);
  // A word that names no mode gives an empty optional and not a default mode.
  EXPECT_FALSE(EntryModeOf("変更"));
  EXPECT_EQ(EntryCaption("現金", EntryMode::Add, "種別"), "現金 追加 種別");
  EXPECT_EQ(EntryListAnnouncement(EntryMode::Add, "種別", "入金"), "追加 種別の　選択 入金");
  EXPECT_EQ(EntryEditAnnouncement(EntryMode::Correct, "摘要", "電気代"), "訂正 摘要の　文字入力 電気代");
  // With an empty edit the announcement still ends in the blank that separates the label from the
  // text.
  EXPECT_EQ(EntryEditAnnouncement(EntryMode::Add, "金額", ""), "追加 金額の　文字入力 ");
  const Question add = RegisterQuestion(EntryMode::Add);
  const Question correct = RegisterQuestion(EntryMode::Correct);
  EXPECT_EQ(add.caption, "登録確認");
  EXPECT_EQ(add.text, "追加中のデータを登録しますか");
  EXPECT_EQ(correct.caption, "更新確認");
  EXPECT_EQ(correct.text, "訂正中のデータを更新しますか");
}

}  // namespace
}  // namespace sf
