// The extraction criteria on the fixture cash book: which entries each
// combination of criteria finds, the refusals, the date fields' Enter and the
// lists with their access keys.
#include <gtest/gtest.h>

#include "reports/extraction.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/fixture_book.h"

namespace sf {
namespace {

using test::AddEntry;

// Writes seven entries that between them cover both sides of an entry, both accounts, an empty
// description and half-width and full-width letters. The tests name entries by their ids, so a new
// one belongs at the end, and the expected lists and totals have to be worked out again with it.
class ExtractionTest : public test::FixtureBookTest {
 protected:
  void SetUp() override {
    FixtureBookTest::SetUp();
    CashBookDb& db = *db_;
    // Ids 1..7 in the order written.
    AddEntry(db, catalogue_, 20110401, 1, 1003, 200000, "給料４月");
    // The arguments run date, debit, credit, amount, text: here item 2002 is paid out of account
    // 1. Entries 2 and 3 share a date, and the lists expect them in the order of their ids.
    AddEntry(db, catalogue_, 20110405, 2002, 1, 1500, "ﾗｰﾒﾝ");
    AddEntry(db, catalogue_, 20110405, 2001, 1, 3000, "やさい");
    AddEntry(db, catalogue_, 20110410, 2004, 2, 60000, "家賃");
    // Without a description, so that the pattern cases can show that even "." does not find it.
    AddEntry(db, catalogue_, 20110415, 2003, 1, 500, "");
    // Touches accounts 1 and 2 at once, so both account group cases find it, once each.
    AddEntry(db, catalogue_, 20110501, 2, 1, 10000, "ヤサイ代");
    // Written last but dated first: id 7 at the head of a list shows that the order comes from the
    // date, not from the id.
    AddEntry(db, catalogue_, 20110320, 2001, 2, 5000, "ＡＢＣストア");
  }

