// Opening, creating and upgrading cash books; refusing files that do not open;
// the shared statements and their bound parameters.

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/ini.h"
#include "storage/SaifunaKansuuP.h"
#include "foundation/codepage.h"
#include "testsupport/raw_db.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

using test::FileStamp;
using test::RawDb;
using test::WriteBytes;

// Creates, reopens, upgrades and damages cash books in a temporary home folder, then checks both
// the database and the files beside it. The usual path is OpenCashBook, which makes the tables and
// first rows, followed by UpgradeCashBook, which brings older data up to date and records the
// version in ver.ini. Tests that compare file stamps or rewrite ver.ini let the connection go out
// of scope first, so that the file is closed by then. Refusals are expected as StorageError, with
// the files left as they were. The later tests use an open cash book to check the shared
// statements, nested transactions and waiting for locks.
class OpeningTest : public test::TempHome {};

// Reads column 0 of each row in the order the query yields, so a query of several rows needs ORDER
// BY for its list to be comparable.
std::vector<std::int64_t> Ids(CashBookDb& db, const std::string& sql) {
  std::vector<std::int64_t> ids;
  Statement st = db.Prepare(sql);
  while (st.Step()) ids.push_back(st.Int(0));
  return ids;
}

TEST_F(OpeningTest, NewFolderGetsTablesDefaultRowsAndVersion) {
  CashBookDb db = OpenCashBook("家計簿", "tarnobu");
  std::filesystem::path folder = Home() / "dat" / "家計簿";
  EXPECT_TRUE(std::filesystem::exists(folder / "CashBook.db"));
  EXPECT_TRUE(std::filesystem::is_directory(Home() / "dic"));
  for (const char* t : {"KamokuTable", "GroupTable", "SiwakeTable", "MemoTable", "TukiSyukeiTable", "HiSyukeiTable"})
    EXPECT_TRUE(HasTable(db, t)) << t;

  // Cash, then the shipped default items, numbered by their place in the list.
  std::vector<std::int64_t> ids = Ids(db, "SELECT Kamokuid FROM KamokuTable ORDER BY Kamokuid");
  // An assertion rather than an expectation, because the lines below index into the list.
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 1001);
  // Income items are numbered from 1001 and expense items from 2001, so the ranges count each
  // kind: 10 and 22.
  EXPECT_EQ(Ids(db, "SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid BETWEEN 1001 AND 2000")[0], 10);
  EXPECT_EQ(Ids(db, "SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid BETWEEN 2001 AND 3000")[0], 22);
  EXPECT_EQ(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1"), "現金");
  EXPECT_EQ(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1001"), "給与");
  EXPECT_EQ(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=2022"), "その他支出");
  EXPECT_EQ(db.QueryInt("SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=2001"), 3);
  EXPECT_EQ(db.QueryInt("SELECT HyoujiChk FROM KamokuTable WHERE Kamokuid=2001"), 1);
  // The cash-book row holds nothing but the (empty) start password.
  EXPECT_EQ(db.QueryInt("SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=0"), std::nullopt);

  // One group per class is expected, so the row counter doubles as the class number: rows 1, 2 and
  // 3 must be classes 1, 2 and 3, each with group 0.
  Statement groups = db.Prepare("SELECT KamokuBun, Groupid, Namae FROM GroupTable ORDER BY KamokuBun");
  int n = 0;
  while (groups.Step()) {
    ++n;
    EXPECT_EQ(groups.Int(0), n);
    EXPECT_EQ(groups.Int(1), 0);
    EXPECT_EQ(groups.Text(2), "登録なし");
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable"), 0);
  EXPECT_EQ(ReadIniString(folder / "ver.ini", "データバージョン", "設定", ""), "1061");
  for (const char* ix : {"SiwakeKariHizuke", "SiwakeKasiHizuke", "SiwakeHizuke", "MemoHizuke"})
    EXPECT_EQ(CountRows(db, "SELECT * FROM sqlite_master WHERE type='index' AND name=?1", {ix}), 1)
        << ix;
}

TEST_F(OpeningTest, WithoutShippedItemsOnlyCashIsAdded) {
  UseEmptyShareFolder();
  CashBookDb db = OpenCashBook("a", "tarnobu");
  EXPECT_EQ(Ids(db, "SELECT Kamokuid FROM KamokuTable ORDER BY Kamokuid"),
            (std::vector<std::int64_t>{0, 1}));
}

TEST_F(OpeningTest, DefaultItemElementsWithAndWithoutPrefix) {
  UseEmptyShareFolder();
  WriteCp932File(Home() / "Hinmoku.data",
                 "[初期値]\r\n入金項目名=1:給与,賞与,x:y:z\r\n出金項目名=食費,,9:雑費\r\n");
  CashBookDb db = OpenCashBook("a", "tarnobu");
  struct Case {
    int id;
    // Without a value, the query is expected to find no name under that id.
    std::optional<std::string> name;
  } cases[] = {{1001, "給与"}, {1002, "賞与"}, {1003, "y:z"},
               {2001, "食費"}, {2002, std::nullopt}, {2003, "雑費"}};
  for (const Case& c : cases)
    EXPECT_EQ(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=?1", {c.id}), c.name)
        << c.id;
}

TEST_F(OpeningTest, ReopeningChangesNothing) {
  {
    CashBookDb db = OpenCashBook("家計簿", "tarnobu");
    UpgradeCashBook(db);
    db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,500)");
  }
  std::filesystem::path file = Home() / "dat" / "家計簿" / "CashBook.db";
  std::filesystem::path ver = Home() / "dat" / "家計簿" / "ver.ini";
  // Taken after the block above has closed the cash book, so that nothing of the first session is
  // still to be written.
  std::string before = FileStamp(file);
  std::string verBefore = FileStamp(ver);
  {
    CashBookDb db = OpenCashBook("家計簿", "tarnobu");
    UpgradeCashBook(db);
    // 34 rows are the cash-book row, cash, 10 income and 22 expense items; a second opening that
    // added defaults again would raise the count.
    EXPECT_EQ(CountRows(db, "SELECT * FROM KamokuTable"), 34);
    EXPECT_EQ(CountRows(db, "SELECT * FROM GroupTable"), 3);
  }
  EXPECT_EQ(FileStamp(file), before);
  EXPECT_EQ(FileStamp(ver), verBefore);
}

// A cash book of an older version, made by hand: no nyukinflg, no GSortNo, stale
// entry sides, no indexes, no summary, ver.ini of 1050, written by a tool with
// SQLCipher's default page size.
void MakeOlderCashBook(const std::filesystem::path& folder) {
  {
    RawDb raw(folder / "CashBook.db", "tarnobu", 1024);
    raw.Exec(
        "CREATE TABLE KamokuTable (Kamokuid INTEGER PRIMARY KEY, KamokuBun INTEGER, GroupNo "
        "INTEGER, KamokuName TEXT, Naiyou TEXT, KisyuKingaku INTEGER, KurikosiKingaku INTEGER, "
        "Taisyaku INTEGER, KoteiChk INTEGER, SortNo INTEGER, HyoujiChk INTEGER, Key TEXT)");
    raw.Exec(
        "CREATE TABLE SiwakeTable (id_No INTEGER PRIMARY KEY AUTOINCREMENT, Hizuke INTEGER, "
        "KariBun INTEGER, KariSub INTEGER, Kariid INTEGER, KasiBun INTEGER, KasiSub INTEGER, "
        "Kasiid INTEGER, Kingaku INTEGER, Tekiyou TEXT, Tourokubi INTEGER, Kousinbi INTEGER, "
        "KiritoriChk INTEGER, etc TEXT)");
    raw.Exec(
        "CREATE TABLE GroupTable (id_No INTEGER PRIMARY KEY AUTOINCREMENT, KamokuBun INTEGER, "
        "Groupid INTEGER, Namae TEXT, Key TEXT)");
    raw.Exec(
        "CREATE TABLE MemoTable (id_No INTEGER PRIMARY KEY AUTOINCREMENT, Hizuke INTEGER, titol "
        "TEXT, MemoStr TEXT, YoteiHizuke INTEGER)");
    // Row 0 is no item: its KamokuName holds the start password, which the upgrade must carry
    // over.
    raw.Exec("INSERT INTO KamokuTable (Kamokuid, KamokuName) VALUES (0, 'pw')");
    raw.Exec(
        "INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,HyoujiChk) "
        "VALUES (1,1,0,'現金',1000,1),(2001,3,2,'食費',0,1)");
    raw.Exec(
        "INSERT INTO GroupTable (KamokuBun,Groupid,Namae) VALUES (1,0,'登録なし'),(2,0,'登録なし'),"
        "(3,0,'登録なし'),(3,2,'食べ物')");
    // Class 9 and group 9 match neither item, so a refreshed side is easy to tell from a stale
    // one. After a refresh 2001 must give 3 and 2, and cash 1 and 0.
    raw.Exec(
        "INSERT INTO SiwakeTable (Hizuke,KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku) "
        "VALUES (20110105,9,9,2001,9,9,1,300),(20110210,9,9,2001,9,9,1,200)");
  }
  WriteIniString(folder / "ver.ini", "データバージョン", "設定", "1050");
}

TEST_F(OpeningTest, OlderCashBookIsUpgraded) {
  std::filesystem::path folder = Home() / "dat" / "old";
  MakeOlderCashBook(folder);

  CashBookDb db = OpenCashBook("old", "tarnobu");
  EXPECT_EQ(db.RecordedVersionBeforeOpening(), 1050);
  UpgradeCashBook(db);
  EXPECT_TRUE(HasField(db, "SiwakeTable", "nyukinflg"));
  EXPECT_TRUE(HasField(db, "GroupTable", "GSortNo"));
  // The new column is filled from the group id: the three groups 0 get 1 and group 2 gets 3.
  EXPECT_EQ(Ids(db, "SELECT GSortNo FROM GroupTable ORDER BY id_No"),
            (std::vector<std::int64_t>{1, 1, 1, 3}));
  EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable WHERE KariBun=3 AND KariSub=2 AND KasiBun=1 "
                          "AND KasiSub=0"),
            2);
  // Nothing of the user's is lost or doubled.
  EXPECT_EQ(CountRows(db, "SELECT * FROM KamokuTable"), 3);
  EXPECT_EQ(CountRows(db, "SELECT * FROM GroupTable"), 4);
  EXPECT_EQ(ReadStartPassword(folder, "tarnobu"), "pw");
  EXPECT_EQ(ReadIniString(folder / "ver.ini", "データバージョン", "設定", ""), "1061");
  Catalogue cat;
  cat.Load(db);
  // Both entries, 300 and 200, lie before 20110301. They have cash on the Kasi side, which lowers
  // it from its opening 1000 to 500, and 2001 on the Kari side, which raises it from 0 to 500.
  EXPECT_EQ(BalanceBefore(db, cat, 20110301, 1), 1000 - 500);
  EXPECT_EQ(BalanceBefore(db, cat, 20110301, 2001), 500);
}

// An upgrade that fails halfway leaves the old version recorded, so that the
// next opening refreshes the entries again rather than trusting them.
TEST_F(OpeningTest, UpgradeThatFailsIsTriedAgainAtTheNextOpening) {
  std::filesystem::path folder = Home() / "dat" / "old";
  MakeOlderCashBook(folder);
  struct Failing : PassProgress {
    void Report(LongPass pass, std::int64_t done, std::int64_t) override {
      // The report of 0 at the start of the pass goes through, so the failure comes only after
      // some entries have been worked on and there is something to undo.
      if (pass == LongPass::Upgrade && done > 0) throw StorageError("disk full");
    }
  } failing;
  const char* refreshed = "SELECT * FROM SiwakeTable WHERE KariBun=3 AND KariSub=2";
  {
    CashBookDb db = OpenCashBook("old", "tarnobu");
    EXPECT_THROW(UpgradeCashBook(db, &failing), StorageError);
    // Asked through the same connection, so the refreshed sides must have been rolled back by the
    // time the exception arrives.
    EXPECT_EQ(CountRows(db, refreshed), 0);
  }
  EXPECT_EQ(ReadIniString(folder / "ver.ini", "データバージョン", "設定", ""), "1050");
  CashBookDb db = OpenCashBook("old", "tarnobu");
  // The number read at opening is what makes the second upgrade refresh the entries; had the
  // failed one recorded 1061, they would have stayed stale.
  EXPECT_EQ(db.RecordedVersionBeforeOpening(), 1050);
  UpgradeCashBook(db);
  EXPECT_EQ(CountRows(db, refreshed), 2);
  EXPECT_EQ(ReadIniString(folder / "ver.ini", "データバージョン", "設定", ""), "1061");
}

// ver.ini written by hand or by another tool: whatever is not a plain number
// reads as the oldest version, so the entry sides are refreshed and the version
// recorded anew; the opening never fails on it.
TEST_F(OpeningTest, MalformedVersionReadsAsTheOldest) {
  const std::filesystem::path folder = Home() / "dat" / "家計簿";
  // One cash book serves all the values, and each round adds a stale entry for the upgrade to
  // repair. "9999999999" is all digits but too large for a 32-bit integer, and the last value is
  // written in full-width digits; both must read as 0 as well.
  for (const char* value : {"-", "--", "1-0", "abc", "10x61", "1.061", "9999999999", "１０６１"}) {
    {
      CashBookDb db = OpenCashBook("家計簿", "tarnobu");
      db.Exec("INSERT INTO SiwakeTable (Hizuke,KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku) "
              "VALUES (20110401,9,9,2001,9,9,1,300)");
    }
    WriteIniString(folder / "ver.ini", "データバージョン", "設定", value);
    CashBookDb db = OpenCashBook("家計簿", "tarnobu");
    // Checked before the upgrade, since this is the version found at opening and not the one
    // recorded later.
    EXPECT_EQ(db.RecordedVersionBeforeOpening(), 0) << value;
    UpgradeCashBook(db);
    EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable WHERE KariBun=9 OR KasiBun=9"), 0) << value;
    EXPECT_EQ(ReadIniString(folder / "ver.ini", "データバージョン", "設定", ""), "1061") << value;
  }
}

// A folder where ver.ini belongs is refused in words the user can act on,
// before the cash book is touched.
TEST_F(OpeningTest, VersionFileThatIsAFolderIsRefusedByName) {
  { OpenCashBook("家計簿", "tarnobu"); }
  const std::filesystem::path folder = Home() / "dat" / "家計簿";
  const std::string before = FileStamp(folder / "CashBook.db");
  std::filesystem::remove(folder / "ver.ini");
  std::filesystem::create_directory(folder / "ver.ini");
  // Caught by hand because EXPECT_THROW would check the type but not the wording, which has to
  // name the path and tell the user what to do.
  try {
    OpenCashBook("家計簿", "tarnobu");
    ADD_FAILURE() << "opened";
  } catch (const StorageError& e) {
    EXPECT_STREQ(e.what(),
                 "出納帳「家計簿」を開けません: dat/家計簿/ver.ini がフォルダになっていて、"
                 "データのバージョンを記録できません。このフォルダを取り除いてください");
  }
  EXPECT_EQ(FileStamp(folder / "CashBook.db"), before);
}

TEST_F(OpeningTest, EntriesWithNoRealDayAreNeverWritten) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  SiwakeRecord r;
  r.kariId = 1;
  r.kasiId = 1001;
  r.amount = 10;
  r.date = 20110405;
  // The stored id lets the updates below aim at an existing row, so a refusal there is due to the
  // date and not to a missing entry.
  r.id = InsertEntry(db, r);
  // In order: 30 February; 1 January of the year 10000, which takes nine digits; 1899123, which
  // splits into year 189, month 91, day 23; and no date at all.
  for (DateNumber bad : {20110230, 100000101, 18991230 / 10, 0}) {
    SiwakeRecord other = r;
    other.date = bad;
    EXPECT_THROW(InsertEntry(db, other), StorageError) << bad;
    EXPECT_THROW(UpdateEntry(db, other), StorageError) << bad;
  }
  // The one good entry still has its first date, so neither the inserts nor the updates left a
  // trace.
  EXPECT_EQ(Ids(db, "SELECT Hizuke FROM SiwakeTable"), (std::vector<std::int64_t>{20110405}));
}

