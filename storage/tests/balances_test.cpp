// Balances before a date, the monthly summary under every kind of write, period
// sums, and the period restriction.

#include <functional>
#include <map>
#include <random>

#include "foundation/dates.h"
#include "foundation/ini.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/summary_sql.h"
#include "testsupport/cash_book.h"
#include "testsupport/raw_db.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

class BalanceTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("b", "tarnobu"));
    UpgradeCashBook(*db_);
    db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,HyoujiChk) VALUES "
              "(2,1,0,'銀行',250000,1),(3,1,0,'財布',0,1),(1001,2,0,'給与',777,1),(1002,2,0,'利息',0,1),"
              "(2001,3,0,'食費',0,1),(2002,3,0,'家賃',0,1),(2003,3,0,'雑費',0,1)");
    db_->Exec("UPDATE KamokuTable SET KisyuKingaku=10000 WHERE Kamokuid=1");
    cat_.Load(*db_);
  }
  void TearDown() override {
    db_.reset();
    TempHome::TearDown();
  }
  // Entries as another tool writes them.
  void Add(DateNumber d, int kari, int kasi, Amount amount) { test::AddRawEntry(*db_, d, kari, kasi, amount); }
  // Every item at the dates given, the summary against the walk.
  void ExpectSameAsWalking(const std::vector<DateNumber>& dates, const std::string& when) {
    for (int item : {1, 2, 3, 1000, 1001, 1002, 2001, 2002, 2003, 4000})
      for (DateNumber d : dates)
        ASSERT_EQ(BalanceBefore(*db_, cat_, d, item), BalanceBeforeByWalking(*db_, cat_, d, item))
            << when << ": item " << item << " before " << d;
  }
  // The summaries as the triggers left them equal ones rebuilt from the entries.
  void ExpectSummaryAsRebuilt(const std::string& when) {
    auto rows = [&](const std::string& table) {
      std::map<std::pair<long long, long long>, std::pair<long long, long long>> m;
      Statement st = db_->Prepare("SELECT * FROM " + table);
      while (st.Step())
        if (st.Int(2) != 0 || st.Int(3) != 0) m[{st.Int(0), st.Int(1)}] = {st.Int(2), st.Int(3)};
      return m;
    };
    auto months = rows("TukiSyukeiTable");
    auto days = rows("HiSyukeiTable");
    EXPECT_FALSE(days.empty());
    db_->Exec("DROP TRIGGER TukiSyukei_upd");
    EXPECT_TRUE(EnsureSummary(*db_));
    EXPECT_EQ(rows("TukiSyukeiTable"), months) << when;
    EXPECT_EQ(rows("HiSyukeiTable"), days) << when;
  }

  std::optional<CashBookDb> db_;
  Catalogue cat_;
};

TEST_F(BalanceTest, AccountAndItemCasesAroundTheDate) {
  const DateNumber d = 20110415;
  Add(20110414, 1, 1001, 3000);  // deposit the day before
  Add(d, 2001, 1, 500);          // withdrawal on the day: not before it
  EXPECT_EQ(BalanceBefore(*db_, cat_, d, 1), 13000);
  EXPECT_EQ(BalanceBefore(*db_, cat_, d + 1, 1), 12500);

  Add(20100101, 1, 1002, 1000);
  Add(20110301, 2, 1002, 2000);
  // An income item's balance is what was booked to it; its opening balance never counts.
  EXPECT_EQ(BalanceBefore(*db_, cat_, d, 1002), 3000);
  EXPECT_EQ(BalanceBefore(*db_, cat_, d, 1001), 3000);
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20100101, 1002), 0);
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20100102, 1002), 1000);
  // An account without entries has its opening balance; an unknown item nothing.
  EXPECT_EQ(BalanceBefore(*db_, cat_, d, 2), 252000);
  EXPECT_EQ(BalanceBefore(*db_, cat_, d, 3), 0);
  EXPECT_EQ(BalanceBefore(*db_, cat_, d, 999), 0);
  ExpectSameAsWalking({0, 5, 20100101, 20100102, 20110301, 20110302, d, d + 1, 20991231}, "cases");
}

