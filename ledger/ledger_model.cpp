#include "ledger/ledger_model.h"

#include <algorithm>

#include "speech/speech_service.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

namespace {

constexpr std::string_view kNoFurtherEntry = "これより先はありません";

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

LedgerReadingContext LedgerModel::Context() const {
  return LedgerReadingContext{ItemName(), ReaderAvailable(), settings_.simpleReading};
}

LedgerOutcome LedgerModel::Start(DateNumber today) {
  displayed_ = ClampToRestriction(settings_.viewKind, today, true, settings_.weekStart,
                                  settings_.firstMonth, restriction_);
  col_ = 0;
  DataSQLSet();
  return Say(AnnounceLedger());
}

void LedgerModel::DataSQLSet() {
  const int item = settings_.currentItem;
  // Only the count, the totals and the balances at each date are read here;
  // the entries follow as the grid and the reading ask for them.
  auto rows = std::make_shared<const LedgerRows>(db_, catalogue_, item, displayed_.start,
                                                 displayed_.end);
  std::string memoTitle;
  if (settings_.viewKind == kViewDay) {
    memoTitle = db_.QueryText("SELECT titol FROM MemoTable WHERE Hizuke=?1 ORDER BY id_No",
                              {displayed_.start})
                    .value_or("");
  }
  grid_ = BuildLedgerGrid(std::move(rows), item, settings_.viewKind, memoTitle, labels_);
  ++revision_;
  row_ = grid_.carriedRow;
  col_ = std::clamp(col_, 0, std::max(0, grid_.LastCol()));
  RefreshCaptions();
}

const LedgerPeriod& LedgerModel::PeriodData() const {
  static const LedgerPeriod kNone;
  const LedgerRows* rows = grid_.PeriodRows();
  return rows ? rows->All() : kNone;
}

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

void LedgerModel::RefreshCaptions() {
  caption_ = LedgerCaption(settings_.viewKind, displayed_, grid_.entryCount,
                           LedgerCalendarText(settings_.viewKind, displayed_,
                                              settings_.myCalendarTitle, calendar_));
  windowCaption_ = LedgerWindowCaption(caption_, ItemName(), settings_.cashBookName);
}

void LedgerModel::SetCursor(int row, int col) {
  row_ = std::clamp(row, 1, std::max(1, grid_.LastRow()));
  col_ = std::clamp(col, 0, std::max(0, grid_.LastCol()));
}

std::string LedgerModel::AnnounceLedger() const { return AnnounceLedgerFrom(col_); }

std::string LedgerModel::AnnounceLedgerFrom(int col) const {
  return GridYmiage(grid_, Context(), caption_, row_, col);
}

LedgerOutcome LedgerModel::Say(std::string text) {
  lastAnnouncement_ = text;
  return {{}, std::move(text)};
}

LedgerOutcome LedgerModel::Refused() { return {HanigaiMsgText(restriction_), {}}; }

LedgerMenuState LedgerModel::MenuState(int clipboardCount) const {
  LedgerMenuState m;
  const bool day = settings_.viewKind == kViewDay;
  const bool account = settings_.currentItem <= 1000;
  m.add = day && settings_.classIndex == 0;
  const int rows = grid_.RowCount();
  const bool onEntry = day ? (row_ > 2 && row_ < rows - 1 && rows > 3)
                           : (row_ > 1 && row_ < rows - 1 && rows > 2);
  m.correct = settings_.classIndex == 0 && account && onEntry;
  m.memoEdit = day && row_ == 1;
  const int marks = grid_.MarkCount();
  m.marked = marks > 0;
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
  return Say(std::move(m.text));
}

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
  switch (settings_.viewKind) {
    case kViewWeek:
      p = AddDays(s, sign * (large ? 28 : 7));
      e = AddDays(p, 6);
      break;
    case kViewMonth:
      p = AddMonths(s, sign * (large ? 12 : 1));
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
  if (!PeriodAllowed(p, e, restriction_, displayed_)) return Refused();
  DataSQLSet();
  std::string text = caption_;
  if (settings_.viewKind == kViewDay && p / 10000 == Today() / 10000) {
    text = DateCaption(p, "月日") + " " + WeekdayName(p) + "曜 " + " " +
           std::to_string(grid_.entryCount) + "件 " +
           LedgerCalendarText(settings_.viewKind, displayed_, settings_.myCalendarTitle, calendar_);
  }
  return Say(GridYmiage(grid_, Context(), text, row_, col_));
}

std::optional<DateNumber> LedgerModel::EntryDateBeyond(bool forward) const {
  // One side at a time, so that each lookup is a single step on its (item, date)
  // index even in a very large cash book.
  const int item = settings_.currentItem;
  const char* const sql[2][2] = {
      {"SELECT MAX(Hizuke) FROM SiwakeTable WHERE Kariid=?1 AND Hizuke<?2",
       "SELECT MAX(Hizuke) FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke<?2"},
      {"SELECT MIN(Hizuke) FROM SiwakeTable WHERE Kariid=?1 AND Hizuke>?2",
       "SELECT MIN(Hizuke) FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke>?2"}};
  const DateNumber bound = forward ? displayed_.end : displayed_.start;
  std::optional<DateNumber> best;
  for (const char* q : sql[forward ? 1 : 0]) {
    std::optional<std::int64_t> d = db_.QueryInt(q, {item, bound});
    if (!d) continue;
    const DateNumber v = static_cast<DateNumber>(*d);
    if (!best || (forward ? v < *best : v > *best)) best = v;
  }
  return best;
}

LedgerOutcome LedgerModel::EntryDateMove(bool forward) {
  std::optional<DateNumber> d = EntryDateBeyond(forward);
  if (!d) return Say(std::string(kNoFurtherEntry));
  Period p;
  if (settings_.viewKind == kViewYear) {
    int year = *d / 10000;
    if ((*d / 100) % 100 < settings_.firstMonth) --year;
    p.start = year * 10000 + settings_.firstMonth * 100 + 1;
    p.end = MonthsPeriodEnd(p.start, 12);
  } else {
    p = PeriodOf(settings_.viewKind, *d, settings_.weekStart, settings_.firstMonth);
  }
  if (!PeriodAllowed(p.start, p.end, restriction_, displayed_)) return Refused();
  DataSQLSet();
  col_ = 0;
  windowCaption_ = LedgerWindowCaptionAfterDateMove(caption_, ItemName(), settings_.cashBookName);
  return Say(AnnounceLedger());
}

LedgerOutcome LedgerModel::JumpTo(DateNumber target) {
  const Period p = PeriodOf(settings_.viewKind, target, settings_.weekStart, settings_.firstMonth);
  LedgerOutcome out;
  if (PeriodAllowed(p.start, p.end, restriction_, displayed_)) {
    DataSQLSet();
  } else {
    out.message = HanigaiMsgText(restriction_);
  }
  out.announcement = Say(AnnounceLedger()).announcement;
  return out;
}

// --- Marks --------------------------------------------------------------------------------

LedgerOutcome LedgerModel::ToggleMark() {
  if (row_ <= 1 || !grid_.IsMarkableRow(row_)) return {};
  const bool on = !grid_.Marked(row_);
  grid_.SetMark(row_, on);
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
  if (viewKind == settings_.viewKind) return Say(AnnounceLedger());
  settings_.viewKind = viewKind;
  WriteIniValue(HasetIniPath(), kKeyViewKind, static_cast<std::int64_t>(viewKind));
  displayed_ = ClampToRestriction(viewKind, displayed_.start, true, settings_.weekStart,
                                  settings_.firstMonth, restriction_);
  DataSQLSet();
  return Say(GridYmiage(grid_, Context(), ViewWord(viewKind) + caption_, row_, col_));
}

LedgerOutcome LedgerModel::NextView() { return ChangeView(Wrap(settings_.viewKind + 1, 1, 4)); }

LedgerOutcome LedgerModel::SetZoom(int zoom) {
  if (zoom < 1 || zoom > 8) return {};
  if (zoom == settings_.zoom) return Say(AnnounceLedgerFrom(0));
  WriteIniValue(HasetIniPath(), kKeyZoom, static_cast<std::int64_t>(zoom));
  ApplyZoom(settings_, zoom);
  return Say(GridYmiage(grid_, Context(), ZoomWord(zoom) + caption_, row_, 0));
}

LedgerOutcome LedgerModel::StepZoom(bool up) {
  return SetZoom(Wrap(settings_.zoom + (up ? 1 : -1), 1, 8));
}

LedgerOutcome LedgerModel::SetColourScheme(int scheme) {
  if (scheme < 1 || scheme > 8) return {};
  if (scheme != settings_.colourScheme) {
    WriteIniValue(HasetIniPath(), kKeyColourScheme, static_cast<std::int64_t>(scheme));
    ApplyColourScheme(settings_, scheme);
  }
  return Say(AnnounceLedgerFrom(0));
}

LedgerOutcome LedgerModel::SetWeekStart(int day) {
  if (day < 1 || day > 7 || day == settings_.weekStart) return {};
  if (restriction_.IsOn()) return {RestrictionLockedText(), AnnounceLedger()};
  settings_.weekStart = day;
  WriteIniValue(HasetIniPath(), kKeyWeekStart, static_cast<std::int64_t>(day));
  displayed_ = PeriodOf(settings_.viewKind, displayed_.start, settings_.weekStart, settings_.firstMonth);
  DataSQLSet();
  return Say(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetFirstMonth(int month) {
  if (month < 1 || month > 12 || month == settings_.firstMonth) return {};
  if (restriction_.IsOn()) return {RestrictionLockedText(), AnnounceLedger()};
  settings_.firstMonth = month;
  WriteIniValue(DataSetIniPath(settings_.cashBookName), kKeyFirstMonth,
                static_cast<std::int64_t>(month));
  displayed_ = PeriodOf(settings_.viewKind, displayed_.start, settings_.weekStart, settings_.firstMonth);
  DataSQLSet();
  return Say(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetSimpleReading(bool on) {
  settings_.simpleReading = on;
  WriteIniYes(HasetIniPath(), kKeySimpleReading, on);
  return Say(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetMyCalendarTitle(bool on) {
  settings_.myCalendarTitle = on;
  WriteIniYes(HasetIniPath(), kKeyMyCalendarTitle, on);
  RefreshCaptions();
  return Say(AnnounceLedger());
}

LedgerOutcome LedgerModel::SetEntryKind(int kind) {
  if (kind != 1 && kind != 2) return {};
  settings_.entryKind = kind;
  WriteIniValue(HasetIniPath(), kKeyEntryKind, static_cast<std::int64_t>(kind));
  return Say(AnnounceLedgerFrom(0));
}

LedgerOutcome LedgerModel::SetRestrictionMode(int mode) {
  if (mode != 1 && mode != 2) return {};
  const std::filesystem::path ini = DataSetIniPath(settings_.cashBookName);
  LedgerOutcome out;
  if (mode == 1) {
    restriction_ = RestrictionFrom(displayed_.start, settings_.firstMonth);
    SaveRestriction(ini, restriction_);
    displayed_ = ClampToRestriction(settings_.viewKind, displayed_.start, true, settings_.weekStart,
                                    settings_.firstMonth, restriction_);
    DataSQLSet();
    out.message = RestrictionOnText(restriction_);
  } else {
    restriction_.mode = 2;
    WriteIniValue(ini, kKeyRestrictionMode, static_cast<std::int64_t>(2));
    out.message = RestrictionOffText();
  }
  out.announcement = Say(AnnounceLedger()).announcement;
  return out;
}

LedgerOutcome LedgerModel::SwitchItem(int classIndex, int item) {
  if (item != settings_.currentItem) {
    settings_.classIndex = classIndex;
    settings_.currentItem = item;
    DataSQLSet();
  }
  return Say(AnnounceLedger());
}

}  // namespace sf
