// The ledger written out as CSV and fixed-width text, compared byte for byte
// with files written by hand (export/): an account's month with a marked entry,
// its day view (no date column on screen, dates in the file), an income item's
// month (one amount column, no totals). And the export file pieces shared with
// the reports: quoting, fixed fields, extensions, and a write that fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/errors.h"
#include "foundation/export_text.h"
#include "ledger/ledger_export.h"
#include "ledger/ledger_grid.h"
#include "ledger/ledger_query.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_folder.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

std::string Expected(const std::string& name) {
  return test::ReadBytes(fs::path(SF_EXPORT_EXPECTED_DIR) / name);
}

// The files written: every entry on the folder's names.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class LedgerExportTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("x"));
    test::FillSmallBook(*db_);
    cat_.Load(*db_);
    test::AddEntry(*db_, cat_, 20110331, 1, 1001, 400, "前月分");
    // 25 bytes: its 24th byte is the first half of 食.
    test::AddEntry(*db_, cat_, 20110405, 2001, 1, 300, "A弁当代金昼食夕食朝食夜食");
    test::AddEntry(*db_, cat_, 20110405, 1, 1001, 2000, "給料\"4月\"分");
    test::AddEntry(*db_, cat_, 20110420, 2, 1, 1000, "預け入れ");
    test::AddEntry(*db_, cat_, 20110501, 2001, 1, 100, "");
  }
  void TearDown() override {
    db_.reset();
    TempHome::TearDown();
  }
  // The grid as the ledger window holds it: rows read on demand.
  LedgerGrid Grid(int item, int view, DateNumber s, DateNumber e) {
    return BuildLedgerGrid(std::make_shared<const LedgerRows>(*db_, cat_, item, s, e), item, view, "給料日",
                           labels_);
  }
  std::string Written(const LedgerGrid& grid, ExportKind kind, DateNumber s) {
    const fs::path file = Home() / "out";
    WriteExportFile(file, LedgerExportLines(grid, labels_, kind, s));
    return test::ReadBytes(file);
  }

  std::optional<CashBookDb> db_;
  Catalogue cat_;
  LabelDefinitions labels_;
};

TEST_F(LedgerExportTest, AccountMonthWithAMarkedEntryAsCsvAndText) {
  LedgerGrid grid = Grid(1, kViewMonth, 20110401, 20110430);
  grid.SetMark(grid.firstEntryRow + 1, true);
  EXPECT_EQ(Written(grid, ExportKind::Csv, 20110401), Expected("cash_month.csv"));
  EXPECT_EQ(Written(grid, ExportKind::Text, 20110401), Expected("cash_month.txt"));
}

TEST_F(LedgerExportTest, DayViewWritesTheDatesItsGridDoesNotShow) {
  const LedgerGrid grid = Grid(1, kViewDay, 20110405, 20110405);
  ASSERT_EQ(grid.ColumnOf("hizuke"), -1);
  EXPECT_EQ(Written(grid, ExportKind::Csv, 20110405), Expected("cash_day.csv"));
}

TEST_F(LedgerExportTest, IncomeItemWritesWhatItsLedgerShowsWithoutTotals) {
  const LedgerGrid grid = Grid(1001, kViewMonth, 20110401, 20110430);
  EXPECT_EQ(Written(grid, ExportKind::Csv, 20110401), Expected("income_month.csv"));
  EXPECT_EQ(Written(grid, ExportKind::Text, 20110401), Expected("income_month.txt"));
}

TEST_F(LedgerExportTest, AnEmptyPeriodGivesTheYearOfItsStart) {
  const LedgerGrid grid = Grid(2, kViewMonth, 20120101, 20120131);
  const std::vector<std::string> lines = LedgerExportLines(grid, labels_, ExportKind::Csv, 20120101);
  EXPECT_EQ(lines, (std::vector<std::string>{"2012年", "No,日付,品目,摘要,入金,出金,残高",
                                             ",,\"繰越残高\",,,,\"6,000\""}));
}

TEST(ExportText, CsvQuotedDoublesQuotesOnly) {
  const struct {
    const char* value;
    const char* quoted;
  } cases[] = {{"", "\"\""}, {"昼食", "\"昼食\""}, {"1,200", "\"1,200\""}, {"3\"棚", "\"3\"\"棚\""},
               {"\"\"", "\"\"\"\"\"\""}};
  for (const auto& c : cases) EXPECT_EQ(CsvQuoted(c.value), c.quoted) << c.value;
}

TEST(ExportText, FixedFieldIsAlwaysItsWidth) {
  const struct {
    const char* text;
    int width, alignment;
    const char* field;
  } cases[] = {
      {"4/5", 7, 1, "  4/5  "},
      {"1,000", 13, 2, "        1,000"},
      {"品目", 17, 0, "品目             "},
      {"ABCDE", 4, 2, "ABCD"},                  // cut, not shifted
      {"A弁当", 4, 0, "A弁 "},                   // 当 would straddle the edge
      {"A弁当", 4, 2, " A弁"},                   // right: the blank goes in front
      {"弁当代金", 8, 1, "弁当代金"},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedField(c.text, c.width, c.alignment), c.field) << c.text;
}

TEST(ExportText, ExtensionOnlyWhenTheFileNameHasNone) {
  const struct {
    const char* path;
    ExportKind kind;
    const char* result;
  } cases[] = {
      {"/d/家計簿", ExportKind::Csv, "/d/家計簿.csv"},
      {"/d/家計簿", ExportKind::Text, "/d/家計簿.txt"},
      {"/d/家計簿.dat", ExportKind::Csv, "/d/家計簿.dat"},
      {"/d/4.月/家計簿", ExportKind::Text, "/d/4.月/家計簿.txt"},  // a folder's dot is no extension
  };
  for (const auto& c : cases) EXPECT_EQ(WithExportExtension(c.path, c.kind).string(), c.result) << c.path;
}

TEST(ExportText, WritesCp932WithCrLf) {
  test::TempFolder folder;
  WriteExportFile(folder / "a.csv", {"摘要", "", "x"});
  EXPECT_EQ(test::ReadBytes(folder / "a.csv"), "\x93\x45\x97\x76\r\n\r\nx\r\n");
}

TEST(ExportText, AFailingWriteLeavesTheOldFileAndNoOther) {
  test::TempFolder folder;
  const fs::path file = folder / "a.csv";
  test::WriteBytes(file, "old\r\n");
  // A character Shift-JIS cannot hold: nothing is written, the message names the file.
  try {
    WriteExportFile(file, {"new", "🍙"});
    FAIL() << "written";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(file), "old\r\n");
  // A folder in the file's place: the temporary file is gone again.
  fs::create_directory(folder / "b.csv");
  EXPECT_THROW(WriteExportFile(folder / "b.csv", {"new"}), FileError);
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"a.csv", "b.csv"}));
  // The folder gone: no file anywhere.
  EXPECT_THROW(WriteExportFile(folder / "gone" / "c.csv", {"new"}), FileError);
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

}  // namespace
}  // namespace sf