TEST_F(BalanceTest, TransferAndSameItemOnBothSides) {
  Add(20110105, 2, 1, 40000);  // cash to bank
  Add(20110106, 3, 3, 700);    // odd entry of another tool: one item on both sides
  Add(20110107, 2001, 2001, 90);
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20110201, 1), 10000 - 40000);
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20110201, 2), 250000 + 40000);
  ExpectSameAsWalking({20110101, 20110106, 20110107, 20110108, 20110201}, "same item");
}

// Writes made with raw SQL, as another tool would make them, keep the summary exact.
TEST_F(BalanceTest, SummaryStaysExactUnderRawWritesOnARandomFixture) {
  std::mt19937 rng(20111005);
  const int items[] = {1, 2, 3, 1001, 1002, 2001, 2002, 2003};
  auto pick = [&] { return items[rng() % 8]; };
  auto date = [&] {
    int y = 2009 + static_cast<int>(rng() % 3), m = 1 + static_cast<int>(rng() % 12),
        day = 1 + static_cast<int>(rng() % 28);
    return y * 10000 + m * 100 + day;
  };
  {
    Transaction tx(*db_);
    for (int i = 0; i < 600; ++i) {
      int a = pick(), b = pick();
      if (a == b && rng() % 4) b = 1;
      Add(date(), a, b, static_cast<Amount>(rng() % 100000));
    }
    Add(0, 1, 2001, 11);  // no date: before every date
    db_->Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110510,1,NULL,5),"
              "(NULL,1,2001,6),(20110511,2001,1,NULL)");
    tx.Commit();
  }
  std::vector<DateNumber> dates = {0, 1, 99, 100, 20090101, 20090115, 20100301, 20100331,
                                   20110101, 20110510, 20110511, 20110512, 20111231, 20120101};
  for (int i = 0; i < 20; ++i) dates.push_back(date());
  ExpectSameAsWalking(dates, "inserted");

  // A change of date across months and years, of either item, of the amount.
  db_->Exec("UPDATE SiwakeTable SET Hizuke=Hizuke+10000 WHERE id_No % 7 = 0");
  db_->Exec("UPDATE SiwakeTable SET Hizuke=20100115 WHERE id_No % 11 = 0");
  ExpectSameAsWalking(dates, "dates moved");
  db_->Exec("UPDATE SiwakeTable SET Kariid=2003 WHERE id_No % 5 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kasiid=Kariid WHERE id_No % 13 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kasiid=3, Kariid=1002 WHERE id_No % 17 = 0");
  ExpectSameAsWalking(dates, "items changed");
  db_->Exec("UPDATE SiwakeTable SET Kingaku=Kingaku*2+1 WHERE id_No % 3 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kingaku=NULL WHERE id_No % 19 = 0");
  db_->Exec("UPDATE SiwakeTable SET Tekiyou='only text' WHERE id_No % 2 = 0");
  ExpectSameAsWalking(dates, "amounts changed");
  db_->Exec("DELETE FROM SiwakeTable WHERE id_No % 4 = 1");
  ExpectSameAsWalking(dates, "deleted");
  ExpectSummaryAsRebuilt("after raw writes");
}

TEST_F(BalanceTest, CashBookWithoutSummaryIsRebuiltOnOpening) {
  Add(20110105, 1, 1001, 100);
  Add(20110205, 2001, 1, 30);
  db_.reset();
  {
    // Another tool removed the triggers and the summary and kept writing.
    test::RawDb raw(Home() / "dat" / "b" / "CashBook.db", "tarnobu");
    raw.Exec("DROP TRIGGER TukiSyukei_ins");
    raw.Exec("DROP TRIGGER TukiSyukei_del");
    raw.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110301,1,1001,5000)");
    raw.Exec("DELETE FROM SiwakeTable WHERE Kingaku=30");
  }
  db_.emplace(OpenCashBook("b", "tarnobu"));
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20110401, 1), 10000 + 100 + 5000);
  ExpectSameAsWalking({20110101, 20110201, 20110301, 20110302, 20120101}, "rebuilt");
  Add(20110302, 2001, 1, 1);
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20110401, 1), 10000 + 100 + 5000 - 1);
}

