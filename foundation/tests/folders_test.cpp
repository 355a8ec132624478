#include "foundation/folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "foundation/errors.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

namespace sf {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::ScopedEnv;
using test::WriteBytes;

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir / "src/a.dat", "A");
    WriteBytes(dir / "src/b.dat", "B");
    WriteBytes(dir / "src/c.txt", "C");
    WriteBytes(dir / "src/sub/d.dat", "D");
    WriteBytes(dir / "src/sub/deeper/e.txt", "E");
  }
  TempFolder dir;
};

TEST_F(Folders, ListFolderIsSortedAndComplete) {
  EXPECT_EQ(ListFolder(dir / "src"), "a.dat,b.dat,c.txt,sub");
  fs::create_directories(dir / "empty");
  EXPECT_EQ(ListFolder(dir / "empty"), "");
  EXPECT_EQ(ListFolder(dir / "missing"), "");
}

// Cash books are the folders of dat/: a stray file, a link to a file and a
// folder whose name would break the comma list are left out.
TEST_F(Folders, ListSubfoldersLeavesOutEverythingElse) {
  WriteBytes(dir / "src/z,y/f.txt", "F");
  fs::create_directories(dir / "src/家計");
  fs::create_symlink(dir / "src/家計", dir / "src/link_to_folder");
  fs::create_symlink(dir / "src/a.dat", dir / "src/link_to_file");
  EXPECT_EQ(ListSubfolders(dir / "src"), "link_to_folder,sub,家計");
  EXPECT_EQ(ListSubfolders(dir / "src/sub/deeper"), "");
  EXPECT_EQ(ListSubfolders(dir / "missing"), "");
}

// The data root's lock excludes a second holder, also in the same process;
// closing releases it, and waiting for it to come free does not take it.
TEST_F(Folders, DataRootLockWaitsForTheHolder) {
  ScopedEnv home("SAIFUNA2_HOME", dir.path().string());
  {
    DataRootLock held;
    EXPECT_FALSE(DataRootLock::WaitUntilFree(std::chrono::milliseconds(100)));
    EXPECT_THROW(DataRootLock(std::chrono::milliseconds(100)), FileError);
  }
  EXPECT_TRUE(DataRootLock::WaitUntilFree(std::chrono::milliseconds(100)));
  {
    std::optional<DataRootLock> first(std::in_place);
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      first.reset();
    });
    DataRootLock second(std::chrono::seconds(10));  // comes free while waiting
    release.join();
  }
  // A data root that cannot hold the lock file gives no lock, and no wait.
  fs::create_directories(dir / "readonly");
  fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  ScopedEnv readOnly("SAIFUNA2_HOME", (dir / "readonly").string());
  if (::access((dir / "readonly").c_str(), W_OK) != 0) {  // root ignores permissions
    DataRootLock none;
    DataRootLock another(std::chrono::milliseconds(0));
  }
  fs::permissions(dir / "readonly", fs::perms::owner_all);
}

TEST_F(Folders, CopyWithWildcard) {
  ASSERT_TRUE(ShellCopy(dir / "src/*.dat", dir / "only_dat"));
  EXPECT_EQ(ListFolder(dir / "only_dat"), "a.dat,b.dat");

  // "*" takes folders too, with everything in them.
  ASSERT_TRUE(ShellCopy(dir / "src/*", dir / "all"));
  EXPECT_EQ(ListFolder(dir / "all"), "a.dat,b.dat,c.txt,sub");
  EXPECT_EQ(ReadBytes(dir / "all/sub/deeper/e.txt"), "E");

  // No match is no failure; a missing source folder is.
  EXPECT_TRUE(ShellCopy(dir / "src/*.xyz", dir / "none"));
  EXPECT_FALSE(ShellCopy(dir / "missing/*", dir / "none"));
}

TEST_F(Folders, CopyFoldersAndFiles) {
  // A folder to a new name becomes that folder.
  ASSERT_TRUE(ShellCopy(dir / "src", dir / "copy"));
  EXPECT_EQ(ListFolder(dir / "copy"), "a.dat,b.dat,c.txt,sub");
  EXPECT_EQ(ReadBytes(dir / "copy/sub/d.dat"), "D");

  // Into an existing folder, under its own name, replacing older files.
  WriteBytes(dir / "target/src/a.dat", "old");
  ASSERT_TRUE(ShellCopy(dir / "src", dir / "target"));
  EXPECT_EQ(ReadBytes(dir / "target/src/a.dat"), "A");
  EXPECT_EQ(ReadBytes(dir / "target/src/sub/deeper/e.txt"), "E");

  // A file to a new name, and into a folder; missing parents are made.
  ASSERT_TRUE(ShellCopy(dir / "src/c.txt", dir / "new/parent/renamed.txt"));
  EXPECT_EQ(ReadBytes(dir / "new/parent/renamed.txt"), "C");
  ASSERT_TRUE(ShellCopy(dir / "src/c.txt", dir / "target"));
  EXPECT_EQ(ReadBytes(dir / "target/c.txt"), "C");

  EXPECT_FALSE(ShellCopy(dir / "missing", dir / "x"));
  EXPECT_FALSE(ShellCopy(dir / "src", dir / "src/sub"));  // into itself
  EXPECT_FALSE(ShellCopy(dir / "src/c.txt", dir / "src/c.txt"));
}

