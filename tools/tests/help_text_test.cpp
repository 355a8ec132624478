// Reading the help file into sections, and what the viewer says for the grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/codepage.h"
#include "tools/help_text.h"

namespace sf {
namespace {

// Turns UTF-8 literals into the line list that ParseHelp takes, so no file and no CP932 conversion
// is involved. The book that comes back keeps main sections and sub-sections in two lists, each
// sub-section pointing to its main one by index. A grid row is one sub-section: column 0 stands
// for its main section, column 1 for itself. The speech functions need only the book, rows and
// columns, so they are tested here without a window.
HelpBook Parse(std::initializer_list<const char*> lines) {
  std::vector<std::string> v;
  for (const char* l : lines) v.emplace_back(l);
  return ParseHelp(v);
}

TEST(HelpParse, SectionsTextsAndDroppedLines) {
  const HelpBook b = Parse({
      "■この行は題名なので読まない",
      "前置きの行（見出しの前なので捨てる）",
      "■　起動 ",
      "起動の説明1",
      "",
      "起動の説明2",
      "●編集者向けのメモ",
      "◆ 初めての起動",
      "出納ファイルを作ります",
      "◆パスワード",
      "パスワードの説明",
      "■帳簿の操作",
      "◆移動",
      "矢印キー",
  });
  // Three lines begin with ■, but the first line of the file is the title and is dropped whatever
  // its mark.
  ASSERT_EQ(b.mains.size(), 2u);
  EXPECT_EQ(b.mains[0].name, "起動");  // trimmed, also of the ideographic space
  EXPECT_EQ(b.mains[0].text, "起動の説明1\n起動の説明2");  // blank and ● lines gone
  EXPECT_EQ(b.mains[1].name, "帳簿の操作");
  EXPECT_EQ(b.mains[1].text, "");
  // Rows count sub-sections: two under 起動 and one under 帳簿の操作.
  ASSERT_EQ(b.RowCount(), 3);
  EXPECT_EQ(b.SubName(0), " 初めての起動");  // sub names keep their blanks
  EXPECT_EQ(b.MainName(0), "起動");
  EXPECT_EQ(b.MainName(2), "帳簿の操作");
  EXPECT_EQ(b.CellText(1, 1), "パスワードの説明");
  EXPECT_EQ(b.CellText(2, 0), "");  // the main section of row 2 has no own text
  EXPECT_EQ(b.CellText(0, 0), b.mains[0].text);
  EXPECT_EQ(b.FirstText(), b.mains[0].text);
  // A row past the last one, here 5 where 2 is the last, gives an empty text.
  EXPECT_EQ(b.CellText(5, 0), "");
}

TEST(HelpParse, MainSectionsOnlyGiveNoRows) {
  const HelpBook b = Parse({"題名", "■一つ目", "本文1", "■二つ目", "本文2"});
  // Without sub-sections there are no rows, yet the first main section still supplies the text and
  // the opening words.
  EXPECT_EQ(b.RowCount(), 0);
  EXPECT_EQ(b.FirstText(), "本文1");
  EXPECT_EQ(HelpOpeningText(b), "ヘルプ 大目次　一つ目");
}

TEST(HelpParse, SubSectionBeforeAnyMainBelongsToNone) {
  const HelpBook b = Parse({"題名", "◆迷子", "本文", "■本体"});
  ASSERT_EQ(b.RowCount(), 1);
  // -1 marks a sub-section without a main one; the ■ line that follows does not adopt it.
  EXPECT_EQ(b.subs[0].mainIndex, -1);
  EXPECT_EQ(b.MainName(0), "");
  EXPECT_EQ(b.CellText(0, 1), "本文");
}

TEST(HelpParse, EmptyFile) {
  EXPECT_EQ(ParseHelp({}).mains.size(), 0u);
  EXPECT_EQ(HelpOpeningText(ParseHelp({})), "ヘルプ 大目次　");
}

// Rows 0 and 1 share the main section 起動 and row 2 is under 移動, so a move can stay within a main
// section or cross into another.
class HelpSpeech : public ::testing::Test {
 protected:
  HelpBook b = Parse({"題名", "■起動", "◆最初", "a", "◆パスワード", "b", "■移動", "◆矢印", "c"});
};

TEST_F(HelpSpeech, RowAndColumnMoves) {
  struct Case {
    const char* name;
    std::string got;
    std::string want;
  };
  // A row change takes the old row, the new row and the column. In column 1, going from 0 to 1
  // stays in 起動 and says the sub name alone, while 1 to 2 says the new main name first. Column
  // moves put a plain space after the caption where the other texts have an ideographic one.
  const Case cases[] = {
      {"opening", HelpOpeningText(b), "ヘルプ 大目次　起動"},
      {"entering column 0", HelpGridEntryText(b, 1, 0), "大目次　起動"},
      {"entering column 1", HelpGridEntryText(b, 1, 1), "小目次　パスワード"},
      {"row change in column 0", HelpRowChangeText(b, 0, 1, 0), "大目次　起動"},
      {"same main section: sub name alone", HelpRowChangeText(b, 0, 1, 1), "パスワード"},
      {"into the next main section", HelpRowChangeText(b, 1, 2, 1), "大目次　移動 矢印"},
      {"back into the previous one", HelpRowChangeText(b, 2, 1, 1), "大目次　起動 パスワード"},
      {"up at the first row", HelpRowEdgeText(b, 0, 1, false), "ｳｴﾊｼ 小目次　最初"},
      {"down at the last row", HelpRowEdgeText(b, 2, 0, true), "ｼﾀﾊｼ 大目次　移動"},
      {"right to column 1", HelpColumnMoveText(b, 1, 0, true), "小目次 パスワード"},
      {"right at column 1", HelpColumnMoveText(b, 1, 1, true), "ﾐｷﾞﾊｼ 小目次 パスワード"},
      {"left to column 0", HelpColumnMoveText(b, 2, 1, false), "大目次 移動"},
      {"left at column 0", HelpColumnMoveText(b, 2, 0, false), "ﾋﾀﾞﾘﾊｼ 大目次 移動"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(HelpFile, MissingMessageNamesTheBaseName) {
  EXPECT_EQ(HelpMissingMessage(), "ヘルプファイル(sf2help)がありません");
}

// The help text that ships with the program: every line has a CP932 form, it
// has main and sub-sections, and no section is left without text.
TEST(HelpFile, ShippedTextIsWhole) {
  const std::filesystem::path source = SF_HELP_SOURCE;
  const std::string utf8 = ReadFileBytes(source);
  EXPECT_TRUE(IsCp932Text(utf8)) << FirstNonCp932Char(utf8);
  const HelpBook b = ParseHelp(SplitLines(utf8));
  // Lower bounds, so the help text can grow without a change here.
  EXPECT_GE(b.mains.size(), 4u);
  EXPECT_GE(b.RowCount(), 10);
  for (const auto& m : b.mains) EXPECT_FALSE(m.name.empty());
  for (const auto& s : b.subs) {
    // Fails on -1, a sub-section placed before the first ■ line.
    EXPECT_GE(s.mainIndex, 0) << s.name;
    // Only sub-sections must have text; a main section may consist of its sub-sections alone.
    EXPECT_FALSE(s.text.empty()) << s.name;
  }
  // The build writes the same text in CP932 into the share folder.
  const std::filesystem::path built = SF_HELP_BUILT;
  ASSERT_TRUE(std::filesystem::exists(built));
  const HelpBook fromBuilt = ReadHelpFile(built);
  // The two copies are compared by row count and first text, not section by section.
  EXPECT_EQ(fromBuilt.RowCount(), b.RowCount());
  EXPECT_EQ(fromBuilt.FirstText(), b.FirstText());
}

}  // namespace
}  // namespace sf