// The daily entry counts: an entry counts once for each item it names (once
// when both sides name the same item), on its date; only dated entries count.
TEST_F(BalanceTest, DailyEntryCountsStayExactUnderRawWrites) {
  auto counted = [&] {
    std::map<std::pair<long long, long long>, long long> m;
    Statement st = db_->Prepare("SELECT Kamokuid, Hizuke, Kensu FROM HiSyukeiTable WHERE Kensu<>0");
    while (st.Step()) m[{st.Int(0), st.Int(1)}] = st.Int(2);
    return m;
  };
  auto actual = [&] {
    std::map<std::pair<long long, long long>, long long> m;
    Statement st = db_->Prepare(
        "SELECT Kariid, Kasiid, Hizuke FROM SiwakeTable WHERE typeof(Hizuke)='integer'");
    while (st.Step()) {
      if (!st.IsNull(0)) ++m[{st.Int(0), st.Int(2)}];
      if (!st.IsNull(1) && (st.IsNull(0) || st.Int(1) != st.Int(0))) ++m[{st.Int(1), st.Int(2)}];
    }
    return m;
  };
  std::mt19937 rng(77);
  const int items[] = {1, 2, 3, 1001, 2001, 2002};
  {
    Transaction tx(*db_);
    for (int i = 0; i < 400; ++i)
      Add(20110100 + 1 + static_cast<int>(rng() % 20), items[rng() % 6], items[rng() % 6],
          static_cast<Amount>(rng() % 3));  // zero amounts count as entries too
    db_->Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110105,1,NULL,5),"
              "(NULL,1,2001,6),(20110106,2001,2001,NULL)");
    tx.Commit();
  }
  EXPECT_EQ(counted(), actual()) << "inserted";
  db_->Exec("UPDATE SiwakeTable SET Hizuke=Hizuke+1 WHERE id_No % 3 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kasiid=Kariid WHERE id_No % 7 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kariid=2002, Kingaku=9 WHERE id_No % 5 = 0");
  db_->Exec("UPDATE SiwakeTable SET Hizuke=NULL WHERE id_No % 17 = 0");
  EXPECT_EQ(counted(), actual()) << "updated";
  db_->Exec("DELETE FROM SiwakeTable WHERE id_No % 4 = 1");
  const auto afterWrites = counted();
  EXPECT_EQ(afterWrites, actual()) << "deleted";
  db_->Exec("DROP TRIGGER TukiSyukei_del");
  EXPECT_TRUE(EnsureSummary(*db_));
  EXPECT_EQ(counted(), afterWrites) << "rebuilt";
}

// A cash book whose daily sums carry no entry count (an earlier version) gets
// them rebuilt, counts included, when it is opened.
TEST_F(BalanceTest, DailySumsWithoutCountsAreRebuiltOnOpening) {
  Add(20110105, 1, 1001, 100);
  Add(20110105, 2001, 1, 30);
  db_.reset();
  {
    test::RawDb raw(Home() / "dat" / "b" / "CashBook.db", "tarnobu");
    raw.Exec("DROP TABLE HiSyukeiTable");
    raw.Exec("CREATE TABLE HiSyukeiTable (Kamokuid INTEGER NOT NULL, Hizuke INTEGER NOT NULL, "
             "KariSum INTEGER NOT NULL DEFAULT 0, KasiSum INTEGER NOT NULL DEFAULT 0, "
             "PRIMARY KEY (Kamokuid, Hizuke)) WITHOUT ROWID");
  }
  db_.emplace(OpenCashBook("b", "tarnobu"));
  EXPECT_EQ(db_->QueryInt("SELECT Kensu FROM HiSyukeiTable WHERE Kamokuid=1 AND Hizuke=20110105"), 2);
  EXPECT_EQ(db_->QueryInt("SELECT Kensu FROM HiSyukeiTable WHERE Kamokuid=2001 AND Hizuke=20110105"), 1);
  EXPECT_EQ(BalanceBefore(*db_, cat_, 20110106, 1), 10000 + 100 - 30);
}

