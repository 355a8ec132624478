#pragma once
// Balances before a date, sums per item over a period, and the period
// restriction (a 12-month window the ledger and the reports stay inside while it
// is on).
//
// Balance of an account = opening balance + deposits (it is Kariid) - withdrawals
// (it is Kasiid) dated before D; of an income or expense item = the total booked
// to it before D, on either side, without an opening balance. An entry whose two
// sides are the same item counts once, on the debit side.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/dates.h"

namespace sf {

class CashBookDb;
class Catalogue;

// From the monthly sums of the months before D's month plus the daily sums of
// D's month before D: at most about 270 summary rows, however many entries.
Amount BalanceBefore(CashBookDb& db, const Catalogue& catalogue, DateNumber d, int item);
// The same figure from a walk over every earlier entry of the item; kept to check
// BalanceBefore and to measure it against.
Amount BalanceBeforeByWalking(CashBookDb& db, const Catalogue& catalogue, DateNumber d, int item);

// Debit and credit totals of one item over a period.
struct ItemSums {
  std::int32_t item = 0;
  Amount debit = 0;   // as Kariid
  Amount credit = 0;  // as Kasiid (entries with the same item on both sides excluded)
};
// Every item booked in s..e (both included), by id; whole months come from the
// monthly sums, the days of partial months from the daily sums.
std::vector<ItemSums> ItemSumsInPeriod(CashBookDb& db, DateNumber s, DateNumber e);

// --- Period restriction -------------------------------------------------------

struct Restriction {
  DateNumber start = 0;  // 0: no restriction start
  DateNumber end = 0;    // MonthsPeriodEnd(start, 12) when start > 0
  int mode = 2;          // 1 on, 2 off
  bool IsOn() const { return mode == 1; }
};

// From the cash book's DataSet.ini: only the digits of "開始" count; the mode is
// forced to 2 when the start is 0 or is no real date.
Restriction LoadRestriction(const std::filesystem::path& dataSetIni);
// Saves "開始" and "期間制限設定" (SaveSetting: false when only kept in memory).
bool SaveRestriction(const std::filesystem::path& dataSetIni, const Restriction& r);
// The restriction that switching on from the displayed start gives: from the
// first day of the first month of the year in displayedStart's calendar year.
Restriction RestrictionFrom(DateNumber displayedStart, int firstMonth);

// PeriodOf(kind, n); with clamp set and the restriction on, a period outside it
// is replaced: before it, day -> its first day, month -> its first month, week ->
// the week holding its last day, year -> the restriction year; after it, day ->
// its last day, month -> its last month, week -> the week holding its first day,
// year -> the restriction year.
Period ClampToRestriction(int viewKind, DateNumber n, bool clamp, int weekStartDay, int firstMonth,
                          const Restriction& r);
// True when the period may be shown (restriction off, or both ends inside it,
// limits included; false for any other mode). On true, displayed becomes (s, e).
bool PeriodAllowed(DateNumber s, DateNumber e, const Restriction& r, Period& displayed);

// Texts of the messages (caption "確認").
std::string HanigaiMsgText(const Restriction& r);       // outside the restriction
std::string RestrictionOnText(const Restriction& r);    // after switching on
std::string RestrictionOffText();                       // after switching off
std::string RestrictionLockedText();                    // week start / first month while on

}  // namespace sf
