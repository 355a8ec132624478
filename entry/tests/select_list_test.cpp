// The selection list's rules: the lines of each use, the opening announcement,
// and what Enter on a line asks and answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "entry/select_list.h"
#include "entry/text_files.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;
using namespace sf;

namespace {

// Gives each test a temporary folder of its own, because GoogleTest builds a new fixture object
// per test. Files written in one test are therefore not seen by another.
class WordFileTest : public ::testing::Test {
 protected:
  // Writes the bytes as they are, so the caller chooses the encoding, with ToCp932 or a plain
  // UTF-8 literal. The name is the same each time, so a second call in a test replaces the first
  // file.
  fs::path Write(const std::string& bytes) {
    const fs::path file = dir_ / "tango.txt";
    test::WriteBytes(file, bytes);
    return file;
  }
  test::TempFolder dir_;
};

}  // namespace

TEST_F(WordFileTest, Cp932LinesBecomeWordsWithoutBlankLines) {
  // Besides the empty line there is one holding just a full-width blank, U+3000, and it must be
  // dropped as well. The blank inside 牛乳 1本 belongs to the word and stays, as do the half-width
  // katakana.
  const fs::path file = Write(ToCp932("食費\r\n\r\n　\r\n牛乳 1本\r\nｶﾞｿﾘﾝ\r\n"));
  const WordFile words = ReadWordFile(file);
  EXPECT_EQ(words.problem, "");
  EXPECT_EQ(words.words, (std::vector<std::string>{"食費", "牛乳 1本", "ｶﾞｿﾘﾝ"}));
}

TEST_F(WordFileTest, AFileSavedAsUtf8ByAnEditorIsReadToo) {
  // The byte order mark must not become part of the first word. The lines end in \n alone and the
  // last has no line break, yet both count.
  EXPECT_EQ(ReadWordFile(Write("\xEF\xBB\xBF電気代\n水道代")).words,
            (std::vector<std::string>{"電気代", "水道代"}));
  // Without the mark the encoding has to be recognised from the bytes themselves.
  EXPECT_EQ(ReadWordFile(Write("電気代\n")).words, (std::vector<std::string>{"電気代"}));
}

TEST_F(WordFileTest, ProblemsAreNamed) {
  // A file that is absent and one that has no words get different messages, while an empty file
  // and one of blank lines are treated alike.
  EXPECT_EQ(ReadWordFile(dir_ / "none.txt").problem, "単語ファイルがありません");
  EXPECT_EQ(ReadWordFile(Write("")).problem, "単語データがありません");
  EXPECT_EQ(ReadWordFile(Write("\r\n  \r\n")).problem, "単語データがありません");
  // 0x81 0x20 is a lead byte without its second half in CP932 and no UTF-8 either.
  const WordFile bad = ReadWordFile(Write("\x81\x20\xFF"));
  EXPECT_EQ(bad.problem, std::string(kUnreadableWordFileMessage));
  // An unreadable file yields no words at all, not the part that could be decoded.
  EXPECT_TRUE(bad.words.empty());
}

TEST(UserTextTest, Utf8IsTellingFromCp932) {
  // Plain ASCII reads the same in both encodings, so counting it as UTF-8 does no harm.
  EXPECT_TRUE(IsUtf8Text("abc"));
  EXPECT_TRUE(IsUtf8Text("家計簿"));
  EXPECT_FALSE(IsUtf8Text(ToCp932("食費")));
  // Text is UTF-8 when every sequence is well formed, not merely when it has high bytes. 0xE5
  // announces three bytes and two are there; C0 AF spells a slash in two bytes where one is
  // required; ED A0 80 would be U+D800.
  EXPECT_FALSE(IsUtf8Text("\xE5\xAE"));       // cut short
  EXPECT_FALSE(IsUtf8Text("\xC0\xAF"));       // overlong
  EXPECT_FALSE(IsUtf8Text("\xED\xA0\x80"));   // a surrogate
  // Half-width katakana are single bytes in CP932 and must survive beside the two-byte characters.
  EXPECT_EQ(DecodeUserText(ToCp932("ｱｲｳ 食費")), "ｱｲｳ 食費");
  EXPECT_EQ(DecodeUserText("plain"), "plain");
}

TEST(SelectListTest, RequestsNameTheirUse) {
  EXPECT_EQ(SelectUseOf("単語リスト"), SelectUse::WordList);
  EXPECT_EQ(SelectUseOf("ソート"), SelectUse::ItemMove);
  // The trailing digit varies: the window's test opens the same use with grouupsort3.
  EXPECT_EQ(SelectUseOf("grouupsort2"), SelectUse::GroupMove);
  EXPECT_EQ(SelectUseOf("データコピー"), SelectUse::PasteDate);
  // An unknown request has no use and no default; the window refuses it with an exception.
  EXPECT_EQ(SelectUseOf("追加"), std::nullopt);
}

