/*
 * Carries out the ledger window's commands: cursor moves, period moves, marks and display options.
 * A command that changes what is shown goes through Requery, which builds a new grid from
 * settings_ and the requested period and replaces the old one only when reading succeeded. The
 * result goes back as a LedgerOutcome holding the text to announce and any message. Because
 * Requery reads settings_, commands that change the item, view or calendar settings set them
 * first, restore them on failure and save those they keep on disk only after success. Problems
 * noted along the way are collected by TakeMessages and joined to the outcome.
 */
#include "ledger/ledger_model.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/errors.h"
#include "speech/speech_service.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

namespace {

constexpr std::string_view kNoFurtherEntry = "これより先はありません";

// Steps round at the ends rather than clamping: with 1 to 4, 5 becomes 1 and 0 becomes 4.
int Wrap(int v, int lo, int hi) {
  if (v < lo) return hi;
  if (v > hi) return lo;
  return v;
}

}  // namespace

LedgerModel::LedgerModel(CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
                         Seti_r& settings, Restriction restriction, const MyCalendar& calendar)
    : db_(db),
      catalogue_(catalogue),
      labels_(labels),
      settings_(settings),
      restriction_(restriction),
      calendar_(calendar) {}

int LedgerModel::Item() const { return settings_.currentItem; }

std::string LedgerModel::ItemName() const { return catalogue_.ItemName(settings_.currentItem); }

// Column and balance are filled in only when they exist: the balance needs a zan column and loaded
// rows, and today needs a real date.
WhereAmI LedgerModel::WhereAmIParts(DateNumber today) const {
  WhereAmI parts;
  parts.cashBook = settings_.cashBookName;
  parts.window = std::string(kLedgerWindowName);
  parts.item = ItemName();
  parts.view = ViewWord(settings_.viewKind) + LedgerPeriodText(settings_.viewKind, displayed_);
  parts.hasRows = true;
  parts.row = row_;
  // The title row is row 0 and not counted, so row_ already reads as a position from 1 to this
  // number.
  parts.rows = grid_.RowCount() - 1;
  if (col_ >= 0 && col_ < grid_.ColCount()) parts.column = grid_.titles[static_cast<size_t>(col_)];
  if (const int zan = grid_.ColumnOf("zan"); zan >= 0 && grid_.PeriodRows())
    parts.balance = grid_.titles[static_cast<size_t>(zan)] + " " + AmountText(grid_.RunningBalanceAt(row_), true);
  if (IsRealDate(today)) parts.today = LedgerPeriodText(kViewDay, Period{today, today});
  return parts;
}

LedgerReadingContext LedgerModel::Context() const {
  return LedgerReadingContext{ItemName(), ReaderAvailable(), settings_.simpleReading};
}

// Needs settings_ filled in beforehand, as the view kind, week start and first month decide the
// opening period.
LedgerOutcome LedgerModel::Start(DateNumber today) {
  displayed_ = ClampToRestriction(settings_.viewKind, today, true, settings_.weekStart,
                                  settings_.firstMonth, restriction_);
  col_ = 0;
  // Kept even when it cannot be read, so that the moves start from it.
  Requery(displayed_);
  // What went wrong stays for TakeMessages(): the window shows it with its
  // first announcement.
  lastAnnouncement_ = AnnounceLedger();
  return {{}, lastAnnouncement_};
}

void LedgerModel::DataSQLSet() { Requery(displayed_); }

