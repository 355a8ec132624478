// Bringing in version-1 CSV exports: the field rules, the id mapping, the new
// cash book made whole or not at all, and the lines that cannot be read told.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "files/import_v1.h"
#include "files/staging.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"
#include "testsupport/temp_home.h"

namespace fs = std::filesystem;
using namespace sf;
using sf::test::ReadBytes;
using sf::test::WriteBytes;

namespace {

// --- A version-1 export, as the earlier generation wrote it ------------------
// Shift-JIS, CR LF, texts in double quotes. Kept here, in test code only, so
// that tests (and a benchmark that copies it) can make exports.

struct V1Memo {
  int date;
  std::string text;
};
struct V1Entry {
  int date;
  int kari;  // old ids
  int kasi;
  std::string description;
  std::int64_t amount;
};
struct V1Item {
  int id;  // old id
  std::string name;
  std::int64_t opening;
  bool shown;
  std::string key;
};
struct V1Setting {
  int code;
  std::string value;
};
struct V1Export {
  std::vector<V1Memo> memos;
  std::vector<V1Entry> entries;
  std::vector<V1Item> items;
  std::vector<V1Setting> settings;
  // Lines added as they are (UTF-8, written as Shift-JIS) after the rows, per file.
  std::vector<std::string> extraMemoLines, extraEntryLines, extraItemLines, extraSettingLines;
};

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

void WriteV1Lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += ToCp932(l) + "\r\n";
  WriteBytes(file, bytes);
}

// Writes exportFolder/name with the four files (a file without rows or extra
// lines is left out, as a missing file is allowed).
void WriteV1Export(const fs::path& exportFolder, const std::string& name, const V1Export& e) {
  const fs::path folder = exportFolder / name;
  fs::create_directories(folder);
  std::vector<std::string> memo, entry, item, setting;
  for (const V1Memo& m : e.memos) memo.push_back(std::to_string(m.date) + "," + Quoted(m.text));
  for (const V1Entry& s : e.entries)
    entry.push_back(std::to_string(s.date) + "," + std::to_string(s.kari) + "," + std::to_string(s.kasi) + "," +
                    Quoted(s.description) + "," + std::to_string(s.amount));
  for (const V1Item& k : e.items)
    item.push_back(std::to_string(k.id) + "," + Quoted(k.name) + "," + std::to_string(k.opening) + "," +
                   (k.shown ? "1" : "0") + "," + k.key);
  for (const V1Setting& s : e.settings) setting.push_back(std::to_string(s.code) + "," + Quoted(s.value));
  memo.insert(memo.end(), e.extraMemoLines.begin(), e.extraMemoLines.end());
  entry.insert(entry.end(), e.extraEntryLines.begin(), e.extraEntryLines.end());
  item.insert(item.end(), e.extraItemLines.begin(), e.extraItemLines.end());
  setting.insert(setting.end(), e.extraSettingLines.begin(), e.extraSettingLines.end());
  if (!memo.empty()) WriteV1Lines(folder / "memo_t.csv", memo);
  if (!entry.empty()) WriteV1Lines(folder / "仕訳_t.csv", entry);
  if (!item.empty()) WriteV1Lines(folder / "科目_t.csv", item);
  if (!setting.empty()) WriteV1Lines(folder / "環境設定_t.csv", setting);
}

// A small export with the cases that matter: quoted texts with commas and
// quotes, an old id 150, amounts beyond 32 bits, a start password, settings.
V1Export SmallExport() {
  V1Export e;
  e.memos = {{20240105, "初詣,おみくじは大吉"}, {20240110, "メモ \"引用\" あり"}};
  e.items = {{0, "現金", 12000, true, ""},
             {1, "普通預金", 3000000000LL, true, "F"},
             {101, "給料", 0, true, "A"},
             {150, "雑収入", 0, false, ""},
             {201, "食費", 0, true, "S"},
             {202, "家賃, 共益費", 0, true, ""}};
  e.entries = {{20240105, 0, 101, "1月分,給料", 250000},
               {20240106, 201, 0, "スーパー \"まるや\"", 3200},
               {20240120, 1, 150, "大きな入金", 4294967296LL},
               {20240201, 202, 1, "", 80000}};
  e.settings = {{99, "ひみつ"}, {104, "4"}, {105, "20240101"}, {106, "20241231"}, {107, "1"}, {200, "無視"}};
  return e;
}

