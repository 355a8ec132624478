/*
 * Turns the almanac's raw bytes into what the calendar window shows, says and copies. FromBytes
 * splits the bytes into lines and lists the years, DaysOf decodes one of those years on request,
 * and MonthDays cuts a month out of it. That vector then feeds the grid, edge and copy texts,
 * which share one numbering: row 0 is the titles and row r is rows[r - 1]. The last functions are
 * separate from this and find or create the user's own calendar file.
 */
#include "tools/calendar.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "ledger/ledger_texts.h"
#include "speech/words.h"

namespace sf {

namespace {

// What the readers are given for the titles that they would misread.
const char* const kTitles[kCalenderColumns] = {"日", "曜", "雑節", "六曜", "旧暦", "干支", "選日"};
// 雑節 is said in kana as 干支 and 選日 are: the Japanese voice reads it ざつぶし.
const char* const kReadingNames[kCalenderColumns] = {"日", "曜", "ざっせつ", "六曜", "旧暦", "えと", "せんじつ"};

// Almanac words the Japanese voice misreads (雨水 as あまみず, 大雪 as おおゆき,
// 二百十日 as にひゃくじゅうにち ...), said in kana; the screen keeps the kanji.
struct SpokenWord {
  std::string_view written, said;
};
// No written form is part of another one or of a kana form, so the order of the entries does not
// matter. Check this again when adding a word.
constexpr SpokenWord kSpokenWords[] = {
    {"雨水", "うすい"},     {"芒種", "ぼうしゅ"},         {"白露", "はくろ"},
    {"霜降", "そうこう"},   {"小雪", "しょうせつ"},       {"大雪", "たいせつ"},
    {"二百十日", "にひゃくとおか"}, {"二百二十日", "にひゃくはつか"}, {"十方暮", "じっぽうぐれ"},
};

std::string Said(std::string text) {
  // The search resumes behind the inserted kana, so replaced text is not scanned again for the
  // same word.
  for (const SpokenWord& w : kSpokenWords)
    for (size_t at = text.find(w.written); at != std::string::npos; at = text.find(w.written, at + w.said.size()))
      text.replace(at, w.written.size(), w.said);
  return text;
}

bool StartsHeader(std::string_view line) { return !line.empty() && line[0] == '['; }

// Joins all digits of the text and skips everything else: "[2024]" gives 2024, and a text without
// digits gives 0.
int DigitNumber(std::string_view text) {
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    n = n * 10 + (c - '0');
    // Stopping here keeps the value far inside int for the cast below, however many digits the
    // line has.
    if (n > 99999999) return 0;
  }
  return static_cast<int>(n);
}

// Anything but exactly two ASCII digits gives -1, which the caller's "< 1" test rejects together
// with "00".
int TwoDigits(std::string_view text) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// Half-width and full-width blanks and tabs at both ends.
std::string TrimBlanks(std::string s) {
  static const std::string kWide = "\u3000";
  // The full-width blank is several bytes long in UTF-8, so it is compared and erased as a whole
  // string, never byte by byte. Mixed runs of both kinds are eaten because each pass removes one
  // blank and looks again.
  for (;;) {
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
      s.erase(0, 1);
    } else if (s.compare(0, kWide.size(), kWide) == 0) {
      s.erase(0, kWide.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      s.pop_back();
    } else if (s.size() >= kWide.size() && s.compare(s.size() - kWide.size(), kWide.size(), kWide) == 0) {
      s.erase(s.size() - kWide.size());
    } else {
      break;
    }
  }
  return s;
}

// Empty fields are kept, since ParseDayLine picks fields by position: "a,,b" gives three entries
// and an empty string gives one empty entry.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = s.find(',', from);
    out.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

// One day line of the year, or false when it is damaged.
bool ParseDayLine(std::string_view line, int year, CalendarDay& day) {
  const std::size_t eq = line.find('=');
  // With "=" at index 4 or later, both two-character cuts below lie fully before it.
  if (eq == std::string_view::npos || eq < 4) return false;
  const int month = TwoDigits(line.substr(0, 2));
  const int dom = TwoDigits(line.substr(2, 2));
  if (month < 1 || dom < 1) return false;
  // Packed as yyyymmdd: year 2024, month 5, day 3 gives 20240503. The month and day were only
  // checked from below, so IsRealDate is what rejects 1301 or 0230.
  const DateNumber date = year * 10000 + month * 100 + dom;
  if (!IsRealDate(date)) return false;
  std::string value;
  try {
    value = FromCp932(line.substr(eq + 1));
  } catch (const std::exception&) {
    return false;  // not Shift-JIS
  }
  std::vector<std::string> f = SplitCommas(TrimBlanks(std::move(value)));
  // Fields beyond the sixth are ignored. The day is filled in only after this last check, so a
  // false return leaves it untouched.
  if (f.size() < 6) return false;
  day.date = date;
  day.month = month;
  day.day = dom;
  day.zassetsu = f[0];
  day.rokuyo = f[1];
  // The old month is kept as text because it can carry a leap mark: "閏4" and "5" give "閏4月5日".
  day.kyureki = f[2] + "月" + f[3] + "日";
  day.eto = f[4];
  day.senjitsu = f[5];
  return true;
}

std::string Reading(const std::string& value, int col) {
  if (col == 0) return value + "日";
  if (col == 1) return value + "曜";
  return std::string(kReadingNames[col]) + " " + Said(value);
}

}  // namespace

