#pragma once
// The ledger's captions and spoken texts: the period caption (CaptionHyojiStr),
// the my-calendar note of the day, the window caption, the date-menu captions,
// and the reading of the grid after every cursor move (GridYmiage,
// GridUpDown, GridLeftRigth, Home and End). Pure functions of the grid and a
// few flags; the window moves its cursor to the returned cell and announces the
// returned text.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "ledger/ledger_grid.h"

namespace sf {

// --- My calendar (mycalender.txt) ----------------------------------------------

// The user's notes: yearly-repeating notes between "[共通]" and "[END]" (loaded
// once) and per-year sections "[yyyy]" with keys MMDD (read at each title).
class MyCalendar {
 public:
  // Finds mycalender.txt in the folder without regard to letter case and loads
  // the yearly notes; a missing or unreadable file leaves no notes.
  void Load(const std::filesystem::path& folder);
  // The yearly note and the year's note for the date, each cut to 50 bytes,
  // joined with " " (either may be empty).
  std::string TitleText(DateNumber d) const;
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  std::map<int, std::string> common_;  // MMDD as a number -> note
};

// --- Captions ------------------------------------------------------------------

// The first part of the ledger caption (also the period of printouts and exports).
std::string LedgerPeriodText(int viewKind, Period p);
// CaptionHyojiStr: period text + count + "件 " + calendarText.
std::string LedgerCaption(int viewKind, Period p, int entryCount, const std::string& calendarText);
// The calendar text: empty unless the view is the day view and the title
// display is on.
std::string LedgerCalendarText(int viewKind, Period p, bool myCalendarTitle, const MyCalendar& cal);
// After a requery: caption + " " + item + "   - [" + cash book + "] Saifuna2".
std::string LedgerWindowCaption(const std::string& caption, const std::string& itemName,
                                const std::string& cashBook);
// After a move to the previous/next date with entries (one space before "- [").
std::string LedgerWindowCaptionAfterDateMove(const std::string& caption,
                                             const std::string& itemName,
                                             const std::string& cashBook);

// HyojiYosik: the date menu's captions for the view kind. Empty for a hidden item.
struct DateMenuCaptions {
  std::string junp1;  // visible only in the day view
  std::string junp2;
  std::string junp3;
  std::string j[6];   // J1..J6; J3 and J4 empty (hidden) in the year view
};
DateMenuCaptions DateMenuCaptionsFor(int viewKind);

// The ledger as "where am I" names it.
inline constexpr std::string_view kLedgerWindowName = "出納帳";

// "通常画面 " at level 1, else "拡大" + (level - 1) + " ".
std::string ZoomWord(int zoom);
// "ニッカン表示 ", "週間表示 ", "月間表示 ", "年間表示 ".
std::string ViewWord(int viewKind);

// --- Reading the grid ------------------------------------------------------------

struct LedgerReadingContext {
  std::string itemName;        // ItemName(current item)
  bool readerAvailable = false;  // the carried-over row is read "くりこしざんだか "
  bool simpleReading = true;   // dates without the weekday
};

// A date cell read aloud: SpokenDate; a cell of digits (a stored date that
// names no real day) is "日付不正 " and its digits read by position as year,
// month and day (日付不正 2011年 2月30日).
std::string LedgerDateReading(std::string_view cell, bool simpleReading);

// F3 on an entry whose stored date names no real day: the entry dialog shows
// real days only, so the entry is left as it is.
std::string UncorrectableDateText(DateNumber d);

// The messages of moves that stop at the first or last date number.
std::string DateEdgeText(bool forward);
// A command that could not read the cash book (the error names the cash book and
// the damage): nothing changed, nothing was written.
std::string ReadFailureText(const std::string& error);
// Any other failure that ended a command.
std::string CommandFailedText(const std::string& error);
// Entries that could not be read while the grid was drawn: shown blank.
std::string BlankRowsText(const std::string& error);
// The cash book's folder is there but its data file is missing or empty: asked
// before a new, empty one takes its place (Yes) or the start ends (No).
std::string MissingDataQuestion(const std::string& cashBook);

// The row read from column col (the part of GridYmiage after its prefix).
std::string LedgerRowText(const LedgerGrid& g, const LedgerReadingContext& ctx, int row, int col);
// GridYmiage: prefix + " " + the row text.
std::string GridYmiage(const LedgerGrid& g, const LedgerReadingContext& ctx,
                       const std::string& prefix, int row, int col);

struct LedgerMove {
  int row = 0;
  int col = 0;
  std::string text;
};
LedgerMove LedgerUpDown(const LedgerGrid& g, const LedgerReadingContext& ctx, int row, int col,
                        bool down);
LedgerMove LedgerLeftRight(const LedgerGrid& g, const LedgerReadingContext& ctx, int row, int col,
                           bool right);
// Home: row 1 reads its cell 0 alone; Ctrl+Home always reads cell (0, 1).
LedgerMove LedgerHome(const LedgerGrid& g, int row, bool ctrl);
// End: the last column of the row (Ctrl: of the last row).
LedgerMove LedgerEnd(const LedgerGrid& g, int row, bool ctrl);

}  // namespace sf