// A folder whose database file is gone or empty is a lost cash book, not a new one.
TEST_F(OpeningTest, DataMissingOnlyForAnExistingFolder) {
  EXPECT_FALSE(CashBookDataMissing("a"));  // no folder: a new cash book
  { CashBookDb db = OpenCashBook("a", "tarnobu"); }
  EXPECT_FALSE(CashBookDataMissing("a"));
  // SQLite takes a file of zero bytes for a new, empty database, so checking only that the file
  // exists would let lost data pass as a fresh cash book.
  std::filesystem::resize_file(CashBookFolder("a") / kCashBookFileName, 0);
  EXPECT_TRUE(CashBookDataMissing("a"));
  std::filesystem::remove(CashBookFolder("a") / kCashBookFileName);
  EXPECT_TRUE(CashBookDataMissing("a"));
}

TEST_F(OpeningTest, EntrySidesFollowTheirItems) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae) VALUES (3,4,'x'),(2,6,'y')");
  // The entries name, in turn, 2001, 2002, 1001 (on the Kasi side) and 2999, which has no row in
  // KamokuTable.
  db.Exec("INSERT INTO SiwakeTable (Hizuke,KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku) VALUES "
          "(20110401,3,0,2001,1,0,1,10),(20110402,3,0,2002,1,0,1,20),(20110403,1,0,1,2,0,1001,30),"
          "(20110404,3,0,2999,1,0,1,40)");
  db.Exec("UPDATE KamokuTable SET GroupNo=4 WHERE Kamokuid IN (2001,2002)");
  db.Exec("UPDATE KamokuTable SET GroupNo=6 WHERE Kamokuid=1001");
  // 2002 has moved too but is left out of the list, so its entry must keep the old group.
  RefreshEntrySides(db, std::vector<int>{2001, 1001});
  auto sides = [&] {
    std::vector<std::int64_t> v;
    Statement st = db.Prepare("SELECT KariBun, KariSub, KasiBun, KasiSub FROM SiwakeTable ORDER BY id_No");
    while (st.Step())
      for (int c = 0; c < 4; ++c) v.push_back(st.Int(c));
    return v;
  };
  // Four numbers per entry. The first now has 3,4 on its Kari side, the second keeps 3,0, the
  // third gets 2,6 on its Kasi side and the fourth is as before.
  EXPECT_EQ(sides(), (std::vector<std::int64_t>{3, 4, 1, 0, 3, 0, 1, 0, 1, 0, 2, 6, 3, 0, 1, 0}));
  RefreshEntrySides(db);
  // 2002 follows now; 2999 has no item row and keeps what it had.
  EXPECT_EQ(sides(), (std::vector<std::int64_t>{3, 4, 1, 0, 3, 4, 1, 0, 1, 0, 2, 6, 3, 0, 1, 0}));
}

