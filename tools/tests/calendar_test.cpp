// The calendar's reader, its month grid readings and texts, and the
// generator's output read back by the same reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "testsupport/temp_folder.h"
#include "tools/almanac/almanac.h"
#include "tools/calendar.h"

namespace fs = std::filesystem;

namespace {

using sf::CalendarDay;
using sf::CalendarFile;

// UTF-8 lines to the file's CP932 bytes, CR LF between them.
std::string Bytes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += sf::ToCp932(line) + "\r\n";
  return out;
}

std::vector<int> Dates(const std::vector<CalendarDay>& days) {
  std::vector<int> out;
  for (const CalendarDay& d : days) out.push_back(d.date);
  return out;
}

TEST(CalendarFileTest, ListsYearsWithTheirSignsInFileOrder) {
  const CalendarFile f = CalendarFile::FromBytes(Bytes({
      "[2011]", "干支=  辛卯(かのとう)　", "0101=,先勝,11,27,丙午,",
      "[2010]", "何でも=庚寅",                    // any text before "="
      "[2012]",                                   // header alone at the end
      "[ 20 13 ]", "干支=癸巳",                   // the digits make the year
  }));
  ASSERT_EQ(f.Years().size(), 4u);
  EXPECT_EQ(f.Years()[0].year, 2011);
  EXPECT_EQ(f.Years()[0].sign, "辛卯(かのとう)");  // blanks trimmed
  EXPECT_EQ(f.Years()[1].year, 2010);
  EXPECT_EQ(f.Years()[1].sign, "庚寅");
  EXPECT_EQ(f.Years()[2].sign, "");
  EXPECT_EQ(f.Years()[3].year, 2013);
  // The days are found only under the exact header "[2013]".
  EXPECT_TRUE(f.DaysOf(2013).empty());
  EXPECT_TRUE(f.DaysOf(2012).empty());
  EXPECT_EQ(sf::YearIndexFor(f.Years(), 2010), 1);
  EXPECT_EQ(sf::YearIndexFor(f.Years(), 1999), 0);  // absent: the first year
}

TEST(CalendarFileTest, ReadsDayFieldsAndSkipsDamagedLines) {
  std::string bytes = Bytes({
      "[2011]",
      "干支=辛卯",
      "0101=  元日,先勝,11,27,丙午,一粒万倍日  ",
      "0102 先負 11 28",                 // no "="
      "0103=,仏滅,11,29,戊申",           // five fields
      "0230=,大安,1,28,乙亥,",           // no such date
      "xx04=,赤口,12,1,己酉,",           // no month
      "0106=,先勝,閏12,3,辛亥,三隣亡",
  });
  bytes += "0107=,\x81\x20,12,4,\xff\xfe,\r\n";  // not Shift-JIS
  bytes += Bytes({"0108=,友引,12,5,癸丑,", "", "0109=,先負,12,6,甲寅,", "[2012]", "干支=壬辰"});
  const CalendarFile f = CalendarFile::FromBytes(bytes);
  const std::vector<CalendarDay> days = f.DaysOf(2011);
  // The empty line ends the year: 0109 is not read.
  ASSERT_EQ(Dates(days), (std::vector<int>{20110101, 20110106, 20110108}));
  EXPECT_EQ(days[0].zassetsu, "元日");
  EXPECT_EQ(days[0].rokuyo, "先勝");
  EXPECT_EQ(days[0].kyureki, "11月27日");
  EXPECT_EQ(days[0].eto, "丙午");
  EXPECT_EQ(days[0].senjitsu, "一粒万倍日");
  EXPECT_EQ(days[1].kyureki, "閏12月3日");
  EXPECT_EQ(days[1].senjitsu, "三隣亡");
  EXPECT_TRUE(f.DaysOf(2012).empty());
}

TEST(CalendarFileTest, MonthStopsAtTheFirstDayOfALaterMonth) {
  const CalendarFile f = CalendarFile::FromBytes(Bytes({
      "[2011]", "干支=辛卯", "0131=,a,1,1,甲子,", "0201=,b,1,2,乙丑,", "0115=,c,1,3,丙寅,",
  }));
  const auto days = f.DaysOf(2011);
  EXPECT_EQ(Dates(sf::MonthDays(days, 1)), (std::vector<int>{20110131}));
  EXPECT_EQ(Dates(sf::MonthDays(days, 2)), (std::vector<int>{20110201}));
  EXPECT_TRUE(sf::MonthDays(days, 3).empty());
}