TEST_F(WordFileTest, WordListOpensOnTheFirstWordAndAnswersTheLine) {
  // The word list takes its lines from the file; the move and paste lists below get theirs from
  // the handed text and are given an empty path.
  const SelectList one = MakeSelectList(SelectUse::WordList, "", Write(ToCp932("散髪\r\n")));
  EXPECT_EQ(one.caption, "単語リスト - Saifuna2");
  EXPECT_EQ(one.announcement, "単語リスト - Saifuna2の 選択");
  EXPECT_EQ(one.selected, 0);
  EXPECT_EQ(one.message, "");
  const auto choice = ChoiceOf(one, 0);
  ASSERT_TRUE(choice);
  // An empty question means that Enter takes the line at once, without asking.
  EXPECT_EQ(choice->question, "");
  EXPECT_EQ(choice->result, "散髪");

  // The list is still made when the file is absent: it keeps its announcement and adds the
  // message. A selection of -1 stands for no line.
  const SelectList missing = MakeSelectList(SelectUse::WordList, "", dir_ / "gone.txt");
  EXPECT_EQ(missing.message, "単語ファイルがありません");
  EXPECT_EQ(missing.announcement, "単語リスト - Saifuna2の 選択");
  EXPECT_EQ(missing.selected, -1);
  EXPECT_FALSE(ChoiceOf(missing, 0));  // Enter does nothing
}

// Five items of a group with the third marked as where the item is now.
constexpr const char* kFiveItems = "住居費 の上,食費 の上,交通費 現在の位置,医療費 の上,雑費 の上";

TEST(SelectListTest, ItemMoveAnswersTheDistanceFromTheCurrentLine) {
  const SelectList list = MakeSelectList(SelectUse::ItemMove, kFiveItems, {});
  EXPECT_EQ(list.caption, "移動先");
  EXPECT_EQ(list.lines.size(), 5u);
  // The marked entry is the third, so its index is 2, and the list opens on it.
  EXPECT_EQ(list.current, 2);
  EXPECT_EQ(list.selected, 2);
  EXPECT_EQ(list.announcement, "並び替えの選択 交通費 現在の位置");

  struct Case {
    int chosen;
    std::string question;
    std::string result;
  } cases[] = {
      {0, "交通費 現在の位置を住居費 の上に 移動しますか", "-2"},
      {4, "交通費 現在の位置を雑費 の上に 移動しますか", "2"},
      {2, "交通費 を 現在の位置のままにしますか", ""},  // Yes: the item stays
  };
  for (const Case& c : cases) {
    const auto choice = ChoiceOf(list, c.chosen);
    // Ends the test if there is no choice, because the lines below dereference it.
    ASSERT_TRUE(choice) << c.chosen;
    EXPECT_EQ(choice->question, c.question);
    EXPECT_EQ(choice->result, c.result);
  }
}

// Unlike the item move, the answer is a position and not a distance: index 0 gives "1" and index 2
// gives "3", wherever the group is now.
TEST(SelectListTest, GroupMoveAnswersThePositionFromOne) {
  const SelectList list = MakeSelectList(SelectUse::GroupMove, "日常 の上,趣味 現在の位置,特別 の上", {});
  EXPECT_EQ(list.current, 1);
  EXPECT_EQ(list.announcement, "並び替えの選択 趣味 現在の位置");
  const auto up = ChoiceOf(list, 0);
  EXPECT_EQ(up->question, "趣味 現在の位置を日常 の上に移動しますか");
  EXPECT_EQ(up->result, "1");
  const auto down = ChoiceOf(list, 2);  // at or below: a blank after を
  EXPECT_EQ(down->question, "趣味 現在の位置を 特別 の上に移動しますか");
  EXPECT_EQ(down->result, "3");
}

TEST(SelectListTest, MoveListWithoutTheMarkStartsOnTheFirstLine) {
  const SelectList list = MakeSelectList(SelectUse::ItemMove, "甲,乙", {});
  // The first line then counts as the current one, so choosing the second gives a distance of 1.
  EXPECT_EQ(list.current, 0);
  EXPECT_EQ(ChoiceOf(list, 1)->result, "1");
  // An empty handed text makes no line, not one empty line, so there is nothing to choose.
  EXPECT_FALSE(ChoiceOf(MakeSelectList(SelectUse::ItemMove, "", {}), 0));
}

TEST(SelectListTest, PasteOffersEveryDayOfThePeriod) {
  // Both ends belong to the period, and it runs over the end of a month: April 30 and May 1 to 3
  // make four lines. One-digit months and days are padded with a blank.
  const SelectList list = MakeSelectList(SelectUse::PasteDate, "20110430,20110503", {});
  EXPECT_EQ(list.caption, "データの貼り付け先");
  EXPECT_EQ(list.lines, (std::vector<std::string>{"2011年 4月30日", "2011年 5月 1日", "2011年 5月 2日",
                                                  "2011年 5月 3日"}));
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.announcement, "データの貼り付け先の選択 2011年 4月30日");
  EXPECT_EQ(ChoiceOf(list, 3)->result, "20110503");
  EXPECT_EQ(ChoiceOf(list, 3)->question, "");
  EXPECT_EQ(ChoiceOf(list, 0)->result, "20110430");

  const SelectList leap = MakeSelectList(SelectUse::PasteDate, "20120101,20121231", {});
  EXPECT_EQ(leap.lines.size(), 366u);
  // January's 31 days and the first 28 of February fill the indexes 0 to 58, so index 59 is the
  // leap day.
  EXPECT_EQ(ChoiceOf(leap, 59)->result, "20120229");
}

TEST(SelectListTest, GarbledPasteRangeOffersNothing) {
  // In turn: nothing handed, an end before the start, a start that is no number, and a single date
  // without its partner.
  for (const char* handed : {"", "20110503,20110430", "abc,20110430", "20110430"}) {
    const SelectList list = MakeSelectList(SelectUse::PasteDate, handed, {});
    EXPECT_TRUE(list.lines.empty()) << handed;
    EXPECT_EQ(list.selected, -1) << handed;
    EXPECT_FALSE(ChoiceOf(list, 0)) << handed;
  }
}
