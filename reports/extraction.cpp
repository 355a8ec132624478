/*
 * Turns the extraction criteria into one SQL statement on SiwakeTable, runs it, and supplies the
 * group and item lists with their access-key jumps. BuildExtractionStatement checks the criteria
 * and returns either a statement or a refusal to show; RunExtractionStatement then takes that
 * statement. Without a description pattern the database does the filtering and sorting, and the
 * totals are left as SQL. With a pattern each candidate row is read, matched and summed here. Both
 * ways must divide amounts into deposits and withdrawals by the same rule.
 */
#include "reports/extraction.h"

#include <algorithm>
#include <cctype>

#include "foundation/errors.h"
#include "foundation/text.h"
#include "storage/catalogue.h"
#include "storage/settings.h"

namespace sf {

ExtractionWords SharedExtractionWords() {
  // The values are matched to the fields by position, so their order must stay that of
  // ExtractionWords.
  return {Label("hinmoku"), Label("kouza"), Label("group"), Label("tekiyo"), Label("kari"), Label("kasi")};
}

std::string GroupListLabel(const ExtractionWords& words) {
  return words.hinmoku + "・" + words.kouza + "・" + words.group;
}

namespace {

// Uses the same test as ExtractionItems, ids above 0 included, so a group that is listed has at
// least one item to choose.
bool GroupHasItem(const Catalogue& catalogue, int bun, int group) {
  for (const KamokuType& k : catalogue.Items())
    if (k.id > 0 && k.bun == bun && k.group == group) return true;
  return false;
}

// Only the first byte of the key counts, and case is ignored. The casts are needed because
// std::toupper is undefined for negative char values. An entry without a key never matches.
bool KeyMatches(const std::string& key, char typed) {
  return !key.empty() && std::toupper(static_cast<unsigned char>(key[0])) ==
                             std::toupper(static_cast<unsigned char>(typed));
}

// Searches entries from..last, then 1..last; 0 when none matches.
int FindKey(const std::vector<std::string>& keys, int from, char typed) {
  // List entries count from 1, so entry i has keys[i - 1]. The second pass runs over the whole
  // list and so reaches the entries before from.
  const int last = static_cast<int>(keys.size());
  for (int i = from; i <= last; ++i)
    if (KeyMatches(keys[static_cast<size_t>(i - 1)], typed)) return i;
  for (int i = 1; i <= last; ++i)
    if (KeyMatches(keys[static_cast<size_t>(i - 1)], typed)) return i;
  return 0;
}

int StepKey(const std::vector<std::string>& keys, int current, char typed, bool fromNext) {
  const int last = static_cast<int>(keys.size());
  if (last == 0) return current;
  // With keys A, B, A and entry 1 current, typing "a" starts at entry 2 and finds 3 when fromNext
  // is set; otherwise it starts at 1 and stays there. From entry 3, the last, both start at 1 and
  // find 1.
  const int from = (current <= 0 || current >= last) ? 1 : current + (fromNext ? 1 : 0);
  const int found = FindKey(keys, from, typed);
  return found > 0 ? found : current;
}

// "230" names a month and a day of this year but no real day: why it is refused.
std::string NoSuchDayText(std::string_view typed) {
  // At most four digits get through, so std::stoi can neither fail nor overflow.
  if (typed.size() < 3 || typed.size() > 4 || !AllDigits(typed)) return {};
  const int n = std::stoi(std::string(typed));
  // Leaves 101 to 1231, split into month and day by 100: "230" gives month 2 and day 30. "1350" is
  // outside the range and gets no explanation of its own.
  if (n <= 100 || n >= 1232) return {};
  return std::to_string(n / 100) + "月" + std::to_string(n % 100) + "日という日はありません";
}

// The amount field as a number; nullopt when its digits and minus signs read as
// no number (a minus inside the digits, too many digits).
std::optional<std::int64_t> AmountOf(std::string_view text) {
  try {
    return DigitsToInteger(text);
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<ExtractionGroup> ExtractionGroups(const Catalogue& catalogue, const ExtractionWords& words) {
  std::vector<ExtractionGroup> out;
  for (int bun : {2, 3, 1}) {
    // The class word goes before the name: 2 takes kari, 3 kasi and 1 kouza.
    const std::string& word = bun == 1 ? words.kouza : bun == 2 ? words.kari : words.kasi;
    for (const GruopType& g : catalogue.Groups(bun)) {
      if (!GroupHasItem(catalogue, bun, g.groupId)) continue;
      out.push_back({bun, g.groupId, g.name, g.key, word + " " + g.name});
    }
  }
  return out;
}

std::vector<ExtractionItem> ExtractionItems(const Catalogue& catalogue, const ExtractionGroup& group) {
  std::vector<ExtractionItem> out;
  for (const KamokuType& k : catalogue.Items())
    if (k.id > 0 && k.bun == group.bun && k.group == group.group)
      out.push_back({k.id, k.bun, k.group, k.name, k.key});
  return out;
}

int StepGroupKey(const std::vector<std::string>& keys, int current, char typed) {
  return StepKey(keys, current, typed, true);
}

int StepItemKey(const std::vector<std::string>& keys, int current, char typed) {
  return StepKey(keys, current, typed, false);
}

DateFieldConfirm ConfirmDateField(std::string_view label, std::string_view typed, DateNumber today) {
  DateFieldConfirm out;
  const DateNumber n = ParseTypedDate(typed, today);
  std::string caption;
  // A date counts as readable only if it can also be written as a long date. An empty caption
  // therefore stands for both failures, a text that gives 0 and a number DateCaption rejects.
  if (n != 0) {
    try {
      caption = DateCaption(n, "年月日");
    } catch (const ConversionError&) {
      caption.clear();
    }
  }
  if (caption.empty()) {
    // "230" is refused with the general error, a full-width space and the reason; "abc" gets the
    // general error alone.
    std::string why = NoSuchDayText(typed);
    out.refusal = {std::string(kDateErrorCaption),
                   why.empty() ? std::string(kDateErrorText) : std::string(kDateErrorText) + "　" + why};
    return out;
  }
  out.accepted = true;
  out.text = caption;
  out.announcement = std::string(label) + " " + caption;
  return out;
}

ExtractionPlan BuildExtractionStatement(const ExtractionCriteria& c) {
  // w and wArgs grow together: the placeholders are bound by position, so each condition with a
  // "?" needs its value added at the same point. Every refusal returns before plan.statement is
  // set, so a plan never carries both.
  ExtractionPlan plan;
  std::vector<std::string> w;
  SqlArgs wArgs;
  if (!c.firstDay.empty()) {
    const DateNumber first = ParseDateText(c.firstDay);
    if (first == 0) {
      plan.refusal = {std::string(kDateErrorCaption), std::string(kDateErrorText)};
      return plan;
    }
    w.push_back("Hizuke>=?");
    wArgs.emplace_back(first);
  }
  if (!c.lastDay.empty()) {
    const DateNumber last = ParseDateText(c.lastDay);
    if (last == 0) {
      plan.refusal = {std::string(kDateErrorCaption), std::string(kDateErrorText)};
      return plan;
    }
    w.push_back("Hizuke<=?");
    wArgs.emplace_back(last);
  }
  const std::optional<std::int64_t> lowest = AmountOf(c.lowest);
  const std::optional<std::int64_t> highest = AmountOf(c.highest);
  // Both amounts are read before either is judged; if neither can be read, the message names the
  // lowest.
  if (!lowest || !highest) {
    plan.refusal = {std::string(kAmountErrorCaption),
                    std::string(!lowest ? kExtractLowestLabel : kExtractHighestLabel) + "が 数値として読めません"};
    return plan;
  }
  // The limits are compared only when both are in force. 5000 to 3000 is refused and 5000 to 5000
  // is allowed, while 5000 with a highest of 0 is just a lower limit.
  if (*lowest >= 1 && *highest >= 1 && *lowest > *highest) {
    plan.refusal = {std::string(kAmountErrorCaption), std::string(kExtractLowestLabel) + "が " +
                                                          std::string(kExtractHighestLabel) + "より大きくなっています"};
    return plan;
  }
  // A faulty pattern is refused here, before any entry is read. An empty one is no criterion and
  // is never refused.
  if (std::string problem = PatternProblem(c.pattern); !c.pattern.empty() && !problem.empty()) {
    plan.refusal = {std::string(kAmountErrorCaption), "摘要の検索文字が正しくありません: " + problem};
    return plan;
  }
  // 0, a negative number or nothing adds no condition.
  if (*lowest >= 1) {
    w.push_back("Kingaku>=?");
    wArgs.emplace_back(static_cast<long long>(*lowest));
  }
  if (*highest >= 1) {
    w.push_back("Kingaku<=?");
    wArgs.emplace_back(static_cast<long long>(*highest));
  }

  std::string where;
  for (size_t i = 0; i < w.size(); ++i) where += (i ? " AND " : "") + w[i];
  SqlArgs args = wArgs;
  // Without a group no item condition is added either, whatever itemId holds.
  if (c.groupBun != 0) {
    // The group or item on either side of the entry.
    std::string d = "KariBun=? AND KariSub=?", k = "KasiBun=? AND KasiSub=?";
    SqlArgs dArgs{c.groupBun, c.groupNo}, kArgs{c.groupBun, c.groupNo};
    if (c.itemId != 0) {
      d += " AND Kariid=?";
      k += " AND Kasiid=?";
      dArgs.emplace_back(c.itemId);
      kArgs.emplace_back(c.itemId);
    }
    // AND binds tighter than OR in SQL, so the outer parentheses keep the date and amount
    // conditions in force for both sides.
    const std::string sides = "((" + d + ") OR (" + k + "))";
    where = where.empty() ? sides : "(" + where + ") AND " + sides;
    // The values follow the order of the text: dates and amounts, then the Kari side, then the
    // Kasi side. A first day with class 2, group 3 and item 1005 gives the day, 2, 3, 1005, 2, 3,
    // 1005.
    args.insert(args.end(), dArgs.begin(), dArgs.end());
    args.insert(args.end(), kArgs.begin(), kArgs.end());
  }
  ExtractionStatement s;
  // The leading space lets the condition be put straight after a table name, which
  // RunExtractionStatement does in two more queries. With no criteria it stays empty and every
  // entry qualifies.
  if (!where.empty()) s.where = " WHERE " + where;
  // One date in the order the entries were made. The date index holds both
  // columns: without other criteria no row of the table itself is read.
  s.sql = "SELECT id_No, Hizuke FROM SiwakeTable" + s.where + " ORDER BY Hizuke, id_No";
  s.args = std::move(args);
  plan.statement = std::move(s);
  return plan;
}

bool DescriptionPasses(std::string_view pattern, std::string_view description, int* tooLong) {
  if (pattern.empty()) return true;
  if (description.empty()) return false;
  const MatchOutcome m = MatchText(pattern, description);
  if (m == MatchOutcome::TooLong && tooLong) ++*tooLong;
  return m == MatchOutcome::Match;
}

std::string TooLongPatternText(int tooLong) {
  return "摘要の検索文字が複雑すぎるため、" + std::to_string(tooLong) +
         "件のデータは調べきれずに除きました。検索文字を簡単にしてください";
}

void AddToTotals(ExtractionTotals& t, std::int32_t kariId, std::int32_t kasiId, Amount amount, int sign) {
  // Once a sum has overflowed its stored value is wrapped, so later amounts are not added and the
  // flag stays set.
  if (t.overflow) return;
  auto isAccount = [](std::int32_t id) { return id > 0 && id < kFirstItemId; };
  // The Kari side is tested first, so an entry between two accounts counts once, as a deposit: ids
  // 5 and 7 with 3000 add 3000 to deposit and nothing to withdrawal. An entry with no account on
  // either side counts in neither.
  Amount* sum = isAccount(kariId) ? &t.deposit : isAccount(kasiId) ? &t.withdrawal : nullptr;
  if (!sum) return;
  // A negative sign takes the amount out again, which allows one entry's share to be undone
  // without summing everything anew.
  const bool over = sign >= 0 ? __builtin_add_overflow(*sum, amount, sum) : __builtin_sub_overflow(*sum, amount, sum);
  if (over) t.overflow = true;
}

// The query must give the deposits in column 0 and the withdrawals in column 1, as totalsSql does.
// An overflow is reported in the result instead of thrown, so check that flag before using the
// sums.
ExtractionTotals SumFoundEntries(CashBookDb& db, const std::string& sql, const SqlArgs& args) {
  ExtractionTotals t;
  try {
    Statement q = db.Prepare(sql, false);
    q.Bind(args);
    if (q.Step()) {
      t.deposit = q.Int(0);
      t.withdrawal = q.Int(1);
    }
  } catch (const StorageError& e) {
    // SUM refuses to leave 64 bits; anything else is the cash book's own trouble.
    if (std::string_view(e.what()).find("integer overflow") == std::string_view::npos) throw;
    t.overflow = true;
  }
  return t;
}

FoundEntries RunExtractionStatement(CashBookDb& db, const ExtractionStatement& statement, std::string_view pattern,
                                    int* tooLong) {
  FoundEntries found;
  if (pattern.empty()) {
    // Room for every entry at most: the pages never written are never taken,
    // and a million keys are not copied about as the vector grows.
    found.keys.reserve(static_cast<size_t>(std::max<std::int64_t>(
        0, db.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(0))));
    // This statement already sorts by date and id, so the keys need no sorting here.
    Statement q = db.Prepare(statement.sql, false);
    q.Bind(statement.args);
    while (q.Step())
      found.keys.push_back({static_cast<std::int32_t>(q.Int(0)), static_cast<DateNumber>(q.Int(1))});
    // The same shares as AddToTotals, NULL read as 0.
    found.totalsSql =
        "SELECT SUM(CASE WHEN IFNULL(Kariid,0) BETWEEN 1 AND 999 THEN IFNULL(Kingaku,0) ELSE 0 END), "
        "SUM(CASE WHEN IFNULL(Kariid,0) NOT BETWEEN 1 AND 999 AND IFNULL(Kasiid,0) BETWEEN 1 AND 999 "
        "THEN IFNULL(Kingaku,0) ELSE 0 END) FROM SiwakeTable" +
        statement.where;
    // totalsSql repeats the statement's conditions, so it can only be run with these same values.
    found.totalsArgs = statement.args;
    return found;
  }
  // Every candidate's description is read anyway: the table in its own order,
  // the few found sorted afterwards.
  Statement q =
      db.Prepare("SELECT id_No, Hizuke, Tekiyou, Kariid, Kasiid, Kingaku FROM SiwakeTable" + statement.where, false);
  q.Bind(statement.args);
  ExtractionTotals totals;
  int cutShort = 0;
  while (q.Step()) {
    // The limit is tested before the entry is kept or dropped, so the fifth undecided description
    // ends the run at once and what was found so far is discarded.
    const bool passes = DescriptionPasses(pattern, q.Text(2), &cutShort);
    if (cutShort >= kTooLongGiveUp)
      throw PatternTooComplexError("摘要の検索文字が複雑すぎるため、調べきれません。検索文字を簡単にしてください");
    if (!passes) continue;
    found.keys.push_back({static_cast<std::int32_t>(q.Int(0)), static_cast<DateNumber>(q.Int(1))});
    AddToTotals(totals, static_cast<std::int32_t>(q.Int(3)), static_cast<std::int32_t>(q.Int(4)), q.Int(5));
  }
  // Same order as the ORDER BY of the other path, with the id deciding between entries of one
  // date.
  auto byDate = [](const FoundKey& a, const FoundKey& b) {
    return a.date != b.date ? a.date < b.date : a.entryId < b.entryId;
  };
  // The check takes a single pass and saves the sort when the table's own order is already by
  // date.
  if (!std::is_sorted(found.keys.begin(), found.keys.end(), byDate))
    std::sort(found.keys.begin(), found.keys.end(), byDate);
  found.totals = totals;
  // Added to the caller's count, not stored over it, so the caller sets it to 0 beforehand. A run
  // without a pattern leaves it untouched.
  if (tooLong) *tooLong += cutShort;
  return found;
}

}  // namespace sf
