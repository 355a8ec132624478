// Staging folders: built aside, moved in whole by one rename, gone when not
// published, and those of programs that died removed at the next start while a
// running program's stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "files/staging.h"
#include "foundation/errors.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

class StagingTest : public test::TempHome {};

TEST_F(StagingTest, PublishedFolderArrivesWholeAndAnUnpublishedOneGoes) {
  const fs::path target = Home() / "dat" / "新しい出納";
  fs::path staged;
  {
    StagingFolder s("split");
    staged = s.Path();
    EXPECT_TRUE(fs::is_directory(staged));
    EXPECT_EQ(staged.parent_path(), StagingRoot());
    std::ofstream(staged / "CashBook.db") << "data";
    s.PublishAs(target);
  }
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_TRUE(fs::exists(target / "CashBook.db"));

  {
    StagingFolder s("import");
    staged = s.Path();
    std::ofstream(staged / "half") << "x";
  }  // failed half-way: nothing is left
  EXPECT_FALSE(fs::exists(staged));
}

TEST_F(StagingTest, PublishingOntoAnExistingFolderIsRefusedAndKeepsBoth) {
  const fs::path target = Home() / "dat" / "家計";
  fs::create_directories(target);
  std::ofstream(target / "keep") << "old";
  StagingFolder s("split");
  std::ofstream(s.Path() / "new") << "new";
  EXPECT_THROW(s.PublishAs(target), FileError);
  EXPECT_TRUE(fs::exists(target / "keep"));
  EXPECT_FALSE(fs::exists(target / "new"));
  EXPECT_TRUE(fs::exists(s.Path() / "new"));
}

TEST_F(StagingTest, ClearStaleStagingRemovesOnlyTheFoldersOfDeadPrograms) {
  // A child makes a staging folder and dies without cleaning up.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* s = new StagingFolder("restore");  // never destroyed
    std::ofstream(s->Path() / "half") << "x";
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  StagingFolder mine("backup");
  fs::create_directories(StagingRoot() / "notes");  // not of the staging form: left alone
  size_t before = 0;
  for (const auto& e : fs::directory_iterator(StagingRoot())) before += e.is_directory() ? 1 : 0;
  ASSERT_EQ(before, 3u);

  ClearStaleStaging();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(StagingRoot())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{mine.Path().filename().string(), "notes"}));
}

}  // namespace
}  // namespace sf
