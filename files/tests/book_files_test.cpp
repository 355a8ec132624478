// New and split cash books on a small hand-made cash book in a temporary
// program folder: what each carries over, the balances a split carries, and
// that a failure or a killed program at any step loses nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/book_files.h"
#include "files/staging.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/balances.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"
#include "testsupport/cash_book.h"
#include "testsupport/raw_db.h"
#include "testsupport/temp_home.h"

namespace fs = std::filesystem;

namespace sf {
namespace {

using test::AddEntry;

std::set<int> Ids(CashBookDb& db, const std::string& where) {
  std::set<int> out;
  Statement st = db.Prepare("SELECT Kamokuid FROM KamokuTable WHERE " + where, false);
  while (st.Step()) out.insert(static_cast<int>(st.Int(0)));
  return out;
}

std::vector<std::int64_t> EntryIds(CashBookDb& db) {
  std::vector<std::int64_t> out;
  Statement st = db.Prepare("SELECT id_No FROM SiwakeTable ORDER BY id_No", false);
  while (st.Step()) out.push_back(st.Int(0));
  return out;
}

std::map<int, std::string> Groups(CashBookDb& db, int bun) {
  std::map<int, std::string> out;
  Statement st = db.Prepare("SELECT Groupid, Namae || '/' || IFNULL(Key,'') FROM GroupTable WHERE KamokuBun=?1",
                            false);
  st.Bind({bun});
  while (st.Step()) out[static_cast<int>(st.Int(0))] = st.Text(1);
  return out;
}

// The entry fixture's catalogue as "A" (opening balances, a start password, a
// renamed cash group), with entries around 2011-04 and memos.
class BookFiles : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    a_.emplace(OpenCashBook("A"));
    test::FillEntryFixture(*a_);
    a_->Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    a_->Exec("UPDATE KamokuTable SET KisyuKingaku=5000 WHERE Kamokuid=2");
    a_->Exec("UPDATE KamokuTable SET KisyuKingaku=70 WHERE Kamokuid=2002");
    a_->Exec("UPDATE KamokuTable SET KamokuName='ひみつ' WHERE Kamokuid=0");
    a_->Exec("UPDATE GroupTable SET Namae='その他',Key='Z' WHERE KamokuBun=1 AND Groupid=0");
    catalogue_.Load(*a_);
    struct E {
      DateNumber date;
      int kari, kasi;
      Amount amount;
    } entries[] = {
        {20110315, 1, 1003, 200000}, {20110320, 2001, 1, 3000}, {20110331, 2, 1, 50000},
        {20110401, 2004, 2, 65000},  {20110401, 1, 1001, 10},   {20110415, 2002, 1, 1200},
        {20110502, 1, 2, 20000},     {20110210, 2003, 3, 400},
    };
    Transaction tx(*a_);
    for (const E& e : entries) AddEntry(*a_, catalogue_, e.date, e.kari, e.kasi, e.amount, "摘要");
    a_->Exec("INSERT INTO MemoTable (Hizuke,titol,MemoStr) VALUES (20110331,'前','x'),(20110401,'後','y')");
    tx.Commit();
    before_ = EntryIds(*a_);
  }
  void TearDown() override {
    a_.reset();
    TempHome::TearDown();
  }

  CashBookDb OpenB() { return OpenCashBook("B"); }
  bool NothingLeftInStaging() const {
    std::error_code ec;
    return !fs::exists(StagingRoot(), ec) || fs::is_empty(StagingRoot(), ec);
  }
  // A is as SetUp left it: every entry and both memos.
  void ExpectAUnchanged() {
    EXPECT_EQ(EntryIds(*a_), before_);
    EXPECT_EQ(CountRows(*a_, "SELECT * FROM MemoTable"), 2);
  }

  std::optional<CashBookDb> a_;
  Catalogue catalogue_;
  std::vector<std::int64_t> before_;
};

// --- New -------------------------------------------------------------------------

