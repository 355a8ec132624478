// The long passes over every entry (the upgrade's refresh of the entry sides,
// the rebuild of the sums, the refresh after items changed group): what a
// listener hears, all or nothing on a failure halfway, and the same results in
// small steps as in one.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/db_internal.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

struct Heard {
  LongPass pass;
  std::int64_t done, total;
};

class Recorder : public PassProgress {
 public:
  // throwAt: the report (counted from 1) that throws, 0 for none.
  explicit Recorder(int throwAt = 0) : throwAt_(throwAt) {}
  void Report(LongPass pass, std::int64_t done, std::int64_t total) override {
    heard.push_back({pass, done, total});
    if (static_cast<int>(heard.size()) == throwAt_) throw std::runtime_error("listener gave up");
  }
  std::vector<Heard> heard;

 private:
  int throwAt_;
};

// 0 first, never backwards, total last, one pass and one total throughout, and
// at least one report between the first and the last.
void ExpectWholePass(const std::vector<Heard>& heard, LongPass pass, std::int64_t total,
                     const std::string& what) {
  ASSERT_GE(heard.size(), 3u) << what;
  EXPECT_EQ(heard.front().done, 0) << what;
  EXPECT_EQ(heard.back().done, total) << what;
  bool between = false;
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].pass, pass) << what << " report " << i;
    EXPECT_EQ(heard[i].total, total) << what << " report " << i;
    if (i > 0) {
      EXPECT_GE(heard[i].done, heard[i - 1].done) << what << " report " << i;
    }
    if (heard[i].done > 0 && heard[i].done < total) between = true;
  }
  EXPECT_TRUE(between) << what;
}

class LongPassTest : public test::TempHome {
 public:
  static constexpr int kEntries = 23;

  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("p", "tarnobu"));
    UpgradeCashBook(*db_);
    db_->Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae) VALUES (3,4,'食べ物'),(1,2,'銀行')");
    db_->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk) VALUES "
              "(2,1,0,'銀行',1),(1001,2,0,'給与',1),(2001,3,0,'食費',1),(2002,3,0,'家賃',1)");
    // Entries of several items over a few dates, so that one item's date has
    // entries in more than one step; one without a date, one of an item without
    // a row, one with the same item on both sides, and holes in the ids.
    const int items[][2] = {{2001, 1}, {1, 1001}, {2002, 2}, {2, 1}, {2001, 2}};
    Transaction tx(*db_);
    for (int i = 0; i < kEntries + 3; ++i) {
      const auto& k = items[i % 5];
      test::AddRawEntry(*db_, 20110401 + i % 4, k[0], k[1], 100 + i);
    }
    db_->Exec("DELETE FROM SiwakeTable WHERE id_No IN (4, 11, 12)");
    db_->Exec("UPDATE SiwakeTable SET Hizuke=NULL WHERE id_No=7");
    db_->Exec("UPDATE SiwakeTable SET Kariid=2999 WHERE id_No=9");
    db_->Exec("UPDATE SiwakeTable SET Kasiid=Kariid WHERE id_No=15");
    db_->Exec("UPDATE SiwakeTable SET KariBun=1, KariSub=0, KasiBun=1, KasiSub=0");
    tx.Commit();
    ASSERT_EQ(CountRows(*db_, "SELECT * FROM SiwakeTable"), kEntries);
    db_detail::SetPassChunk(4);
  }
  void TearDown() override {
    db_detail::SetPassChunk(0);
    db_.reset();
    TempHome::TearDown();
  }

  // Every entry and every sum, to compare before and after.
  std::vector<std::string> Contents() {
    std::vector<std::string> rows;
    for (const char* sql : {"SELECT * FROM SiwakeTable ORDER BY id_No",
                            "SELECT * FROM HiSyukeiTable ORDER BY Kamokuid, Hizuke",
                            "SELECT * FROM TukiSyukeiTable ORDER BY Kamokuid, Nengetu",
                            "SELECT type, name FROM sqlite_master ORDER BY name"}) {
      Statement st = db_->Prepare(sql);
      while (st.Step()) {
        std::string row = sql;
        for (int c = 0; c < st.ColumnCount(); ++c) row += "|" + st.NullableText(c).value_or("NULL");
        rows.push_back(row);
      }
    }
    return rows;
  }
  // The copies of class and group on each side, by id.
  std::map<std::int64_t, std::vector<std::int64_t>> Sides() {
    std::map<std::int64_t, std::vector<std::int64_t>> m;
    Statement st = db_->Prepare("SELECT id_No, KariBun, KariSub, KasiBun, KasiSub FROM SiwakeTable");
    while (st.Step()) m[st.Int(0)] = {st.Int(1), st.Int(2), st.Int(3), st.Int(4)};
    return m;
  }
  void MoveItems() {
    db_->Exec("UPDATE KamokuTable SET GroupNo=4 WHERE Kamokuid IN (2001,2002)");
    db_->Exec("UPDATE KamokuTable SET GroupNo=2 WHERE Kamokuid=2");
  }
  // Entries naming any of the items on either side.
  std::int64_t EntriesOf(const std::string& list) {
    return CountRows(*db_, "SELECT * FROM SiwakeTable WHERE Kariid IN (" + list + ") OR Kasiid IN (" +
                               list + ")");
  }

  std::optional<CashBookDb> db_;
};