  // The pattern goes in twice: the builder refuses a malformed one, and the run matches the
  // descriptions against it. A refused plan fails the test by itself, so it cannot pass for a case
  // that expects no ids.
  std::vector<int> Found(const ExtractionCriteria& c) {
    const ExtractionPlan plan = BuildExtractionStatement(c);
    EXPECT_TRUE(plan.statement) << plan.refusal.text;
    // EXPECT_TRUE lets the function go on, so a missing statement must be caught before it is
    // dereferenced. ASSERT_TRUE is no choice here, as it needs a function returning void.
    if (!plan.statement) return {};
    std::vector<int> ids;
    for (const FoundKey& k : RunExtractionStatement(*db_, *plan.statement, c.pattern).keys)
      ids.push_back(k.entryId);
    return ids;
  }
};

TEST_F(ExtractionTest, CriteriaCombinationsFindTheirEntriesInDateOrder) {
  struct Case {
    const char* name;
    ExtractionCriteria criteria;
    std::vector<int> ids;
  };
  // Both ends of a range count: 1500 to 10000 keeps entry 2 (1,500) and entry 6 (10,000), and 4/5
  // to 4/10 keeps entries 2, 3 and 4. A negative highest amount must be ignored, since taken
  // literally it would leave no entry at all.
  const std::vector<Case> cases = {
      {"nothing filled: every entry", {}, {7, 1, 2, 3, 4, 5, 6}},
      {"date range, long dates as Enter leaves them",
       {.firstDay = "2011年 4月 5日", .lastDay = "2011年 4月10日"}, {2, 3, 4}},
      {"only a first day", {.firstDay = "2011/4/15"}, {5, 6}},
      {"expense group 食べ物 on either side", {.groupBun = 3, .groupNo = 3}, {7, 2, 3, 5}},
      {"one item of the group", {.groupBun = 3, .groupNo = 3, .itemId = 2001}, {7, 3}},
      {"account group 銀行: debit or credit side", {.groupBun = 1, .groupNo = 2}, {7, 4, 6}},
      {"account group 登録なし (cash) with date", {.firstDay = "2011/4/5", .groupBun = 1, .groupNo = 0},
       {2, 3, 5, 6}},
      {"amount range", {.lowest = "1500", .highest = "10000"}, {7, 2, 3, 6}},
      {"only the highest amount", {.highest = "5000"}, {7, 2, 3, 5}},
      {"0 and a negative amount add nothing", {.lowest = "0", .highest = "-5"}, {7, 1, 2, 3, 4, 5, 6}},
      {"hiragana pattern finds katakana and hiragana", {.pattern = "やさい"}, {3, 6}},
      {"full-width katakana pattern finds half-width", {.pattern = "ラーメン"}, {2}},
      {"half-width letters find full-width ones", {.pattern = "abc"}, {7}},
      {"a pattern never finds an empty description", {.pattern = "."}, {7, 1, 2, 3, 4, 6}},
      {"everything together", {.firstDay = "2011/4/1", .lastDay = "2011/5/31", .groupBun = 3, .groupNo = 3,
                               .pattern = "ヤサイ", .lowest = "1000", .highest = "3000"}, {3}},
      {"nothing found", {.firstDay = "2012/1/1"}, {}},
      {"a quote in the pattern is only a pattern", {.pattern = "' OR 1=1 --"}, {}},
  };
  // Whole vectors are compared, so a wrong order or an entry found twice fails as well as a
  // missing one.
  for (const Case& c : cases) EXPECT_EQ(Found(c.criteria), c.ids) << c.name;
}

// Found by their descriptions or by the statement alone, the entries carry their
// dates and the same totals.
TEST_F(ExtractionTest, FoundEntriesCarryTheirDatesAndTotals) {
  const ExtractionPlan plan = BuildExtractionStatement({.pattern = "家賃"});
  ASSERT_TRUE(plan.statement);
  const FoundEntries found = RunExtractionStatement(*db_, *plan.statement, "家賃");
  // Stops here on any other count, because the next lines index the first key.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.keys[0].entryId, 4);
  EXPECT_EQ(found.keys[0].date, 20110410);
  ASSERT_TRUE(found.totals);
  EXPECT_EQ(found.totals->deposit, 0);
  EXPECT_EQ(found.totals->withdrawal, 60000);  // 家賃 paid from the bank
  // Every entry: deposits 200,000 (salary) + 10,000 (bank from cash); the rest
  // are withdrawals from an account.
  const ExtractionPlan all = BuildExtractionStatement({});
  const FoundEntries every = RunExtractionStatement(*db_, *all.statement, "");
  // Without a pattern the run leaves the totals unset and hands back a statement and its arguments
  // instead; SumFoundEntries works them out from those.
  EXPECT_FALSE(every.totals);
  const ExtractionTotals sums = SumFoundEntries(*db_, every.totalsSql, every.totalsArgs);
  EXPECT_EQ(sums.deposit, 210000);
  EXPECT_EQ(sums.withdrawal, 1500 + 3000 + 60000 + 500 + 5000);
  const FoundEntries matched = RunExtractionStatement(*db_, *BuildExtractionStatement({.pattern = "."}).statement, ".");
  ASSERT_TRUE(matched.totals);
  // The one with an empty description (500) is not found by a pattern.
  EXPECT_EQ(matched.totals->deposit, 210000);
  // 69,500, which is the 70,000 of all withdrawals less the 500 of entry 5.
  EXPECT_EQ(matched.totals->withdrawal, 1500 + 3000 + 60000 + 5000);
}

// Needs no cash book: the criteria are refused while the statement is being built, before a
// database is involved.
TEST(ExtractionStatementTest, UnreadableFieldsStopTheRunWithAMessage) {
  struct Case {
    ExtractionCriteria criteria;
    std::string caption, text;
  };
  // The positions in the pattern messages count characters, not UTF-8 bytes: the bracket after やさい
  // is the 4th character although nine bytes stand before it. The twenty nines are digits
  // throughout, but exceed 64 bits and so count as unreadable.
  const std::vector<Case> cases = {
      {{.firstDay = "105"}, "日付確認", "日付入力エラー"},  // the short form is read only by Enter
      {{.lastDay = "2011/2/30"}, "日付確認", "日付入力エラー"},
      {{.firstDay = "あした"}, "日付確認", "日付入力エラー"},
      {{.lowest = "1-2"}, "確認", "金額 いくらからが 数値として読めません"},
      {{.highest = "99999999999999999999"}, "確認", "金額 いくらまでが 数値として読めません"},
      {{.lowest = "5000", .highest = "100"}, "確認", "金額 いくらからが 金額 いくらまでより大きくなっています"},
      {{.pattern = "やさい("}, "確認", "摘要の検索文字が正しくありません: 括弧の数が合いません（4文字目あたり）"},
      {{.pattern = "[あ-"}, "確認", "摘要の検索文字が正しくありません: 範囲の指定が正しくありません（3文字目あたり）"},
  };
  for (const Case& c : cases) {
    const ExtractionPlan plan = BuildExtractionStatement(c.criteria);
    EXPECT_FALSE(plan.statement);
    EXPECT_EQ(plan.refusal.caption, c.caption);
    EXPECT_EQ(plan.refusal.text, c.text);
  }
}

// A pattern whose backtracking would never end is cut short per description:
// the entry is left out, counted, and the run goes on.
TEST_F(ExtractionTest, APatternThatWouldTakeForeverIsCutShortAndCounted) {
  // Nested repeats can split 40 letters a in 2 to the 39th ways, and the closing c means that no
  // split ever reaches a z, so plain backtracking would try them all.
  AddEntry(*db_, catalogue_, 20110402, 2001, 1, 100, std::string(40, 'a') + "c");
  ExtractionCriteria c;
  c.pattern = "(a+)+z";
  const ExtractionPlan plan = BuildExtractionStatement(c);
  ASSERT_TRUE(plan.statement) << plan.refusal.text;
  int tooLong = 0;
  EXPECT_TRUE(RunExtractionStatement(*db_, *plan.statement, c.pattern, &tooLong).keys.empty());
  // Only the new entry counts: the other descriptions hold no long run of a and are decided
  // normally.
  EXPECT_EQ(tooLong, 1);
  EXPECT_EQ(TooLongPatternText(tooLong),
            "摘要の検索文字が複雑すぎるため、1件のデータは調べきれずに除きました。検索文字を簡単にしてください");
  // An ordinary pattern on the same descriptions is decided at once.
  tooLong = 0;
  c.pattern = "ac";
  // The same long description is found by "ac", so it was the pattern and not the text that got it
  // left out before.
  EXPECT_EQ(RunExtractionStatement(*db_, *BuildExtractionStatement(c).statement, c.pattern, &tooLong).keys.size(), 1u);
  EXPECT_EQ(tooLong, 0);

  // Many such descriptions: the run is given up on instead of holding the
  // program for as long as they all take.
  for (int i = 1; i < kTooLongGiveUp; ++i)
    AddEntry(*db_, catalogue_, 20110403, 2001, 1, 100, std::string(40, 'a') + "c");
  // The loop starts at 1 because one such entry exists already: kTooLongGiveUp - 1 more bring the
  // number to exactly kTooLongGiveUp.
  c.pattern = "(a+)+z";
  EXPECT_THROW(RunExtractionStatement(*db_, *BuildExtractionStatement(c).statement, c.pattern, &tooLong),
               PatternTooComplexError);
}

// The highest amount here is the largest 64-bit value and must still be accepted.
TEST(ExtractionStatementTest, UserTextReachesTheStatementOnlyAsParameters) {
  const ExtractionPlan plan = BuildExtractionStatement(
      {.firstDay = "2011/4/1", .groupBun = 3, .groupNo = 4, .itemId = 2004, .lowest = "7", .highest = "9223372036854775807"});
  ASSERT_TRUE(plan.statement);
  const std::string& sql = plan.statement->sql;
  // Only values too long to turn up in the SQL by chance are searched for; the 3, 4 and 7 could
  // stand there for other reasons.
  EXPECT_EQ(sql.find("2011"), std::string::npos);
  EXPECT_EQ(sql.find("2004"), std::string::npos);
  EXPECT_EQ(sql.find("9223"), std::string::npos);
  // Nine parameters for six filled criteria, so a change to the shape of the statement changes
  // this number too.
  EXPECT_EQ(plan.statement->args.size(), 3u + 6u);
}

// Guards the speed of the search, not its result: an item may stand on either side, and each side
// must be looked up through its own index together with the date.
TEST_F(ExtractionTest, AnItemIsSoughtThroughBothSideIndexes) {
  const ExtractionPlan plan = BuildExtractionStatement(
      {.firstDay = "2011/4/1", .lastDay = "2011/4/30", .groupBun = 3, .groupNo = 3, .itemId = 2001});
  ASSERT_TRUE(plan.statement);
  Statement q = db_->Prepare("EXPLAIN QUERY PLAN " + plan.statement->sql, false);
  q.Bind(plan.statement->args);
  std::string details;
  while (q.Step()) details += q.Text(3) + "\n";
  // Column 3 of SQLite's query plan is its readable detail, so this depends on SQLite's wording
  // and on the index names. SQLite prints > and < for >= and <= too, so inclusive ends look the
  // same here.
  EXPECT_NE(details.find("USING INDEX SiwakeKariHizuke (Kariid=? AND Hizuke>? AND Hizuke<?)"), std::string::npos)
      << details;
  EXPECT_NE(details.find("USING INDEX SiwakeKasiHizuke (Kasiid=? AND Hizuke>? AND Hizuke<?)"), std::string::npos)
      << details;
}

// The last two digits are the day and the year comes from the date passed in: 105 with 20110428
// gives 5 January 2011. A day missing from a real month is named in the message, while month 13
// gets only the general one.
TEST(DateFieldTest, EnterReadsTheTypedDayOrSaysWhyNot) {
  struct Case {
    const char* typed;
    bool accepted;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"105", true, "2011年 1月 5日"},
      {"1231", true, "2011年12月31日"},
      {"2012/2/29", true, "2012年 2月29日"},
      {"230", false, "日付入力エラー　2月30日という日はありません"},
      {"431", false, "日付入力エラー　4月31日という日はありません"},
      {"1300", false, "日付入力エラー"},
      {"abc", false, "日付入力エラー"},
  };
  for (const Case& c : cases) {
    const DateFieldConfirm r = ConfirmDateField("日付　いつから", c.typed, 20110428);
    EXPECT_EQ(r.accepted, c.accepted) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(r.text, c.text);
      EXPECT_EQ(r.announcement, "日付　いつから " + c.text);
    } else {
      EXPECT_EQ(r.refusal.caption, "日付確認");
      EXPECT_EQ(r.refusal.text, c.text) << c.typed;
    }
  }
}