// Per item over s..e from the entries themselves, as a walk would count them.
std::map<int, std::pair<Amount, Amount>> SumsFromEntries(CashBookDb& db, DateNumber s, DateNumber e) {
  std::map<int, std::pair<Amount, Amount>> expected;
  Statement st = db.Prepare(
      "SELECT Kariid,Kasiid,Kingaku FROM SiwakeTable WHERE typeof(Hizuke)='integer' AND "
      "Hizuke BETWEEN ?1 AND ?2");
  st.Bind({s, e});
  while (st.Step()) {
    expected[static_cast<int>(st.Int(0))].first += st.Int(2);
    if (st.Int(1) != st.Int(0)) expected[static_cast<int>(st.Int(1))].second += st.Int(2);
  }
  for (auto it = expected.begin(); it != expected.end();)
    it = it->second == std::pair<Amount, Amount>{0, 0} ? expected.erase(it) : std::next(it);
  return expected;
}

std::map<int, std::pair<Amount, Amount>> SumsInPeriod(CashBookDb& db, DateNumber s, DateNumber e) {
  std::map<int, std::pair<Amount, Amount>> got;
  for (const ItemSums& x : ItemSumsInPeriod(db, s, e)) got[x.item] = {x.debit, x.credit};
  return got;
}

TEST_F(BalanceTest, ItemSumsOverPeriodsMatchTheEntries) {
  std::mt19937 rng(42);
  const int items[] = {1, 2, 1001, 2001, 2002};
  {
    Transaction tx(*db_);
    for (int i = 0; i < 400; ++i) {
      int y = 2010 + static_cast<int>(rng() % 2), m = 1 + static_cast<int>(rng() % 12),
          d = 1 + static_cast<int>(rng() % 28);
      if (i % 10 == 0) d = DaysInMonthOf(DateNumberToDate(y * 10000 + m * 100 + 1));
      Add(y * 10000 + m * 100 + d, items[rng() % 5], items[rng() % 5], 1 + rng() % 1000);
    }
    tx.Commit();
  }
  struct Period {
    DateNumber s, e;
  } periods[] = {{20100101, 20101231}, {20100401, 20110331}, {20100415, 20110314},
                 {20100228, 20100301}, {20100305, 20100320}, {20101231, 20110101},
                 {20110201, 20110228}, {20100101, 20100131}, {20111201, 20111230}};
  for (const Period& p : periods)
    EXPECT_EQ(SumsInPeriod(*db_, p.s, p.e), SumsFromEntries(*db_, p.s, p.e)) << p.s << "-" << p.e;
}

// The sums go item by item: an item deleted from KamokuTable whose entries
// remain is summed as before, the lowest and highest ids as any other; dates that
// are no real date (written by another tool, or a period's end) count by number.
TEST_F(BalanceTest, ItemSumsOfDeletedItemsAndOddDates) {
  {
    Transaction tx(*db_);
    Add(20110131, 2003, 1, 100);   // month end
    Add(20110201, 2003, 1, 200);   // next month's first day
    Add(20110228, 1, 1001, 5000);  // last day of February
    Add(20110230, 2002, 3, 70);    // no real date
    Add(20110301, 2001, 2, 30);
    Add(20110415, 9999, 1, 9);     // an item that never had a row
    Add(20110416, -5, 1, 4);
    Add(20110417, 0, 2003, 1);
    Add(20110418, 2003, 2003, 8);  // both sides one item: debit only
    tx.Commit();
  }
  db_->Exec("DELETE FROM KamokuTable WHERE Kamokuid=2003");
  struct Period {
    DateNumber s, e;
    DateNumber last;  // of the entries counted: e, or the whole month's end by number
  } periods[] = {
      {20110131, 20110201, 20110201},  // across a month end, no whole month
      {20110131, 20110301, 20110301},  // a day, all February, a day
      {20110201, 20110228, 20110299},  // a whole month holds every date numbered in it
      {20110229, 20110331, 20110331},  // starts on no real date
      {20110215, 20110231, 20110231},  // ends on no real date: days only
      {20110101, 20111231, 20111231},  // the year
      {20110415, 20110418, 20110418},  // odd item ids
      {20110301, 20110201, 20110201},  // backwards: nothing
  };
  for (const Period& p : periods)
    EXPECT_EQ(SumsInPeriod(*db_, p.s, p.e), SumsFromEntries(*db_, p.s, p.last)) << p.s << "-" << p.e;
  const auto year = SumsInPeriod(*db_, 20110101, 20111231);
  EXPECT_EQ(year.at(2003), (std::pair<Amount, Amount>{308, 1}));
  EXPECT_EQ(year.at(-5), (std::pair<Amount, Amount>{4, 0}));
  EXPECT_EQ(year.at(2002), (std::pair<Amount, Amount>{70, 0}));
}