TEST_F(BookFiles, NewCarriesEachCombinationOver) {
  std::set<int> defaultIncome, defaultExpense;
  {
    CashBookDb fresh = OpenCashBook("fresh");
    defaultIncome = Ids(fresh, "KamokuBun=2");
    defaultExpense = Ids(fresh, "KamokuBun=3");
    ASSERT_FALSE(defaultIncome.empty());
  }
  const std::set<int> fixtureIncome{1001, 1003, 1004}, fixtureExpense{2001, 2002, 2003, 2004, 2005, 2006};
  for (int mask = 0; mask < 8; ++mask) {
    const CarryOver carry{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
    const std::string name = "new" + std::to_string(mask);
    SCOPED_TRACE(name);
    CreateNewCashBook(*a_, name, carry);
    CashBookDb nb = OpenCashBook(name);
    EXPECT_EQ(ReadStartPassword(nb), "");  // never a start password
    EXPECT_EQ(CountRows(nb, "SELECT * FROM SiwakeTable"), 0);
    EXPECT_EQ(CountRows(nb, "SELECT * FROM MemoTable"), 0);
    const std::set<int> accounts = carry.accounts ? std::set<int>{1, 2, 3} : std::set<int>{1};
    EXPECT_EQ(Ids(nb, "KamokuBun=1"), accounts);
    EXPECT_EQ(Ids(nb, "KamokuBun=2"), carry.items ? fixtureIncome : defaultIncome);
    EXPECT_EQ(Ids(nb, "KamokuBun=3"), carry.items ? fixtureExpense : defaultExpense);
    // Opening balances: the old ones where carried, the old cash's alone when nothing else is.
    EXPECT_EQ(nb.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1").value_or(0),
              carry.openingBalances ? 1000 : 0);
    EXPECT_EQ(nb.QueryInt("SELECT SUM(KisyuKingaku) FROM KamokuTable").value_or(0),
              !carry.openingBalances ? 0
              : (carry.accounts ? 6000 : 1000) + (carry.items ? 70 : 0));
    using GroupList = std::map<int, std::string>;
    const GroupList accountGroups = carry.accounts ? GroupList{{0, "その他/Z"}, {2, "銀行/B"}} : GroupList{{0, "登録なし/"}};
    EXPECT_EQ(Groups(nb, 1), accountGroups);
    if (carry.items) {
      EXPECT_EQ(Groups(nb, 3).size(), 4u);
    } else {
      const GroupList fresh{{0, "登録なし/"}};
      EXPECT_EQ(Groups(nb, 3), fresh);
    }
    // Cash stays in the catalogue whatever was carried: its group is there.
    Catalogue c;
    c.Load(nb);
    EXPECT_GT(c.ItemPosition(1), 0);
    EXPECT_EQ(c.Items().front().id, 1);
  }
  ExpectAUnchanged();
  EXPECT_EQ(ReadStartPassword(*a_), "ひみつ");
  EXPECT_TRUE(NothingLeftInStaging());
}

TEST_F(BookFiles, NewRefusedOrFailedLeavesNothing) {
  fs::create_directories(CashBookFolder("既存"));
  for (const char* name : {"", "a,b", "..", "既存"}) {
    EXPECT_THROW(CreateNewCashBook(*a_, name, {}), FileError) << name;
  }
  try {
    CreateNewCashBook(*a_, "B", {true, true, true}, [](std::string_view step) {
      if (step == "built") throw std::runtime_error("disk full");
    });
    ADD_FAILURE() << "made";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "出納ファイル「B」を作れません\ndisk full");
  }
  EXPECT_FALSE(fs::exists(CashBookFolder("B")));
  EXPECT_TRUE(NothingLeftInStaging());
  EXPECT_EQ(CashBookNames(), (std::vector<std::string>{"A", "既存"}));
}

// --- Split -----------------------------------------------------------------------