TEST_F(OpeningTest, UnreadableFilesAreRefusedAndLeftAsTheyWere) {
  std::string random;
  // Computed from the index rather than drawn at random, so each run tests the same bytes.
  for (int i = 0; i < 4096; ++i) random += static_cast<char>((i * 7919 + 13) & 0xff);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text", "これはデータベースではありません\n"},
      {"random", random},
      {"plainSqlite", ""},  // filled below: an unencrypted database
  };
  {
    // A valid SQLite file written without a key. Opened with one, its pages do not decrypt to a
    // database, so it has to be refused like the other two.
    std::filesystem::path plain = Home() / "plain.db";
    sqlite3* p = nullptr;
    sqlite3_open(plain.c_str(), &p);
    sqlite3_exec(p, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(p);
    cases[2].bytes = test::ReadBytes(plain);
    // If making the plain file failed, the case would hold no bytes and test an empty file instead
    // of an unencrypted one.
    ASSERT_FALSE(cases[2].bytes.empty());
  }
  for (const Case& c : cases) {
    std::string name = std::string("帳簿") + c.name;
    std::filesystem::path file = Home() / "dat" / name / "CashBook.db";
    WriteBytes(file, c.bytes);
    std::string before = FileStamp(file);
    try {
      OpenCashBook(name, "tarnobu");
      ADD_FAILURE() << c.name << " opened";
    } catch (const StorageError& e) {
      // The message must name the cash book that was asked for, as the user may have several.
      EXPECT_NE(std::string(e.what()).find("出納帳「" + name + "」を開けません"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(FileStamp(file), before) << c.name;
    EXPECT_THROW(ReadStartPassword(file.parent_path(), "tarnobu"), StorageError) << c.name;
    // ver.ini must not appear, so the file has to prove readable before any version is recorded.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "ver.ini")) << c.name;
  }
}

// The cash book is made with a key of its own and then opened with another. The right key must
// still read the start password afterwards, which shows that the refused attempts did no harm.
TEST_F(OpeningTest, WrongTablePasswordIsRefusedAndFileUnchanged) {
  {
    CashBookDb db = OpenCashBook("家計簿", "secret-1");
    db.Exec("UPDATE KamokuTable SET KamokuName='abc' WHERE Kamokuid=0");
  }
  std::filesystem::path file = Home() / "dat" / "家計簿" / "CashBook.db";
  std::string before = FileStamp(file);
  try {
    OpenCashBook("家計簿", "tarnobu");
    FAIL() << "opened with the wrong password";
  } catch (const StorageError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("出納帳「家計簿」を開けません"), std::string::npos) << what;
    EXPECT_EQ(what.find("secret-1"), std::string::npos);
  }
  EXPECT_EQ(FileStamp(file), before);
  EXPECT_THROW(ReadStartPassword(file.parent_path(), "tarnobu"), StorageError);
  EXPECT_EQ(ReadStartPassword(file.parent_path(), "secret-1"), "abc");
}

TEST_F(OpeningTest, TablePasswordComesFromHasetIni) {
  // Nothing has been set in Haset.ini yet, so this is the built-in default. The next call must
  // already see the value written in between, so the password cannot be kept from the first call.
  EXPECT_EQ(TablePassword(), "tarnobu");
  WriteIniString(Home() / "Haset.ini", "データ設定", "テーブルパスワード", "other key");
  EXPECT_EQ(TablePassword(), "other key");
  { CashBookDb db = OpenCashBook("a"); }
  // The default key being refused shows that the opening without an explicit password used the one
  // from Haset.ini.
  EXPECT_THROW(OpenCashBook("a", "tarnobu"), StorageError);
  EXPECT_NO_THROW(OpenCashBook("a"));
}

// ReadStartPassword is given a folder here and must work both for a cash book that is closed and
// for one held open by another connection. A missing folder, an empty password and a deleted row 0
// all read as an empty string.
TEST_F(OpeningTest, StartPasswordOfAnotherCashBookWithoutOpeningIt) {
  {
    CashBookDb other = OpenCashBook("other", "tarnobu");
    other.Exec("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=0", {"ひみつ"});
  }
  CashBookDb current = OpenCashBook("current", "tarnobu");
  EXPECT_EQ(ReadStartPassword(Home() / "dat" / "other", "tarnobu"), "ひみつ");
  EXPECT_EQ(ReadStartPassword(Home() / "dat" / "current", "tarnobu"), "");
  EXPECT_EQ(ReadStartPassword(Home() / "dat" / "missing", "tarnobu"), "");
  EXPECT_EQ(current.Name(), "current");
  current.Exec("DELETE FROM KamokuTable WHERE Kamokuid=0");
  EXPECT_EQ(ReadStartPassword(Home() / "dat" / "current", "tarnobu"), "");
}

// Through the connection already open: what the separate connection reads.
TEST_F(OpeningTest, StartPasswordThroughTheOpenCashBook) {
  CashBookDb db = OpenCashBook("open", "tarnobu");
  const std::filesystem::path folder = Home() / "dat" / "open";
  EXPECT_EQ(ReadStartPassword(db), "");  // a new cash book has none
  // The trailing space in the second password must survive; trimming it would lock the user out.
  for (const char* pw : {"ひみつ", "pass word ", "x"}) {
    db.Exec("UPDATE KamokuTable SET KamokuName=?1 WHERE Kamokuid=0", {pw});
    EXPECT_EQ(ReadStartPassword(db), pw);
    EXPECT_EQ(ReadStartPassword(db), ReadStartPassword(folder, "tarnobu"));
  }
  // A null name and, below, a missing row both count as no password, the same answer the folder
  // form gives.
  db.Exec("UPDATE KamokuTable SET KamokuName=NULL WHERE Kamokuid=0");
  EXPECT_EQ(ReadStartPassword(db), "");
  db.Exec("DELETE FROM KamokuTable WHERE Kamokuid=0");
  EXPECT_EQ(ReadStartPassword(db), "");
  EXPECT_EQ(ReadStartPassword(folder, "tarnobu"), "");
}

TEST_F(OpeningTest, NamesThatLeaveTheDataFolderAreRefused) {
  for (const char* name : {"", ".", "..", "../x", "a/b", "a,b", "a\\b", "a\nb"}) {
    EXPECT_THROW(OpenCashBook(name, "tarnobu"), StorageError) << name;
    EXPECT_FALSE(CashBookNameProblem(name).empty()) << name;
  }
  // "../x" taken from the data folder would land here, so nothing may have been created before the
  // name was refused.
  EXPECT_FALSE(std::filesystem::exists(Home() / "x"));
  EXPECT_TRUE(CashBookNameProblem("家計簿 2011").empty());
}

TEST_F(OpeningTest, UserTextTravelsVerbatimAsParameters) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  const std::string texts[] = {
      "O'Reilly の本",
      "a,b,,c",
      "C:\\data\\\\x\\",
      "'); DROP TABLE SiwakeTable; --",
      "\"二重\" 引用符 ''",
      "%_ ワイルド %",
      "",
  };
  for (const std::string& t : texts)
    db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku,Tekiyou) VALUES (20110401,1,1001,1,?1)",
            {t});
  EXPECT_TRUE(HasTable(db, "SiwakeTable"));
  for (const std::string& t : texts) {
    // The texts all differ, so each must match exactly one row; a quote, backslash or wildcard
    // that was altered on the way would match none.
    EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable WHERE Tekiyou=?1", {t}), 1) << t;
    EXPECT_EQ(db.QueryText("SELECT Tekiyou FROM SiwakeTable WHERE Tekiyou=?1", {t}), t);
  }
  MakeTempTable(db, "temp", "SELECT * FROM SiwakeTable WHERE Tekiyou<>?1", {texts[3]});
  // Seven rows less the one excluded. The empty text counts among the six, which holds only if it
  // is stored as text: a null would fail the <> comparison and leave five.
  EXPECT_EQ(CountRows(db, "SELECT * FROM temp.temp"), 6);
  // A statement holding a second statement is refused rather than half run.
  EXPECT_THROW(db.Exec("DELETE FROM SiwakeTable; DROP TABLE MemoTable"), StorageError);
  // All seven rows remain, so the DELETE in front of the semicolon was not run either.
  EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable"), 7);
  EXPECT_TRUE(HasTable(db, "MemoTable"));
}