// Replaces the shown period, or changes nothing but failure_. Everything that can raise
// StorageError works on local variables, so after false the old grid, cursor, marks and captions
// still stand. The caller must then restore any setting it changed and return Failed(), which
// delivers the message.
bool LedgerModel::Requery(Period p) {
  const int item = settings_.currentItem;
  LedgerGrid grid;
  try {
    // Only the count, the totals and the balances at each date are read here;
    // the entries follow as the grid and the reading ask for them.
    auto rows = std::make_shared<const LedgerRows>(db_, catalogue_, item, p.start, p.end);
    // The first entries are read now, so that damage there ends this command
    // rather than blanking the rows the grid draws next.
    if (rows->Count() > 0) rows->Row(0);
    // Reading a damaged row does not throw by itself; the rows keep the failure until it is taken,
    // so it is turned into an exception here to reach the handler below.
    if (std::string e = rows->TakeReadFailure(); !e.empty()) throw StorageError(std::move(e));
    std::string memoTitle;
    // Other views have no memo row, so the query is skipped for them. A day without a memo gives
    // an empty title.
    if (settings_.viewKind == kViewDay) {
      memoTitle = db_.QueryText("SELECT titol FROM MemoTable WHERE Hizuke=?1 ORDER BY id_No",
                                {p.start})
                      .value_or("");
    }
    grid = BuildLedgerGrid(std::move(rows), item, settings_.viewKind, memoTitle, labels_);
  } catch (const StorageError& e) {
    failure_ = ReadFailureText(e.what());
    return false;
  }
  // From here on the new period is accepted. The new grid carries no marks, so a selection does
  // not outlast a Requery, even one for the same period.
  displayed_ = p;
  grid_ = std::move(grid);
  ++revision_;
  // The cursor goes to the carried-over row: 2 in the day view, 1 in the others.
  row_ = grid_.carriedRow;
  // The column is kept where possible, but the day view has one column fewer: the last column of
  // an account's month view, 6, becomes 5. The inner max keeps the bounds in order for a grid
  // without columns.
  col_ = std::clamp(col_, 0, std::max(0, grid_.LastCol()));
  // Comes after displayed_ and grid_ are replaced, because the captions are made from both.
  RefreshCaptions();
  return true;
}

// Hands over each pending problem once, one per line: first the failed command, then rows that
// were drawn blank, then settings that could not be saved.
std::string LedgerModel::TakeMessages() {
  std::string text;
  auto add = [&text](std::string part) {
    if (part.empty()) return;
    if (!text.empty()) text += "\n";
    text += part;
  };
  // The exchange empties failure_, so the next command does not report it again.
  add(std::exchange(failure_, std::string()));
  if (const LedgerRows* rows = grid_.PeriodRows()) {
    if (std::string e = rows->TakeReadFailure(); !e.empty()) add(BlankRowsText(e));
  }
  add(TakeUnsavedSettingsNotice());
  return text;
}

// Pending problems go in front of the command's own message.
LedgerOutcome LedgerModel::WithMessages(LedgerOutcome out) {
  std::string m = TakeMessages();
  if (!m.empty()) out.message = out.message.empty() ? m : m + "\n" + out.message;
  return out;
}

// The outcome of a command whose read failed: the message from failure_ and nothing to announce.
LedgerOutcome LedgerModel::Failed() { return WithMessages({}); }

// Returns a shared empty period when no rows are loaded, so callers can loop without a test. The
// reference belongs to the current rows; do not hold it across a Requery.
const LedgerPeriod& LedgerModel::PeriodData() const {
  static const LedgerPeriod kNone;
  const LedgerRows* rows = grid_.PeriodRows();
  return rows ? rows->All() : kNone;
}

// Walks the period once beside the list of marked ids. This works because MarkedEntries returns
// them in the same order as the rows: with ids 7, 9 and rows 5, 7, 8, 9 the second and fourth are
// copied. A different order would drop rows.
std::vector<ItiranType> LedgerModel::MarkedRows() const {
  std::vector<ItiranType> out;
  const std::vector<std::int32_t> ids = grid_.MarkedEntries();
  if (ids.empty()) return out;
  size_t next = 0;
  for (const ItiranType& row : PeriodData().rows) {
    if (next < ids.size() && row.entryId == ids[next]) {
      out.push_back(row);
      ++next;
    }
  }
  return out;
}