TEST_F(ExtractionTest, ListsHoldGroupsWithItemsAndTheirItems) {
  const ExtractionWords words = SharedExtractionWords();
  EXPECT_EQ(GroupListLabel(words), "品目・口座・グループ");
  // Each of the three kinds starts with its 登録なし group. Expenses come before accounts although
  // their groupBun is higher (3 against 1), so the list does not follow that number.
  const std::vector<ExtractionGroup> groups = ExtractionGroups(catalogue_, words);
  std::vector<std::string> texts;
  for (const ExtractionGroup& g : groups) texts.push_back(g.text);
  // 空 holds only a hidden item: it is still listed.
  EXPECT_EQ(texts, (std::vector<std::string>{"入金 登録なし", "入金 給与", "出金 登録なし", "出金 食べ物",
                                             "出金 住まい", "出金 空", "口座 登録なし", "口座 銀行"}));
  std::vector<std::string> names;
  // Index 3 is 出金 食べ物 in the list above. Its items do not come in id order: 外食 is 2002 and stands
  // before 食材, 2001.
  for (const ExtractionItem& k : ExtractionItems(catalogue_, groups[3])) names.push_back(k.name);
  EXPECT_EQ(names, (std::vector<std::string>{"外食", "食材", "菓子"}));
  names.clear();
  for (const ExtractionItem& k : ExtractionItems(catalogue_, groups[1])) names.push_back(k.name);
  EXPECT_EQ(names, (std::vector<std::string>{"給料", "副業"}));
}

