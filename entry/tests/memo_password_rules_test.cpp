// The date memo's and the start password's rules, on a cash book in a temporary
// data root.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "entry/memo_rules.h"
#include "entry/password_rules.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "storage/DbisamDb_K.h"
#include "testsupport/temp_home.h"

namespace fs = std::filesystem;
using namespace sf;

namespace {

// Gives each test its own cash book in a temporary home. The home must exist before the book is
// opened, and the book is closed before the home is taken down.
class CashBookTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    db_.emplace(OpenCashBook("家計簿"));
  }
  void TearDown() override {
    db_.reset();
    TempHome::TearDown();
  }
  // Returns -1 when the query yields nothing, so that such a case cannot pass for a count of zero.
  std::int64_t MemoRows(DateNumber date) {
    return db_->QueryInt("SELECT COUNT(*) FROM MemoTable WHERE Hizuke=?1", {date}).value_or(-1);
  }
  std::optional<CashBookDb> db_;
};

}  // namespace

// The limit is 128 bytes in the Japanese code page, not characters. After 127 letters a
// double-byte character would end at 129 and is dropped whole, while a half-width one ends at
// exactly 128 and stays.
TEST(MemoRulesTest, TitleIsTheFirstLineCutOnACharacterBoundary) {
  const std::string ascii127(127, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::string title;
  } cases[] = {
      {"empty", "", ""},
      {"one line", "買い物", "買い物"},
      {"LF", "買い物\n牛乳", "買い物"},
      {"CR LF", "買い物\r\n牛乳", "買い物"},
      {"empty first line", "\n牛乳", ""},
      {"128 bytes stay", std::string(128, 'x'), std::string(128, 'x')},
      {"a double-byte character over the edge goes", ascii127 + "あい", ascii127},
      {"half-width katakana count one byte", ascii127 + "ｱｲ", ascii127 + "ｱ"},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoTitle(c.text), c.title) << c.name;
  std::string longLine;
  // 70 characters make 140 bytes. The title keeps 64 of them, which is 128 bytes.
  for (int i = 0; i < 70; ++i) longLine += "漢";
  EXPECT_EQ(SjisLength(MemoTitle(longLine)), 128);
}

TEST(MemoRulesTest, CaptionNamesModeDateAndWeekday) {
  // One-digit months and days are padded with a blank, so the caption keeps its width.
  EXPECT_EQ(MemoCaption(false, 20110405), "閲覧 メモ 2011年 4月 5日 火曜");
  EXPECT_EQ(MemoCaption(true, 20111231), "訂正 メモ 2011年12月31日 土曜");
}

TEST_F(CashBookTest, MemoRoundTripKeepsOneRowPerDate) {
  EXPECT_EQ(ReadMemoText(*db_, 20110405), "");
  EXPECT_EQ(MemoLookup(*db_, 20110405, MemoColumn::Title), "");

  EXPECT_EQ(SaveMemo(*db_, 20110405, "買い物\n牛乳"), "買い物");
  EXPECT_EQ(MemoLookup(*db_, 20110405, MemoColumn::Title), "買い物");
  EXPECT_EQ(MemoLookup(*db_, 20110405, MemoColumn::Text), "買い物\r\n牛乳");  // stored with CR LF
  EXPECT_EQ(ReadMemoText(*db_, 20110405), "買い物\n牛乳");

  // Quotes, semicolons and a backslash have to come back unchanged, as plain text and not as part
  // of the SQL.
  const std::string tricky = "O'Reilly \"本\"; DROP TABLE MemoTable; --\\";
  EXPECT_EQ(SaveMemo(*db_, 20110405, tricky), tricky);
  EXPECT_EQ(ReadMemoText(*db_, 20110405), tricky);
  EXPECT_EQ(MemoRows(20110405), 1);

  // An emptied memo keeps its row.
  EXPECT_EQ(SaveMemo(*db_, 20110405, ""), "");
  EXPECT_EQ(MemoRows(20110405), 1);
  EXPECT_EQ(MemoLookup(*db_, 20110405, MemoColumn::Text), "");

  SaveMemo(*db_, 20110406, "別の日");
  EXPECT_EQ(MemoRows(20110406), 1);
  EXPECT_EQ(ReadMemoText(*db_, 20110405), "");
}

