// The backup routine: whole snapshots through the online backup, three
// generations, the automatic backup's rules, and nothing lost when a backup
// fails or dies half-way.
#include "files/backup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/staging.h"
#include "foundation/errors.h"
#include "storage/DbisamDb_K.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

class BackupTest : public test::TempHome {
 protected:
  // A cash book with `entries` entries and its settings file.
  void MakeBook(const std::string& name, int entries) {
    CashBookDb db = OpenCashBook(name);
    Transaction tx(db);
    for (int i = 0; i < entries; ++i) test::AddRawEntry(db, 20240401 + i % 28, 1, 2, 100 + i, "摘要");
    tx.Commit();
    WriteBytes(DataSetIniPath(name), "[環境設定]\r\n集計月設定=4\r\n");
  }
  static long long EntriesIn(const fs::path& folder, const std::string& name) {
    CashBookDb db = PrepareSessionAt(folder, name, TablePassword(), true);
    return db.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1);
  }
  // A snapshot as an earlier backup left it, with a file that shows it is the old one.
  void OldSnapshot(const fs::path& place, const std::string& stamp) {
    fs::create_directories(place / stamp / "古い帳簿");
    WriteBytes(place / stamp / "古い帳簿" / "old.txt", "old");
  }
  fs::path Place() const { return Home() / "place"; }
  std::vector<std::string> Left(const fs::path& place) const { return FolderEntryNames(place); }
  bool StagingEmpty() const { return FolderEntryNames(StagingRoot()).empty(); }
};

TEST_F(BackupTest, SnapshotHoldsEveryBookWholeAndOpens) {
  MakeBook("家計簿", 30);
  MakeBook("予備", 2);
  BackupToPlace(Place(), "202404010905");

  const fs::path snap = Place() / "202404010905";
  EXPECT_EQ(EntriesIn(snap / "家計簿", "家計簿"), 30);
  EXPECT_EQ(EntriesIn(snap / "予備", "予備"), 2);
  EXPECT_EQ(ReadBytes(snap / "家計簿" / "DataSet.ini"), ReadBytes(DataSetIniPath("家計簿")));
  EXPECT_TRUE(fs::exists(snap / "家計簿" / "ver.ini"));
  EXPECT_FALSE(fs::exists(snap / "家計簿" / "CashBook.db-journal"));
  EXPECT_TRUE(StagingEmpty());
}

// The ledger may hold a write transaction while the program closes: the
// snapshot is the last commit, readable, not a half-written file.
TEST_F(BackupTest, OpenWriteTransactionElsewhereGivesTheLastCommit) {
  MakeBook("家計簿", 10);
  CashBookDb writer = OpenCashBook("家計簿");
  {
    Transaction tx(writer);
    for (int i = 0; i < 500; ++i) test::AddRawEntry(writer, 20240501, 1, 2, 7);
    BackupToPlace(Place(), "202405011200");
    tx.Commit();
  }
  EXPECT_EQ(EntriesIn(Place() / "202405011200" / "家計簿", "家計簿"), 10);
  EXPECT_EQ(writer.QueryInt("SELECT COUNT(*) FROM SiwakeTable"), 510);
}

TEST_F(BackupTest, ThreeGenerationsRemainNewestFirstDeletedOnlyFolders) {
  struct Case {
    std::vector<std::string> before;
    std::string stamp;
    std::vector<std::string> after;
  } cases[] = {
      {{}, "202404010000", {"202404010000"}},
      {{"202401010000", "202402010000"}, "202404010000", {"202401010000", "202402010000", "202404010000"}},
      {{"202401010000", "202402010000", "202403010000", "202403150000"},
       "202404010000",
       {"202403010000", "202403150000", "202404010000"}},
      // the same minute again: replaced, not added
      {{"202402010000", "202403010000", "202404010000"}, "202404010000", {"202402010000", "202403010000", "202404010000"}},
  };
  MakeBook("家計簿", 3);
  for (const Case& c : cases) {
    fs::remove_all(Place());
    for (const std::string& s : c.before) OldSnapshot(Place(), s);
    BackupToPlace(Place(), c.stamp);
    EXPECT_EQ(Left(Place()), c.after) << c.stamp << " after " << c.before.size();
    EXPECT_FALSE(fs::exists(Place() / c.stamp / "古い帳簿")) << "the same minute's snapshot is the new one";
    EXPECT_EQ(EntriesIn(Place() / c.stamp / "家計簿", "家計簿"), 3);
  }
}