TEST_F(Folders, Delete) {
  ASSERT_TRUE(ShellDelete(dir / "src/*.dat"));
  EXPECT_EQ(ListFolder(dir / "src"), "c.txt,sub");
  ASSERT_TRUE(ShellDelete(dir / "src"));
  EXPECT_FALSE(fs::exists(dir / "src"));
  EXPECT_TRUE(ShellDelete(dir / "src"));  // already gone
  EXPECT_FALSE(ShellDelete(""));
  EXPECT_FALSE(ShellDelete("/"));
}

TEST_F(Folders, SmallHelpers) {
  EXPECT_EQ(WithBackslash("a/b"), "a/b/");
  EXPECT_EQ(WithBackslash("a/b/"), "a/b/");
  EXPECT_TRUE(MakeFolder(dir / "x/y/z"));
  EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
  EXPECT_TRUE(MakeFolder(dir / "x/y/z"));
  EXPECT_FALSE(MakeFolder(dir / "src/c.txt/sub"));
  EXPECT_EQ(OSName().rfind("Linux ", 0), 0u) << OSName();
  EXPECT_EQ(FileDate(dir / "missing"), 0);
}

TEST_F(Folders, FileDateIsTheLocalDate) {
  test::ScopedTimeZone tz("Asia/Tokyo");
  // 2011-04-04 16:00 UTC is 5 April 01:00 in Tokyo.
  const std::time_t t = 1301932800;
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "src/a.dat").c_str(), times, 0), 0);
  EXPECT_EQ(FileDate(dir / "src/a.dat"), 20110405);
}

TEST_F(Folders, DataRootAndResources) {
  ScopedEnv home("SAIFUNA2_HOME", (dir / "home").string());
  ScopedEnv share("SAIFUNA2_SHARE", (dir / "share").string());
  EXPECT_EQ(ProgramFolder(), dir / "home");
  EXPECT_TRUE(fs::is_directory(dir / "home"));
  EXPECT_EQ(ResourceFolder(), dir / "share");

  WriteBytes(dir / "share/Hinmoku.data", "shipped");
  EXPECT_EQ(RedirectedProgramFile("Hinmoku.data"), dir / "home/Hinmoku.data");
  EXPECT_EQ(ReadBytes(dir / "home/Hinmoku.data"), "shipped");
  // The user's own copy is never replaced.
  WriteBytes(dir / "home/Hinmoku.data", "edited");
  RedirectedProgramFile("Hinmoku.data");
  EXPECT_EQ(ReadBytes(dir / "home/Hinmoku.data"), "edited");
  // Nothing to copy: the path is still the data root's.
  EXPECT_EQ(RedirectedProgramFile("tango.txt"), dir / "home/tango.txt");
  EXPECT_FALSE(fs::exists(dir / "home/tango.txt"));
  EXPECT_EQ(RedirectedProgramFile("../escape"), dir / "home/../escape");
}

TEST_F(Folders, DataRootFallsBackToXdg) {
  ScopedEnv home("SAIFUNA2_HOME", std::nullopt);
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
  EXPECT_EQ(ProgramFolder(), dir / "xdg/saifuna2");
  ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv userHome("HOME", (dir / "user").string());
  EXPECT_EQ(ProgramFolder(), dir / "user/.local/share/saifuna2");
}

TEST_F(Folders, ResourcesBesideTheExecutable) {
  ScopedEnv share("SAIFUNA2_SHARE", std::nullopt);
  fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(ResourceFolder(), (exe.parent_path() / "../share/saifuna2").lexically_normal());
}

TEST_F(Folders, DocumentsFolderFromUserDirs) {
  ScopedEnv userHome("HOME", (dir / "user").string());
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
  fs::create_directories(dir / "user");
  EXPECT_EQ(DocumentsFolder(), dir / "user");
  fs::create_directories(dir / "user/Documents");
  EXPECT_EQ(DocumentsFolder(), dir / "user/Documents");
  fs::create_directories(dir / "user/ドキュメント");
  WriteBytes(dir / "user/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n");
  EXPECT_EQ(DocumentsFolder(), dir / "user/ドキュメント");
}

// ShellOpen runs whatever "xdg-open" is first on PATH: a recording stand-in shows
// what it received.
TEST_F(Folders, ShellOpenPassesThePathAsOneArgument) {
  const fs::path bin = dir / "bin";
  const fs::path record = dir / "record.txt";
  WriteBytes(bin / "xdg-open",
             "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.string() + ".part'\n"
             "mv '" + record.string() + ".part' '" + record.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  ScopedEnv home("SAIFUNA2_HOME", (dir / "home").string());

  const std::string tricky = (dir / "a b; rm -rf x $(id).txt").string();
  ASSERT_TRUE(ShellOpen(tricky));
  for (int i = 0; i < 200 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadBytes(record), "1|" + tricky);

  EXPECT_FALSE(ShellOpen(""));
  ScopedEnv noPath("PATH", (dir / "nothing_here").string());
  EXPECT_FALSE(ShellOpen("file.txt"));
}

}  // namespace
}  // namespace sf