// --- The file ------------------------------------------------------------------------

CalendarFile CalendarFile::FromBytes(std::string bytes) {
  CalendarFile f;
  f.bytes_ = std::move(bytes);
  const std::string& b = f.bytes_;
  // One more than the number of line feeds, for a last line that has no break.
  f.lines_.reserve(static_cast<std::size_t>(std::count(b.begin(), b.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < b.size()) {
    std::size_t end = b.find('\n', start);
    // Taken before end is replaced, and always beyond start, so the loop advances even over empty
    // lines. "a\r\nb" gives the lines {0, 1} and {3, 1}.
    const std::size_t next = end == std::string::npos ? b.size() : end + 1;
    if (end == std::string::npos) end = b.size();
    std::size_t length = end - start;
    if (length > 0 && b[start + length - 1] == '\r') --length;
    // Lines are stored as offsets, not views, so they stay right when the returned object and its
    // bytes_ are moved or copied.
    f.lines_.push_back({start, length});
    start = next;
  }
  for (std::size_t i = 0; i < f.lines_.size(); ++i) {
    const std::string_view line = f.LineAt(i);
    if (!StartsHeader(line)) continue;
    f.headers_.push_back(i);
    CalendarYear y;
    y.year = DigitNumber(line);
    if (i + 1 < f.lines_.size()) {
      const std::string_view next = f.LineAt(i + 1);
      const std::size_t eq = next.find('=');
      // When the next line is already another header, it must not be taken for the sign line; the
      // sign then stays empty.
      if (!StartsHeader(next) && eq != std::string_view::npos) {
        try {
          y.sign = TrimBlanks(FromCp932(next.substr(eq + 1)));
        } catch (const std::exception&) {
          y.sign.clear();  // a damaged sign leaves the box empty
        }
      }
    }
    // Added even without a usable sign, so years_ and headers_ keep the same length and order.
    f.years_.push_back(std::move(y));
  }
  return f;
}

// Read whole in one call: the almanac is a few megabytes and the window opens
// on it at once.
CalendarFile CalendarFile::Read(const std::filesystem::path& file) {
  // Opened at the end so that tellg below gives the size; the seek back to 0 is needed before
  // reading.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw FileError("ファイル " + file.string() + " を読み込めません");
  const std::streamoff size = in.tellg();
  std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  in.seekg(0);
  // An empty file skips the read and yields a calendar without years. A read that comes up short
  // counts as a failure.
  if (!bytes.empty() && !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw FileError("ファイル " + file.string() + " を読み込めません");
  return FromBytes(std::move(bytes));
}

// The view points into bytes_ and is valid only as long as this object keeps them unchanged.
std::string_view CalendarFile::LineAt(std::size_t i) const {
  return std::string_view(bytes_).substr(lines_[i].start, lines_[i].length);
}

std::vector<CalendarDay> CalendarFile::DaysOf(int year) const {
  std::vector<CalendarDay> days;
  const std::string header = "[" + std::to_string(year) + "]";
  // lines_.size() stands for "not found", so the single test after the loop covers both a missing
  // year and a header on the last line. If a year occurs twice, its first block is used.
  std::size_t h = lines_.size();
  for (std::size_t i : headers_) {
    // The whole line must equal the header text, which is stricter than DigitNumber.
    if (LineAt(i) == header) {
      h = i;
      break;
    }
  }
  if (h + 1 >= lines_.size()) return days;
  const std::string_view signLine = LineAt(h + 1);
  if (StartsHeader(signLine) || signLine.empty()) return days;
  // Starts two lines below the header, because the line between holds the sign and is no day. A
  // damaged day line is passed over, while an empty line or a new header ends the year.
  for (std::size_t i = h + 2; i < lines_.size(); ++i) {
    const std::string_view line = LineAt(i);
    if (line.empty() || StartsHeader(line)) break;
    CalendarDay day;
    if (ParseDayLine(line, year, day)) days.push_back(std::move(day));
  }
  return days;
}

std::vector<CalendarDay> MonthDays(const std::vector<CalendarDay>& yearDays, int month) {
  std::vector<CalendarDay> out;
  for (const CalendarDay& d : yearDays) {
    // Relies on the months ascending in the file: a March day placed after an April one is not
    // reached.
    if (d.month > month) break;
    if (d.month == month) out.push_back(d);
  }
  return out;
}

// An empty list gives 0 as well, so the result is an index only when there are years.
int YearIndexFor(const std::vector<CalendarYear>& years, int year) {
  for (std::size_t i = 0; i < years.size(); ++i) {
    if (years[i].year == year) return static_cast<int>(i);
  }
  return 0;
}

// --- The month grid --------------------------------------------------------------------

std::vector<std::string> CalendarTitles() { return {std::begin(kTitles), std::end(kTitles)}; }

std::string CalendarCell(const CalendarDay& day, int col) {
  switch (col) {
    case 0: return std::to_string(day.day);
    // Computed from the date; the file holds no weekday.
    case 1: return WeekdayName(day.date);
    case 2: return day.zassetsu;
    case 3: return day.rokuyo;
    case 4: return day.kyureki;
    case 5: return day.eto;
    case 6: return day.senjitsu;
    default: return {};
  }
}

GridDescription CalendarGrid(const std::vector<CalendarDay>& rows) {
  GridDescription g;
  for (int c = 0; c < kCalenderColumns; ++c) {
    GridColumn column(kReadingNames[c]);
    // Reading a single cell names an empty field with the blank word, whereas the row reading
    // below drops it. The column number is captured by value because the closures outlive the
    // loop.
    column.cellReading = [c](std::string_view v) {
      if (c >= 2 && v.empty()) return std::string(kReadingNames[c]) + " " + BlankWord(v);
      return Reading(std::string(v), c);
    };
    column.rowReading = [c](std::string_view v) {
      return v.empty() ? std::string() : " " + Reading(std::string(v), c);
    };
    g.columns.push_back(std::move(column));
  }
  // One extra row for the titles.
  g.rowCount = static_cast<int>(rows.size()) + 1;
  g.firstDataRow = 1;
  g.cellText = [&rows](int col, int row) {
    if (row < 1 || row > static_cast<int>(rows.size())) return std::string();
    return CalendarCell(rows[row - 1], col);
  };
  return g;
}

// The first day is said without its title, the others with it: the edge word plus "1" on row 1,
// the edge word plus "日 5" on row 5. The title row gives the edge word alone.
std::string CalendarHomeText(const std::vector<CalendarDay>& rows, int row) {
  if (row < 1 || row > static_cast<int>(rows.size())) return std::string(kLeftEdgeWord);
  const std::string cell = CalendarCell(rows[row - 1], 0);
  if (row == 1) return std::string(kLeftEdgeWord) + cell;
  return std::string(kLeftEdgeWord) + kTitles[0] + " " + cell;
}

// Takes no row because the target is the first day wherever the cursor was; the text equals
// CalendarHomeText for row 1.
std::string CalendarCtrlHomeText(const std::vector<CalendarDay>& rows) {
  if (rows.empty()) return std::string(kLeftEdgeWord);
  return std::string(kLeftEdgeWord) + CalendarCell(rows.front(), 0);
}

// The column's reading name is said even when the cell is empty or the row is not a day.
std::string CalendarEndText(const std::vector<CalendarDay>& rows, int row) {
  const int last = kCalenderColumns - 1;
  std::string cell;
  if (row >= 1 && row <= static_cast<int>(rows.size())) cell = CalendarCell(rows[row - 1], last);
  return std::string(kRightEdgeWord) + kReadingNames[last] + " " + Said(cell);
}

std::string CalendarRowText(const std::vector<CalendarDay>& rows, int row) {
  return ReadRow(CalendarGrid(rows), row, 0);
}

// --- Texts -------------------------------------------------------------------------------

std::string YearItemText(int year) { return std::to_string(year) + "年"; }
std::string MonthItemText(int month) { return std::to_string(month) + "月"; }

std::string YearEntryText(bool first, const std::string& comboText) {
  return (first ? std::string(kCalenderCaption) + " " : std::string(" ")) + "年" + std::string(kListEntryWord) +
         comboText;
}

std::string SignEntryText(const std::string& sign) { return "えと " + sign; }
std::string MonthEntryText(const std::string& month) { return "月" + std::string(kListEntryWord) + month; }
std::string GridEntryText(const std::string& month) { return month + "の こよみ"; }

// Uses the written titles and cells, not the kana forms made for speech. An empty cell still gets
// its separator, so two blanks follow each other there, and the text ends without a line break.
std::string CalendarCopyText(const std::vector<CalendarDay>& rows) {
  std::string text;
  for (int c = 0; c < kCalenderColumns; ++c) {
    if (c) text += " ";
    text += kTitles[c];
  }
  for (const CalendarDay& d : rows) {
    text += "\r\n";
    for (int c = 0; c < kCalenderColumns; ++c) {
      if (c) text += " ";
      text += CalendarCell(d, c);
    }
  }
  return text;
}

// --- My calendar ------------------------------------------------------------------------

std::vector<std::string> MyCalendarTemplate() {
  return {"*マイカレンダーは日間表示の時のみ動作します。",
          "*マイカレンダーの書き方",
          "*例　2005年3月19日結婚記念日の場合",
          "*[2005]",
          "*0319=結婚記念日",
          "*※例では行頭に*(アスタリスク)を記述していますが、実際には記述は不要です。",
          "*[2005]　や　0319=　などは半角で記述してください。",
          "*また、同じ年に複数の同じ日付を記述しないようにしてください。",
          "この説明文の次の行から入力してください(説明文は消去してもかまいません)"};
}

std::filesystem::path EnsureMyCalendarFile(const std::filesystem::path& folder) {
  // Loading first finds a file under another letter case, so the template is written only when
  // there is none.
  MyCalendar existing;
  existing.Load(folder);
  if (!existing.File().empty()) return existing.File();
  const std::filesystem::path file = folder / "mycalender.txt";
  try {
    WriteCp932Lines(file, MyCalendarTemplate());
  } catch (const FileError&) {
    // Passed on unchanged; other exceptions from the writing are turned into FileError below, so
    // the caller has one type to catch.
    throw;
  } catch (const std::exception& e) {
    throw FileError(e.what());
  }
  return file;
}

std::string MyCalendarNotMadeMessage(const std::string& reason) {
  return "マイカレンダーのファイル(mycalender.txt)を作成できません\n" + reason;
}

std::string MyCalendarNotOpenedMessage(const std::filesystem::path& file) {
  return "マイカレンダーのファイルを開けません\n" + file.string();
}

}  // namespace sf