// Every report, in order.
class RecordedProgress : public PassProgress {
 public:
  void Report(LongPass pass, std::int64_t done, std::int64_t total) override {
    EXPECT_EQ(pass, LongPass::Import);
    reports.emplace_back(done, total);
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
};

class ImportV1Test : public sf::test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    fs::create_directories(Home() / "docs");
    SetEnv("XDG_DOCUMENTS_DIR", (Home() / "docs").string());
  }

  fs::path Exports() const { return ImportFolder(); }

  // The names of dat/ and of the staging root.
  static std::string DatList() { return ListFolder(DataFolder()); }
  static std::string StagingList() { return ListFolder(StagingRoot()); }

  // The monthly and daily sums kept by the triggers against those of a walk over
  // the entries (the credit side of an entry whose sides are one item left out).
  static void ExpectSumsExact(CashBookDb& db) {
    const char* expected =
        "SELECT id, m, SUM(kari), SUM(kasi) FROM ("
        " SELECT Kariid AS id, Hizuke/100 AS m, Kingaku AS kari, 0 AS kasi FROM SiwakeTable"
        " UNION ALL SELECT Kasiid, Hizuke/100, 0, Kingaku FROM SiwakeTable WHERE Kasiid<>Kariid)"
        " GROUP BY id, m ORDER BY id, m";
    const char* kept =
        "SELECT Kamokuid, Nengetu, KariSum, KasiSum FROM TukiSyukeiTable "
        "WHERE KariSum<>0 OR KasiSum<>0 ORDER BY Kamokuid, Nengetu";
    auto rows = [&](const char* sql) {
      std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> out;
      Statement st = db.Prepare(sql, false);
      while (st.Step()) out.emplace_back(st.Int(0), st.Int(1), st.Int(2), st.Int(3));
      return out;
    };
    EXPECT_EQ(rows(kept), rows(expected));
  }
};