struct Reports : PassProgress {
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  void Report(LongPass pass, std::int64_t done, std::int64_t total) override {
    EXPECT_EQ(pass, LongPass::Split);
    seen.emplace_back(done, total);
  }
};

TEST_F(BookFiles, SplitCarriesBalancesAndMovesLaterEntries) {
  const DateNumber d = 20110401;
  // What A's ledger shows before the split, at d and at later dates.
  std::map<int, Amount> atD, atEnd;
  for (int id : {1, 2, 3}) {
    atD[id] = BalanceBeforeByWalking(*a_, catalogue_, d, id);
    atEnd[id] = BalanceBeforeByWalking(*a_, catalogue_, 20120101, id);
  }
  EXPECT_EQ(atD[1], 1000 + 200000 - 3000 - 50000);
  std::vector<std::int64_t> later;
  {
    Statement st = a_->Prepare("SELECT id_No FROM SiwakeTable WHERE Hizuke>=20110401 ORDER BY id_No", false);
    while (st.Step()) later.push_back(st.Int(0));
  }
  Reports reports;
  const SplitOutcome out = SplitCashBook(*a_, "B", d, &reports);
  EXPECT_EQ(out.entriesMoved, 4);
  EXPECT_EQ(out.entriesKept, 4);
  ASSERT_FALSE(reports.seen.empty());
  EXPECT_EQ(reports.seen.front().first, 0);
  EXPECT_EQ(reports.seen.back(), std::make_pair(std::int64_t{8}, std::int64_t{8}));
  for (size_t i = 1; i < reports.seen.size(); ++i) EXPECT_GE(reports.seen[i].first, reports.seen[i - 1].first);

  CashBookDb b = OpenB();
  Catalogue cb;
  cb.Load(b);
  EXPECT_EQ(EntryIds(b), later);  // the same entries, ids kept
  EXPECT_EQ(b.QueryText("SELECT titol FROM MemoTable"), "後");
  EXPECT_EQ(ReadStartPassword(b), "ひみつ");
  EXPECT_EQ(Groups(b, 1), Groups(*a_, 1));
  EXPECT_EQ(b.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=2002"), 70);  // items as they were
  for (int id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(cb.ItemOpeningBalance(id), atD[id]);
    // B's ledger goes on where A's stopped, and its sums agree with its entries.
    EXPECT_EQ(BalanceBefore(b, cb, 20120101, id), atEnd[id]);
    EXPECT_EQ(BalanceBeforeByWalking(b, cb, 20110501, id), BalanceBefore(b, cb, 20110501, id));
  }
  EXPECT_EQ(ReadIniString(VerIniPath("B"), "データバージョン", "設定", ""), std::to_string(kDataVersion));

  // A keeps what came before d, its sums trimmed with its entries.
  EXPECT_EQ(CountRows(*a_, "SELECT * FROM SiwakeTable WHERE Hizuke>=20110401"), 0);
  EXPECT_EQ(CountRows(*a_, "SELECT * FROM SiwakeTable"), 4);
  EXPECT_EQ(a_->QueryText("SELECT titol FROM MemoTable"), "前");
  Catalogue ca;
  ca.Load(*a_);
  for (int id : {1, 2, 3, 2002, 2004}) EXPECT_EQ(BalanceBefore(*a_, ca, 20120101, id), BalanceBeforeByWalking(*a_, ca, 20120101, id));
  EXPECT_EQ(BalanceBefore(*a_, ca, 20120101, 1), atD[1]);
  EXPECT_TRUE(NothingLeftInStaging());
  EXPECT_EQ(CashBookNames(), (std::vector<std::string>{"A", "B"}));
}

// A split inside a month: A's sums of that month are cut at the date, and the
// sums go on following A's entries afterwards.
// Nothing before a split can be undone, in either book; the copied and trimmed
// rows are no steps either.
TEST_F(BookFiles, SplitIsWhereUndoStops) {
  {
    JournaledWrite w(*a_, WriteKind::Memo);
    a_->Exec("UPDATE MemoTable SET titol='今' WHERE Hizuke=20110401");
    w.Commit();
  }
  ASSERT_TRUE(NextUndo(*a_));
  SplitCashBook(*a_, "B", 20110320);
  EXPECT_FALSE(NextUndo(*a_));
  EXPECT_FALSE(UndoLastWrite(*a_));
  CashBookDb b = OpenB();
  EXPECT_FALSE(NextUndo(b));
  EXPECT_EQ(CountRows(b, "SELECT * FROM UndoSiwakeTable"), 0);
  // Both journal again afterwards.
  for (CashBookDb* db : {&*a_, &b}) {
    JournaledWrite w(*db, WriteKind::OpeningBalances);
    db->Exec("UPDATE KamokuTable SET KisyuKingaku=KisyuKingaku+1 WHERE Kamokuid=1");
    w.Commit();
    EXPECT_TRUE(UndoLastWrite(*db));
  }
}

TEST_F(BookFiles, SplitInMidMonthKeepsBothBooksSumsExact) {
  SplitCashBook(*a_, "B", 20110320);
  CashBookDb b = OpenB();
  Catalogue ca, cb;
  ca.Load(*a_);
  cb.Load(b);
  EXPECT_EQ(CountRows(*a_, "SELECT * FROM sqlite_master WHERE type='trigger' AND tbl_name='SiwakeTable'"), 3);
  AddEntry(*a_, ca, 20110318, 2001, 1, 7, "後から");
  for (DateNumber at : {20110316, 20110319, 20110320, 20110401, 20120101}) {
    for (int id : {1, 2, 3, 1003, 2001, 2003}) {
      SCOPED_TRACE(std::to_string(at) + "/" + std::to_string(id));
      EXPECT_EQ(BalanceBefore(*a_, ca, at, id), BalanceBeforeByWalking(*a_, ca, at, id));
      EXPECT_EQ(BalanceBefore(b, cb, at, id), BalanceBeforeByWalking(b, cb, at, id));
    }
  }
  EXPECT_EQ(cb.ItemOpeningBalance(1), 1000 + 200000);
}

// A cash book written by another tool with SQLCipher's own page size is read
// through the attach as well.
TEST_F(BookFiles, SplitAndNewReadABookOfTheOtherPageSize) {
  {
    test::RawDb raw(CashBookFolder("古い") / kCashBookFileName, TablePassword(), 1024);
    raw.Exec("CREATE TABLE Dummy (a INTEGER)");
  }
  {
    CashBookDb old = OpenCashBook("古い");
    test::AddRawEntry(old, 20110301, 1, 1001, 500);
    test::AddRawEntry(old, 20110501, 2001, 1, 200);
    old.Exec("UPDATE KamokuTable SET KisyuKingaku=10 WHERE Kamokuid=1");
    CreateNewCashBook(old, "次", {false, true, true});
    SplitCashBook(old, "後", 20110401);
  }
  CashBookDb next = OpenCashBook("次");
  EXPECT_EQ(next.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1"), 10);
  CashBookDb later = OpenCashBook("後");
  EXPECT_EQ(CountRows(later, "SELECT * FROM SiwakeTable"), 1);
  EXPECT_EQ(later.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1"), 510);
}

TEST_F(BookFiles, SplitBeforeEveryEntry) {
  SplitCashBook(*a_, "B", 20100101);
  EXPECT_EQ(CountRows(*a_, "SELECT * FROM SiwakeTable"), 0);
  EXPECT_EQ(CountRows(*a_, "SELECT * FROM MemoTable"), 0);
  CashBookDb b = OpenB();
  EXPECT_EQ(EntryIds(b), before_);
  EXPECT_EQ(b.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1"), 1000);
  EXPECT_EQ(b.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=2"), 5000);
  EXPECT_EQ(b.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=3"), 0);
}

TEST_F(BookFiles, SplitFailingBeforeThePublishLeavesAAndNoB) {
  for (const char* failAt : {"copied", "built"}) {
    SCOPED_TRACE(failAt);
    try {
      SplitCashBook(*a_, "B", 20110401, nullptr, [&](std::string_view step) {
        if (step == failAt) throw std::runtime_error("書けません");
      });
      ADD_FAILURE() << "split";
    } catch (const SplitTrimError&) {
      ADD_FAILURE() << "trim error";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "出納ファイル「B」を作れません\n書けません");
    }
    EXPECT_FALSE(fs::exists(CashBookFolder("B")));
    EXPECT_TRUE(NothingLeftInStaging());
    ExpectAUnchanged();
  }
  // A name taken meanwhile: refused at the publish, A untouched.
  try {
    SplitCashBook(*a_, "B", 20110401, nullptr, [](std::string_view step) {
      if (step == "built") fs::create_directories(CashBookFolder("B") / "theirs");
    });
    ADD_FAILURE() << "split";
  } catch (const FileError&) {
  }
  EXPECT_EQ(ListFolder(CashBookFolder("B")), "theirs");
  ExpectAUnchanged();
}

TEST_F(BookFiles, SplitWhoseTrimFailsKeepsBothWhole) {
  try {
    SplitCashBook(*a_, "B", 20110401, nullptr, [](std::string_view step) {
      if (step == "trimmed") throw std::runtime_error("ロックされています");
    });
    ADD_FAILURE() << "split";
  } catch (const SplitTrimError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("出納ファイル「B」は作成しましたが"), std::string::npos) << m;
    EXPECT_NE(m.find("出納ファイル「A」は分割前のままで、データは失われていません"), std::string::npos) << m;
  }
  ExpectAUnchanged();
  CashBookDb b = OpenB();
  EXPECT_EQ(CountRows(b, "SELECT * FROM SiwakeTable"), 4);
}

// A program killed at each step of a split: A keeps every entry (trimmed only
// when the trim committed, which it never did here), dat/ holds B only when it
// was published whole, and the next start's cleaning removes what was left.
TEST_F(BookFiles, SplitKilledAtEveryStepLosesNothing) {
  a_.reset();
  struct Case {
    const char* step;
    bool bPublished;
  } cases[] = {{"copied", false}, {"built", false}, {"published", true}, {"trimmed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    std::error_code ec;
    fs::remove_all(CashBookFolder("B"), ec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CashBookDb a = OpenCashBook("A");
      SplitCashBook(a, "B", 20110401, nullptr, [&](std::string_view step) {
        if (step == c.step) _exit(0);
      });
      _exit(3);  // not reached when the step comes
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ClearStaleStaging();
    EXPECT_TRUE(NothingLeftInStaging());
    EXPECT_EQ(fs::exists(CashBookFolder("B")), c.bPublished);
    CashBookDb a = OpenCashBook("A");
    EXPECT_EQ(EntryIds(a), before_);
    // The trim's setting aside of the sum triggers went back with it.
    EXPECT_EQ(CountRows(a, "SELECT * FROM sqlite_master WHERE type='trigger' AND tbl_name='SiwakeTable'"), 3);
    if (c.bPublished) {
      CashBookDb b = OpenB();
      EXPECT_EQ(CountRows(b, "SELECT * FROM SiwakeTable"), 4);
      EXPECT_EQ(b.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1"), 148000);
    }
  }
}

TEST_F(BookFiles, QuestionAndCurrentBook) {
  EXPECT_EQ(SplitQuestion(20110401, "新年度"),
            "2011年 4月 1日からのデータを\n出納ファイル名 新年度として新規に作成しますか\n分割後は出納ファイル "
            "新年度に切替わります");
  EXPECT_TRUE(MakeCurrentCashBook("A"));
  EXPECT_EQ(SharedSettings().cashBookName, "A");
  EXPECT_EQ(ReadIniString(HasetIniPath(), "データ設定", "フォルダ設定", ""), "A");
}

}  // namespace
}  // namespace sf
