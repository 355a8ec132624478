/*
 * Pins down the behaviour of 8-digit date numbers such as 20111005: conversion, calendar
 * arithmetic, captions, parsing and the periods of the views. Most tests are tables run by one
 * loop that prints the row's name or input on a mismatch. Two kinds of refusal are kept apart:
 * parsing answers 0 for text that gives no date, while conversion and arithmetic raise
 * ConversionError. Where the current day matters, SAIFUNA2_TODAY is set through EnvChanges or the
 * day is passed in.
 */
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"
#include "testsupport/temp_folder.h"

namespace sf {
namespace {

TEST(DateNumbers, ConvertBothWays) {
  EXPECT_EQ(DateToDateNumber(DateNumberToDate(20111005)), 20111005);
  EXPECT_EQ(DateToDateNumber(DateNumberToDate(20000229)), 20000229);
  // Not 8 digits: the zero date, 30 December 1899.
  EXPECT_EQ(DateNumberToDate(1234567), ZeroDate());
  EXPECT_EQ(DateNumberToDate(0), ZeroDate());
  // The zero date does not convert back to 0 but to its own calendar day, so a round trip from 0
  // does not end at 0.
  EXPECT_EQ(DateToDateNumber(ZeroDate()), 18991230);
  // Weekdays run from 1 for Sunday to 7 for Saturday, the numbering that the weekStart arguments
  // below use too.
  EXPECT_EQ(WeekdayNumber(DateNumberToDate(20110410)), 1);  // Sunday
  EXPECT_EQ(WeekdayNumber(DateNumberToDate(20110409)), 7);  // Saturday
}

TEST(DateNumbers, ImpossibleDateRaisesNamingTheNumber) {
  try {
    DateNumberToDate(20110230);
    FAIL() << "no error for 20110230";
  } catch (const ConversionError& e) {
    // The whole message is compared, so a change of its wording has to be made here as well.
    EXPECT_EQ(std::string(e.what()), "20110230 は正しい日付ではありません");
  }
  // In turn: month 13, month 0, day 0, 29 February of a century year that is no leap year, and a
  // negative number. The last one raises although the positive 1234567 yields the zero date.
  for (DateNumber bad : {20111301, 20110100, 20110001, 21000229, -1234567}) {
    EXPECT_THROW(DateNumberToDate(bad), ConversionError) << bad;
  }
  // Year and month could be cut from the digits alone, but these functions must check the whole
  // date first.
  EXPECT_THROW(DateNumberYear(20110230), ConversionError);
  EXPECT_THROW(DateNumberMonth(20110230), ConversionError);
  EXPECT_THROW(AddDays(20110230, 1), ConversionError);
}

// The calls sit in the table itself, so got is already computed when the loop starts; a call that
// raises ends the test before a single row is compared.
struct ArithmeticCase {
  const char* name;
  DateNumber got;
  DateNumber expected;
};

// A period's end is the day before the same day one period later: one month from 20110415 ends on
// 20110514. Month steps clamp to the last day of the target month, and DayDifference counts from
// its first argument to its second, hence -4 when the second is earlier.
TEST(DateNumbers, Arithmetic) {
  const ArithmeticCase cases[] = {
      {"next day over the year end", AddDays(20111231, 1), 20120101},
      {"day before 1 March of a leap year", AddDays(20120301, -1), 20120229},
      {"day before 1 March of a common year", AddDays(20110301, -1), 20110228},
      {"month end clamps", AddMonths(20110131, 1), 20110228},
      {"month end clamps to 29 in a leap year", AddMonths(20120131, 1), 20120229},
      {"months backwards", AddMonths(20110331, -1), 20110228},
      {"months over the year", AddMonths(20111115, 3), 20120215},
      {"29 February plus a year", AddYears(20120229, 1), 20130228},
      {"29 February plus four years", AddYears(20120229, 4), 20160229},
      {"year period from April", MonthsPeriodEnd(20110401, 12), 20120331},
      {"one month from the 15th", MonthsPeriodEnd(20110415, 1), 20110514},
      {"one month of February in a leap year", MonthsPeriodEnd(20120201, 1), 20120229},
      {"years period", YearsPeriodEnd(20110401, 1), 20120331},
      {"year month", YearMonthOf(20110405), 201104},
      {"year", DateNumberYear(20110405), 2011},
      {"month", DateNumberMonth(20110405), 4},
      {"days of a common year", DayDifference(20110101, 20120101), 365},
      {"days of a leap year", DayDifference(20120101, 20130101), 366},
      {"earlier b is negative", DayDifference(20110405, 20110401), -4},
  };
  for (const ArithmeticCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(DateNumbers, DaysInMonth) {
  EXPECT_EQ(DaysInMonthOf(DateNumberToDate(20120210)), 29);
  EXPECT_EQ(DaysInMonthOf(DateNumberToDate(20110210)), 28);
  // 2100 is divisible by 100 but not by 400 and has no leap day; 2000 is divisible by 400 and has
  // one.
  EXPECT_EQ(DaysInMonthOf(DateNumberToDate(21000201)), 28);
  EXPECT_EQ(DaysInMonthOf(DateNumberToDate(20000201)), 29);
  EXPECT_EQ(DaysInMonthOf(DateNumberToDate(20110430)), 30);
}

struct TextCase {
  const char* name;
  std::string got;
  std::string expected;
};

TEST(DateCaptions, Styles) {
  // The 年月日 styles pad month and day with a blank to two places, the slash style does not. Weeks
  // of the month are blocks of seven days from the 1st, whatever the weekday: the 7th is still
  // week 1, the 8th starts week 2, and the 29th to 31st fall in week 5.
  const TextCase cases[] = {
      {"year month day", DateCaption(20110405, "年月日"), "2011年 4月 5日"},
      {"month day", DateCaption(20110405, "月日"), " 4月 5日"},
      {"slashes", DateCaption(20110405, "/"), "2011/4/5"},
      {"year month", DateCaption(20110405, "年月"), "2011年 4月"},
      {"two-digit month and day", DateCaption(20111231, "年月日"), "2011年12月31日"},
      {"zero is empty", DateCaption(0, "年月日"), ""},
      {"zero with year month", DateCaption(0, "年月"), ""},
      {"unknown style", DateCaption(20110405, "曜日"), ""},
      {"year month cuts by position", DateCaption(20110230, "年月"), "2011年 2月"},
      {"month caption", MonthCaption(20111005), "2011年10月"},
      {"short date", ShortDateText(20110405), "4/5"},
      {"weekday", WeekdayName(20110405), "火"},
      {"weekday Sunday", WeekdayName(20110410), "日"},
      {"weekday of an impossible date", WeekdayName(20110230), ""},
      {"weekday of a short number", WeekdayName(2011045), ""},
      {"week 1", WeekOfMonthCaption(20110401), "1週目 "},
      {"week 1 last day", WeekOfMonthCaption(20110407), "1週目 "},
      {"week 2", WeekOfMonthCaption(20110408), "2週目 "},
      {"week 5", WeekOfMonthCaption(20110529), "5週目 "},
      {"week 5 of 31", WeekOfMonthCaption(20110531), "5週目 "},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
  // Unlike the 年月 style, which accepts 20110230 above, the styles that show a day need a real
  // date.
  EXPECT_THROW(DateCaption(20110230, "年月日"), ConversionError);
  EXPECT_THROW(DateCaption(20110230, "/"), ConversionError);
}

TEST(DateCaptions, SpokenDate) {
  // The input is month/day with the weekday in brackets; the flag drops the weekday, and short
  // months and days get a leading blank.
  const TextCase cases[] = {
      {"full", SpokenDate("12/31(土)", false), "12月31日 土曜"},
      {"simple reading", SpokenDate("12/31(土)", true), "12月31日"},
      {"one-digit month and day", SpokenDate("4/5(火)", false), " 4月 5日 火曜"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(DateCaptions, Amounts) {
  // The flag matters only for zero. INT64_MIN is there because its magnitude is one more than
  // INT64_MAX, so simply negating it would overflow. ZeroPad's width counts digits without the
  // sign: -5 at width 8 gives nine characters.
  const TextCase cases[] = {
      {"thousands", AmountText(1234567, false), "1,234,567"},
      {"negative", AmountText(-5000, false), "-5,000"},
      {"three digits", AmountText(999, true), "999"},
      {"just a thousand", AmountText(-1000, true), "-1,000"},
      {"zero hidden", AmountText(0, false), ""},
      {"zero shown", AmountText(0, true), "0"},
      {"smallest amount", AmountText(INT64_MIN, true), "-9,223,372,036,854,775,808"},
      {"whole zero shown", WholeAmountText(0, true), "0"},
      {"whole zero hidden", WholeAmountText(0, false), ""},
      {"whole", WholeAmountText(-123456, false), "-123,456"},
      {"pad2", Pad2(4), " 4"},
      {"pad2 two digits", Pad2(12), "12"},
      {"zpad", ZeroPad(405, 4), "0405"},
      {"zpad negative", ZeroPad(-5, 8), "-00000005"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// An expected value of 0 means that the text gives no date.
struct ParseCase {
  const char* text;
  DateNumber expected;
};

TEST(DateParsing, ParseDateText) {
  // Text without separators must have exactly 8 digits, so 7 and 9 are refused. The lowest year
  // accepted is 1801, and days are checked against the real calendar, leap years included.
  const ParseCase cases[] = {
      {"2011/4/5", 20110405},
      {"2011年4月5日", 20110405},
      {"2011-04-05", 20110405},
      {"20110405", 20110405},
      {"2011/ 4/ 5", 20110405},
      {"2011年4月5", 20110405},       // the day needs no closing separator
      {"2011/4/5日以降です", 20110405},  // the walk stops after the day
      {"2011/4", 0},
      {"12345/1/1", 0},
      {"2011/2/29", 0},
      {"2012/2/29", 20120229},
      {"1800/1/1", 0},
      {"1801/1/1", 18010101},
      {"2011/13/1", 0},
      {"2011/4/31", 0},
      {"2011/0/1", 0},
      {"2011/4/0", 0},
      {"/4/5", 0},
      {"2011//5", 0},
      {"", 0},
      {"あいう", 0},
      {"2011045", 0},
      {"201104051", 0},
      {"20110230", 0},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(ParseDateText(c.text), c.expected) << c.text;
}

TEST(DateParsing, ParseTypedDate) {
  // Short input takes its year from this day, and its last two digits are the day: "405" becomes
  // 20110405. "229" gives 0 because 2011 has no 29 February, while a full date such as "20120229"
  // keeps its own year.
  const DateNumber today = 20110615;
  const ParseCase cases[] = {
      {"405", 20110405}, {"1231", 20111231}, {"101", 20110101},  {"100", 0},
      {"1232", 0},       {"", 0},            {"230", 0},         {"0405", 20110405},
      {"431", 0},        {"229", 0},         {"1131", 0},
      {"99", 0},         {"2011/4/5", 20110405}, {"20120229", 20120229}, {"12345", 0},
      {"4/5", 0},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(ParseTypedDate(c.text, today), c.expected) << c.text;
}

TEST(DateParsing, ParseTypedDateUsesToday) {
  test::EnvChanges env;
  env.Set("SAIFUNA2_TODAY", "20300101");
  // With no day passed, the year comes from Today(), here 2030 from the variable.
  EXPECT_EQ(ParseTypedDate("405"), 20300405);
  env.Unset("SAIFUNA2_TODAY");
  EXPECT_EQ(ParseTypedDate("229", 20120615), 20120229);  // a real day in a leap year
}

TEST(DateNumbers, RealDates) {
  // The two ends of the range are included: 10000101 and 99991231 are the first and last numbers
  // with 8 digits.
  for (DateNumber d : {20110405, 20120229, 10000101, 99991231}) EXPECT_TRUE(IsRealDate(d)) << d;
  for (DateNumber d : {0, 123, 20110230, 20110431, 20111301, 100000101, 9991231, -20110405})
    EXPECT_FALSE(IsRealDate(d)) << d;
}

// The arithmetic never leaves the 8-digit date numbers and never counts from
// the zero date of 1899; periods that reach an edge are cut there.
TEST(DateNumbers, Edges) {
  struct Step {
    const char* name;
    // A function pointer rather than a computed result, so that the call happens inside
    // EXPECT_THROW and not while the table is built.
    DateNumber (*op)(DateNumber, int);
    DateNumber from;
    int by;
  };
  // Both a result outside the range and a start outside it are refused. The last row shows the
  // second: the day before 1 January 10000 would be 99991231, yet the nine-digit start already
  // raises.
  const Step refused[] = {
      {"day after the last", AddDays, 99991231, 1},
      {"day before the first", AddDays, 10000101, -1},
      {"month after the last", AddMonths, 99991201, 1},
      {"year after the last", AddYears, 99990101, 1},
      {"year before the first", AddYears, 10001231, -1},
      {"no date to count from", AddDays, 0, 1},
      {"a short number", AddMonths, 1231, 1},
      {"a nine-digit number", AddDays, 100000101, -1},
  };
  for (const Step& s : refused) EXPECT_THROW(s.op(s.from, s.by), ConversionError) << s.name;

  EXPECT_EQ(AddDays(99991230, 1), 99991231);
  // The following month would begin in the year 10000, which AddMonths refuses; a period's end
  // must still come out as the last valid day.
  EXPECT_EQ(MonthsPeriodEnd(99991201, 1), 99991231);
  EXPECT_EQ(MonthsPeriodEnd(99990401, 12), 99991231);
  EXPECT_EQ(YearsPeriodEnd(99990101, 1), 99991231);
  EXPECT_EQ(PeriodOf(kViewWeek, 99991231, 1, 1), (Period{99991226, 99991231}));  // a Friday
  // The Sunday that opens this week lies in the year 999, so the period starts at 10000101 and
  // ends on Saturday the 4th.
  EXPECT_EQ(PeriodOf(kViewWeek, 10000101, 1, 1), (Period{10000101, 10000104}));  // a Wednesday
  EXPECT_EQ(PeriodOf(kViewMonth, 99991215, 1, 1), (Period{99991201, 99991231}));
  // A year from April 9999 would run to March 10000 and is cut at 31 December.
  EXPECT_EQ(PeriodOf(kViewYear, 99990615, 1, 4), (Period{99990401, 99991231}));
  EXPECT_THROW(DateToDateNumber(DateNumberToDate(99991231) + std::chrono::days{1}), ConversionError);
}

// The result is the nearest day with the weekStart number, on or before the given one: Sunday
// 20110410 with weeks from Monday goes back six days to 20110404, while a Monday stays where it
// is.
TEST(Periods, WeekStart) {
  struct Case {
    DateNumber n;
    int weekStart;
    DateNumber expected;
  } cases[] = {
      {20110410, 2, 20110404},  // Sunday, weeks from Monday
      {20110411, 2, 20110411},  // Monday itself
      {20110410, 1, 20110410},
      {20110409, 1, 20110403},  // Saturday, weeks from Sunday
      {20110409, 7, 20110409},
      {20110410, 7, 20110409},
      {20120101, 2, 20111226},  // over the year end
  };
  for (const Case& c : cases)
    EXPECT_EQ(WeekStartOf(c.n, c.weekStart), c.expected) << c.n << " start " << c.weekStart;
}

// A year period starts in the calendar year of the given date, even when the date lies before
// firstMonth: 20110210 with April gives 20110401 to 20120331, which does not contain the date. An
// unknown kind gives {0, 0} and does not raise.
TEST(Periods, PeriodOf) {
  struct Case {
    const char* name;
    int kind;
    // weekStart and firstMonth are passed for each kind; rows that do not depend on them simply
    // carry 1.
    DateNumber n;
    int weekStart;
    int firstMonth;
    Period expected;
  } cases[] = {
      {"day", kViewDay, 20110405, 1, 1, {20110405, 20110405}},
      {"week from Monday", kViewWeek, 20110410, 2, 1, {20110404, 20110410}},
      {"week over the year end", kViewWeek, 20111231, 1, 1, {20111225, 20111231}},
      {"month of 31 days", kViewMonth, 20110131, 1, 1, {20110101, 20110131}},
      {"February of a leap year", kViewMonth, 20120215, 1, 1, {20120201, 20120229}},
      {"February of a common year", kViewMonth, 20110215, 1, 1, {20110201, 20110228}},
      {"calendar year", kViewYear, 20110815, 1, 1, {20110101, 20111231}},
      {"year from April, date before April", kViewYear, 20110210, 1, 4, {20110401, 20120331}},
      {"year from April", kViewYear, 20110815, 1, 4, {20110401, 20120331}},
      {"year from March over a leap day", kViewYear, 20120229, 1, 3, {20120301, 20130228}},
      {"year from December", kViewYear, 20110105, 1, 12, {20111201, 20121130}},
      {"unknown view", 5, 20110405, 1, 1, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PeriodOf(c.kind, c.n, c.weekStart, c.firstMonth), c.expected) << c.name;
}

TEST(DateNumbers, TodayFollowsTheFixedDay) {
  test::EnvChanges env;
  env.Set("SAIFUNA2_TODAY", "20120229");
  EXPECT_EQ(Today(), 20120229);
  // Not a real date: the clock is used instead.
  env.Set("SAIFUNA2_TODAY", "20110230");
  EXPECT_NE(Today(), 20110230);
  env.Unset("SAIFUNA2_TODAY");
  EXPECT_NO_THROW(DateNumberToDate(Today()));
  // A lower bound is all that can be asked of the real clock; it still catches a zero date or a
  // clock read as 1970.
  EXPECT_GT(Today(), 20200101);
}

}  // namespace
}  // namespace sf