struct PassCase {
  const char* name;
  LongPass pass;
  std::function<void(LongPassTest&)> before;  // leaves the cash book needing the pass
  std::function<void(CashBookDb&, PassProgress*)> run;
  std::function<std::int64_t(LongPassTest&)> total;
};

std::vector<PassCase> PassCases() {
  auto everyEntry = [](LongPassTest&) -> std::int64_t { return LongPassTest::kEntries; };
  return {
      {"full refresh", LongPass::EntrySides, [](LongPassTest& t) { t.MoveItems(); },
       [](CashBookDb& db, PassProgress* p) { RefreshEntrySides(db, p); }, everyEntry},
      {"refresh of items", LongPass::EntrySides, [](LongPassTest& t) { t.MoveItems(); },
       [](CashBookDb& db, PassProgress* p) { RefreshEntrySides(db, std::vector<int>{2001, 2, 2001}, p); },
       [](LongPassTest& t) { return t.EntriesOf("2001,2"); }},
      {"upgrade", LongPass::Upgrade,
       [](LongPassTest& t) {
         t.MoveItems();
         // An older version last wrote the cash book.
         t.db_.reset();
         WriteIniString(CashBookFolder("p") / "ver.ini", "データバージョン", "設定", "1050");
         t.db_.emplace(OpenCashBook("p", "tarnobu"));
       },
       [](CashBookDb& db, PassProgress* p) { UpgradeCashBook(db, p); }, everyEntry},
      {"rebuild of the sums", LongPass::SummaryRebuild,
       [](LongPassTest& t) { t.db_->Exec("DROP TRIGGER TukiSyukei_upd"); },
       [](CashBookDb& db, PassProgress* p) { EXPECT_TRUE(EnsureSummary(db, p)); }, everyEntry},
  };
}

TEST_F(LongPassTest, EveryPassReportsFromZeroToItsTotal) {
  for (const PassCase& c : PassCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.before(*this);
    const std::int64_t total = c.total(*this);
    Recorder heard;
    c.run(*db_, &heard);
    ExpectWholePass(heard.heard, c.pass, total, c.name);
    // Steps of 4 entries: a report after each of them.
    EXPECT_GE(heard.heard.size(), static_cast<size_t>(1 + (total + 3) / 4)) << c.name;
  }
}

TEST_F(LongPassTest, ListenerThatFailsHalfwayLeavesEverythingAsItWas) {
  for (const PassCase& c : PassCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.before(*this);
    const auto before = Contents();
    Recorder failing(3);  // after two steps
    EXPECT_THROW(c.run(*db_, &failing), std::runtime_error);
    EXPECT_EQ(failing.heard.size(), 3u);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Contents(), before);
    // Nothing is left behind that would stop the pass from running again.
    Recorder again;
    c.run(*db_, &again);
    EXPECT_EQ(again.heard.back().done, c.total(*this));
  }
}