// Positions count from 1, and 0 means that nothing is chosen yet. Both searches wrap around,
// ignore case and stay where they are when no key fits.
TEST(AccessKeyTest, GroupsLookFromTheNextItemsFromTheCurrent) {
  const std::vector<std::string> keys = {"B", "A", "", "A", "a"};  // entries 1..5
  struct Case {
    bool items;
    int current;
    char typed;
    int expected;
  };
  // From entry 2, A moves a group on to 4 but leaves an item at 2, as the item search tries the
  // current entry first. From 5 the group search wraps past B to 2, and from 1 it comes round to 1
  // again for B.
  const std::vector<Case> cases = {
      {false, 0, 'A', 2}, {false, 2, 'A', 4}, {false, 4, 'A', 5}, {false, 5, 'A', 2},
      {false, 1, 'B', 1}, {false, 3, 'Z', 3}, {false, 1, 'b', 1},
      {true, 0, 'A', 2},  {true, 2, 'A', 2},  {true, 3, 'A', 4},  {true, 5, 'B', 1}, {true, 1, 'Q', 1},
  };
  for (const Case& c : cases) {
    const int got = c.items ? StepItemKey(keys, c.current, c.typed) : StepGroupKey(keys, c.current, c.typed);
    EXPECT_EQ(got, c.expected) << (c.items ? "item " : "group ") << c.current << " " << c.typed;
  }
  EXPECT_EQ(StepGroupKey({}, 0, 'A'), 0);
}

}  // namespace
}  // namespace sf