TEST(CalendarFileTest, MissingFileRaises) {
  sf::test::TempFolder dir;
  EXPECT_ANY_THROW(CalendarFile::Read(dir.path() / "Calender.txt"));
}

class CalendarGridTest : public ::testing::Test {
 protected:
  // 2011-04-01 is a Friday, 04-02 a Saturday.
  std::vector<CalendarDay> rows = {
      {20110401, 4, 1, "", "先負", "2月28日", "己巳", ""},
      {20110402, 4, 2, "八十八夜", "仏滅", "2月29日", "庚午", "天一天上"},
  };
};

TEST_F(CalendarGridTest, CellsAreReadValueFirstOrByTheirReadingName) {
  const sf::GridDescription g = sf::CalendarGrid(rows);
  struct Case {
    int col, row;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{0, 1, "1日"},
                                         {1, 1, "金曜"},
                                         {2, 2, "ざっせつ 八十八夜"},
                                         {3, 1, "六曜 先負"},
                                         {4, 1, "旧暦 2月28日"},
                                         {5, 1, "えと 己巳"},
                                         {6, 2, "せんじつ 天一天上"}}) {
    EXPECT_EQ(sf::ReadCell(g, c.col, c.row), c.text) << c.col << "," << c.row;
  }
  // A blank cell read alone says so (the log speech backend runs the second reader).
  EXPECT_EQ(sf::ReadCell(g, 2, 1).rfind("ざっせつ ", 0), 0u);
  EXPECT_GT(sf::ReadCell(g, 2, 1).size(), std::string("ざっせつ ").size());

  // Words the voice misreads are said in kana; the screen keeps the kanji.
  const std::vector<CalendarDay> misread = {{20111207, 12, 7, "大雪", "先勝", "11月13日", "甲子", "十方暮・天赦日"}};
  const sf::GridDescription m = sf::CalendarGrid(misread);
  EXPECT_EQ(sf::ReadCell(m, 2, 1), "ざっせつ たいせつ");
  EXPECT_EQ(sf::ReadCell(m, 6, 1), "せんじつ じっぽうぐれ・天赦日");
  EXPECT_EQ(sf::CalendarCell(misread[0], 2), "大雪");
}

TEST_F(CalendarGridTest, MovesReadRowsAndEdges) {
  const sf::GridDescription g = sf::CalendarGrid(rows);
  // Down from row 1 column 2: the new row from column 2, empty cells left out.
  EXPECT_EQ(sf::GridUpDown(g, 1, 2, true).text, " ざっせつ 八十八夜 六曜 仏滅 旧暦 2月29日 えと 庚午 せんじつ 天一天上");
  EXPECT_EQ(sf::GridUpDown(g, 2, 5, true).text, "ｼﾀﾊｼ  えと 庚午 せんじつ 天一天上");
  EXPECT_EQ(sf::GridUpDown(g, 1, 0, false).text, "ｳｴﾊｼ  1日 金曜 六曜 先負 旧暦 2月28日 えと 己巳");
  EXPECT_EQ(sf::GridLeftRight(g, 1, 0, false).text, "ﾋﾀﾞﾘﾊｼ 1日");
  EXPECT_EQ(sf::GridLeftRight(g, 2, 6, true).text, "ﾐｷﾞﾊｼ せんじつ 天一天上");
  EXPECT_EQ(sf::GridLeftRight(g, 1, 0, true).text, "金曜");
  EXPECT_EQ(sf::CalendarHomeText(rows, 1), "ﾋﾀﾞﾘﾊｼ 1");
  EXPECT_EQ(sf::CalendarHomeText(rows, 2), "ﾋﾀﾞﾘﾊｼ 日 2");
  EXPECT_EQ(sf::CalendarCtrlHomeText(rows), "ﾋﾀﾞﾘﾊｼ 1");
  EXPECT_EQ(sf::CalendarEndText(rows, 2), "ﾐｷﾞﾊｼ せんじつ 天一天上");
  EXPECT_EQ(sf::CalendarEndText(rows, 1), "ﾐｷﾞﾊｼ せんじつ ");
  EXPECT_EQ(sf::CalendarRowText(rows, 1), " 1日 金曜 六曜 先負 旧暦 2月28日 えと 己巳");
}

