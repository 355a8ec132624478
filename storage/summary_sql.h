#pragma once
// The statements on the daily and monthly sums (HiSyukeiTable, TukiSyukeiTable)
// that the balances run. A cash book is never analysed, and statistics that are
// there may be those of a much smaller book, so every statement here has only
// one sensible plan: it seeks item by item through the primary key
// (Kamokuid=? and a range of dates or months), whatever sqlite_stat1 holds.
// The tests and the benchmark's query plans use these same texts.

namespace sf::summary_sql {

// The items present in a summary table, one index seek each
// (MIN(Kamokuid) above the previous one), so that items no longer in
// KamokuTable are summed as well.
#define SF_SUMMARY_ITEMS(table)                                                       \
  "WITH RECURSIVE item(id) AS (SELECT MIN(Kamokuid) FROM " table                      \
  " UNION ALL SELECT (SELECT MIN(Kamokuid) FROM " table " WHERE Kamokuid>item.id)"    \
  " FROM item WHERE item.id IS NOT NULL) "

// Per item: debit and credit sums of the days ?1..?2 (both included); NULL sums
// for an item without days there.
inline constexpr const char* kItemDaySums =
    SF_SUMMARY_ITEMS("HiSyukeiTable")
    "SELECT id,"
    " (SELECT SUM(KariSum) FROM HiSyukeiTable WHERE Kamokuid=item.id AND Hizuke>=?1 AND Hizuke<=?2),"
    " (SELECT SUM(KasiSum) FROM HiSyukeiTable WHERE Kamokuid=item.id AND Hizuke>=?1 AND Hizuke<=?2)"
    " FROM item WHERE id IS NOT NULL";

// Per item: debit and credit sums of the months ?1 up to but not including ?2 (yyyymm).
inline constexpr const char* kItemMonthSums =
    SF_SUMMARY_ITEMS("TukiSyukeiTable")
    "SELECT id,"
    " (SELECT SUM(KariSum) FROM TukiSyukeiTable WHERE Kamokuid=item.id AND Nengetu>=?1 AND Nengetu<?2),"
    " (SELECT SUM(KasiSum) FROM TukiSyukeiTable WHERE Kamokuid=item.id AND Nengetu>=?1 AND Nengetu<?2)"
    " FROM item WHERE id IS NOT NULL";

#undef SF_SUMMARY_ITEMS

// Item ?1's balance movement before date ?5: the months before ?2 (d's month)
// and the days ?3 (d's month's day 0) up to ?5; ?4 is the sign of the credit side.
inline constexpr const char* kBalanceBefore =
    "SELECT (SELECT IFNULL(SUM(KariSum),0) + ?4 * IFNULL(SUM(KasiSum),0) FROM TukiSyukeiTable"
    " WHERE Kamokuid=?1 AND Nengetu<?2)"
    " + (SELECT IFNULL(SUM(KariSum),0) + ?4 * IFNULL(SUM(KasiSum),0) FROM HiSyukeiTable"
    " WHERE Kamokuid=?1 AND Hizuke>=?3 AND Hizuke<?5)";

// The same before ?2 when ?2 is no date of any month (below 100): every day.
inline constexpr const char* kBalanceBeforeByDays =
    "SELECT IFNULL(SUM(KariSum),0) + ?3 * IFNULL(SUM(KasiSum),0) FROM HiSyukeiTable"
    " WHERE Kamokuid=?1 AND Hizuke<?2";

}  // namespace sf::summary_sql
