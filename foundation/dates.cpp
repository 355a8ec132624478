/*
 * Converts between date numbers, calendar days and Japanese text, and derives day, week, month and
 * year periods. A date number is split as decimal text, becomes a calendar day in
 * DateNumberToDate, is counted on there and packed again by DateToDateNumber. AddDays, AddMonths
 * and the period ends enter through CheckedDate, which refuses numbers that DateNumberToDate would
 * quietly read as the zero date. Reading typed text goes the other way and answers 0 instead of
 * raising. No state is kept between calls; Today alone looks outside, at the environment and the
 * clock.
 */
#include "foundation/dates.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "foundation/codepage.h"
#include "foundation/errors.h"

namespace sf {

using namespace std::chrono;

namespace {

// Reads a decimal text as Delphi's StrToInt would: leading blanks allowed, an
// optional sign, then digits only. False on anything else or an overflow.
bool ParseInt(std::string_view s, long long& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) return false;
  long long value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // The limit is tested before multiplying, so value cannot overflow; the largest magnitude
    // accepted is 999999999999999999. On failure out keeps its old content.
    if (value > (999999999999999999LL - (s[i] - '0')) / 10) return false;
    value = value * 10 + (s[i] - '0');
  }
  out = negative ? -value : value;
  return true;
}

long long IntOrZero(std::string_view s) {
  long long v = 0;
  return ParseInt(s, v) ? v : 0;
}

std::string_view Slice(std::string_view s, size_t from, size_t count) {
  // substr throws when the start lies past the end, so a short text such as "0" gets an empty
  // slice here, which IntOrZero then reads as 0.
  if (from >= s.size()) return {};
  return s.substr(from, count);
}

year_month_day YmdOf(DateNumber n) { return year_month_day{DateNumberToDate(n)}; }

// For the arithmetic: a number that is not 8 digits is no date to count from
// (DateNumberToDate would give the zero date of 1899).
sys_days CheckedDate(DateNumber n) {
  if (std::to_string(n).size() != 8)
    throw ConversionError(std::to_string(n) + " は日付ではありません");
  return DateNumberToDate(n);
}

bool InRange(year y) { return y >= year{1000} && y <= year{9999}; }

// A day of a period: a period that would reach past the first or last date
// number is cut there.
DateNumber ClampedNumber(sys_days d) {
  // A week from Sunday that holds 99991231 ends on 1 January 10000 and is cut to 99991231;
  // DateToDateNumber alone would raise for that day.
  const year y = year_month_day{d}.year();
  if (y < year{1000}) return kFirstDateNumber;
  if (y > year{9999}) return kLastDateNumber;
  return DateToDateNumber(d);
}

const char* const kWeekdayNames[] = {"日", "月", "火", "水", "木", "金", "土"};

}  // namespace

CalendarDate ZeroDate() { return sys_days{year{1899} / December / 30}; }

// c_encoding runs from 0 for Sunday to 6 for Saturday. WeekdayName subtracts the 1 again to index
// kWeekdayNames.
int WeekdayNumber(CalendarDate d) { return static_cast<int>(weekday{d}.c_encoding()) + 1; }

CalendarDate DateNumberToDate(DateNumber n) {
  const std::string text = std::to_string(n);
  if (text.size() != 8) return ZeroDate();
  long long y = 0, m = 0, d = 0;
  bool parsed = ParseInt(Slice(text, 0, 4), y) && ParseInt(Slice(text, 4, 2), m) &&
                ParseInt(Slice(text, 6, 2), d);
  year_month_day ymd{year{static_cast<int>(y)}, month{static_cast<unsigned>(m)},
                     day{static_cast<unsigned>(d)}};
  // 20110230 parses into three numbers and fails only at ok(). A negative number of eight
  // characters, such as -1234567, yields the year -123 and raises too.
  if (!parsed || y < 1 || m < 1 || d < 1 || !ymd.ok())
    throw ConversionError(text + " は正しい日付ではありません");
  return sys_days{ymd};
}