// Must run again whenever the period, entry count, item name or calendar title setting changes.
// The window caption is built from caption_, so that one is made first.
void LedgerModel::RefreshCaptions() {
  caption_ = LedgerCaption(settings_.viewKind, displayed_, grid_.entryCount,
                           LedgerCalendarText(settings_.viewKind, displayed_,
                                              settings_.myCalendarTitle, calendar_));
  windowCaption_ = LedgerWindowCaption(caption_, ItemName(), settings_.cashBookName);
}

// Row 0 holds the titles and is never a cursor position. The inner max calls keep the clamp bounds
// in order when the grid is empty.
void LedgerModel::SetCursor(int row, int col) {
  row_ = std::clamp(row, 1, std::max(1, grid_.LastRow()));
  col_ = std::clamp(col, 0, std::max(0, grid_.LastCol()));
}

std::string LedgerModel::AnnounceLedger() const { return AnnounceLedgerFrom(col_); }

// The column applies to this reading only; col_ does not move.
std::string LedgerModel::AnnounceLedgerFrom(int col) const {
  return GridYmiage(grid_, Context(), caption_, row_, col);
}

LedgerOutcome LedgerModel::Say(std::string text) {
  // Copied before text is moved into the outcome.
  lastAnnouncement_ = text;
  return WithMessages({{}, std::move(text)});
}

// For commands after which the cursor row's balance matters: adds whether it is negative. row_
// must already hold its new value.
LedgerOutcome LedgerModel::SayRow(std::string text) {
  LedgerOutcome out = Say(std::move(text));
  out.negativeBalance = CursorBalanceNegative();
  return out;
}

// Looks at entry rows and the carried-over row alone; on the memo and totals rows it is false,
// whatever RunningBalanceAt gives there.
bool LedgerModel::CursorBalanceNegative() const {
  if (grid_.ColumnOf("zan") < 0) return false;
  if (grid_.IsEntryRow(row_)) return grid_.BalanceAt(row_) < 0;
  const LedgerRows* rows = grid_.PeriodRows();
  return row_ == grid_.carriedRow && rows && rows->CarriedOver() < 0;
}

// The outcome when the restriction forbids the requested period. The shown period stays and
// nothing is announced.
LedgerOutcome LedgerModel::Refused() { return WithMessages({HanigaiMsgText(restriction_), {}}); }

LedgerMenuState LedgerModel::MenuState(int clipboardCount) const {
  LedgerMenuState m;
  const bool day = settings_.viewKind == kViewDay;
  const bool account = settings_.currentItem <= 1000;
  m.add = day && settings_.classIndex == 0;
  const int rows = grid_.RowCount();
  // Entries start at row 3 in the day view, after titles, memo and carried over, and at row 2
  // elsewhere. The last row is left out as the totals row: two entries in an account's day view
  // make 6 rows, and rows 3 and 4 qualify.
  const bool onEntry = day ? (row_ > 2 && row_ < rows - 1 && rows > 3)
                           : (row_ > 1 && row_ < rows - 1 && rows > 2);
  m.correct = settings_.classIndex == 0 && account && onEntry;
  m.memoEdit = day && row_ == 1;
  const int marks = grid_.MarkCount();
  m.marked = marks > 0;
  // Offered only while some markable row is still unmarked.
  m.selectAll = grid_.entryCount > 0 && marks < grid_.MarkableCount();
  m.paste = clipboardCount > 0;
  m.hasEntries = grid_.entryCount > 0;
  m.editMenu = account;
  return m;
}

// --- Grid keys ------------------------------------------------------------------------

LedgerOutcome LedgerModel::UpDown(bool down) {
  LedgerMove m = LedgerUpDown(grid_, Context(), row_, col_, down);
  row_ = m.row;
  col_ = m.col;
  return SayRow(std::move(m.text));
}

// Uses Say rather than SayRow, so the negative balance flag is not raised while moving along a
// row.
LedgerOutcome LedgerModel::LeftRight(bool right) {
  LedgerMove m = LedgerLeftRight(grid_, Context(), row_, col_, right);
  row_ = m.row;
  col_ = m.col;
  return Say(std::move(m.text));
}

