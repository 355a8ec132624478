#pragma once
// The almanac calendar's core: Calender.txt read and indexed, the month grid's
// cells, and every text the calendar window says. Toolkit-free.
//
// Calender.txt (CP932): "[yyyy]" starts a year; the next line holds "=" and
// the year's sign; from the line after, day lines "MMDD=" + six fields
// (雑節, 六曜, old month, old day, 干支, 選日) up to the next line starting with
// "[", an empty line or the end. The file is indexed once by its raw bytes
// (no CP932 trail byte is "[", "=", "," or a line break) and only the chosen
// year's lines are decoded. A damaged day line (no "=", fewer than six fields,
// no date, not CP932) is skipped; a header without day lines gives a year with
// empty months.

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "speech/grid_reading.h"

namespace sf {

inline constexpr const char* kCalenderFileName = "Calender.txt";
inline constexpr const char* kCalenderMissingMessage = "Calender.txtファイルがありません";
inline constexpr const char* kCalenderCaption = "カレンダー";
inline constexpr const char* kCalenderCopyWord = "カレンダーコピー";
// GridSize.dat block of the month grid.
inline constexpr const char* kCalenderGridName = "EtoCalender";
inline constexpr const char* kCalenderColumnKeys = "hi,you,zatu,roku,kyu,eto,sen";
inline constexpr int kCalenderColumns = 7;

struct CalendarYear {
  int year = 0;      // the digits of the header line
  std::string sign;  // the year's sign (UTF-8)
};

struct CalendarDay {
  DateNumber date = 0;
  int month = 0;
  int day = 0;
  std::string zassetsu, rokuyo, kyureki, eto, senjitsu;  // kyureki: "閏4月5日"
};

class CalendarFile {
 public:
  CalendarFile() = default;
  // The raw CP932 bytes of a file.
  static CalendarFile FromBytes(std::string bytes);
  // Raises FileError when the file cannot be read.
  static CalendarFile Read(const std::filesystem::path& file);

  const std::vector<CalendarYear>& Years() const { return years_; }
  // The days of the year found under the line "[" + year + "]", in file order.
  std::vector<CalendarDay> DaysOf(int year) const;

 private:
  struct Line {
    std::size_t start, length;  // without the line break
  };
  std::string_view LineAt(std::size_t i) const;

  std::string bytes_;
  std::vector<Line> lines_;
  std::vector<std::size_t> headers_;  // the lines starting with "["
  std::vector<CalendarYear> years_;
};

// The days of one month in file order, stopping at the first day of a later month.
std::vector<CalendarDay> MonthDays(const std::vector<CalendarDay>& yearDays, int month);
// Where the combo starts: the index of the year, else 0 (the file's first year).
int YearIndexFor(const std::vector<CalendarYear>& years, int year);

// --- The month grid ---------------------------------------------------------------

// The titles "日,曜,雑節,六曜,旧暦,干支,選日".
std::vector<std::string> CalendarTitles();
// Cell text of column 0..6 of a day: day number, weekday name, then the fields.
std::string CalendarCell(const CalendarDay& day, int col);
// Reading of the grid: row 0 the titles, rows 1.. the days. Columns 0 and 1
// are read value first ("5日", "月曜"); the others by their reading name
// (干支 えと, 選日 せんじつ) + " " + value. In a row every cell comes after " ",
// an empty one is left out.
// The description reads `rows` in place: they must outlive it.
GridDescription CalendarGrid(const std::vector<CalendarDay>& rows);

// The edge readings of the calendar (cursor column, row -> text).
std::string CalendarHomeText(const std::vector<CalendarDay>& rows, int row);
std::string CalendarCtrlHomeText(const std::vector<CalendarDay>& rows);
std::string CalendarEndText(const std::vector<CalendarDay>& rows, int row);
// F1's return and the row read from column 0.
std::string CalendarRowText(const std::vector<CalendarDay>& rows, int row);

// --- Texts ----------------------------------------------------------------------------

std::string YearItemText(int year);   // "2024年"
std::string MonthItemText(int month); // "5月"
// Entering the year combo: the caption + " " the first time after opening,
// " " later, then "年の　選択 " + the combo text.
std::string YearEntryText(bool first, const std::string& comboText);
std::string SignEntryText(const std::string& sign);     // "えと " + sign
std::string MonthEntryText(const std::string& month);   // "月の　選択 " + month
std::string GridEntryText(const std::string& month);    // month + "の こよみ"
// The copy: all rows with the titles, cells joined with " ", rows with CR LF.
std::string CalendarCopyText(const std::vector<CalendarDay>& rows);

// --- My calendar ---------------------------------------------------------------------

// The lines of a new mycalender.txt: how to write the notes.
std::vector<std::string> MyCalendarTemplate();
// The user's mycalender.txt in the folder, found as the ledger finds it (any
// letter case); when there is none, "mycalender.txt" is made there with the
// template (CP932, CR LF). Raises FileError when it cannot be written.
std::filesystem::path EnsureMyCalendarFile(const std::filesystem::path& folder);
// The messages when the file cannot be made or opened.
std::string MyCalendarNotMadeMessage(const std::string& reason);
std::string MyCalendarNotOpenedMessage(const std::filesystem::path& file);

}  // namespace sf
