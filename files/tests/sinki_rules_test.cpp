// Name checks and the creation of the first cash book, in a temporary program folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "files/sinki_rules.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/settings.h"
#include "testsupport/temp_home.h"

namespace fs = std::filesystem;

namespace sf {
namespace {

using FirstCashBook = test::TempHome;

TEST_F(FirstCashBook, NamesRefusedBeforeAnythingIsMade) {
  fs::create_directories(CashBookFolder("既存"));
  struct Case {
    const char* name;
    const char* caption;
    const char* messageStart;
  } cases[] = {
      {"", "ファイル名の 確認", "ファイル名を入力してください"},
      {"\u3000 ", "ファイル名の 確認", "ファイル名を入力してください"},
      {"家計,簿", "ファイル名の 確認", "出納ファイル名「家計,簿」は使えません\n"},
      {"../外", "ファイル名の 確認", "出納ファイル名「../外」は使えません\n"},
      {"a\\b", "ファイル名の 確認", "出納ファイル名「a\\b」は使えません\n"},
      {".", "ファイル名の 確認", "出納ファイル名「.」は使えません\n"},
      {"..", "ファイル名の 確認", "出納ファイル名「..」は使えません\n"},
      {"既存", "フォルダ名の重複のエラー確認", "同じファイル名があります"},
      {"家計簿2011", "", ""},
  };
  for (const Case& c : cases) {
    const NameRefusal r = NewCashBookNameProblem(c.name);
    EXPECT_EQ(r.caption, c.caption) << c.name;
    EXPECT_EQ(r.message.substr(0, std::string(c.messageStart).size()), c.messageStart) << c.name;
    EXPECT_EQ(r.Refused(), *c.messageStart != 0) << c.name;
  }
  // The reason the folder rules give follows the first line.
  EXPECT_GT(NewCashBookNameProblem("家計,簿").message.size(),
            std::string("出納ファイル名「家計,簿」は使えません\n").size());
  EXPECT_EQ(ListFolder(DataFolder()), "既存");  // nothing was made
}

TEST_F(FirstCashBook, QuestionText) {
  EXPECT_EQ(NewCashBookQuestion("家計簿"),
            "出納ファイル名 家計簿を新規に作成しますか\n作成後は出納ファイル 家計簿に切替わります");
}

TEST_F(FirstCashBook, CreatesOpensAndRemembersIt) {
  {
    CashBookDb db = CreateFirstCashBook("家計簿");
    EXPECT_EQ(db.Name(), "家計簿");
    EXPECT_EQ(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1"), "現金");
    EXPECT_GT(CountRows(db, "SELECT * FROM KamokuTable WHERE Kamokuid>1000"), 0);
    EXPECT_EQ(CountRows(db, "SELECT * FROM GroupTable WHERE Groupid=0"), 3);
    EXPECT_EQ(ReadStartPassword(CashBookFolder("家計簿")), "");
  }
  EXPECT_TRUE(fs::exists(CashBookFolder("家計簿") / kCashBookFileName));
  EXPECT_EQ(ReadIniString(HasetIniPath(), "データ設定", "フォルダ設定", ""), "家計簿");
  EXPECT_EQ(SharedSettings().cashBookName, "家計簿");
  EXPECT_EQ(ListFolder(DataFolder()), "家計簿");
  // Now it exists, the same name is refused.
  EXPECT_EQ(NewCashBookNameProblem("家計簿").message, "同じファイル名があります");
}

// Another start made the same name between the dialog's check and the creation:
// refused, and what the other start made is left alone.
TEST_F(FirstCashBook, NameTakenMeanwhileIsRefused) {
  ASSERT_FALSE(NewCashBookNameProblem("家計").Refused());
  fs::create_directories(CashBookFolder("家計") / "theirs");
  try {
    CreateFirstCashBook("家計");
    ADD_FAILURE() << "created";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "同じファイル名があります");
  }
  EXPECT_EQ(ListFolder(CashBookFolder("家計")), "theirs");
  EXPECT_EQ(ReadIniString(HasetIniPath(), "データ設定", "フォルダ設定", ""), "");
}

// The creation waits while another start holds the data root.
TEST_F(FirstCashBook, CreationWaitsForTheDataRoot) {
  std::optional<DataRootLock> other(std::in_place);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(CashBookFolder("家計")));  // nothing made while it is held
    other.reset();
  });
  CreateFirstCashBook("家計");
  release.join();
  EXPECT_TRUE(fs::exists(CashBookFolder("家計") / kCashBookFileName));
}

}  // namespace
}  // namespace sf