TEST_F(OpeningTest, SharedStatements) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  // The ten default income items run from 1001 to 1010.
  EXPECT_EQ(MaxFieldValue(db, "SELECT * FROM KamokuTable WHERE KamokuBun=?1", "Kamokuid", {2}), 1010);
  db.Exec("DELETE FROM KamokuTable WHERE KamokuBun=2");
  EXPECT_EQ(MaxFieldValue(db, "SELECT * FROM KamokuTable WHERE KamokuBun=?1", "Kamokuid", {2}), 0);
  // A column name cannot be a bound parameter and has to go into the SQL text itself, so anything
  // but a plain name is refused. The same holds for the column type and the name of a temporary
  // table below.
  EXPECT_THROW(MaxFieldValue(db, "SELECT * FROM KamokuTable", "Kamokuid; DROP"), StorageError);

  EXPECT_TRUE(HasField(db, "KamokuTable", "kamokuname"));
  EXPECT_FALSE(HasField(db, "KamokuTable", "K1"));
  AddFieldIfMissing(db, "KamokuTable", "K1", "INTEGER");
  // The second call finds the column and does nothing, whereas a repeated ALTER TABLE would fail
  // on the duplicate name.
  AddFieldIfMissing(db, "KamokuTable", "K1", "INTEGER");
  EXPECT_TRUE(HasField(db, "KamokuTable", "K1"));
  EXPECT_THROW(AddFieldIfMissing(db, "KamokuTable", "x\" INTEGER", "INTEGER"), StorageError);
  EXPECT_THROW(AddFieldIfMissing(db, "KamokuTable", "K2", "INTEGER); DROP TABLE x"), StorageError);
  db.Exec("UPDATE KamokuTable SET K1=KisyuKingaku");
  DropField(db, "KamokuTable", "K1");
  EXPECT_FALSE(HasField(db, "KamokuTable", "K1"));
  // The 34 rows of a new cash book less the ten income items deleted above; dropping the column
  // loses none.
  EXPECT_EQ(CountRows(db, "SELECT * FROM KamokuTable"), 24);
  EXPECT_EQ(SqliteColumnType("CHARACTER(30)"), "TEXT");
  EXPECT_EQ(SqliteColumnType("LARGEINT"), "INTEGER");
  EXPECT_EQ(SqliteColumnType("Memo"), "TEXT");
  EXPECT_EQ(SqliteColumnType("BOOLEAN"), "INTEGER");

  // Temporary tables are replaced by a new one of the same name in any case.
  MakeTempTable(db, "temp", "SELECT * FROM KamokuTable WHERE Kamokuid<?1", {2});
  EXPECT_EQ(CountRows(db, "SELECT * FROM temp.temp"), 2);
  // SQLite compares table names without regard to case, so "Temp" clashes with the existing "temp"
  // unless that is removed first.
  MakeTempTable(db, "Temp", "SELECT Kamokuid FROM KamokuTable");
  EXPECT_EQ(CountRows(db, "SELECT * FROM temp.temp"), 24);
  EXPECT_THROW(MakeTempTable(db, "x;y", "SELECT 1"), StorageError);
}