TEST_F(CalendarGridTest, TextsOfTheWindow) {
  EXPECT_EQ(sf::YearEntryText(true, "2011年"), "カレンダー 年の　選択 2011年");
  EXPECT_EQ(sf::YearEntryText(false, "2011年"), " 年の　選択 2011年");
  EXPECT_EQ(sf::SignEntryText("辛卯"), "えと 辛卯");
  EXPECT_EQ(sf::MonthEntryText("4月"), "月の　選択 4月");
  EXPECT_EQ(sf::GridEntryText("4月"), "4月の こよみ");
  EXPECT_EQ(sf::CalendarCopyText(rows),
            "日 曜 雑節 六曜 旧暦 干支 選日\r\n"
            "1 金  先負 2月28日 己巳 \r\n"
            "2 土 八十八夜 仏滅 2月29日 庚午 天一天上");
}

// The generator's output, through the window's own reader.
TEST(CalendarFileTest, ReadsTheGeneratedAlmanac) {
  const sf::almanac::Almanac almanac(2023, 2024);
  const CalendarFile f = CalendarFile::FromBytes(Bytes(almanac.CalenderLines()));
  ASSERT_EQ(f.Years().size(), 2u);
  EXPECT_EQ(f.Years()[1].sign, "甲辰(きのえたつ)");
  const auto days2023 = f.DaysOf(2023);
  const auto days2024 = f.DaysOf(2024);
  EXPECT_EQ(days2023.size(), 365u);
  EXPECT_EQ(days2024.size(), 366u);
  const auto march = sf::MonthDays(days2023, 3);
  ASSERT_EQ(march.size(), 31u);
  EXPECT_EQ(march[21].kyureki, "閏2月1日");
  EXPECT_EQ(march[20].zassetsu.rfind("春分", 0), 0u);  // with 社日 that year
  const auto feb = sf::MonthDays(days2024, 2);
  EXPECT_EQ(feb.size(), 29u);
  EXPECT_EQ(feb[9].kyureki, "1月1日");
  EXPECT_EQ(feb[2].zassetsu, "節分");
}

// The shipped file covers every year from 1873 to 2100, each day present.
TEST(CalendarFileTest, ShippedAlmanacCoversItsYears) {
  const fs::path shipped = fs::path(SF_CALENDER_BUILT);
  ASSERT_TRUE(fs::exists(shipped)) << shipped;
  const CalendarFile f = CalendarFile::Read(shipped);
  ASSERT_EQ(f.Years().size(), 2100u - 1873u + 1u);
  EXPECT_EQ(f.Years().front().year, 1873);
  EXPECT_EQ(f.Years().back().year, 2100);
  for (int year : {1873, 1900, 2033, 2100}) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    EXPECT_EQ(f.DaysOf(year).size(), leap ? 366u : 365u) << year;
  }
  EXPECT_EQ(sf::MonthDays(f.DaysOf(2033), 12)[21].kyureki, "閏11月1日");
}

TEST(MyCalendarFileTest, TemplateIsMadeOnceAndAnyCaseIsFound) {
  sf::test::TempFolder dir;
  const fs::path made = sf::EnsureMyCalendarFile(dir.path());
  EXPECT_EQ(made.filename(), "mycalender.txt");
  const auto lines = sf::ReadCp932Lines(made);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "*マイカレンダーは日間表示の時のみ動作します。");
  EXPECT_EQ(lines[8], "この説明文の次の行から入力してください(説明文は消去してもかまいません)");
  EXPECT_NE(sf::ReadFileBytes(made).find("\r\n"), std::string::npos);
  // A user's own file is never replaced, whatever the letter case of its name.
  fs::remove(made);
  sf::WriteCp932Lines(dir.path() / "MyCalender.TXT", {"[共通]", "0101=元日", "[END]"});
  EXPECT_EQ(sf::EnsureMyCalendarFile(dir.path()).filename(), "MyCalender.TXT");
  EXPECT_EQ(sf::ReadCp932Lines(dir.path() / "MyCalender.TXT").size(), 3u);
  EXPECT_FALSE(fs::exists(dir.path() / "mycalender.txt"));
}

TEST(MyCalendarFileTest, UnwritableFolderRaises) {
  EXPECT_ANY_THROW(sf::EnsureMyCalendarFile("/nonexistent-folder/sub"));
}

}  // namespace