LedgerOutcome LedgerModel::Home(bool ctrl) {
  LedgerMove m = LedgerHome(grid_, row_, ctrl);
  row_ = m.row;
  col_ = m.col;
  return Say(std::move(m.text));
}

LedgerOutcome LedgerModel::End(bool ctrl) {
  LedgerMove m = LedgerEnd(grid_, row_, ctrl);
  row_ = m.row;
  col_ = m.col;
  return Say(std::move(m.text));
}

// --- Period moves ----------------------------------------------------------------------

LedgerOutcome LedgerModel::PageStep(bool forward, bool large) {
  const int sign = forward ? 1 : -1;
  const DateNumber s = displayed_.start;
  DateNumber p = s;
  DateNumber e = s;
  std::string edge;
  try {
    switch (settings_.viewKind) {
      case kViewWeek: {
        // The first week may be cut at the first date number: whole weeks on.
        const Period w = PeriodOf(kViewWeek, AddDays(s, sign * (large ? 28 : 7)), settings_.weekStart,
                                  settings_.firstMonth);
        p = w.start;
        e = w.end;
        break;
      }
      case kViewMonth:
        p = AddMonths(s, sign * (large ? 12 : 1));
        // The end is worked out afresh from the new start, since months differ in length.
        e = MonthsPeriodEnd(p, 1);
        break;
      case kViewYear:
        p = AddYears(s, sign);
        e = YearsPeriodEnd(p, 1);
        break;
      default:
        p = AddDays(s, sign * (large ? 7 : 1));
        e = p;
        break;
    }
  } catch (const ConversionError&) {
    // Past the first or last date number: to the period at that edge, or only
    // the message when it is shown already.
    const Period last = PeriodOf(settings_.viewKind, forward ? kLastDateNumber : kFirstDateNumber,
                                 settings_.weekStart, settings_.firstMonth);
    // Kept aside and joined to the outcome at the end, so that the user hears of the edge even
    // though the move to the last period succeeds.
    edge = DateEdgeText(forward);
    if (last == displayed_) return WithMessages({edge, {}});
    p = last.start;
    e = last.end;
  }
  // PeriodAllowed hands back in next the period to show, so the read uses next and not p and e.
  Period next = displayed_;
  if (!PeriodAllowed(p, e, restriction_, next)) return Refused();
  if (!Requery(next)) return Failed();
  std::string text = caption_;
  // A day in the current year is announced by month and day without its year; other days use the
  // full caption. The entry count is that of the grid just read.
  if (settings_.viewKind == kViewDay && p / 10000 == Today() / 10000) {
    text = DateCaption(p, "月日") + " " + WeekdayName(p) + "曜 " + " " +
           std::to_string(grid_.entryCount) + "件 " +
           LedgerCalendarText(settings_.viewKind, displayed_, settings_.myCalendarTitle, calendar_);
  }
  LedgerOutcome out = SayRow(GridYmiage(grid_, Context(), text, row_, col_));
  if (!edge.empty()) out.message = out.message.empty() ? edge : out.message + "\n" + edge;
  return out;
}

