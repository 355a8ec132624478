#include "storage/balances.h"

#include <map>
#include <optional>

#include "foundation/dates.h"
#include "foundation/errors.h"
#include "foundation/ini.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/summary_sql.h"

namespace sf {

namespace {

// Sign of the credit side in a balance: an account loses what it gives, an
// income or expense item collects both sides. Id 1000 belongs to neither class
// and counts as an account without an opening balance.
int CreditSign(int item) { return item >= 1001 ? 1 : -1; }

Amount OpeningOf(const Catalogue& catalogue, int item) {
  return item < 1000 ? catalogue.ItemOpeningBalance(item) : 0;
}

}  // namespace

Amount BalanceBefore(CashBookDb& db, const Catalogue& catalogue, DateNumber d, int item) {
  Amount opening = OpeningOf(catalogue, item);
  int sign = CreditSign(item);
  std::optional<std::int64_t> v;
  if (d < 100) {
    // Not a date of any month: every earlier date from the daily sums.
    v = db.QueryInt(summary_sql::kBalanceBeforeByDays, {item, d, sign});
  } else {
    // Whole months before d's month, then the days of its month before d.
    std::int64_t month = d / 100;
    v = db.QueryInt(summary_sql::kBalanceBefore, {item, month, month * 100, sign, d});
  }
  return opening + v.value_or(0);
}

Amount BalanceBeforeByWalking(CashBookDb& db, const Catalogue& catalogue, DateNumber d, int item) {
  Amount sum = OpeningOf(catalogue, item);
  Statement st = db.Prepare(
      "SELECT * FROM SiwakeTable WHERE (hizuke<?1 and Kariid=?2) or (hizuke<?1 and Kasiid=?2) "
      "ORDER BY hizuke");
  st.Bind({d, item});
  int kariCol = st.ColumnIndex("Kariid");
  int amountCol = st.ColumnIndex("Kingaku");
  while (st.Step()) {
    Amount amount = st.Int(amountCol);
    if (item >= 1001) {
      sum += amount;
    } else if (!st.IsNull(kariCol) && st.Int(kariCol) == item) {
      sum += amount;
    } else {
      sum -= amount;
    }
  }
  return sum;
}

std::vector<ItemSums> ItemSumsInPeriod(CashBookDb& db, DateNumber s, DateNumber e) {
  std::map<std::int32_t, ItemSums> sums;
  auto add = [&](Statement& st) {
    while (st.Step()) {
      ItemSums& x = sums[static_cast<std::int32_t>(st.Int(0))];
      x.item = static_cast<std::int32_t>(st.Int(0));
      x.debit += st.Int(1);
      x.credit += st.Int(2);
    }
  };
  // Item by item through the primary key: a range of dates over all items
  // would scan the sums of every item whenever the planner lacks statistics.
  auto addDays = [&](DateNumber from, DateNumber to) {
    if (from > to) return;
    Statement st = db.Prepare(summary_sql::kItemDaySums);
    st.Bind({from, to});
    add(st);
  };
  if (s > e) return {};
  // Whole months: from the month of s (or the next one when s is not its first
  // day) up to the month before the day after e.
  std::int64_t firstMonth = s % 100 <= 1 ? s / 100 : s / 100 + 1;
  std::int64_t endMonth = firstMonth;  // exclusive
  try {
    endMonth = AddDays(e, 1) / 100;
  } catch (const ConversionError&) {
    endMonth = firstMonth;  // no real date: every day from the daily sums
  }
  if (s < 10000101 || endMonth <= firstMonth) {
    addDays(s, e);
  } else {
    addDays(s, static_cast<DateNumber>(firstMonth * 100));  // days before the first whole month
    Statement st = db.Prepare(summary_sql::kItemMonthSums);
    st.Bind({firstMonth, endMonth});
    add(st);
    addDays(static_cast<DateNumber>(endMonth * 100), e);  // days after the last whole month
  }
  std::vector<ItemSums> out;
  out.reserve(sums.size());
  for (auto& [id, x] : sums)
    if (x.debit != 0 || x.credit != 0) out.push_back(x);
  return out;
}

// ---------------------------------------------------------------------------
// Restriction

Restriction LoadRestriction(const std::filesystem::path& dataSetIni) {
  Restriction r;
  r.start = ReadIniDigits(dataSetIni, kKeyRestrictionStart);
  r.mode = ReadIniRange(dataSetIni, kKeyRestrictionMode, 1, 2);
  if (r.start > 0 && IsRealDate(r.start)) {
    r.end = MonthsPeriodEnd(r.start, 12);
  } else {
    r.start = 0;
    r.end = 0;
    r.mode = 2;
  }
  return r;
}

bool SaveRestriction(const std::filesystem::path& dataSetIni, const Restriction& r) {
  const bool start = SaveSetting(dataSetIni, kKeyRestrictionStart, static_cast<std::int64_t>(r.start));
  const bool mode = SaveSetting(dataSetIni, kKeyRestrictionMode, static_cast<std::int64_t>(r.mode));
  return start && mode;
}

Restriction RestrictionFrom(DateNumber displayedStart, int firstMonth) {
  Restriction r;
  r.start = PeriodOf(kViewYear, displayedStart, 1, firstMonth).start;
  r.end = MonthsPeriodEnd(r.start, 12);
  r.mode = 1;
  return r;
}

Period ClampToRestriction(int viewKind, DateNumber n, bool clamp, int weekStartDay, int firstMonth,
                          const Restriction& r) {
  Period p = PeriodOf(viewKind, n, weekStartDay, firstMonth);
  if (!clamp || r.mode != 1) return p;
  DateNumber rs = r.start, re = r.end;
  if (p.start < rs) {
    switch (viewKind) {
      case kViewDay: p = {rs, rs}; break;
      case kViewWeek: p = PeriodOf(kViewWeek, re, weekStartDay, firstMonth); break;
      case kViewMonth: p = {rs, MonthsPeriodEnd(rs, 1)}; break;
      case kViewYear: p = {rs, MonthsPeriodEnd(rs, 12)}; break;
      default: break;
    }
  } else if (p.end > re) {
    switch (viewKind) {
      case kViewDay: p = {re, re}; break;
      case kViewWeek: p = PeriodOf(kViewWeek, rs, weekStartDay, firstMonth); break;
      case kViewMonth: {
        DateNumber first = re / 100 * 100 + 1;
        p = {first, MonthsPeriodEnd(first, 1)};
        break;
      }
      case kViewYear: p = {rs, MonthsPeriodEnd(rs, 12)}; break;
      default: break;
    }
  }
  return p;
}

bool PeriodAllowed(DateNumber s, DateNumber e, const Restriction& r, Period& displayed) {
  bool ok = false;
  if (r.mode == 2) {
    ok = true;
  } else if (r.mode == 1) {
    ok = r.start <= s && s <= r.end && r.start <= e && e <= r.end;
  }
  if (ok) displayed = {s, e};
  return ok;
}

std::string HanigaiMsgText(const Restriction& r) {
  return "制限期間 " + DateCaption(r.start, "年月日") + "～" + DateCaption(r.end, "年月日") +
         "の 範囲外です";
}

std::string RestrictionOnText(const Restriction& r) {
  return "期間を" + DateCaption(r.start, "年月日") + "～" + DateCaption(r.end, "年月日") +
         "に設定しました";
}

std::string RestrictionOffText() { return "期間制限を解除しました"; }

std::string RestrictionLockedText() { return "期間設定が有効になっていますので解除してください"; }

}  // namespace sf