// A write that fails on an entry of a later step: the steps before it are
// undone too.
TEST_F(LongPassTest, RefreshThatFailsOnALaterEntryChangesNothing) {
  MoveItems();
  db_->Exec("CREATE TRIGGER test_fail BEFORE UPDATE OF KariSub ON SiwakeTable WHEN NEW.id_No=20 "
            "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
  const auto before = Contents();
  Recorder full, items;
  EXPECT_THROW(RefreshEntrySides(*db_, &full), StorageError);
  EXPECT_EQ(Contents(), before);
  EXPECT_THROW(RefreshEntrySides(*db_, std::vector<int>{2001, 2}, &items), StorageError);
  EXPECT_EQ(Contents(), before);
  // Both had reported steps before the failing one.
  EXPECT_GE(full.heard.size(), 3u);
  EXPECT_GE(items.heard.size(), 3u);
  // The pass's temporary tables are gone; the undo journal's triggers stay.
  EXPECT_EQ(db_->QueryInt("SELECT COUNT(*) FROM sqlite_temp_master WHERE name NOT GLOB 'Undo*'"), 0);
}

// Small steps give what one step gives: the sides as KamokuTable says (an item
// without a row keeps what it had), only the listed items' entries for the
// items form, and the sums as the triggers kept them.
TEST_F(LongPassTest, StepsGiveTheSameResultsAsOneStep) {
  MoveItems();
  const auto stale = Sides();
  // Only the sides naming 2002 follow; item 2 moved too but is not listed.
  RefreshEntrySides(*db_, std::vector<int>{2002});
  for (const auto& [id, sides] : Sides()) {
    std::vector<std::int64_t> expected = stale.at(id);
    if (db_->QueryInt("SELECT Kariid FROM SiwakeTable WHERE id_No=?1", {id}) == 2002) {
      expected[0] = 3;
      expected[1] = 4;
    }
    EXPECT_EQ(sides, expected) << id;
  }
  RefreshEntrySides(*db_);
  Statement st = db_->Prepare(
      "SELECT s.id_No, s.KariBun, s.KariSub, s.KasiBun, s.KasiSub, a.KamokuBun, a.GroupNo, "
      "b.KamokuBun, b.GroupNo, s.Kariid FROM SiwakeTable s LEFT JOIN KamokuTable a ON "
      "a.Kamokuid=s.Kariid LEFT JOIN KamokuTable b ON b.Kamokuid=s.Kasiid");
  while (st.Step()) {
    if (st.Int(9) == 2999) {
      EXPECT_EQ(st.Int(1), 1) << "an item without a row keeps its side";
    } else {
      EXPECT_EQ(st.Int(1), st.Int(5)) << st.Int(0);
      EXPECT_EQ(st.Int(2), st.Int(6)) << st.Int(0);
    }
    EXPECT_EQ(st.Int(3), st.Int(7)) << st.Int(0);
    EXPECT_EQ(st.Int(4), st.Int(8)) << st.Int(0);
  }

  // The triggers leave rows that went back to nothing; a rebuild makes none.
  auto sums = [&] {
    std::vector<std::string> rows;
    for (const char* sql :
         {"SELECT Kamokuid, Hizuke, KariSum, KasiSum, Kensu FROM HiSyukeiTable WHERE "
          "KariSum<>0 OR KasiSum<>0 OR Kensu<>0 ORDER BY Kamokuid, Hizuke",
          "SELECT Kamokuid, Nengetu, KariSum, KasiSum, 0 FROM TukiSyukeiTable WHERE "
          "KariSum<>0 OR KasiSum<>0 ORDER BY Kamokuid, Nengetu"}) {
      Statement st = db_->Prepare(sql);
      while (st.Step()) {
        std::string row;
        for (int c = 0; c < 5; ++c) row += std::to_string(st.Int(c)) + " ";
        rows.push_back(row);
      }
    }
    return rows;
  };
  const auto kept = sums();
  ASSERT_FALSE(kept.empty());
  for (std::int64_t chunk : {1, 4, 1000}) {
    db_detail::SetPassChunk(chunk);
    db_->Exec("DROP TRIGGER IF EXISTS TukiSyukei_ins");
    EXPECT_TRUE(EnsureSummary(*db_));
    EXPECT_EQ(sums(), kept) << "steps of " << chunk;
  }
}

TEST_F(LongPassTest, NothingToDoReportsNothing) {
  Recorder heard;
  EXPECT_FALSE(EnsureSummary(*db_, &heard));
  UpgradeCashBook(*db_, &heard);  // this version wrote the cash book
  RefreshEntrySides(*db_, std::vector<int>{}, &heard);
  EXPECT_TRUE(heard.heard.empty());
  // A pass over no entry still starts and ends.
  RefreshEntrySides(*db_, std::vector<int>{2999999}, &heard);
  ASSERT_EQ(heard.heard.size(), 2u);
  EXPECT_EQ(heard.heard[0].total, 0);
  EXPECT_EQ(heard.heard[1].done, 0);
}

}  // namespace
}  // namespace sf