// Finds the nearest date beyond the shown period on which the item has an entry, on either side of
// the booking. Nothing when there is none; database errors pass to the caller.
std::optional<DateNumber> LedgerModel::EntryDateBeyond(bool forward) const {
  // One side at a time, so that each lookup is a single step on its (item, date)
  // index even in a very large cash book.
  const int item = settings_.currentItem;
  const char* const sql[2][2] = {
      {"SELECT MAX(Hizuke) FROM SiwakeTable WHERE Kariid=?1 AND Hizuke<?2",
       "SELECT MAX(Hizuke) FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke<?2"},
      {"SELECT MIN(Hizuke) FROM SiwakeTable WHERE Kariid=?1 AND Hizuke>?2",
       "SELECT MIN(Hizuke) FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke>?2"}};
  DateNumber bound = forward ? displayed_.end : displayed_.start;
  for (;;) {
    std::optional<DateNumber> best;
    for (const char* q : sql[forward ? 1 : 0]) {
      std::optional<std::int64_t> d = db_.QueryInt(q, {item, bound});
      // Checked before narrowing to DateNumber, as a stored value outside 32 bits would otherwise
      // turn into a different date.
      if (!d || *d < INT32_MIN || *d > INT32_MAX) continue;
      const DateNumber v = static_cast<DateNumber>(*d);
      // Of the two sides the one nearer to the shown period wins: the smaller date going forward,
      // the larger going back.
      if (!best || (forward ? v < *best : v > *best)) best = v;
    }
    // A date that names no real day has no period to show: look beyond it. A
    // value that does not lie beyond the bound (a text) ends the search.
    if (!best || (forward ? *best <= bound : *best >= bound)) return std::nullopt;
    if (IsRealDate(*best)) return best;
    // The bound moves strictly outward on each pass, so the loop ends. From 20110228 with 20110230
    // and 20110305 stored, the first pass finds 20110230, which is no real day, and the second
    // returns 20110305.
    bound = *best;
  }
}

// Shows the period holding the next or previous entry. Finding none is reported as an announcement
// marked as a refusal, with the grid left alone.
LedgerOutcome LedgerModel::EntryDateMove(bool forward) {
  std::optional<DateNumber> d;
  try {
    d = EntryDateBeyond(forward);
  } catch (const StorageError& e) {
    failure_ = ReadFailureText(e.what());
    return Failed();
  }
  if (!d) {
    LedgerOutcome out = Say(std::string(kNoFurtherEntry));
    out.refusal = true;
    return out;
  }
  Period p;
  try {
    if (settings_.viewKind == kViewYear) {
      int year = *d / 10000;
      // A year that starts later than January belongs to the calendar year of its first month:
      // with first month 4, 20110215 has month 2, so its year starts at 20100401.
      if ((*d / 100) % 100 < settings_.firstMonth) --year;
      p.start = year * 10000 + settings_.firstMonth * 100 + 1;
      p.end = MonthsPeriodEnd(p.start, 12);
    } else {
      p = PeriodOf(settings_.viewKind, *d, settings_.weekStart, settings_.firstMonth);
    }
  } catch (const ConversionError&) {
    return WithMessages({DateEdgeText(forward), {}});  // its year begins before the first date
  }
  Period next = displayed_;
  if (!PeriodAllowed(p.start, p.end, restriction_, next)) return Refused();
  if (!Requery(next)) return Failed();
  col_ = 0;
  // Has to follow Requery, whose RefreshCaptions sets the ordinary window caption that is replaced
  // here.
  windowCaption_ = LedgerWindowCaptionAfterDateMove(caption_, ItemName(), settings_.cashBookName);
  return SayRow(AnnounceLedger());
}

// Unlike the page moves, a target outside the restriction still announces the ledger as it stands,
// together with the message.
LedgerOutcome LedgerModel::JumpTo(DateNumber target) {
  // The dialogs pass real days only; anything else changes nothing.
  if (!IsRealDate(target)) return WithMessages({std::to_string(target) + " は正しい日付ではありません", {}});
  const Period p = PeriodOf(settings_.viewKind, target, settings_.weekStart, settings_.firstMonth);
  LedgerOutcome out;
  Period next = displayed_;
  if (PeriodAllowed(p.start, p.end, restriction_, next)) {
    if (!Requery(next)) return Failed();
  } else {
    out.message = HanigaiMsgText(restriction_);
  }
  LedgerOutcome said = SayRow(AnnounceLedger());
  out.announcement = said.announcement;
  out.negativeBalance = said.negativeBalance;
  // Problems found while announcing come before the restriction message.
  if (!said.message.empty()) out.message = said.message + (out.message.empty() ? "" : "\n" + out.message);
  return out;
}

// --- Marks --------------------------------------------------------------------------------

