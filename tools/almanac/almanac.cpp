/*
 * Works out Japanese almanac data for a span of years from astronomical series: old-calendar
 * dates, solar terms, seasonal days, day signs and lucky or unlucky days. The constructor first
 * finds the instants of solar terms and new moons, turns them into Japanese day numbers and
 * numbers the old months from them. Day then combines lookups in these two ordered tables with the
 * sixty-day cycle, and CalenderLines writes each day of the span as text. Instants are Julian days
 * in dynamical time until JstDayNumber converts them; everything after that works on whole day
 * numbers.
 */
#include "tools/almanac/almanac.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sf::almanac {

namespace {

#include "tools/almanac/vsop87_earth.inc"

constexpr double kPi = 3.14159265358979323846;
// The Julian day of noon on 1 January 2000, the zero point of the time variables below.
constexpr double kJ2000 = 2451545.0;
constexpr double kTropicalYear = 365.2422;

double Rad(double deg) { return deg * kPi / 180.0; }

// fmod keeps the sign of its first argument, so -30 stays -30 and needs the added turn to become
// 330.
double Normalize360(double deg) {
  double d = std::fmod(deg, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// The difference a - b in degrees brought into (-180, 180].
double AngleDifference(double a, double b) {
  // For 10 and 350 the raw difference -340 becomes 20; for 350 and 10 it is 340 and becomes -20.
  // Corrections across 0° therefore take the short way round.
  double d = Normalize360(a - b);
  return d > 180.0 ? d - 360.0 : d;
}

// Adds up a * cos(b + c * tau) over a whole table, with angles in radians. The table's length is
// deduced from its type, so tables of different sizes need no count.
template <std::size_t N>
double Series(const VsopTerm (&terms)[N], double tau) {
  double sum = 0;
  for (const VsopTerm& t : terms) sum += t.a * std::cos(t.b + t.c * tau);
  return sum;
}

const char* const kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char* const kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
const char* const kStemReadings[] = {"きのえ", "きのと", "ひのえ", "ひのと", "つちのえ",
                                     "つちのと", "かのえ", "かのと", "みずのえ", "みずのと"};
const char* const kBranchReadings[] = {"ね", "うし", "とら", "う", "たつ", "み",
                                       "うま", "ひつじ", "さる", "とり", "いぬ", "い"};
const char* const kRokuyo[] = {"大安", "赤口", "先勝", "友引", "先負", "仏滅"};
// Ordered by the sun's longitude in steps of 15° from 0°, so index 21 is 315°, 立春. Even indexes
// are multiples of 30°, the principal terms that decide leap months.
const char* const kTermNames[] = {"春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑",
                                  "大暑", "立秋", "処暑", "白露", "秋分", "寒露", "霜降", "立冬",
                                  "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄"};

// Longitude indexes (degrees / 15) of the terms the seasonal days hang on.
constexpr int kShunbun = 0;
constexpr int kShubun = 12;
constexpr int kToji = 18;
constexpr int kRisshun = 21;

// Branches (0 子 ... 11 亥).
constexpr int kUshi = 1;

// The separator goes only between names, so a day without any keeps an empty text.
void Join(std::string& to, const std::string& part) {
  if (!to.empty()) to += "・";
  to += part;
}

// Counts in years of 365.25 days, which is close enough because the result only feeds the slowly
// changing DeltaTSeconds.
double DecimalYearOfJde(double jde) { return 2000.0 + (jde - kJ2000) / 365.25; }

}  // namespace

// --- Days and instants ------------------------------------------------------------

int DayNumber(int year, int month, int day) {
  // a is 1 for January and February and 0 otherwise, which moves those months to the end of the
  // previous year. The leap day then comes last and does not disturb the month lengths.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  // (153 * m + 2) / 5 gives the days before month m counted from March: 0, 31, 61 and so on. For 1
  // January 2000, y is 6799 and m is 10, and the sum is 2451545.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The inverse of DayNumber: splits off centuries by the 146097 days of 400 years, then years by
// the 1461 days of four, then months counted from March.
void DateOfDayNumber(int dayNumber, int& year, int& month, int& day) {
  const int a = dayNumber + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  day = e - (153 * m + 2) / 5 + 1;
  // m runs from 0 for March to 11 for February. For m = 10 the month is 10 + 3 - 12 = 1, and m /
  // 10 adds the year that January had been moved back.
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + d - 4800 + m / 10;
}

int DateNumberOf(int dayNumber) {
  int y, m, d;
  DateOfDayNumber(dayNumber, y, m, d);
  return y * 10000 + m * 100 + d;
}

// Seconds by which dynamical time runs ahead of universal time, from one polynomial per span of
// years. The tests run upwards, so each branch's lower bound is the limit of the one before; their
// order must be kept.
double DeltaTSeconds(double y) {
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t -
           0.0004473624 * std::pow(t, 4) + std::pow(t, 5) / 233174;
  }
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y < 1961) {
    const double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  // At 2050 this gives about 149.3 - 56.3 = 93 seconds, the same as the branch before it, so there
  // is no jump at the join.
  const double u = (y - 1820) / 100;
  return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

int JstDayNumber(double jde) {
  // Julian days begin at noon, hence the added half day, and Japan is nine hours ahead. Midnight
  // in Japan on 1 January 2000 is 2451544.125 in universal time; adding 0.375 and 0.5 gives
  // 2451545, that date's day number.
  const double ut = jde - DeltaTSeconds(DecimalYearOfJde(jde)) / 86400.0;
  return static_cast<int>(std::floor(ut + 9.0 / 24.0 + 0.5));
}

// --- The sun and the moon ----------------------------------------------------------

double SunApparentLongitude(double jde) {
  // Thousands of Julian years from 2000, the unit of the VSOP87 series; the shorter formulas below
  // use centuries instead.
  const double tau = (jde - kJ2000) / 365250.0;
  // The tables are the coefficients of rising powers of tau, nested so that no power is formed
  // separately. The sum is the earth's longitude as seen from the sun, in radians; adding 180°
  // turns it into the sun's as seen from the earth.
  const double l = Series(kEarthL0, tau) +
                   tau * (Series(kEarthL1, tau) +
                          tau * (Series(kEarthL2, tau) +
                                 tau * (Series(kEarthL3, tau) + tau * (Series(kEarthL4, tau) + tau * Series(kEarthL5, tau)))));
  const double t = tau * 10.0;  // Julian centuries
  // Geocentric, then the FK5 frame.
  double lon = l * 180.0 / kPi + 180.0 - 0.09033 / 3600.0;
  // Nutation in longitude (to 0.5").
  const double omega = Rad(125.04452 - 1934.136261 * t);
  const double ls = Rad(280.4665 + 36000.7698 * t);
  const double lm = Rad(218.3165 + 481267.8813 * t);
  // The coefficients are arcseconds, while the angles inside the sines are already radians.
  const double dpsi = -17.20 * std::sin(omega) - 1.32 * std::sin(2 * ls) - 0.23 * std::sin(2 * lm) +
                      0.21 * std::sin(2 * omega);
  // Aberration with the sun's distance in AU.
  const double e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
  const double m = Rad(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
  const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(m) +
                   (0.019993 - 0.000101 * t) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
  // c is in degrees and turns the mean anomaly m into the true one, which the ellipse formula
  // needs to give the distance.
  const double r = 1.000001018 * (1 - e * e) / (1 + e * std::cos(m + Rad(c)));
  // Nutation and aberration are both in arcseconds and are converted to degrees together.
  lon += (dpsi - 20.4898 / r) / 3600.0;
  return Normalize360(lon);
}

double SunLongitudeInstant(double degrees, double jdeGuess) {
  double jde = jdeGuess;
  for (int i = 0; i < 20; ++i) {
    const double diff = AngleDifference(degrees, SunApparentLongitude(jde));
    jde += diff * kTropicalYear / 360.0;
    // The correction is already applied when this is tested. 1e-8 degrees is less than a
    // millisecond of the sun's motion; after 20 rounds the last estimate is returned as it is.
    if (std::fabs(diff) < 1e-8) break;
  }
  return jde;
}

// kInt counts new moons from the first one of January 2000, which is 0; earlier ones are negative.
// The result is in dynamical time, like the solar terms.
double NewMoonInstant(int kInt) {
  const double k = kInt;
  const double t = k / 1236.85;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
  // Scales the terms that contain the sun's anomaly m, as the eccentricity of the earth's orbit
  // slowly changes; terms with 2 * m take it squared.
  const double e = 1 - 0.002516 * t - 0.0000074 * t2;
  const double m = Rad(2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3);
  const double mp = Rad(201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4);
  const double f = Rad(160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4);
  const double om = Rad(124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3);
  // These corrections are in days. The largest is 0.4072, nearly ten hours, so the mean new moon
  // alone would often fall on the wrong date.
  jde += -0.40720 * std::sin(mp) + 0.17241 * e * std::sin(m) + 0.01608 * std::sin(2 * mp) +
         0.01039 * std::sin(2 * f) + 0.00739 * e * std::sin(mp - m) - 0.00514 * e * std::sin(mp + m) +
         0.00208 * e * e * std::sin(2 * m) - 0.00111 * std::sin(mp - 2 * f) - 0.00057 * std::sin(mp + 2 * f) +
         0.00056 * e * std::sin(2 * mp + m) - 0.00042 * std::sin(3 * mp) + 0.00042 * e * std::sin(m + 2 * f) +
         0.00038 * e * std::sin(m - 2 * f) - 0.00024 * e * std::sin(2 * mp - m) - 0.00017 * std::sin(om) -
         0.00007 * std::sin(mp + 2 * m) + 0.00004 * std::sin(2 * mp - 2 * f) + 0.00004 * std::sin(3 * m) +
         0.00003 * std::sin(mp + m - 2 * f) + 0.00003 * std::sin(2 * mp + 2 * f) -
         0.00003 * std::sin(mp + m + 2 * f) + 0.00003 * std::sin(mp - m + 2 * f) -
         0.00002 * std::sin(mp - m - 2 * f) - 0.00002 * std::sin(3 * mp + m) + 0.00002 * std::sin(4 * mp);
  // Planetary arguments.
  const std::array<double, 14> a = {
      299.77 + 0.107408 * k - 0.009173 * t2, 251.88 + 0.016321 * k, 251.83 + 26.651886 * k,
      349.42 + 36.412478 * k,                84.66 + 18.206239 * k, 141.74 + 53.303771 * k,
      207.14 + 2.453732 * k,                 154.84 + 7.306860 * k, 34.52 + 27.261239 * k,
      207.19 + 0.121824 * k,                 291.34 + 1.844379 * k, 161.72 + 24.198154 * k,
      239.56 + 25.513099 * k,                331.55 + 3.592518 * k};
  // Each amplitude belongs to the angle at the same position in a, so the two lists must stay in
  // step. The largest, 0.000325 days, is 28 seconds and can change the date only for a new moon
  // very close to midnight.
  const std::array<double, 14> w = {0.000325, 0.000165, 0.000164, 0.000126, 0.000110, 0.000062, 0.000060,
                                    0.000056, 0.000047, 0.000042, 0.000040, 0.000037, 0.000035, 0.000023};
  for (std::size_t i = 0; i < a.size(); ++i) jde += w[i] * std::sin(Rad(a[i]));
  return jde;
}

// --- Names ---------------------------------------------------------------------------

std::string SexagenaryName(int index) {
  // The double remainder also brings negative indexes into 0 to 59: -1 becomes 59, whose
  // remainders 9 and 11 give 癸亥.
  index = ((index % 60) + 60) % 60;
  return std::string(kStems[index % 10]) + kBranches[index % 12];
}

std::string SexagenaryReading(int index) {
  index = ((index % 60) + 60) % 60;
  return std::string(kStemReadings[index % 10]) + kBranchReadings[index % 12];
}

// 1 January 2000 (day number 2451545) was 戊午, number 54.
int DaySexagenary(int dayNumber) { return ((dayNumber + 49) % 60 + 60) % 60; }

// 4 AD, and every 60th year from it, was 甲子.
int YearSexagenary(int year) { return ((year - 4) % 60 + 60) % 60; }

// Takes the old month and day, not the calendar date. The first day of the first month gives 2,
// 先勝. A leap month is passed with its plain number and so follows the same row as the month it
// repeats.
std::string Rokuyo(int month, int day) { return kRokuyo[(month + day) % 6]; }

std::string SolarTermName(int index) { return kTermNames[((index % 24) + 24) % 24]; }

// --- The almanac -------------------------------------------------------------------------

Almanac::Almanac(int firstYear, int lastYear)
    : firstYear_(firstYear),
      lastYear_(lastYear),
      firstDay_(DayNumber(firstYear, 1, 1)),
      lastDay_(DayNumber(lastYear, 12, 31)) {
  if (firstYear < 1860 || lastYear > 2140 || lastYear < firstYear)
    throw std::out_of_range("almanac years outside 1860-2140");
  // The terms from the winter solstice two years before the first year to the
  // spring after the last one, each found next to the one before.
  const double stop = DayNumber(lastYear + 2, 3, 1);
  // This date is only a guess; the search moves it to the exact solstice.
  double jde = SunLongitudeInstant(270.0, DayNumber(firstYear - 2, 12, 21));
  int index = kToji;
  // Terms are stored in time order, which the binary searches later depend on. The next guess lies
  // 15.2 days on, close to the average spacing of 365.2422 / 24. After index 23 comes 0, so the
  // longitude wraps from 345° to 0°.
  while (jde < stop) {
    terms_.push_back({JstDayNumber(jde), jde, index});
    index = (index + 1) % 24;
    jde = SunLongitudeInstant(index * 15.0, jde + 15.2);
  }
  // The new moons over the same span.
  const int k0 = static_cast<int>(std::floor((firstYear - 2 - 2000) * 12.3685)) - 1;
  // About 12.3685 new moons fall in a year; one extra at each end covers the rounding.
  const int k1 = static_cast<int>(std::ceil((lastYear + 2 - 2000) * 12.3685)) + 1;
  // Number 0 means not yet numbered. Months that ComputeMonths cannot place keep it, and Lunar
  // refuses them.
  for (int k = k0; k <= k1; ++k) months_.push_back({JstDayNumber(NewMoonInstant(k)), 0, false});
  ComputeMonths();
}

// Numbers the old months in two passes. The first marks which months hold a principal term and
// collects those with the winter solstice; the second counts from each solstice month, always the
// eleventh, to the next and places a leap month where there is one too many.
void Almanac::ComputeMonths() {
  // Principal terms (even longitude indexes) by month.
  const int n = static_cast<int>(months_.size());
  std::vector<bool> hasPrincipal(n, false);
  std::vector<int> solsticeMonths;
  std::size_t t = 0;
  // Stops one short, since the last month has no following new moon to end it.
  for (int i = 0; i + 1 < n; ++i) {
    const int from = months_[i].start, to = months_[i + 1].start;
    while (t < terms_.size() && terms_[t].day < from) ++t;
    // Whole days are compared, not instants: a term on the date of a new moon belongs to the month
    // that begins that day, even if it comes earlier in the day.
    for (std::size_t u = t; u < terms_.size() && terms_[u].day < to; ++u) {
      if (terms_[u].index % 2 != 0) continue;
      hasPrincipal[i] = true;
      if (terms_[u].index == kToji) solsticeMonths.push_back(i);
    }
  }
  for (std::size_t s = 0; s + 1 < solsticeMonths.size(); ++s) {
    const int a = solsticeMonths[s], b = solsticeMonths[s + 1];
    int leap = -1;
    // Solstice months are normally 12 apart. A distance of 13 leaves twelve months between them
    // where eleven numbers are due, so the first one without a principal term becomes the leap
    // month. In a normal span a month without one is simply numbered.
    if (b - a == 13) {
      for (int i = a + 1; i < b; ++i) {
        if (!hasPrincipal[i]) {
          leap = i;
          break;
        }
      }
    }
    int number = 11;
    months_[a].number = 11;
    months_[a].leap = false;
    for (int i = a + 1; i < b; ++i) {
      if (i == leap) {
        // Repeats the number of the month before without advancing it, so the count goes on
        // correctly afterwards.
        months_[i].number = number;
        months_[i].leap = true;
      } else {
        // Goes from 11 to 12 and then from 12 to 1, since 12 % 12 + 1 is 1.
        number = number % 12 + 1;
        months_[i].number = number;
        months_[i].leap = false;
      }
    }
  }
  // The last solstice month opens no pair, so the loop above has not necessarily numbered it.
  // Months after it stay 0; the tables run past lastYear so that these lie outside the dates
  // offered.
  if (!solsticeMonths.empty()) {
    months_[solsticeMonths.back()].number = 11;
  }
}

LunarDate Almanac::Lunar(int dayNumber) const {
  // Finds the first month starting after the day; the one before it contains the day. The end of
  // the table is refused too, because the length of the last month is unknown.
  auto it = std::upper_bound(months_.begin(), months_.end(), dayNumber,
                             [](int d, const Month& m) { return d < m.start; });
  if (it == months_.begin() || it == months_.end()) throw std::out_of_range("day outside the almanac");
  --it;
  if (it->number == 0) throw std::out_of_range("day outside the almanac");
  // The date of the new moon itself is day 1.
  return {it->number, dayNumber - it->start + 1, it->leap};
}

// A negative index accepts whichever term falls on the day; otherwise the term must match. The
// pointer refers into terms_.
const Almanac::Term* Almanac::TermOn(int dayNumber, int index) const {
  auto it = std::lower_bound(terms_.begin(), terms_.end(), dayNumber,
                             [](const Term& term, int d) { return term.day < d; });
  if (it == terms_.end() || it->day != dayNumber) return nullptr;
  if (index >= 0 && it->index != index) return nullptr;
  return &*it;
}

int Almanac::TermDay(int year, double degrees) const {
  double guess = DayNumber(year, 3, 20) + degrees / 360.0 * kTropicalYear;
  // For 315° the guess lies about 319.6 days after 20 March, in the next year's February; one
  // tropical year less brings it back into the year asked for.
  if (guess > DayNumber(year, 12, 31)) guess -= kTropicalYear;
  return JstDayNumber(SunLongitudeInstant(degrees, guess));
}

// Kept per year because Zassetsu asks for every day, while filling one entry takes eleven searches
// through the solar series.
const Almanac::YearMarks& Almanac::Marks(int year) const {
  auto it = marks_.find(year);
  if (it != marks_.end()) return it->second;
  YearMarks m;
  m.risshun = TermDay(year, 315);
  m.nyubai = TermDay(year, 80);
  m.hangesho = TermDay(year, 100);
  // 土用: from the sun at 27°, 117°, 207° and 297° to the day before the next
  // 立夏, 立秋, 立冬 and 立春.
  for (int season = 0; season < 4; ++season) {
    m.doyoStart[season] = TermDay(year, 27.0 + 90.0 * season);
    m.doyoEnd[season] = TermDay(year, 45.0 + 90.0 * season);
  }
  return marks_.emplace(year, m).first->second;
}

// Month of the solar terms, which begins at each odd index and not at a new moon: 立春 (21) gives 1,
// 清明 (1) gives 4 / 2 + 1 = 3, 小寒 (19) gives 12. The day of the term already belongs to the new
// month.
int Almanac::SolarMonth(int dayNumber) const {
  auto it = std::upper_bound(terms_.begin(), terms_.end(), dayNumber,
                             [](int d, const Term& term) { return d < term.day; });
  while (it != terms_.begin()) {
    --it;
    if (it->index % 2 == 1) return ((it->index - kRisshun + 24) % 24) / 2 + 1;
  }
  throw std::out_of_range("day outside the almanac");
}

// d and year must describe the same day, as the marks are looked up by year. Names are joined in
// the order of the tests below.
std::string Almanac::Zassetsu(int d, int year) const {
  std::string text;
  if (const Term* term = TermOn(d, -1)) Join(text, SolarTermName(term->index));
  // The day is tested by looking ahead or back for its anchor: 節分 is the day whose morrow is 立春,
  // and 彼岸 runs from three days before an equinox to three days after it.
  if (TermOn(d + 1, kRisshun)) Join(text, "節分");
  if (TermOn(d + 3, kShunbun) || TermOn(d + 3, kShubun)) Join(text, "彼岸入り");
  if (TermOn(d - 3, kShunbun) || TermOn(d - 3, kShubun)) Join(text, "彼岸明け");
  // 社日: the 戊 day nearest the equinox; from a 癸 equinox day the earlier one
  // when the equinox falls before noon, else the later one.
  for (int k = -5; k <= 5; ++k) {
    const Term* eq = TermOn(d + k, kShunbun);
    if (!eq) eq = TermOn(d + k, kShubun);
    if (!eq) continue;
    const int stem = DaySexagenary(eq->day) % 10;
    // Days back and forward to stem 4, 戊. An equinox on 庚 (6) gives 2 and 8, so the day two
    // earlier is taken. 癸 (9) gives 5 and 5; 戊 itself gives 0 and 0, and either choice is then the
    // equinox day.
    const int back = (stem - 4 + 10) % 10, forward = (4 - stem + 10) % 10;
    int shanichi;
    if (back < forward) {
      shanichi = eq->day - back;
    } else if (forward < back) {
      shanichi = eq->day + forward;
    } else {
      // Japanese time shifted by half a day, so the fraction counts from midnight and a value
      // below 0.5 means before noon.
      const double jst = eq->jde - DeltaTSeconds(DecimalYearOfJde(eq->jde)) / 86400.0 + 9.0 / 24.0 + 0.5;
      shanichi = (jst - std::floor(jst) < 0.5) ? eq->day - back : eq->day + forward;
    }
    if (shanichi == d) Join(text, "社日");
  }
  const YearMarks& marks = Marks(year);
  // The count includes 立春 as day one, so the 88th day is 87 later; the 210th and 220th below
  // follow the same rule.
  if (d == marks.risshun + 87) Join(text, "八十八夜");
  if (d == marks.nyubai) Join(text, "入梅");
  if (d == marks.hangesho) Join(text, "半夏生");
  if (d == marks.risshun + 209) Join(text, "二百十日");
  if (d == marks.risshun + 219) Join(text, "二百二十日");
  for (int season = 0; season < 4; ++season) {
    if (d == marks.doyoStart[season]) Join(text, "土用入り");
    // The end is the day of the next season's first term and is left out. A span of about 18 days
    // can hold two 丑 days, and both are then named.
    if (d >= marks.doyoStart[season] && d < marks.doyoEnd[season] && DaySexagenary(d) % 12 == kUshi)
      Join(text, "土用丑の日");
  }
  return text;
}

// Most of these days follow the solar-term month and the day's sign; only 不成就日 uses the
// old-calendar date, so lunar must belong to the same day d.
std::string Almanac::Senjitsu(int d, const LunarDate& lunar) const {
  // Two branches for each solar-term month, the first row being month 1: 丑 (1) and 午 (6).
  static const int kManbai[12][2] = {{1, 6}, {2, 9}, {0, 3}, {3, 4},  {5, 6},  {9, 6},
                                     {0, 7}, {3, 8}, {9, 6}, {9, 10}, {11, 0}, {3, 0}};
  static const int kTensha[4] = {14, 30, 44, 0};  // 戊寅, 甲午, 戊申, 甲子 by season
  static const int kFujoju[6] = {3, 2, 1, 4, 5, 6};  // the first day, by old month
  static const int kSanrinbo[3] = {11, 2, 6};        // 亥, 寅, 午
  const int sign = DaySexagenary(d);
  const int branch = sign % 12;
  const int month = SolarMonth(d);
  std::string text;
  if (sign == kTensha[(month - 1) / 3]) Join(text, "天赦日");
  if (branch == kManbai[month - 1][0] || branch == kManbai[month - 1][1]) Join(text, "一粒万倍日");
  const int first = kFujoju[(lunar.month - 1) % 6];
  // From its first day it recurs every eight days: in the first old month on days 3, 11, 19 and
  // 27. Months 7 to 12 repeat the table of 1 to 6.
  if (lunar.day >= first && (lunar.day - first) % 8 == 0) Join(text, "不成就日");
  if (branch == kSanrinbo[(month - 1) % 3]) Join(text, "三隣亡");
  // 八専: 壬子 to 癸亥 without its 間日 癸丑, 丙辰, 戊午 and 壬戌.
  if (sign >= 48 && sign != 49 && sign != 52 && sign != 54 && sign != 58) Join(text, "八専");
  if (sign >= 20 && sign <= 29) Join(text, "十方暮");   // 甲申 to 癸巳
  // Sign 29 ends the previous range and begins this one, so 癸巳 carries both names.
  if (sign >= 29 && sign <= 44) Join(text, "天一天上");  // 癸巳 to 戊申
  return text;
}

// Only the year is checked, so month and day must form a real date. The old date is found first
// because both 六曜 and the day selection need it.
AlmanacDay Almanac::Day(int year, int month, int day) const {
  if (year < firstYear_ || year > lastYear_) throw std::out_of_range("year outside the almanac");
  const int d = DayNumber(year, month, day);
  AlmanacDay out;
  out.date = year * 10000 + month * 100 + day;
  out.lunar = Lunar(d);
  out.rokuyo = Rokuyo(out.lunar.month, out.lunar.day);
  out.zassetsu = Zassetsu(d, year);
  out.eto = SexagenaryName(DaySexagenary(d));
  out.senjitsu = Senjitsu(d, out.lunar);
  return out;
}

std::vector<std::string> Almanac::CalenderLines() const {
  std::vector<std::string> lines;
  // One line per day plus a section line and a 干支 line per year.
  lines.reserve(static_cast<std::size_t>(lastDay_ - firstDay_ + 1) + 2 * (lastYear_ - firstYear_ + 1));
  for (int year = firstYear_; year <= lastYear_; ++year) {
    lines.push_back("[" + std::to_string(year) + "]");
    const int sign = YearSexagenary(year);
    lines.push_back("干支=" + SexagenaryName(sign) + "(" + SexagenaryReading(sign) + ")");
    for (int d = DayNumber(year, 1, 1), last = DayNumber(year, 12, 31); d <= last; ++d) {
      int y, m, dd;
      DateOfDayNumber(d, y, m, dd);
      const AlmanacDay a = Day(y, m, dd);
      char mmdd[8];
      std::snprintf(mmdd, sizeof mmdd, "%02d%02d", m, dd);
      // The fields are separated by commas, while several names within one field are joined by
      // "・", so the number of fields stays the same even when some are empty. A leap month has "閏"
      // before its number, as in "閏4".
      lines.push_back(std::string(mmdd) + "=" + a.zassetsu + "," + a.rokuyo + "," +
                      (a.lunar.leap ? "閏" : "") + std::to_string(a.lunar.month) + "," +
                      std::to_string(a.lunar.day) + "," + a.eto + "," + a.senjitsu);
    }
  }
  return lines;
}

}  // namespace sf::almanac
