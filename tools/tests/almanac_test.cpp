// The almanac generator against published dates (National Astronomical
// Observatory of Japan's almanac for the terms and the equinoxes; the published
// old-calendar tables for New Years and leap months) and against the worked
// examples of Meeus' Astronomical Algorithms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/almanac/almanac.h"

namespace {

using namespace sf::almanac;

// One almanac for every test: building it is the expensive part.
const Almanac& Shipped() {
  static const Almanac almanac(1873, 2100);
  return almanac;
}

AlmanacDay DayOf(int date) { return Shipped().Day(date / 10000, date / 100 % 100, date % 100); }

std::string OldDate(int date) {
  const LunarDate l = DayOf(date).lunar;
  return (l.leap ? "閏" : "") + std::to_string(l.month) + "/" + std::to_string(l.day);
}

bool Has(const std::string& joined, const std::string& word) { return joined.find(word) != std::string::npos; }

TEST(AlmanacAstronomy, MatchesMeeusWorkedExamples) {
  // Example 49.a: the new moon of February 1977.
  EXPECT_NEAR(NewMoonInstant(-283), 2443192.65118, 1e-5);
  // Example 25.b: the sun's apparent longitude on 1992 October 13.0 TD,
  // 199°54'21.818" by the full theory; within one arc second.
  EXPECT_NEAR(SunApparentLongitude(2448908.5), 199.906060, 1.0 / 3600);
  // Day numbers: 1 January 2000 is JD 2451545, 1873-01-01 JD 2405160.
  EXPECT_EQ(DayNumber(2000, 1, 1), 2451545);
  EXPECT_EQ(DayNumber(1873, 1, 1), 2405160);
  EXPECT_EQ(DateNumberOf(DayNumber(2100, 12, 31)), 21001231);
}

TEST(AlmanacTerms, EquinoxesAndSolsticesFallOnThePublishedDays) {
  struct Case {
    int date;
    const char* term;
  };
  const std::vector<Case> cases = {
      {20230321, "春分"}, {20230621, "夏至"}, {20230923, "秋分"}, {20231222, "冬至"},
      {20240320, "春分"}, {20240621, "夏至"}, {20240922, "秋分"}, {20241221, "冬至"},
      {20250320, "春分"}, {20250621, "夏至"}, {20250923, "秋分"},
      {20251222, "冬至"},  // 00:03 JST: a minute's error would move it
      {19990321, "春分"}, {19990923, "秋分"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Has(DayOf(c.date).zassetsu, c.term)) << c.date << " " << DayOf(c.date).zassetsu;
    // ...and not on the day before or after.
    EXPECT_FALSE(Has(DayOf(c.date - 1).zassetsu, c.term)) << c.date - 1;
    EXPECT_FALSE(Has(DayOf(c.date + 1).zassetsu, c.term)) << c.date + 1;
  }
}

// 立春 of 2021 came at 23:59 JST on 3 February: 節分 on 2 February for the first
// time since 1897; 1984 had the last 節分 on 4 February.
TEST(AlmanacTerms, SetsubunIsTheDayBeforeRisshun) {
  for (int date : {20210202, 20250202, 20240203, 18970202, 19840204}) {
    EXPECT_TRUE(Has(DayOf(date).zassetsu, "節分")) << date;
    EXPECT_TRUE(Has(DayOf(date + 1).zassetsu, "立春")) << date + 1;
  }
  EXPECT_FALSE(Has(DayOf(20210203).zassetsu, "節分"));
}

TEST(AlmanacTerms, SeasonalDaysOf2024) {
  struct Case {
    int date;
    const char* word;
  };
  const std::vector<Case> cases = {
      {20240317, "彼岸入り"}, {20240323, "彼岸明け"}, {20240919, "彼岸入り"}, {20240925, "彼岸明け"},
      {20240501, "八十八夜"}, {20240610, "入梅"},     {20240701, "半夏生"},   {20240719, "土用入り"},
      {20240724, "土用丑の日"}, {20240805, "土用丑の日"}, {20240831, "二百十日"}, {20240910, "二百二十日"},
      {20240118, "土用入り"}, {20240416, "土用入り"}, {20241020, "土用入り"},
  };
  for (const Case& c : cases) EXPECT_TRUE(Has(DayOf(c.date).zassetsu, c.word)) << c.date << " " << c.word;
  // Each seasonal day once a year (彼岸 and 土用 twice and four times).
  struct Count {
    const char* word;
    int times;
  };
  for (const Count& c : std::vector<Count>{{"節分", 1}, {"八十八夜", 1}, {"入梅", 1}, {"半夏生", 1},
                                          {"二百十日", 1}, {"二百二十日", 1}, {"彼岸入り", 2},
                                          {"彼岸明け", 2}, {"社日", 2}, {"土用入り", 4}}) {
    int seen = 0;
    for (int d = DayNumber(2024, 1, 1); d <= DayNumber(2024, 12, 31); ++d) {
      const int date = DateNumberOf(d);
      if (Has(DayOf(date).zassetsu, c.word)) ++seen;
    }
    EXPECT_EQ(seen, c.times) << c.word;
  }
}

TEST(AlmanacOldCalendar, NewYearsAndLeapMonthsArePublishedOnes) {
  struct Case {
    int date;
    const char* old;
  };
  const std::vector<Case> cases = {
      {18730101, "12/3"},  // the Gregorian calendar began on 明治5年12月3日
      {20200125, "1/1"},   {20230122, "1/1"},   {20240210, "1/1"},   {20250129, "1/1"},
      {20260217, "1/1"},   {20141024, "閏9/1"}, {20170624, "閏5/1"},
      {20200523, "閏4/1"}, {20200522, "4/30"},  {20230322, "閏2/1"}, {20230321, "2/30"},
      {20250725, "閏6/1"}, {20250724, "6/30"},
      // Around 2033 the rules meet their ambiguity; the published choice is 閏11月.
      {20331222, "閏11/1"}, {20331122, "11/1"}, {20340120, "12/1"}, {20340219, "1/1"},
  };
  for (const Case& c : cases) EXPECT_EQ(OldDate(c.date), c.old) << c.date;
}

// Over the whole range: the old date moves on by one day or starts a month; a
// month has 29 or 30 days; each year has at most one leap month; New Year's
// day lies between 21 January and 20 February.
TEST(AlmanacOldCalendar, RunsWithoutGapsOverTheWholeRange) {
  LunarDate prev = Shipped().Lunar(DayNumber(1873, 1, 1));
  int monthLength = 0;
  int leapMonths = 0;
  for (int d = DayNumber(1873, 1, 2); d <= DayNumber(2100, 12, 31); ++d) {
    const LunarDate l = Shipped().Lunar(d);
    const int date = DateNumberOf(d);
    if (l.day == 1) {
      if (monthLength) EXPECT_TRUE(prev.day == 29 || prev.day == 30) << date;
      const int expected = l.leap ? prev.month : prev.month % 12 + 1;
      ASSERT_EQ(l.month, expected) << date;
      if (l.leap) ++leapMonths;
      if (l.month == 1 && !l.leap) {
        const int md = date % 10000;
        EXPECT_TRUE(md >= 121 && md <= 220) << date;
      }
      monthLength = 1;
    } else {
      ASSERT_EQ(l.day, prev.day + 1) << date;
      ASSERT_EQ(l.month, prev.month) << date;
      ASSERT_EQ(l.leap, prev.leap) << date;
    }
    prev = l;
  }
  // Seven leap months in nineteen years.
  EXPECT_NEAR(leapMonths, 228 * 7 / 19, 2);
}

TEST(AlmanacSigns, DaysAndYearsFollowTheSixtyCycle) {
  EXPECT_EQ(DayOf(20240101).eto, "甲子");
  EXPECT_EQ(DayOf(20000101).eto, "戊午");
  EXPECT_EQ(DayOf(20240301).eto, "甲子");  // sixty days later
  EXPECT_EQ(DayOf(20240229).eto, "癸亥");
  EXPECT_EQ(SexagenaryName(YearSexagenary(2024)), "甲辰");
  EXPECT_EQ(SexagenaryReading(YearSexagenary(2024)), "きのえたつ");
  EXPECT_EQ(SexagenaryName(YearSexagenary(1873)), "癸酉");
  EXPECT_EQ(SexagenaryName(YearSexagenary(1984)), "甲子");
  EXPECT_EQ(SexagenaryName(YearSexagenary(2100)), "庚申");
}

TEST(AlmanacSigns, RokuyoFollowsTheOldDate) {
  EXPECT_EQ(DayOf(20240101).rokuyo, "赤口");   // 旧11月20日
  EXPECT_EQ(DayOf(20240210).rokuyo, "先勝");   // 旧1月1日
  EXPECT_EQ(DayOf(20230322).rokuyo, "友引");   // 閏2月1日 counts as 2月
  EXPECT_EQ(Rokuyo(5, 5), "先負");
  EXPECT_EQ(Rokuyo(12, 30), "大安");
}

TEST(AlmanacSelectedDays, TenshaNichiOf2024) {
  std::vector<int> found;
  for (int d = DayNumber(2024, 1, 1); d <= DayNumber(2024, 12, 31); ++d) {
    const int date = DateNumberOf(d);
    if (Has(DayOf(date).senjitsu, "天赦日")) found.push_back(date);
  }
  EXPECT_EQ(found, (std::vector<int>{20240101, 20240315, 20240530, 20240729, 20240812, 20241011, 20241226}));
}

TEST(AlmanacSelectedDays, FollowTheTraditionalRules) {
  struct Case {
    int date;
    const char* word;
    bool expected;
  };
  const std::vector<Case> cases = {
      {20240101, "一粒万倍日", true},   // 子 day in the solar month from 大雪
      {20231231, "一粒万倍日", true},   // 亥 day, same month
      {20240112, "一粒万倍日", false},  // 亥 day, but 小寒 (6 January) began the next month
      {20240113, "一粒万倍日", true},   // 子 day of that month
      {20240105, "一粒万倍日", false},  // 辰
      {20240610, "不成就日", true},     // 旧5月5日
      {20240611, "不成就日", false},
      {20240701, "三隣亡", true},       // 寅 day in the month from 芒種
      {20240217, "八専", false},        // 辛亥, the day before
      {20240218, "八専", true},         // 壬子, the first day
      {20240219, "八専", false},        // 癸丑, a 間日
      {20240229, "八専", true},         // 癸亥, the last day
      {20240121, "十方暮", true},       // 甲申
      {20240131, "十方暮", false},      // 甲午
      {20240130, "天一天上", true},     // 癸巳
      {20240214, "天一天上", true},     // 戊申, the last day
      {20240215, "天一天上", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Has(DayOf(c.date).senjitsu, c.word), c.expected) << c.date << " " << c.word << " "
                                                                 << DayOf(c.date).senjitsu;
}

TEST(AlmanacFile, LinesFollowTheCalendarFormat) {
  const Almanac two(2024, 2025);
  const std::vector<std::string> lines = two.CalenderLines();
  ASSERT_EQ(lines.size(), 2u + 366u + 2u + 365u);
  EXPECT_EQ(lines[0], "[2024]");
  EXPECT_EQ(lines[1], "干支=甲辰(きのえたつ)");
  EXPECT_EQ(lines[2], "0101=,赤口,11,20,甲子,天赦日・一粒万倍日");
  EXPECT_EQ(lines[368], "[2025]");
  EXPECT_EQ(lines[369], "干支=乙巳(きのとみ)");
  // 2025-07-25 starts the leap sixth month.
  const std::string& july25 = lines[370 + DayNumber(2025, 7, 25) - DayNumber(2025, 1, 1)];
  EXPECT_EQ(july25.rfind("0725=,赤口,閏6,1,", 0), 0u) << july25;
  for (const std::string& line : lines) {
    if (line[0] == '[' || line.rfind("干支=", 0) == 0) continue;
    int commas = 0;
    for (char c : line) commas += c == ',';
    EXPECT_EQ(commas, 5) << line;
    EXPECT_EQ(line[4], '=') << line;
  }
}

TEST(AlmanacFile, RefusesYearsOutsideItsAstronomy) {
  EXPECT_THROW(Almanac(1700, 1800), std::out_of_range);
  EXPECT_THROW(Shipped().Day(2101, 1, 1), std::out_of_range);
}

}  // namespace