LedgerOutcome LedgerModel::ToggleMark() {
  // Rows that cannot be marked give an empty outcome, so nothing is said.
  if (row_ <= 1 || !grid_.IsMarkableRow(row_)) return {};
  const bool on = !grid_.Marked(row_);
  grid_.SetMark(row_, on);
  // A mark changes the text of column 0 without a Requery, so the revision is advanced here too.
  ++revision_;
  return Say(on ? "ﾁｪｯｸ" : "ﾁｪｯｸ ﾅｼ");
}

LedgerOutcome LedgerModel::MarkAll(bool on) {
  grid_.SetAllMarks(on);
  ++revision_;
  return Say(on ? "全行選択" : "全行選択解除");
}

// --- Display options ----------------------------------------------------------------------

LedgerOutcome LedgerModel::ChangeView(int viewKind) {
  if (viewKind < kViewDay || viewKind > kViewYear) return {};
  // Choosing the current view only reads the ledger out again; nothing is queried or saved.
  if (viewKind == settings_.viewKind) return SayRow(AnnounceLedger());
  const Period p = ClampToRestriction(viewKind, displayed_.start, true, settings_.weekStart,
                                      settings_.firstMonth, restriction_);
  const int old = settings_.viewKind;
  // Set before Requery, which takes the columns, memo row and captions from it, and put back below
  // if the read fails.
  settings_.viewKind = viewKind;
  if (!Requery(p)) {
    settings_.viewKind = old;
    return Failed();
  }
  // Saved only now, so a view that could not be read is not stored as the chosen one.
  SaveSetting(HasetIniPath(), kKeyViewKind, static_cast<std::int64_t>(viewKind));
  return SayRow(GridYmiage(grid_, Context(), ViewWord(viewKind) + caption_, row_, col_));
}

// Goes round the four views: after 4 comes 1.
LedgerOutcome LedgerModel::NextView() { return ChangeView(Wrap(settings_.viewKind + 1, 1, 4)); }

// Zoom changes no data, so there is no Requery and the cursor and marks stay. The announcement
// reads from column 0 while col_ keeps its place.
LedgerOutcome LedgerModel::SetZoom(int zoom) {
  if (zoom < 1 || zoom > 8) return {};
  if (zoom == settings_.zoom) return SayRow(AnnounceLedgerFrom(0));
  SaveSetting(HasetIniPath(), kKeyZoom, static_cast<std::int64_t>(zoom));
  ApplyZoom(settings_, zoom);
  return SayRow(GridYmiage(grid_, Context(), ZoomWord(zoom) + caption_, row_, 0));
}

// From 8 up to 1, and from 1 down to 8.
LedgerOutcome LedgerModel::StepZoom(bool up) {
  return SetZoom(Wrap(settings_.zoom + (up ? 1 : -1), 1, 8));
}

LedgerOutcome LedgerModel::SetColourScheme(int scheme) {
  if (scheme < 1 || scheme > 8) return {};
  // The current scheme is neither saved nor applied again, but the row is still announced.
  if (scheme != settings_.colourScheme) {
    SaveSetting(HasetIniPath(), kKeyColourScheme, static_cast<std::int64_t>(scheme));
    ApplyColourScheme(settings_, scheme);
  }
  return SayRow(AnnounceLedgerFrom(0));
}

