#pragma once
// Date numbers (yyyymmdd as a signed 32-bit integer, 0 = no date) and the periods
// built from them. Numeric order is date order, so SQL compares date numbers
// directly. Everything here is a pure function of its arguments; the three display
// settings (week start day, first month of the year, simple reading) are passed in.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace sf {

using DateNumber = std::int32_t;
using Amount = std::int64_t;
using CalendarDate = std::chrono::sys_days;

// The calendar's zero date (30 December 1899): what a date number that is not
// 8 digits long converts to.
CalendarDate ZeroDate();

// View kinds of the ledger and reports.
enum ViewKind : int { kViewDay = 1, kViewWeek = 2, kViewMonth = 3, kViewYear = 4 };

// Weekday numbers: 1 Sunday .. 7 Saturday.
int WeekdayNumber(CalendarDate d);

struct Period {
  DateNumber start = 0;
  DateNumber end = 0;
  bool operator==(const Period&) const = default;
};

// The first and last date numbers: only 8-digit numbers are dates.
inline constexpr DateNumber kFirstDateNumber = 10000101;
inline constexpr DateNumber kLastDateNumber = 99991231;

// Raises ConversionError when the 8 digits are no real date (20110230); a number
// whose decimal text is not 8 characters gives ZeroDate().
CalendarDate DateNumberToDate(DateNumber n);
// Raises ConversionError for a date outside the years 1000..9999, whose number
// would not have 8 digits.
DateNumber DateToDateNumber(CalendarDate d);
// True for an 8-digit number that names a real day (false for 20110230, 0, 123).
bool IsRealDate(DateNumber n);

// The arithmetic raises ConversionError when n is no real date or the result
// would leave kFirstDateNumber..kLastDateNumber: it never counts from the zero
// date and never gives a number of more than 8 digits.
DateNumber AddDays(DateNumber n, int days);
DateNumber AddMonths(DateNumber n, int months);  // day clamps to the month's last day
DateNumber AddYears(DateNumber n, int years);    // 29 Feb becomes 28 Feb
// AddMonths - 1 day; a period that would run past kLastDateNumber ends there.
DateNumber MonthsPeriodEnd(DateNumber start, int months);
DateNumber YearsPeriodEnd(DateNumber start, int years);
int DaysInMonthOf(CalendarDate d);
int DayDifference(DateNumber a, DateNumber b);  // b later: positive
int YearMonthOf(DateNumber n);                  // first six digits
int DateNumberYear(DateNumber n);               // raises on an impossible date
int DateNumberMonth(DateNumber n);

// One character: 日 月 火 水 木 金 土; empty when n is no 8-digit date.
std::string WeekdayName(DateNumber n);
std::string ShortDateText(DateNumber n);  // 4/5
// Styles "/", "年月日", "月日", "年月". 0 gives "". Raises on impossible dates
// (except "年月", which cuts the text by position).
std::string DateCaption(DateNumber n, std::string_view style);
std::string MonthCaption(DateNumber n);        // 2011年 4月
std::string WeekOfMonthCaption(DateNumber n);  // 2週目 (trailing space)
// A ledger date cell "4/5(火)" read aloud: " 4月 5日 火曜", or " 4月 5日" with
// simple reading.
std::string SpokenDate(std::string_view cell, bool simpleReading);

// 1234567 -> "1,234,567"; with showZero off, 0 -> "".
std::string AmountText(Amount amount, bool showZero);
std::string WholeAmountText(std::int32_t value, bool showZero);

// Never raise: every failure gives 0.
DateNumber ParseDateText(std::string_view text);
// Up to 4 digits n with 100 < n < 1232 give today's year followed by n, when
// that names a real day (230 gives 0).
DateNumber ParseTypedDate(std::string_view text, DateNumber today);
DateNumber ParseTypedDate(std::string_view text);  // with Today()

DateNumber WeekStartOf(DateNumber n, int weekStartDay);
// firstMonth: first month of the year (1..12) for the year view. A period that
// would reach past the first or last date number is cut there.
Period PeriodOf(int viewKind, DateNumber n, int weekStartDay, int firstMonth);

// Today's date number. SAIFUNA2_TODAY (a date number) replaces the clock, so that
// tests and scripted runs see a fixed day.
DateNumber Today();

// pad2: right-aligned in two characters with a leading space; zpad: zero-filled.
std::string Pad2(int n);
std::string ZeroPad(long long n, int width);

}  // namespace sf