TEST_F(BackupTest, FilesAmongTheFirstEntriesAreNotDeleted) {
  MakeBook("家計簿", 1);
  OldSnapshot(Place(), "202401010000");
  WriteBytes(Place() / "202401020000", "a file");
  OldSnapshot(Place(), "202402010000");
  OldSnapshot(Place(), "202403010000");
  BackupToPlace(Place(), "202404010000");
  EXPECT_EQ(Left(Place()), (std::vector<std::string>{"202401020000", "202402010000", "202403010000", "202404010000"}));
}

TEST_F(BackupTest, OddEntriesAndFolderNames) {
  fs::create_directories(Place());
  OldSnapshot(Place(), "202401010000");
  EXPECT_FALSE(HoldsOddEntries(Place()));
  EXPECT_FALSE(HoldsOddEntries(Home() / "missing"));
  WriteBytes(Place() / "memo.txt", "x");
  EXPECT_TRUE(HoldsOddEntries(Place()));
  EXPECT_EQ(OddFolderReplacement("/data/BackUpPh"), "/data/BackUpPhBackUpPh");
  EXPECT_EQ(ChosenBackupFolder("/media/usb"), "/media/usb/BackUpPh");
  EXPECT_EQ(ChosenBackupFolder("/media/usb/"), "/media/usb/BackUpPh");
}

TEST_F(BackupTest, StampIsTheLocalMinute) {
  test::ScopedTimeZone zone("Asia/Tokyo");
  EXPECT_EQ(BackupStamp(1711929900), "202404010905");  // 2024-04-01 00:05 UTC
  SetBackupClock([] { return std::time_t{1711929900}; });
  EXPECT_EQ(CurrentBackupStamp(), "202404010905");
  SetBackupClock({});
}

TEST_F(BackupTest, AutomaticBackupDeletesTheFirstAndSkipsThisMinute) {
  MakeBook("家計簿", 2);
  const fs::path autoPlace = AutoBackupFolder();
  // first run: no folder yet
  AutomaticBackup("202404010000");
  EXPECT_EQ(Left(autoPlace), (std::vector<std::string>{"202404010000"}));

  OldSnapshot(autoPlace, "202401010000");
  OldSnapshot(autoPlace, "202402010000");
  // three digit names: the first goes, the new one comes
  AutomaticBackup("202405010000");
  EXPECT_EQ(Left(autoPlace), (std::vector<std::string>{"202402010000", "202404010000", "202405010000"}));

  // closing again within the minute: the first goes, no new copy is made
  AutomaticBackup("202405010000");
  EXPECT_EQ(Left(autoPlace), (std::vector<std::string>{"202404010000", "202405010000"}));
  // a failed automatic backup deletes nothing
  OldSnapshot(autoPlace, "202403010000");
  EXPECT_THROW(AutomaticBackup("202406010000",
                               [](std::string_view step) {
                                 if (step == "copied") throw FileError("disk full");
                               }),
               FileError);
  EXPECT_EQ(Left(autoPlace), (std::vector<std::string>{"202403010000", "202404010000", "202405010000"}));
  fs::remove_all(autoPlace / "202403010000");

  fs::remove_all(autoPlace / "202405010000" / "家計簿");
  AutomaticBackup("202405010000");
  EXPECT_FALSE(fs::exists(autoPlace / "202405010000" / "家計簿")) << "a snapshot of this minute is kept as it is";
}