// The plans of the statements on the sums seek each item through the primary key
// whatever the statistics say: none, those of empty tables, those of a book much
// smaller than it is now, and up-to-date ones (which would let the planner skip
// through a range of all items instead).
TEST_F(BalanceTest, SumPlansSeekByItemWhateverTheStatistics) {
  using Stats = std::vector<std::vector<std::string>>;
  auto readStats = [&] {
    Stats rows;
    Statement st = db_->Prepare("SELECT tbl, idx, stat FROM sqlite_stat1", false);
    while (st.Step()) rows.push_back({st.Text(0), st.NullableText(1).value_or(""), st.Text(2)});
    return rows;
  };
  db_->Exec("ANALYZE");
  const Stats emptyTables = readStats();
  Add(20110105, 1, 1001, 10);
  Add(20110106, 2001, 1, 20);
  db_->Exec("ANALYZE");
  const Stats smallBook = readStats();
  {
    Transaction tx(*db_);
    for (int item : {2, 3, 1002, 2001, 2002, 2003})
      for (int day = 0; day < 60; ++day) Add(AddDays(20110101, day * 5), item, 1, 100 + day);
    tx.Commit();
  }
  auto useStats = [&](const Stats* rows) {
    db_->Exec("DROP TABLE IF EXISTS sqlite_stat1");
    if (rows) {
      db_->Exec("ANALYZE KamokuTable");  // makes sqlite_stat1 again
      db_->Exec("DELETE FROM sqlite_stat1");
      for (const auto& r : *rows)
        db_->Exec("INSERT INTO sqlite_stat1 VALUES (?1, NULLIF(?2, ''), ?3)", {r[0], r[1], r[2]});
    }
    // The statistics are read when the connection opens.
    db_.reset();
    db_.emplace(OpenCashBook("b", "tarnobu"));
  };
  struct State {
    const char* name;
    std::function<void()> make;
  } states[] = {
      {"no statistics", [&] { useStats(nullptr); }},
      {"statistics of empty tables", [&] { useStats(&emptyTables); }},
      {"statistics of a smaller book", [&] { useStats(&smallBook); }},
      {"full statistics", [&] { db_->Exec("ANALYZE"); }},
  };
  struct Query {
    const char* name;
    const char* sql;
    SqlArgs args;
  } queries[] = {
      {"days", summary_sql::kItemDaySums, {20110110, 20110220}},
      {"months", summary_sql::kItemMonthSums, {201101, 201103}},
      {"balance", summary_sql::kBalanceBefore, {1, 201102, 20110200, -1, 20110215}},
      {"balance by days", summary_sql::kBalanceBeforeByDays, {1, 50, -1}},
  };
  for (const State& state : states) {
    state.make();
    for (const Query& q : queries) {
      Statement st = db_->Prepare(std::string("EXPLAIN QUERY PLAN ") + q.sql, false);
      st.Bind(q.args);
      std::string plan;
      bool seeks = false;
      while (st.Step()) {
        const std::string line = st.Text(3);
        plan += line + "\n";
        if (line.find("SyukeiTable") == std::string::npos) continue;
        EXPECT_EQ(line.find("SCAN"), std::string::npos) << state.name << ", " << q.name << ": " << line;
        if (line.find("PRIMARY KEY (Kamokuid=?") != std::string::npos) seeks = true;
      }
      EXPECT_TRUE(seeks) << state.name << ", " << q.name << ":\n" << plan;
    }
  }
  EXPECT_GT(SumsInPeriod(*db_, 20110110, 20110220).size(), 5u);
}

// --- Restriction -----------------------------------------------------------------