// Dropping a column of the entry table keeps rows, the autoincrement counter, the
// indexes and the summary's triggers.
TEST_F(OpeningTest, DropFieldOfEntriesKeepsIndexesTriggersAndCounter) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  AddFieldIfMissing(db, "SiwakeTable", "K1", "INTEGER");
  for (int i = 0; i < 5; ++i)
    db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,K1) VALUES (20110401,1,1001,?1)", {100 * (i + 1)});
  // Copies 100 to 500 into the amounts, so the sums can be checked after K1 is gone.
  db.Exec("UPDATE SiwakeTable SET Kingaku=K1");
  // Removes the highest id, so that the counter (5) and the largest id left (4) differ.
  db.Exec("DELETE FROM SiwakeTable WHERE id_No=5");
  DropField(db, "SiwakeTable", "K1");
  EXPECT_FALSE(HasField(db, "SiwakeTable", "K1"));
  EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable"), 4);
  for (const char* ix : {"SiwakeKariHizuke", "SiwakeKasiHizuke", "SiwakeHizuke"})
    EXPECT_EQ(CountRows(db, "SELECT * FROM sqlite_master WHERE name=?1", {ix}), 1) << ix;
  EXPECT_EQ(CountRows(db, "SELECT * FROM sqlite_master WHERE type='trigger'"), 3);
  db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110402,1,1001,7)");
  // AUTOINCREMENT does not hand out a used id again. A table rebuilt without its counter would
  // give 5 here, the id of the deleted entry.
  EXPECT_EQ(db.LastInsertId(), 6);
  Catalogue cat;
  cat.Load(db);
  EXPECT_EQ(BalanceBefore(db, cat, 20110501, 1), 100 + 200 + 300 + 400 + 7);
  // Compares the balance with one worked out from the entries themselves, so sums that stopped
  // following the entries would show.
  EXPECT_EQ(BalanceBefore(db, cat, 20110501, 1), BalanceBeforeByWalking(db, cat, 20110501, 1));
}