// A failure at any step leaves the place as it was: older snapshots, a snapshot
// of the same minute, and no work folder anywhere.
TEST_F(BackupTest, FailureHalfWayChangesNothing) {
  MakeBook("家計簿", 5);
  for (const char* at : {"copied", "verified", "set aside"}) {
    fs::remove_all(Place());
    for (const char* s : {"202401010000", "202402010000", "202403010000"}) OldSnapshot(Place(), s);
    const auto before = Left(Place());
    EXPECT_THROW(BackupToPlace(Place(), "202403010000", nullptr,
                               [&](std::string_view step) {
                                 if (step == at) throw FileError("disk full");
                               }),
                 FileError)
        << at;
    EXPECT_EQ(Left(Place()), before) << at;
    EXPECT_TRUE(fs::exists(Place() / "202403010000" / "古い帳簿" / "old.txt")) << at;
    EXPECT_TRUE(StagingEmpty()) << at;
  }
}

TEST_F(BackupTest, UnreadableBookIsReportedByNameAndNothingIsDeleted) {
  MakeBook("家計簿", 1);
  fs::create_directories(DataFolder() / "壊れた帳簿");
  WriteBytes(DataFolder() / "壊れた帳簿" / "CashBook.db", std::string(8192, 'x'));
  for (const char* s : {"202401010000", "202402010000", "202403010000"}) OldSnapshot(Place(), s);
  try {
    BackupToPlace(Place(), "202404010000");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("壊れた帳簿"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Left(Place()), (std::vector<std::string>{"202401010000", "202402010000", "202403010000"}));
  EXPECT_TRUE(StagingEmpty());
}

// What the progress window is given: the backup's kind, from 0 to the end,
// never backwards, the end only once everything is in place.
struct Recorder : PassProgress {
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  bool otherKind = false;
  void Report(LongPass pass, std::int64_t done, std::int64_t total) override {
    otherKind = otherKind || pass != LongPass::Backup;
    reports.emplace_back(done, total);
  }
};

TEST_F(BackupTest, ProgressRunsFromZeroToTheEnd) {
  MakeBook("家計簿", 3000);
  MakeBook("予備", 1);
  Recorder progress;
  bool endBeforePublished = false;
  BackupToPlace(Place(), "202404010905", &progress, [&](std::string_view step) {
    if (step == "verified" && !progress.reports.empty())
      endBeforePublished = progress.reports.back().first == progress.reports.back().second;
  });
  ASSERT_GE(progress.reports.size(), 3u);
  EXPECT_FALSE(progress.otherKind);
  EXPECT_FALSE(endBeforePublished);
  EXPECT_EQ(progress.reports.front().first, 0);
  EXPECT_EQ(progress.reports.back().first, progress.reports.back().second);
  EXPECT_GT(progress.reports.back().second, 0);
  for (size_t i = 1; i < progress.reports.size(); ++i)
    EXPECT_LE(progress.reports[i - 1].first, progress.reports[i].first) << i;
}

TEST_F(BackupTest, NoCashBookIsAnError) {
  EXPECT_THROW(BackupToPlace(Place(), "202404010000"), FileError);
  EXPECT_TRUE(Left(Place()).empty());
}

// A program killed while replacing this minute's snapshot: the next backup into
// the place puts the set-aside one back; a killed build leaves nothing in the
// place, and the next start clears its staging folder.
TEST_F(BackupTest, KilledBackupLosesNoSnapshot) {
  MakeBook("家計簿", 4);
  for (const char* at : {"copied", "set aside"}) {
    fs::remove_all(Place());
    OldSnapshot(Place(), "202401010000");
    OldSnapshot(Place(), "202403010000");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      try {
        BackupToPlace(Place(), "202403010000", nullptr, [&](std::string_view step) {
          if (step == at) _exit(0);
        });
      } catch (...) {
      }
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << at;

    ClearStaleStaging();
    EXPECT_TRUE(StagingEmpty()) << at;
    BackupToPlace(Place(), "202404010000");
    EXPECT_EQ(Left(Place()), (std::vector<std::string>{"202401010000", "202403010000", "202404010000"})) << at;
    EXPECT_TRUE(fs::exists(Place() / "202403010000" / "古い帳簿" / "old.txt")) << at;
  }
}

}  // namespace
}  // namespace sf
