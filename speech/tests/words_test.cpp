/*
 * Pins the spoken words and the functions that build phrases from them, down to single blanks. The
 * constants are compared as bytes, the builders as finished text. Builders whose result depends on
 * the reader setting run in a fixture that starts the log backend; the others are called without
 * starting one.
 */
#include "speech/words.h"

#include <gtest/gtest.h>

#include "speech/speech_service.h"
#include "speech/tests/speech_test_support.h"

namespace sf::test {
namespace {

// The words as bytes: a lost trailing blank or a full-width space turned
// half-width would change how the readers say them.
TEST(WordsTest, ExactBytes) {
  struct Word {
    std::string_view word;
    std::string_view bytes;
  };
  const Word words[] = {
      {kEditEntryWord, "\xE3\x81\xAE\xE3\x80\x80\xE6\x96\x87\xE5\xAD\x97\xE5\x85\xA5\xE5\x8A\x9B "},
      {kPasswordEntryWord, "\xE3\x81\xAE\xE3\x80\x80\xE6\x96\x87\xE5\xAD\x97\xE5\x85\xA5\xE5\x8A\x9B"},
      {kListEntryWord, "\xE3\x81\xAE\xE3\x80\x80\xE9\x81\xB8\xE6\x8A\x9E "},
      {kButtonEntryWord, "\xE3\x81\xAE\xE3\x80\x80\xE7\xA2\xBA\xE8\xAA\x8D"},
      {kCheckBoxEntryWord,
       "\xE3\x81\xAE\xE3\x80\x80\xE5\x88\x87\xE3\x82\x8A\xE6\x9B\xBF\xE3\x81\x88 "},
      {kCheckedWord, "\xEF\xBE\x81\xEF\xBD\xAA\xEF\xBD\xAF\xEF\xBD\xB8 "},
      {kNotCheckedWord, "\xEF\xBE\x81\xEF\xBD\xAA\xEF\xBD\xAF\xEF\xBD\xB8 \xEF\xBE\x85\xEF\xBD\xBC "},
      {kBlankReaderWord, "\xE3\x81\x8F\xE3\x81\x86\xE3\x82\x89\xE3\x82\x93 "},
      {kBlankPlainWord, " \xE7\xA9\xBA\xE6\xAC\x84 "},
      {kUpperEdgeWord, "\xEF\xBD\xB3\xEF\xBD\xB4\xEF\xBE\x8A\xEF\xBD\xBC "},
      {kLowerEdgeWord, "\xEF\xBD\xBC\xEF\xBE\x80\xEF\xBE\x8A\xEF\xBD\xBC "},
      {kLeftEdgeWord, "\xEF\xBE\x8B\xEF\xBE\x80\xEF\xBE\x9E\xEF\xBE\x98\xEF\xBE\x8A\xEF\xBD\xBC "},
      {kRightEdgeWord, "\xEF\xBE\x90\xEF\xBD\xB7\xEF\xBE\x9E\xEF\xBE\x8A\xEF\xBD\xBC "},
      {kLineStartWord, "\xE8\xA1\x8C\xE9\xA0\xAD "},
      {kLineEndWord, "\xE8\xA1\x8C\xE6\x9C\xAB "},
  };
  // Comparing string views checks length as well as content, so a missing last blank fails.
  for (const Word& w : words) EXPECT_EQ(w.word, w.bytes);
}

TEST(WordsTest, CheckAccessKeyAndCellWords) {
  // A string literal converts to bool more readily than to a string view, so literals, std::string
  // and bool are each tried: taken as bool, ○ would come out as checked. An empty mark reads like
  // ○.
  EXPECT_EQ(CheckWord("●"), "ﾁｪｯｸ ");
  EXPECT_EQ(CheckWord("○"), "ﾁｪｯｸ ﾅｼ ");
  EXPECT_EQ(CheckWord(""), "ﾁｪｯｸ ﾅｼ ");
  EXPECT_EQ(CheckWord(std::string("●")), "ﾁｪｯｸ ");
  EXPECT_EQ(CheckWord(true), "ﾁｪｯｸ ");
  EXPECT_EQ(CheckWord(false), "ﾁｪｯｸ ﾅｼ ");

  EXPECT_EQ(AccessKeyWord("A"), " アクセスキー A ");
  EXPECT_EQ(AccessKeyWord(""), " アクセスキー なし");

  EXPECT_EQ(CellWord("摘要", "昼食"), "摘要 昼食");
  EXPECT_EQ(CellWord("摘要", ""), "");
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests needing the fixture get a
// suite name of their own.
class ReaderDependentWordsTest : public SpeechTest {};

TEST_F(ReaderDependentWordsTest, FollowTheSecondReader) {
  StartLog(true);
  EXPECT_EQ(BlankWord(""), "くうらん ");
  EXPECT_EQ(BlankWord("昼食"), "昼食");
  EXPECT_EQ(ButtonEntryText("登録"), "登録の　確認");
  EXPECT_EQ(CheckBoxEntryText("表示", true), "表示の　切り替え ﾁｪｯｸ ");
  EXPECT_EQ(CheckBoxEntryText("表示", false), "表示の　切り替え ﾁｪｯｸ ﾅｼ ");

  // With the reader off, the button and check box texts become empty. A single space is passed
  // through unchanged, because it is not an empty string.
  StartLog(false);
  EXPECT_EQ(BlankWord(""), " 空欄 ");
  EXPECT_EQ(BlankWord(" "), " ");
  EXPECT_EQ(ButtonEntryText("登録"), "");
  EXPECT_EQ(CheckBoxEntryText("表示", true), "");
}

TEST(WordsTest, FocusEntryTexts) {
  EXPECT_EQ(EditEntryText("摘要", "昼食 "), "摘要の　文字入力 昼食 ");
  EXPECT_EQ(EditEntryText("摘要", ""), "摘要の　文字入力 ");
  EXPECT_EQ(PasswordEntryText("パスワード"), "パスワードの　文字入力");
  EXPECT_EQ(ListEntryText("科目", "食費"), "科目の　選択 食費");
}

}  // namespace
}  // namespace sf::test