TEST_F(OpeningTest, TransactionIsAllOrNothing) {
  CashBookDb db = OpenCashBook("a", "tarnobu");
  try {
    Transaction tx(db);
    db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,1)");
    {
      Transaction inner(db);
      db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,2)");
      // This commit only joins the inner work to the outer transaction; when the outer one is
      // rolled back, the entry of 2 goes with it.
      inner.Commit();
    }
    // Throws before tx.Commit() is reached, so the outer Transaction is destroyed uncommitted and
    // rolls back.
    db.Exec("INSERT INTO NoSuchTable VALUES (1)");
    tx.Commit();
  } catch (const StorageError&) {
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(CountRows(db, "SELECT * FROM SiwakeTable"), 0);
  // The monthly sums changed along with the entries inside the transaction and must be undone with
  // them.
  EXPECT_EQ(CountRows(db, "SELECT * FROM TukiSyukeiTable WHERE KariSum<>0 OR KasiSum<>0"), 0);

  {
    Transaction tx(db);
    db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,1)");
    {
      Transaction inner(db);
      db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,2)");
    }  // rolled back to its savepoint only
    tx.Commit();
  }
  // Only the outer entry of 1 is left; 3 would mean that the uncommitted inner transaction had
  // been kept.
  EXPECT_EQ(db.QueryInt("SELECT SUM(Kingaku) FROM SiwakeTable"), 1);
}