TEST(RestrictionTest, ClampCases) {
  Restriction r{20110401, 20120331, 1};
  struct Case {
    const char* name;
    int kind;
    DateNumber n;
    bool clamp;
    Period expected;
  } cases[] = {
      {"week before: the week of the end", kViewWeek, 20110301, true, {20120325, 20120331}},
      {"day before: the start", kViewDay, 20110301, true, {20110401, 20110401}},
      {"month after: the last month", kViewMonth, 20120415, true, {20120301, 20120331}},
      {"day after: the end", kViewDay, 20120401, true, {20120331, 20120331}},
      {"week after: the week of the start", kViewWeek, 20120501, true, {20110327, 20110402}},
      {"month before: the first month", kViewMonth, 20100105, true, {20110401, 20110430}},
      {"year before", kViewYear, 20090505, true, {20110401, 20120331}},
      {"year after", kViewYear, 20130505, true, {20110401, 20120331}},
      {"inside stays", kViewMonth, 20110815, true, {20110801, 20110831}},
      {"without the flag", kViewDay, 20100101, false, {20100101, 20100101}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampToRestriction(c.kind, c.n, c.clamp, 1, 4, r), c.expected) << c.name;
  Restriction off{20110401, 20120331, 2};
  EXPECT_EQ(ClampToRestriction(kViewDay, 20100101, true, 1, 4, off), (Period{20100101, 20100101}));
}

TEST(RestrictionTest, PeriodAllowedCases) {
  Restriction on{20110401, 20120331, 1};
  Period shown{20110501, 20110531};
  // A week straddling the start: one day inside, six before.
  EXPECT_FALSE(PeriodAllowed(20110326, 20110401, on, shown));
  EXPECT_EQ(shown, (Period{20110501, 20110531}));
  EXPECT_FALSE(PeriodAllowed(20120325, 20120401, on, shown));
  EXPECT_TRUE(PeriodAllowed(20110401, 20110401, on, shown));
  EXPECT_EQ(shown, (Period{20110401, 20110401}));
  EXPECT_TRUE(PeriodAllowed(20110401, 20120331, on, shown));
  Restriction off{20110401, 20120331, 2};
  EXPECT_TRUE(PeriodAllowed(19000101, 19000107, off, shown));
  EXPECT_EQ(shown, (Period{19000101, 19000107}));
  Restriction odd{20110401, 20120331, 3};
  EXPECT_FALSE(PeriodAllowed(20110501, 20110531, odd, shown));
}

TEST_F(BalanceTest, RestrictionLoadSaveAndTexts) {
  std::filesystem::path ds = DataSetIniPath("b");
  Restriction r = LoadRestriction(ds);
  EXPECT_EQ(r.start, 0);
  EXPECT_EQ(r.mode, 2);

  WriteIniString(ds, "環境設定", "開始", "0");
  WriteIniString(ds, "環境設定", "期間制限設定", "1");
  EXPECT_EQ(LoadRestriction(ds).mode, 2);  // no start: off

  WriteIniString(ds, "環境設定", "開始", "2011-04-01");
  r = LoadRestriction(ds);
  EXPECT_EQ(r.start, 20110401);
  EXPECT_EQ(r.end, 20120331);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(HanigaiMsgText(r), "制限期間 2011年 4月 1日～2012年 3月31日の 範囲外です");
  EXPECT_EQ(RestrictionOnText(r), "期間を2011年 4月 1日～2012年 3月31日に設定しました");
  EXPECT_EQ(RestrictionOffText(), "期間制限を解除しました");

  WriteIniString(ds, "環境設定", "開始", "20110231");
  EXPECT_EQ(LoadRestriction(ds).mode, 2);  // no real date: off
  WriteIniString(ds, "環境設定", "開始", "20110401");
  WriteIniString(ds, "環境設定", "期間制限設定", "7");
  EXPECT_EQ(LoadRestriction(ds).mode, 2);

  // The calendar year of the displayed start, also before the first month.
  Restriction from = RestrictionFrom(20100215, 4);
  EXPECT_EQ(from.start, 20100401);
  EXPECT_EQ(from.end, 20110331);
  SaveRestriction(ds, from);
  Restriction back = LoadRestriction(ds);
  EXPECT_EQ(back.start, 20100401);
  EXPECT_EQ(back.mode, 1);
}

}  // namespace
}  // namespace sf
