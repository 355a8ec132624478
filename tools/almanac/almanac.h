#pragma once
// The traditional almanac computed from astronomy, for the calendar window's
// Calender.txt. Toolkit-free.
//
// Astronomy (Meeus, Astronomical Algorithms, 2nd ed.):
// - ΔT by the Espenak–Meeus polynomials (1860–2150);
// - the sun's apparent longitude from the truncated VSOP87 earth series with
//   the FK5 correction, nutation in longitude and aberration (about 1", i.e.
//   well under a minute of time);
// - new moons by the lunar-phase series with its planetary corrections.
// Every event is dated by its civil day in Japan Standard Time (UT + 9 h).
//
// The old calendar follows the rules in use today: a month starts on the day
// of the new moon; the month holding the winter solstice is the 11th; in a
// span of 13 months from one such month to the next, the first month without
// a principal term (中気) is the leap month and repeats the number before it.
// Around 2033 these rules admit more than one answer; numbering the months in
// order from one winter-solstice month to the next gives the widely published
// resolution (2033 has 閏11月 from 22 December, and 2034 begins on 19 February).

#include <map>
#include <string>
#include <vector>

namespace sf::almanac {

// --- Days and instants ------------------------------------------------------------

// Julian day number (the civil day) of a Gregorian date, and back.
int DayNumber(int year, int month, int day);
void DateOfDayNumber(int dayNumber, int& year, int& month, int& day);
// yyyymmdd of a day number.
int DateNumberOf(int dayNumber);
// ΔT = TT - UT in seconds for a decimal year.
double DeltaTSeconds(double year);
// The civil day in Japan of an instant given as a Julian ephemeris day (TT).
int JstDayNumber(double jde);

// --- The sun and the moon --------------------------------------------------------

// The sun's apparent geocentric longitude in degrees [0, 360) at the instant.
double SunApparentLongitude(double jde);
// The instant (JDE) at which the sun's apparent longitude is `degrees`, the one
// nearest to `jdeGuess` (within a few days of it).
double SunLongitudeInstant(double degrees, double jdeGuess);
// The instant of new moon number k (k = 0: 6 January 2000; negative before).
double NewMoonInstant(int k);

// --- Names --------------------------------------------------------------------------

// The sexagenary sign of a number 0..59 (0 甲子, 1 乙丑, ...).
std::string SexagenaryName(int index);
// Of the day and of the year (the calendar year: 2024 is 甲辰).
int DaySexagenary(int dayNumber);
int YearSexagenary(int year);
// The reading of a year's sign in kana, e.g. "きのえたつ".
std::string SexagenaryReading(int index);
// 六曜 of an old-calendar month and day: (month + day) mod 6, 0 大安 ... 5 仏滅.
std::string Rokuyo(int month, int day);
// The name of the solar term at longitude index 0..23 (0 春分, 1 清明, ... 21 立春).
std::string SolarTermName(int index);

// --- The almanac ------------------------------------------------------------------------

struct LunarDate {
  int month = 0;  // 1..12
  int day = 0;    // 1..30
  bool leap = false;
};

struct AlmanacDay {
  int date = 0;             // yyyymmdd
  std::string zassetsu;     // solar terms and seasonal days, joined with "・"
  std::string rokuyo;
  LunarDate lunar;
  std::string eto;          // the day's sign
  std::string senjitsu;     // selected days, joined with "・"
};

// The almanac of the years firstYear..lastYear (1873..2100 is what ships;
// other years within 1860..2140 work as well).
class Almanac {
 public:
  Almanac(int firstYear, int lastYear);

  int FirstYear() const { return firstYear_; }
  int LastYear() const { return lastYear_; }
  // The day of a date inside the range; raises std::out_of_range otherwise.
  AlmanacDay Day(int year, int month, int day) const;
  LunarDate Lunar(int dayNumber) const;
  // The day (day number) of the solar term at longitude `degrees` (a multiple
  // of 15) in the given calendar year, or of another longitude (土用 27°, 入梅
  // 80°...): the first day of that year on which the sun has reached it.
  int TermDay(int year, double degrees) const;

  // The lines of Calender.txt (UTF-8): per year "[yyyy]", "干支=" + sign with
  // its reading, then "MMDD=" + 雑節,六曜,old month,old day,干支,選日.
  std::vector<std::string> CalenderLines() const;

 private:
  struct Month {
    int start = 0;  // day number of the new moon's day
    int number = 0;
    bool leap = false;
  };
  struct Term {
    int day = 0;     // JST day number
    double jde = 0;  // the instant
    int index = 0;   // longitude / 15, 0..23
  };
  // The seasonal days of a year that hang on the sun's longitude (day numbers).
  struct YearMarks {
    int risshun = 0, nyubai = 0, hangesho = 0;
    int doyoStart[4] = {}, doyoEnd[4] = {};  // 土用 of spring, summer, autumn, winter; end excluded
  };
  const YearMarks& Marks(int year) const;
  void ComputeMonths();
  const Term* TermOn(int dayNumber, int index) const;
  std::string Zassetsu(int dayNumber, int year) const;
  std::string Senjitsu(int dayNumber, const LunarDate& lunar) const;
  int SolarMonth(int dayNumber) const;  // 1 from 立春, ... 12 from 小寒

  int firstYear_, lastYear_;
  int firstDay_, lastDay_;
  std::vector<Month> months_;
  std::vector<Term> terms_;  // in time order
  mutable std::map<int, YearMarks> marks_;
};

}  // namespace sf::almanac