TEST_F(OpeningTest, WriterWaitsForALockAndGivesUpWithAMessage) {
  { CashBookDb db = OpenCashBook("a", "tarnobu"); }
  CashBookDb holder = OpenCashBook("a", "tarnobu");
  // A second connection to the same file, since a connection is not blocked by its own lock.
  CashBookDb waiter = OpenCashBook("a", "tarnobu");
  waiter.SetLockWait({3, 20});
  auto insert = [&] {
    waiter.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,1)");
  };
  {
    Transaction tx(holder);
    // The insert makes the holder take the write lock, which it keeps until tx.Commit().
    holder.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,5)");
    try {
      insert();
      FAIL() << "wrote through a lock";
    } catch (const StorageError& e) {
      EXPECT_NE(std::string(e.what()).find("出納帳「a」"), std::string::npos) << e.what();
    }
    tx.Commit();
  }
  // A lock released while the writer waits lets it through.
  waiter.SetLockWait({30, 20});
  // Tells the main thread that the lock is really held. Without it the waiter might write before
  // the holder starts, and no waiting would be tested.
  std::atomic<bool> locked{false};
  std::thread t([&] {
    Transaction tx(holder);
    holder.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20110401,1,1001,5)");
    locked = true;
    // The wait set for the writer has to outlast these 150 milliseconds, or the insert below gives
    // up.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    tx.Commit();
  });
  while (!locked) std::this_thread::yield();
  EXPECT_NO_THROW(insert());
  // Joined before the count, so the holder's commit is finished and its connection is no longer in
  // use by the thread.
  t.join();
  // One entry from each of the holder's two transactions and one from the waiter; the attempt that
  // gave up added none.
  EXPECT_EQ(CountRows(waiter, "SELECT * FROM SiwakeTable"), 3);
}

}  // namespace
}  // namespace sf