DateNumber DateToDateNumber(CalendarDate d) {
  year_month_day ymd{d};
  if (!InRange(ymd.year()))
    throw ConversionError(std::to_string(static_cast<int>(ymd.year())) + "年は扱える日付の範囲外です");
  // 5 April 2011 becomes 20110000 + 400 + 5 = 20110405.
  return static_cast<DateNumber>(static_cast<int>(ymd.year()) * 10000 +
                                 static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

bool IsRealDate(DateNumber n) {
  // The range test comes first because DateNumberToDate answers a number like 123 with the zero
  // date instead of raising.
  if (n < kFirstDateNumber || n > kLastDateNumber) return false;
  try {
    DateNumberToDate(n);
    return true;
  } catch (const ConversionError&) {
    return false;
  }
}

DateNumber AddDays(DateNumber n, int days) {
  return DateToDateNumber(CheckedDate(n) + sys_days::duration{days});
}

DateNumber AddMonths(DateNumber n, int months) {
  year_month_day ymd{CheckedDate(n)};
  // Adding to a year_month carries into the year and leaves the day aside: November 2011 plus 3 is
  // February 2012.
  year_month ym = year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
  if (!InRange(ym.year()))
    throw ConversionError(std::to_string(static_cast<int>(ym.year())) + "年は扱える日付の範囲外です");
  unsigned last = static_cast<unsigned>(year_month_day_last{ym.year(), month_day_last{ym.month()}}.day());
  unsigned d = static_cast<unsigned>(ymd.day());
  // From 20110131 one month on, day 31 is cut to 28 and gives 20110228. Uncut, the conversion to
  // sys_days would run over into 3 March.
  if (d > last) d = last;
  return DateToDateNumber(sys_days{ym / day{d}});
}

DateNumber AddYears(DateNumber n, int years) { return AddMonths(n, years * 12); }

DateNumber MonthsPeriodEnd(DateNumber start, int months) {
  const year_month_day ymd{CheckedDate(start)};
  const year_month ym = year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
  // Tested before AddMonths, which would raise: 99991201 plus one month is January 10000, so the
  // period ends at 99991231. Otherwise 20110401 with 1 month gives 20110501 less a day, 20110430.
  if (ym.year() > year{9999}) return kLastDateNumber;
  return AddDays(AddMonths(start, months), -1);
}

DateNumber YearsPeriodEnd(DateNumber start, int years) { return MonthsPeriodEnd(start, years * 12); }

int DaysInMonthOf(CalendarDate d) {
  year_month_day ymd{d};
  return static_cast<int>(
      static_cast<unsigned>(year_month_day_last{ymd.year(), month_day_last{ymd.month()}}.day()));
}

int DayDifference(DateNumber a, DateNumber b) {
  return static_cast<int>((DateNumberToDate(b) - DateNumberToDate(a)).count());
}

int YearMonthOf(DateNumber n) {
  // Cuts the text without checking the date: 20110405 gives 201104, and so does the impossible
  // 20110431.
  return static_cast<int>(IntOrZero(Slice(std::to_string(n), 0, 6)));
}

int DateNumberYear(DateNumber n) {
  // Called only for its ConversionError on an impossible date; the result is dropped.
  // DateNumberMonth does the same.
  DateNumberToDate(n);
  return static_cast<int>(IntOrZero(Slice(std::to_string(n), 0, 4)));
}

int DateNumberMonth(DateNumber n) {
  DateNumberToDate(n);
  return static_cast<int>(IntOrZero(Slice(std::to_string(n), 4, 2)));
}

std::string WeekdayName(DateNumber n) {
  // Without this test 0 would be read as the zero date and named after its weekday, Saturday.
  if (std::to_string(n).size() != 8) return {};
  try {
    return kWeekdayNames[WeekdayNumber(DateNumberToDate(n)) - 1];
  } catch (const ConversionError&) {
    return {};
  }
}

std::string ShortDateText(DateNumber n) {
  year_month_day ymd = YmdOf(n);
  return std::to_string(static_cast<unsigned>(ymd.month())) + "/" +
         std::to_string(static_cast<unsigned>(ymd.day()));
}

std::string Pad2(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? std::string(2 - s.size(), ' ') + s : s;
}

std::string ZeroPad(long long n, int width) {
  char buf[32];
  // The precision sets the least number of digits and leaves out the sign, so -5 at width 2 gives
  // "-05". Capped at 20 digits, the text fits buf with sign and terminator.
  std::snprintf(buf, sizeof buf, "%.*lld", width < 0 ? 0 : (width > 20 ? 20 : width), n);
  return buf;
}

std::string MonthCaption(DateNumber n) {
  const std::string text = std::to_string(n);
  return std::string(Slice(text, 0, 4)) + "年" +
         Pad2(static_cast<int>(IntOrZero(Slice(text, 4, 2)))) + "月";
}

std::string DateCaption(DateNumber n, std::string_view style) {
  if (n == 0) return {};
  // Handled before the date is converted, so this style also accepts a day that does not exist.
  if (style == "年月") return MonthCaption(n);
  // Negative numbers and numbers of more than 8 digits come out longer than 8 characters and get
  // no caption.
  if (ZeroPad(n, 8).size() != 8) return {};
  if (style != "/" && style != "年月日" && style != "月日") return {};
  year_month_day ymd = YmdOf(n);
  const int y = static_cast<int>(ymd.year());
  const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
  const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
  if (style == "/") return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
  std::string md = Pad2(m) + "月" + Pad2(d) + "日";
  if (style == "月日") return md;
  return ZeroPad(y, 4) + "年" + md;
}

std::string WeekOfMonthCaption(DateNumber n) {
  int d = static_cast<int>(static_cast<unsigned>(YmdOf(n).day()));
  // Counts blocks of seven days from the 1st, whatever the weekday: day 7 gives 1, day 8 gives 2.
  return std::to_string((d - 1) / 7 + 1) + "週目 ";
}

std::string SpokenDate(std::string_view cell, bool simpleReading) {
  // Month from the digits before "/", day from those between "/" and "(".
  std::u32string cps = ToCodePoints(cell);
  std::string monthDigits, dayDigits;
  std::string weekday;
  int part = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    if (part == 0 && c == U'/') {
      part = 1;
    } else if (part == 1 && c == U'(') {
      // Working on code points lets one element hold the whole weekday character. A "(" before the
      // "/" is passed over, and nothing after the weekday is read.
      if (i + 1 < cps.size()) AppendUtf8(weekday, cps[i + 1]);
      break;
    } else if ((c >= U'0' && c <= U'9') || c == U'-') {
      (part == 0 ? monthDigits : dayDigits) += static_cast<char>(c);
    }
  }
  std::string text = Pad2(static_cast<int>(IntOrZero(monthDigits))) + "月" +
                     Pad2(static_cast<int>(IntOrZero(dayDigits))) + "日";
  if (simpleReading || weekday.empty()) return text;
  return text + " " + weekday + "曜";
}

std::string AmountText(Amount amount, bool showZero) {
  if (amount == 0 && !showZero) return {};
  // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude does
  // not fit in Amount.
  unsigned long long magnitude = amount < 0 ? 0ULL - static_cast<unsigned long long>(amount)
                                            : static_cast<unsigned long long>(amount);
  std::string digits = std::to_string(magnitude);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (amount < 0) out += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before 2 and
    // one before 5. The test on i keeps 123456 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string WholeAmountText(std::int32_t value, bool showZero) { return AmountText(value, showZero); }

DateNumber ParseDateText(std::string_view text) {
  std::u32string cps = ToCodePoints(text);
  std::string acc;
  int field = 0;
  long long y = 0, m = 0, d = 0;
  bool separatorSeen = false;
  auto digitsOf = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c >= '0' && c <= '9') out += c;
    return out;
  };
  auto trimmed = [](const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
  };
  // Digits and blanks gather in acc, and any other character closes the current field. "2011年4月5日"
  // and "2011/4/5" therefore read alike.
  for (char32_t c : cps) {
    if ((c >= U'0' && c <= U'9') || c == U' ') {
      acc += static_cast<char>(c);
      // The day may end with the text, without a separator, so d is renewed at each character from
      // here on.
      if (field >= 2) {
        long long v = 0;
        if (!ParseInt(digitsOf(acc), v)) v = 0;
        d = v;
      }
      continue;
    }
    separatorSeen = true;
    if (acc.size() > 4) return 0;
    long long v = 0;
    // ParseInt refuses trailing blanks, hence the trimming. An empty field, as in "2011//5", fails
    // here and gives 0.
    if (!ParseInt(trimmed(acc), v)) return 0;
    if (field == 0) y = v;
    else if (field == 1) m = v;
    else d = v;
    acc.clear();
    // Once a separator has closed the day, reading stops, so the weekday in "2011/4/5(火)" is
    // ignored.
    if (++field > 2) break;
  }
  if (!separatorSeen) {
    // Without separators only the form yyyymmdd is taken, and its length is counted with blanks.
    if (acc.size() != 8) return 0;
    if (!ParseInt(trimmed(acc.substr(0, 4)), y) || !ParseInt(trimmed(acc.substr(4, 2)), m) ||
        !ParseInt(trimmed(acc.substr(6, 2)), d))
      return 0;
  }
  // Fields that never appeared are still 0 and fail here, as "2011/4" does for its day. The month
  // must be checked before it is used to find the last day.
  if (y <= 1800 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
  year_month_day_last last{year{static_cast<int>(y)}, month_day_last{month{static_cast<unsigned>(m)}}};
  if (d > static_cast<long long>(static_cast<unsigned>(last.day()))) return 0;
  return static_cast<DateNumber>(y * 10000 + m * 100 + d);
}

DateNumber ParseTypedDate(std::string_view text, DateNumber today) {
  bool digitsOnly = true;
  for (char c : text)
    if (c < '0' || c > '9') digitsOnly = false;
  if (digitsOnly && text.size() <= 4) {
    long long n = 0;
    // An empty text counts as digits only and ends here with 0.
    if (!ParseInt(text, n)) return 0;
    if (n <= 100 || n >= 1232) return 0;
    // The month and day must name a real day of that year: 230 is refused.
    const DateNumber d = static_cast<DateNumber>((today / 10000) * 10000 + n);
    return IsRealDate(d) ? d : 0;
  }
  return ParseDateText(text);
}

DateNumber ParseTypedDate(std::string_view text) { return ParseTypedDate(text, Today()); }

DateNumber WeekStartOf(DateNumber n, int weekStartDay) {
  int c = WeekdayNumber(DateNumberToDate(n));
  if (c == weekStartDay) return n;
  // Tuesday 20110405 is weekday 3. A week from Monday (2) starts one day back, 20110404; a week
  // from Saturday (7) takes the last line, 7 - 3 - 7 = -3, giving 20110402.
  if (c > weekStartDay) return AddDays(n, weekStartDay - c);
  return AddDays(n, weekStartDay - c - 7);
}

Period PeriodOf(int viewKind, DateNumber n, int weekStartDay, int firstMonth) {
  switch (viewKind) {
    case kViewDay:
      return {n, n};
    case kViewWeek: {
      // As WeekStartOf, counted in calendar days so that the first and last
      // weeks are cut at the edges instead of leaving the date numbers.
      const sys_days d = CheckedDate(n);
      // Days since the week began, 0 to 6; adding 7 lifts a negative remainder. Tuesday with a
      // Saturday start gives -4, then 3, and the end lies 6 - 3 days ahead.
      const int back = ((WeekdayNumber(d) - weekStartDay) % 7 + 7) % 7;
      return {ClampedNumber(d - days{back}), ClampedNumber(d + days{6 - back})};
    }
    case kViewMonth: {
      DateNumber start = static_cast<DateNumber>(YearMonthOf(n) * 100 + 1);
      return {start, MonthsPeriodEnd(start, 1)};
    }
    case kViewYear: {
      long long y = IntOrZero(Slice(std::to_string(n), 0, 4));
      // The year is the one written in n: 20110405 with firstMonth 4 gives 20110401 to 20120331. A
      // firstMonth outside 1..12 makes an impossible date, and MonthsPeriodEnd raises.
      DateNumber start = static_cast<DateNumber>(y * 10000 + firstMonth * 100 + 1);
      return {start, MonthsPeriodEnd(start, 12)};
    }
    default:
      return {0, 0};
  }
}

DateNumber Today() {
  if (const char* fixed = std::getenv("SAIFUNA2_TODAY"); fixed && *fixed) {
    long long v = 0;
    // A value that is no number, out of range or no real day is passed over, and the clock is
    // used.
    if (ParseInt(fixed, v) && v >= 10000000 && v <= 99991231) {
      try {
        DateNumberToDate(static_cast<DateNumber>(v));
        return static_cast<DateNumber>(v);
      } catch (const ConversionError&) {
      }
    }
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return static_cast<DateNumber>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 +
                                 local.tm_mday);
}

}  // namespace sf