TEST(ImportV1Fields, QuotedFieldsHoldCommasAndQuotes) {
  const struct {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {"20240105,0,101,\"1月分,給料\",250000", {"20240105", "0", "101", "1月分,給料", "250000"}},
      {"1,\"say \"\"hi\"\"\",2", {"1", "say \"hi\"", "2"}},
      // The earlier generation did not double a quote inside a text.
      {"1,\"a \"b\" c\",2", {"1", "a \"b\" c", "2"}},
      // A quote never closed is text up to the next comma.
      {"1,\"open,2", {"1", "open", "2"}},
      {"1,,\"\",", {"1", "", "", ""}},
      {"plain", {"plain"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitImportLine(c.line), c.fields) << c.line;
}

TEST(ImportV1Fields, OldIdsMapToClassAndNewId) {
  const struct {
    std::int64_t old;
    int id, bun;
  } cases[] = {{0, 1, 1},       {100, 101, 1},   {101, 1001, 2}, {150, 1050, 2}, {200, 1100, 2},
               {201, 2001, 3},  {300, 2100, 3},  {301, 0, 0},    {-1, 0, 0}};
  for (const auto& c : cases) {
    const MappedItem m = MapOldItemId(c.old);
    EXPECT_EQ(m.id, c.id) << c.old;
    EXPECT_EQ(m.bun, c.bun) << c.old;
  }
}

TEST_F(ImportV1Test, DataNamesAreTheFoldersOfTheExportFolder) {
  EXPECT_EQ(ImportFolder(), Home() / "docs" / "Saifuna１エクスポート");
  EXPECT_TRUE(ImportDataNames().empty());  // no export folder at all
  fs::create_directories(Exports() / "家計");
  fs::create_directories(Exports() / "2023年");
  WriteBytes(Exports() / "readme.txt", "x");
  EXPECT_EQ(ImportDataNames(), (std::vector<std::string>{"2023年", "家計"}));
}

TEST_F(ImportV1Test, SmallExportBecomesAWholeCashBook) {
  WriteV1Export(Exports(), "家計", SmallExport());
  WriteIniString(HasetIniPath(), "データ設定", "フォルダ設定", "今の帳簿");
  const std::string hasetBefore = sf::test::FileStamp(HasetIniPath());
  SharedSettings().cashBookName = "今の帳簿";

  RecordedProgress progress;
  const ImportOutcome outcome = ImportV1({"家計"}, Exports(), &progress);
  ASSERT_EQ(outcome.books.size(), 1u);
  EXPECT_EQ(outcome.books[0].failure, "");
  EXPECT_EQ(outcome.books[0].bookName, "家計");
  EXPECT_TRUE(outcome.AllWell()) << ImportProblemsText(outcome);
  EXPECT_EQ(ImportProblemsText(outcome), "");
  EXPECT_EQ(sf::test::FileStamp(HasetIniPath()), hasetBefore);
  EXPECT_EQ(SharedSettings().cashBookName, "今の帳簿");
  EXPECT_EQ(StagingList(), "");

  // Lines: 2 memos, 6 items, 4 entries, 6 settings.
  ASSERT_FALSE(progress.reports.empty());
  EXPECT_EQ(progress.reports.front(), std::make_pair(std::int64_t{0}, std::int64_t{18}));
  EXPECT_EQ(progress.reports.back(), std::make_pair(std::int64_t{18}, std::int64_t{18}));

  {
    // The sums are exact as written: a bare connection, before any opening
    // could mend them.
    CashBookDb bare = PrepareSession("家計", TablePassword());
    ExpectSumsExact(bare);
    EXPECT_EQ(bare.QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger'").value_or(0), 3);
  }
  CashBookDb db = OpenCashBook("家計");
  // The imported rows are no step to undo, and none was journaled.
  EXPECT_FALSE(NextUndo(db));
  EXPECT_EQ(CountRows(db, "SELECT * FROM UndoSiwakeTable"), 0);
  EXPECT_EQ(CountRows(db, "SELECT * FROM UndoKamokuTable"), 0);
  // Items: the cash-book row keeps the password; ids mapped, sort numbers
  // restarting at each class, cash at 0.
  struct Item {
    std::int64_t id, bun, group, sort;
    std::string name;
    std::int64_t opening, shown;
    std::string key;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> items;
  Statement st = db.Prepare(
      "SELECT Kamokuid,KamokuBun,GroupNo,SortNo,KamokuName,KisyuKingaku,HyoujiChk,Key FROM KamokuTable "
      "ORDER BY Kamokuid",
      false);
  while (st.Step())
    items.push_back({st.Int(0), st.Int(1), st.Int(2), st.Int(3), st.Text(4), st.Int(5), st.Int(6), st.Text(7)});
  const std::vector<Item> expected = {
      {0, 0, 0, 0, "ひみつ", 0, 0, ""},
      {1, 1, 0, 0, "現金", 12000, 1, ""},
      {2, 1, 0, 1, "普通預金", 3000000000LL, 1, "F"},
      {1001, 2, 0, 1, "給料", 0, 1, "A"},
      {1050, 2, 0, 2, "雑収入", 0, 0, ""},
      {2001, 3, 0, 1, "食費", 0, 1, "S"},
      {2002, 3, 0, 2, "家賃, 共益費", 0, 1, ""},
  };
  EXPECT_EQ(items, expected);
  EXPECT_EQ(ReadStartPassword(CashBookFolder("家計")), "ひみつ");

  // Entries: ids mapped, both sides' classes filled, 64-bit amounts, texts whole.
  struct Entry {
    std::int64_t date, kari, kariBun, kasi, kasiBun, amount;
    std::string text;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  Statement es = db.Prepare(
      "SELECT Hizuke,Kariid,KariBun,Kasiid,KasiBun,Kingaku,Tekiyou FROM SiwakeTable ORDER BY id_No", false);
  while (es.Step())
    entries.push_back({es.Int(0), es.Int(1), es.Int(2), es.Int(3), es.Int(4), es.Int(5), es.Text(6)});
  const std::vector<Entry> expectedEntries = {
      {20240105, 1, 1, 1001, 2, 250000, "1月分,給料"},
      {20240106, 2001, 3, 1, 1, 3200, "スーパー \"まるや\""},
      {20240120, 2, 1, 1050, 2, 4294967296LL, "大きな入金"},
      {20240201, 2002, 3, 2, 1, 80000, ""},
  };
  EXPECT_EQ(entries, expectedEntries);

  EXPECT_EQ(db.QueryText("SELECT titol FROM MemoTable WHERE Hizuke=20240105").value_or("?"), "初詣,おみくじは大吉");
  EXPECT_EQ(db.QueryText("SELECT MemoStr FROM MemoTable WHERE Hizuke=20240110").value_or("?"), "メモ \"引用\" あり");

  const fs::path dataSet = DataSetIniPath("家計");
  EXPECT_EQ(ReadIniString(dataSet, "環境設定", "集計月設定", ""), "4");
  EXPECT_EQ(ReadIniString(dataSet, "期間設定", "開始", ""), "20240101");
  EXPECT_EQ(ReadIniString(dataSet, "期間設定", "終了", ""), "20241231");
  EXPECT_EQ(ReadIniString(dataSet, "環境設定", "期間制限設定", ""), "1");

  // The triggers keep the sums exact after the import.
  ExpectSumsExact(db);
  db.Exec("INSERT INTO SiwakeTable (Hizuke,Kariid,Kasiid,Kingaku) VALUES (20240301,1,1001,5000000000)");
  ExpectSumsExact(db);
  EXPECT_EQ(db.QueryInt("SELECT KariSum FROM TukiSyukeiTable WHERE Kamokuid=1 AND Nengetu=202403").value_or(0),
            5000000000LL);
}

TEST_F(ImportV1Test, LinesThatCannotBeReadAreToldWithFileAndLine) {
  V1Export e = SmallExport();
  e.extraEntryLines = {
      "20240301,0,101,\"四つだけ\"",           // line 5: too few fields
      "20240302,0,101,説明,が,多い,1000",     // line 6: an unquoted comma shifts the fields
      ",0,201,\"日付なし\",100",              // line 7
      "20240303,0,201,\"金額が文字\",abc",    // line 8
      "20240230,0,201,\"ない日\",100",        // line 9
      "",                                     // line 10: blank, nothing to say
      "20240304,0,201,\"読める\",700",        // line 11
  };
  e.extraItemLines = {"400,\"範囲外\",0,1,", "101,\"重複\",0,1,"};
  WriteV1Export(Exports(), "家計", e);
  // Bytes that are no Shift-JIS on one memo line.
  std::string memo = ReadBytes(Exports() / "家計" / "memo_t.csv");
  memo += "20240111,\"\x81\x7f\x85\"\r\n";
  WriteBytes(Exports() / "家計" / "memo_t.csv", memo);

  const ImportOutcome outcome = ImportV1({"家計"}, Exports());
  EXPECT_EQ(outcome.books[0].bookName, "家計");
  EXPECT_EQ(outcome.books[0].entries, 5);  // the four rows and line 11
  std::vector<std::pair<std::string, int>> where;
  for (const ImportLineProblem& p : outcome.lines) {
    EXPECT_EQ(p.dataName, "家計");
    EXPECT_FALSE(p.reason.empty());
    where.emplace_back(p.file, p.line);
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"memo_t.csv", 3}, {"仕訳_t.csv", 5}, {"仕訳_t.csv", 6}, {"仕訳_t.csv", 7},
      {"仕訳_t.csv", 8}, {"仕訳_t.csv", 9}, {"科目_t.csv", 7}, {"科目_t.csv", 8}};
  EXPECT_EQ(where, expected);

  const std::string text = ImportProblemsText(outcome, 3);
  EXPECT_NE(text.find("家計 memo_t.csv 3行目: "), std::string::npos) << text;
  EXPECT_NE(text.find("家計 仕訳_t.csv 6行目: 項目の数が 7 です"), std::string::npos) << text;
  EXPECT_EQ(text.find("仕訳_t.csv 7行目"), std::string::npos) << text;  // beyond the three shown
  EXPECT_NE(text.find("ほか 5行"), std::string::npos) << text;

  CashBookDb db = OpenCashBook("家計");
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE Tekiyou='読める'").value_or(0), 1);
  EXPECT_EQ(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1001").value_or(""), "給料");
}

TEST_F(ImportV1Test, TakenNamesGetNumberedUntilNoneIsLeft) {
  WriteV1Export(Exports(), "家計", SmallExport());
  fs::create_directories(CashBookFolder("家計"));
  EXPECT_EQ(ImportedBookName("家計"), "家計_in1");
  EXPECT_EQ(ImportV1({"家計"}, Exports()).books[0].bookName, "家計_in1");
  EXPECT_EQ(ImportV1({"家計"}, Exports()).books[0].bookName, "家計_in2");
  EXPECT_EQ(ReadStartPassword(CashBookFolder("家計_in2")), "ひみつ");

  for (int k = 3; k <= 99; ++k) fs::create_directories(CashBookFolder("家計_in" + std::to_string(k)));
  EXPECT_EQ(ImportedBookName("家計"), std::nullopt);
  WriteV1Export(Exports(), "別", SmallExport());
  const ImportOutcome outcome = ImportV1({"家計", "別"}, Exports());
  EXPECT_EQ(outcome.books[0].bookName, "");
  EXPECT_NE(outcome.books[0].failure.find("家計_in99 がすべて使われています"), std::string::npos)
      << outcome.books[0].failure;
  EXPECT_EQ(outcome.books[1].bookName, "別");  // the next row is still imported
  EXPECT_EQ(std::distance(fs::directory_iterator(DataFolder()), fs::directory_iterator()), 101);
  EXPECT_NE(ImportProblemsText(outcome).find("データ名「家計」は取り込めません"), std::string::npos);
}

TEST_F(ImportV1Test, ABookWhoseFilesCannotBeReadLeavesNothing) {
  WriteV1Export(Exports(), "壊れ", SmallExport());
  fs::remove(Exports() / "壊れ" / "仕訳_t.csv");
  fs::create_directories(Exports() / "壊れ" / "仕訳_t.csv");  // a folder in the file's place
  WriteV1Export(Exports(), "良い", SmallExport());
  RecordedProgress progress;
  const ImportOutcome outcome = ImportV1({"壊れ", "良い"}, Exports(), &progress);
  // The failed book's lines count as done: the percentage only grows and ends at 100.
  ASSERT_GE(progress.reports.size(), 2u);
  const std::int64_t total = progress.reports.front().second;
  EXPECT_EQ(total, 18 - 4 + 18);  // the folder in place of 仕訳_t.csv counts no line
  for (size_t i = 1; i < progress.reports.size(); ++i)
    EXPECT_LE(progress.reports[i - 1].first, progress.reports[i].first);
  EXPECT_EQ(progress.reports.back(), std::make_pair(total, total));
  EXPECT_EQ(outcome.books[0].bookName, "");
  EXPECT_NE(outcome.books[0].failure.find("データ名「壊れ」を取り込めませんでした"), std::string::npos)
      << outcome.books[0].failure;
  EXPECT_EQ(outcome.books[1].bookName, "良い");
  EXPECT_EQ(DatList(), "良い");
  EXPECT_EQ(StagingList(), "");
}

TEST_F(ImportV1Test, AFailureAtAnyStepLeavesNoFolderInDat) {
  WriteV1Export(Exports(), "家計", SmallExport());
  for (const char* failAt : {"opened", "rows", "committed"}) {
    const ImportOutcome outcome = ImportV1({"家計"}, Exports(), nullptr, [&](std::string_view step) {
      if (step == failAt) throw FileError("ディスクがいっぱいです");
    });
    EXPECT_EQ(outcome.books[0].bookName, "") << failAt;
    EXPECT_NE(outcome.books[0].failure.find("ディスクがいっぱいです"), std::string::npos) << failAt;
    EXPECT_FALSE(fs::exists(CashBookFolder("家計"))) << failAt;
    EXPECT_EQ(StagingList(), "") << failAt;
  }
  // Nothing in the way afterwards: the same import succeeds under the plain name.
  EXPECT_EQ(ImportV1({"家計"}, Exports()).books[0].bookName, "家計");
}

TEST_F(ImportV1Test, AProgramKilledHalfWayLeavesNoCashBook) {
  WriteV1Export(Exports(), "家計", SmallExport());
  for (const char* dieAt : {"rows", "committed"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ImportV1({"家計"}, Exports(), nullptr, [&](std::string_view step) {
        if (step == dieAt) _exit(7);
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7) << dieAt;
    EXPECT_FALSE(fs::exists(CashBookFolder("家計"))) << dieAt;
    EXPECT_NE(StagingList(), "") << dieAt;  // the dead program's half-made book
    ClearStaleStaging();                    // as the next start does
    EXPECT_EQ(StagingList(), "") << dieAt;
    EXPECT_EQ(DatList(), "") << dieAt;
  }
}

}  // namespace