TEST_F(CashBookTest, InsertedFileLinesAreJoinedAndBadFilesNamed) {
  const fs::path good = Home() / "memo.txt";
  WriteCp932File(good, "一行目\r\n二行目\r\n");
  // Line ends become a single LF and the one after the last line is dropped, so inserting adds no
  // empty line.
  EXPECT_EQ(MemoInsertText(good), "一行目\n二行目");

  const fs::path bad = Home() / "bad.txt";
  // 0x81 starts a double-byte character, but 0x20 cannot be its second byte. The file can be read
  // but not decoded, hence EncodingError and not FileError.
  test::WriteBytes(bad, "\x81\x20\xFF");
  EXPECT_THROW(MemoInsertText(bad), EncodingError);
  EXPECT_THROW(MemoInsertText(Home() / "missing.txt"), FileError);

  const fs::path big = Home() / "big.txt";
  // One byte over the limit is already refused.
  test::WriteBytes(big, std::string(kMemoInsertMaxBytes + 1, 'a'));
  EXPECT_THROW(MemoInsertText(big), FileError);
}

// Trimming also removes full-width blanks and tabs at both ends, but keeps the blank inside. The
// length is counted in code page bytes after trimming: 15 double-byte characters make 30 and pass,
// 16 make 32 and fail. An empty problem text means the password is accepted.
TEST(PasswordRulesTest, NewPasswordsAreTrimmedAndHeldTo30Bytes) {
  EXPECT_EQ(TrimPassword(" \u3000kagi 9\t "), "kagi 9");
  const std::string tooLong(kPasswordTooLongMessage);
  const std::string blank(kPasswordBlankMessage);
  struct Case {
    const char* name;
    std::string typed;
    std::string problem;
  } cases[] = {
      {"30 ASCII", std::string(30, 'p'), ""},
      {"31 ASCII", std::string(31, 'p'), tooLong},
      {"15 double-byte", "一二三四五六七八九十一二三四五", ""},
      {"16 double-byte", "一二三四五六七八九十一二三四五六", tooLong},
      {"blanks around do not count", "  " + std::string(30, 'p') + "\u3000", ""},
      {"only blanks", " \u3000 ", blank},
  };
  for (const Case& c : cases) EXPECT_EQ(NewPasswordProblem(c.typed), c.problem) << c.name;
}

TEST_F(CashBookTest, StartPasswordIsWrittenIntoTheCashBookRow) {
  const fs::path folder = CashBookFolder("家計簿");
  EXPECT_EQ(ReadStartPassword(folder), "");
  WriteStartPassword(*db_, "kagi'9");
  // Read through the folder while db_ is still open, so the new password must be visible there at
  // once. The apostrophe has to survive the writing.
  EXPECT_EQ(ReadStartPassword(folder), "kagi'9");
  EXPECT_EQ(CurrentStartPassword(*db_), "kagi'9");
  // An empty password clears the old one but keeps the row with Kamokuid 0.
  WriteStartPassword(*db_, "");
  EXPECT_EQ(ReadStartPassword(folder), "");
  EXPECT_EQ(db_->QueryInt("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid=0"), 1);

  // A cash book that lost its row gets it back with the first password.
  db_->Exec("DELETE FROM KamokuTable WHERE Kamokuid=0");
  // Without the row the password reads as empty and no error is raised.
  EXPECT_EQ(CurrentStartPassword(*db_), "");
  WriteStartPassword(*db_, "あいう");
  EXPECT_EQ(ReadStartPassword(folder), "あいう");
  EXPECT_EQ(db_->QueryInt("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid=0"), 1);
}