LedgerOutcome LedgerModel::SetWeekStart(int day) {
  if (day < 1 || day > 7 || day == settings_.weekStart) return {};
  // A restriction in force locks this setting. This outcome does not pass through WithMessages, so
  // problems still pending wait for the next command.
  if (restriction_.IsOn()) return {RestrictionLockedText(), AnnounceLedger(), false, false, CursorBalanceNegative()};
  const int old = settings_.weekStart;
  settings_.weekStart = day;
  // The period is worked out again from the shown start, since a new week start can move the
  // bounds of the week.
  if (!Requery(PeriodOf(settings_.viewKind, displayed_.start, settings_.weekStart, settings_.firstMonth))) {
    settings_.weekStart = old;
    return Failed();
  }
  SaveSetting(HasetIniPath(), kKeyWeekStart, static_cast<std::int64_t>(day));
  return SayRow(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetFirstMonth(int month) {
  if (month < 1 || month > 12 || month == settings_.firstMonth) return {};
  if (restriction_.IsOn()) return {RestrictionLockedText(), AnnounceLedger(), false, false, CursorBalanceNegative()};
  const int old = settings_.firstMonth;
  settings_.firstMonth = month;
  if (!Requery(PeriodOf(settings_.viewKind, displayed_.start, settings_.weekStart, settings_.firstMonth))) {
    settings_.firstMonth = old;
    return Failed();
  }
  // Stored with the cash book, unlike the week start, which goes to the general settings file.
  SaveSetting(DataSetIniPath(settings_.cashBookName), kKeyFirstMonth, static_cast<std::int64_t>(month));
  return SayRow(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetSimpleReading(bool on) {
  // Set before the announcement, because Context() passes it on to the reading.
  settings_.simpleReading = on;
  SaveSettingYes(HasetIniPath(), kKeySimpleReading, on);
  return SayRow(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetMyCalendarTitle(bool on) {
  settings_.myCalendarTitle = on;
  SaveSettingYes(HasetIniPath(), kKeyMyCalendarTitle, on);
  // The calendar text is part of the captions, so they are rebuilt before AnnounceLedger reads
  // caption_.
  RefreshCaptions();
  return SayRow(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetEntryKind(int kind) {
  if (kind != 1 && kind != 2) return {};
  settings_.entryKind = kind;
  SaveSetting(HasetIniPath(), kKeyEntryKind, static_cast<std::int64_t>(kind));
  return SayRow(AnnounceLedgerFrom(0));
}

// Mode 1 switches the restriction on, derived from the start of the shown period; mode 2 switches
// it off. Other values do nothing.
LedgerOutcome LedgerModel::SetRestrictionMode(int mode) {
  if (mode != 1 && mode != 2) return {};
  const std::filesystem::path ini = DataSetIniPath(settings_.cashBookName);
  LedgerOutcome out;
  if (mode == 1) {
    // Held in a local until Requery succeeds, so that a failed read leaves the previous
    // restriction in force and the file unchanged.
    const Restriction r = RestrictionFrom(displayed_.start, settings_.firstMonth);
    if (!Requery(ClampToRestriction(settings_.viewKind, displayed_.start, true, settings_.weekStart,
                                    settings_.firstMonth, r)))
      return Failed();
    restriction_ = r;
    SaveRestriction(ini, restriction_);
    out.message = RestrictionOnText(restriction_);
    out.notice = true;
  } else {
    // Only the mode changes; the other values of restriction_ stay as they were, in memory and in
    // the file.
    restriction_.mode = 2;
    SaveSetting(ini, kKeyRestrictionMode, static_cast<std::int64_t>(2));
    out.message = RestrictionOffText();
    out.notice = true;
  }
  LedgerOutcome said = SayRow(AnnounceLedger());
  out.announcement = said.announcement;
  out.negativeBalance = said.negativeBalance;
  if (!said.message.empty()) {
    out.message = said.message + "\n" + out.message;
    out.notice = false;  // something also went wrong
  }
  return out;
}

// Keeps the shown period and changes the item. The class is taken over only along with a different
// item; for the current one both stay and the row is read again.
LedgerOutcome LedgerModel::SwitchItem(int classIndex, int item) {
  if (item != settings_.currentItem) {
    const int oldClass = settings_.classIndex, oldItem = settings_.currentItem;
    settings_.classIndex = classIndex;
    settings_.currentItem = item;
    // Class and item are put back together on failure, as MenuState depends on both.
    if (!Requery(displayed_)) {
      settings_.classIndex = oldClass;
      settings_.currentItem = oldItem;
      return Failed();
    }
  }
  return SayRow(AnnounceLedger());
}

}  // namespace sf
