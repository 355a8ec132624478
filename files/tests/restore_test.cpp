// Restoring a snapshot: what is offered and how it is read, the swap of dat/,
// and a whole dat/ after a failure or a killed program.
#include "files/restore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/backup.h"
#include "files/file_commands.h"
#include "foundation/errors.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

namespace fs = std::filesystem;
using test::WriteBytes;

class RestoreTest : public test::TempHome {
 protected:
  void MakeBook(const std::string& name, int entries) {
    CashBookDb db = OpenCashBook(name);
    Transaction tx(db);
    for (int i = 0; i < entries; ++i) test::AddRawEntry(db, 20240401, 1, 2, 100 + i);
    tx.Commit();
  }
  static long long Entries(const std::string& name) {
    CashBookDb db = PrepareSession(name, TablePassword(), true);
    return db.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1);
  }
  // A snapshot of 家計簿 with 3 entries; afterwards dat/ holds 家計簿 with 8
  // entries and a newer cash book 新しい帳簿.
  fs::path SnapshotThenChange() {
    MakeBook("家計簿", 3);
    BackupToPlace(Home() / "place", "202404010905");
    MakeBook("家計簿", 5);
    MakeBook("新しい帳簿", 1);
    return Home() / "place" / "202404010905";
  }
  std::vector<std::string> Books() const { return FolderEntryNames(DataFolder()); }
  bool WorkEmpty() const { return FolderEntryNames(StagingRoot()).empty(); }
};

TEST_F(RestoreTest, SnapshotsOfferedAndTheirReading) {
  const fs::path place = Home() / "place";
  for (const char* name : {"202404010905", "20240401", "202412251230", "memo.txt", "backup_old"})
    fs::create_directories(place / name);
  EXPECT_EQ(SnapshotNames(place), (std::vector<std::string>{"202404010905", "202412251230", "backup_old"}));
  EXPECT_TRUE(SnapshotNames(Home() / "missing").empty());

  struct Case {
    const char* name;
    int mode;
    const char* reading;
  } cases[] = {
      {"202404010905", 1, "2024年 4月 1日 9時 5分"},
      {"202412251230", 1, "2024年12月25日12時30分"},
      {"202412251230", 2, "202412251230"},
      {"backup_old", 1, "backup_old"},
  };
  for (const Case& c : cases) EXPECT_EQ(SnapshotReading(c.name, c.mode), c.reading) << c.name;
}

TEST_F(RestoreTest, ReadingModeAndSourcesFromTheSettings) {
  EXPECT_EQ(SnapshotReadingMode(), 1);
  EXPECT_EQ(RestoreSourceFolder(2), "") << "no manual folder ever set";
  WriteIniValue(HasetIniPath(), kKeyListReading, "2");
  WriteIniValue(HasetIniPath(), kKeyBackupFolder, "/media/usb/BackUpPh");
  EXPECT_EQ(SnapshotReadingMode(), 2);
  EXPECT_EQ(RestoreSourceFolder(2), "/media/usb/BackUpPh");
  EXPECT_EQ(RestoreSourceFolder(1), AutoBackupFolder().string());
}

TEST_F(RestoreTest, RestoreReplacesEveryCashBook) {
  const fs::path snap = SnapshotThenChange();
  RestoreSnapshot(snap);
  EXPECT_EQ(Books(), (std::vector<std::string>{"家計簿"})) << "books made after the snapshot are gone";
  EXPECT_EQ(Entries("家計簿"), 3);
  EXPECT_TRUE(WorkEmpty());
  EXPECT_TRUE(fs::exists(snap / "家計簿" / "CashBook.db")) << "the snapshot stays";
}

// What was written before the snapshot cannot be undone in the restored books;
// the snapshot itself is left as it was.
TEST_F(RestoreTest, RestoredBooksStartANewHistory) {
  {
    CashBookDb db = OpenCashBook("家計簿");
    JournaledWrite w(db, WriteKind::Paste);
    test::AddRawEntry(db, 20240402, 1, 2, 7);
    w.Commit();
  }
  BackupToPlace(Home() / "place", "202404010905");
  const fs::path snap = Home() / "place" / "202404010905";
  const std::string snapshotFile = test::FileStamp(snap / "家計簿" / "CashBook.db");
  RestoreSnapshot(snap);
  CashBookDb db = OpenCashBook("家計簿");
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM SiwakeTable"), 1);
  EXPECT_FALSE(NextUndo(db));
  EXPECT_FALSE(UndoLastWrite(db));
  EXPECT_EQ(test::FileStamp(snap / "家計簿" / "CashBook.db"), snapshotFile);
}

// A failure before the swap (or between the renames) leaves dat/ as it was.
TEST_F(RestoreTest, FailureHalfWayChangesNothing) {
  const fs::path snap = SnapshotThenChange();
  for (const char* at : {"copied", "verified", "set aside"}) {
    EXPECT_THROW(RestoreSnapshot(snap, nullptr,
                                 [&](std::string_view step) {
                                   if (step == at) throw FileError("disk full");
                                 }),
                 FileError)
        << at;
    EXPECT_EQ(Books(), (std::vector<std::string>{"家計簿", "新しい帳簿"})) << at;
    EXPECT_EQ(Entries("家計簿"), 8) << at;
    EXPECT_TRUE(WorkEmpty()) << at;
  }
}

TEST_F(RestoreTest, SnapshotThatDoesNotOpenIsRefusedByName) {
  const fs::path snap = SnapshotThenChange();
  WriteBytes(snap / "家計簿" / "CashBook.db", std::string(8192, 'x'));
  try {
    RestoreSnapshot(snap);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("家計簿"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Entries("家計簿"), 8);

  fs::create_directories(Home() / "empty" / "202401010000");
  EXPECT_THROW(RestoreSnapshot(Home() / "empty" / "202401010000"), FileError);
  EXPECT_THROW(RestoreSnapshot(Home() / "nowhere"), FileError);
  EXPECT_EQ(Books(), (std::vector<std::string>{"家計簿", "新しい帳簿"}));
}

// Killed between the two renames: no dat/ at all until the next start puts the
// old one back. Killed after the swap: the restored dat/ stays and the replaced
// one is cleared.
TEST_F(RestoreTest, KilledRestoreIsMendedAtTheNextStart) {
  const fs::path snap = SnapshotThenChange();
  struct Case {
    const char* at;
    long long entries;
    std::vector<std::string> books;
  } cases[] = {
      {"copied", 8, {"家計簿", "新しい帳簿"}},
      {"set aside", 8, {"家計簿", "新しい帳簿"}},
      {"swapped", 3, {"家計簿"}},
  };
  for (const Case& c : cases) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      try {
        RestoreSnapshot(snap, nullptr, [&](std::string_view step) {
          if (step == c.at) _exit(0);
        });
      } catch (...) {
      }
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.at;
    if (std::string(c.at) == "set aside") EXPECT_FALSE(fs::exists(DataFolder())) << "the window of the kill";

    RecoverFileOperations();
    EXPECT_EQ(Books(), c.books) << c.at;
    EXPECT_EQ(Entries("家計簿"), c.entries) << c.at;
    EXPECT_TRUE(WorkEmpty()) << c.at;
    // back to the changed data for the next case
    if (c.entries == 3) {
      MakeBook("家計簿", 5);
      MakeBook("新しい帳簿", 1);
    }
  }
}

}  // namespace
}  // namespace sf
