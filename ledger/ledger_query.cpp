#include "ledger/ledger_query.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "storage/DbisamDb_K.h"
#include "storage/balances.h"
#include "storage/catalogue.h"

namespace sf {

namespace {

// One side's entries in (date, entry number) order, straight from the index on
// that side and the date: the two sides are merged without a sort.
class SideCursor {
 public:
  SideCursor(CashBookDb& db, std::string_view sql, const SqlArgs& args) : st_(db.Prepare(sql)) {
    st_.Bind(args);
    Advance();
  }
  bool HasRow() const { return has_; }
  DateNumber Date() const { return static_cast<DateNumber>(st_.Int(1)); }
  std::int64_t Id() const { return st_.Int(0); }
  void Read(ItiranType& row) const {
    row.entryId = static_cast<std::int32_t>(st_.Int(0));
    row.date = static_cast<DateNumber>(st_.Int(1));
    row.kariBun = static_cast<std::int32_t>(st_.Int(2));
    row.kariSub = static_cast<std::int32_t>(st_.Int(3));
    row.kariId = static_cast<std::int32_t>(st_.Int(4));
    row.kasiBun = static_cast<std::int32_t>(st_.Int(5));
    row.kasiSub = static_cast<std::int32_t>(st_.Int(6));
    row.kasiId = static_cast<std::int32_t>(st_.Int(7));
    row.amount = st_.Int(8);
    row.description = st_.Text(9);
  }
  void Advance() { has_ = st_.Step(); }

 private:
  Statement st_;
  bool has_ = false;
};

// The columns every read of entries takes, in SideCursor::Read's order.
const std::string kEntryColumns =
    "SELECT id_No, Hizuke, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kingaku, Tekiyou FROM SiwakeTable ";

// One entry read into row as the ledger of item shows it; returns what it adds
// to the running balance: an account loses what it gives, an income or expense
// item collects both sides.
Amount TakeRow(SideCursor& from, bool debit, bool account, const Catalogue& catalogue, ItiranType& row) {
  from.Read(row);
  from.Advance();
  if (debit) {
    row.otherItem = row.kasiId;
    row.depositText = AmountText(row.amount, false);
  } else {
    row.otherItem = row.kariId;
    row.withdrawalText = AmountText(row.amount, false);
  }
  if (const KamokuType* other = catalogue.FindItem(row.otherItem)) row.otherItemName = other->name;
  return !account || debit ? row.amount : -row.amount;
}

// The two sides of item in a period, each in (date, entry number) order.
const std::string kDebitInPeriod =
    kEntryColumns + "WHERE Kariid=?1 AND Hizuke>=?2 AND Hizuke<=?3 ORDER BY Hizuke, id_No";
const std::string kCreditInPeriod =
    kEntryColumns + "WHERE Kasiid=?1 AND Hizuke>=?2 AND Hizuke<=?3 AND Kariid IS NOT ?1 ORDER BY Hizuke, id_No";

// The two sides of one date by entry number, after a place (forwards) or up to
// it (backwards); an entry with the item on both sides is read once, as a debit.
const std::string kDebitAfter = kEntryColumns +
    "WHERE Kariid=?1 AND Hizuke=?2 AND id_No>?3 ORDER BY id_No LIMIT ?4";
const std::string kDebitUpTo = kEntryColumns +
    "WHERE Kariid=?1 AND Hizuke=?2 AND id_No<=?3 ORDER BY id_No DESC LIMIT ?4";
const std::string kCreditAfter = kEntryColumns +
    "WHERE Kasiid=?1 AND Hizuke=?2 AND id_No>?3 AND Kariid IS NOT ?1 ORDER BY id_No LIMIT ?4";
const std::string kCreditUpTo = kEntryColumns +
    "WHERE Kasiid=?1 AND Hizuke=?2 AND id_No<=?3 AND Kariid IS NOT ?1 ORDER BY id_No DESC LIMIT ?4";

}  // namespace

namespace {

// The entries of item dated s..e in ledger order, appended to rows with the
// running balance after each, starting from r. Adds to the deposit and
// withdrawal totals when they are given.
void ReadEntries(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s, DateNumber e,
                 Amount r, std::vector<ItiranType>& rows, std::vector<Amount>& balances,
                 Amount* depositTotal, Amount* withdrawalTotal) {
  const bool account = item <= 1000;
  // Debit side: the item receives (a deposit for an account). An entry with the
  // item on both sides is read once, as a debit.
  SideCursor debit(db, kDebitInPeriod, {item, s, e});
  SideCursor credit(db, kCreditInPeriod, {item, s, e});
  while (debit.HasRow() || credit.HasRow()) {
    // By date; on one date an account's deposits come before its withdrawals,
    // an item's entries stay in entry order.
    bool takeDebit;
    if (!credit.HasRow()) {
      takeDebit = true;
    } else if (!debit.HasRow()) {
      takeDebit = false;
    } else if (debit.Date() != credit.Date()) {
      takeDebit = debit.Date() < credit.Date();
    } else {
      takeDebit = account || debit.Id() < credit.Id();
    }
    rows.emplace_back();
    ItiranType& row = rows.back();
    r += TakeRow(takeDebit ? debit : credit, takeDebit, account, catalogue, row);
    if (account && takeDebit && depositTotal) *depositTotal += row.amount;
    if (account && !takeDebit && withdrawalTotal) *withdrawalTotal += row.amount;
    balances.push_back(r);
  }
}


// A place among the entries of one date in ledger order: the side (0 the
// debit side; an account's credit side 1, since its deposits come first; an
// income or expense item's credit side 0, its entries in entry order) and the
// entry number.
struct DatePlace {
  int side = 0;
  std::int64_t id = 0;
  bool operator<(const DatePlace& o) const { return side != o.side ? side < o.side : id < o.id; }
};

// Up to limit entries of item on date: those after `from` (forwards) or up to
// and including it (backwards). They are appended to rows in ledger order
// either way, with the running balance after each; `balance` is the running
// balance at `from`. Returns the place and balance at the far end: after the
// last entry read (forwards) or before the first (backwards).
std::pair<DatePlace, Amount> ReadDatePart(CashBookDb& db, const Catalogue& catalogue, int item,
                                           DateNumber date, DatePlace from, Amount balance,
                                           bool forward, int limit, std::vector<ItiranType>& rows,
                                           std::vector<Amount>& balances) {
  const bool account = item <= 1000;
  const int creditSide = account ? 1 : 0;
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  // The entry-number bound of one side; false when no entry of it qualifies.
  auto bound = [&](int side, std::int64_t* id) {
    if (side == from.side) {
      *id = from.id;
      return true;
    }
    if (forward == (side < from.side)) return false;
    *id = forward ? kLowest : kHighest;
    return true;
  };
  std::optional<SideCursor> debit, credit;
  std::int64_t id = 0;
  if (bound(0, &id)) debit.emplace(db, forward ? kDebitAfter : kDebitUpTo, SqlArgs{item, date, id, limit});
  if (bound(creditSide, &id))
    credit.emplace(db, forward ? kCreditAfter : kCreditUpTo, SqlArgs{item, date, id, limit});
  std::vector<ItiranType> got;
  std::vector<Amount> deltas;
  DatePlace first = from, last = from;
  while (static_cast<int>(got.size()) < limit) {
    const bool hasDebit = debit && debit->HasRow(), hasCredit = credit && credit->HasRow();
    if (!hasDebit && !hasCredit) break;
    bool takeDebit = hasDebit;
    if (hasDebit && hasCredit) {
      const DatePlace d{0, debit->Id()}, c{creditSide, credit->Id()};
      takeDebit = forward ? d < c : c < d;
    }
    SideCursor& cursor = takeDebit ? *debit : *credit;
    const DatePlace place{takeDebit ? 0 : creditSide, cursor.Id()};
    if (got.empty()) first = place;
    last = place;
    got.emplace_back();
    deltas.push_back(TakeRow(cursor, takeDebit, account, catalogue, got.back()));
  }
  if (!forward) {
    std::reverse(got.begin(), got.end());
    std::reverse(deltas.begin(), deltas.end());
    for (Amount d : deltas) balance -= d;
    std::swap(first, last);  // first: the earliest in ledger order
  }
  const Amount start = balance;
  for (size_t i = 0; i < got.size(); ++i) {
    balance += deltas[i];
    rows.push_back(std::move(got[i]));
    balances.push_back(balance);
  }
  if (forward) return {last, balance};
  // Everything up to the entry before the first one read comes earlier.
  if (!got.empty() && first.id != kLowest) --first.id;
  return {got.empty() ? from : first, start};
}

}  // namespace

void LedgerPeriodQuery(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                       DateNumber e, LedgerPeriod& out) {
  out.rows.clear();
  out.balances.clear();
  out.depositTotal = 0;
  out.withdrawalTotal = 0;
  out.carriedOver = BalanceBefore(db, catalogue, s, item);
  ReadEntries(db, catalogue, item, s, e, out.carriedOver, out.rows, out.balances, &out.depositTotal,
              &out.withdrawalTotal);
}

LedgerPeriod LedgerPeriodQuery(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                               DateNumber e) {
  LedgerPeriod out;
  LedgerPeriodQuery(db, catalogue, item, s, e, out);
  return out;
}

// --- Read on demand --------------------------------------------------------------

LedgerRows::LedgerRows(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                       DateNumber e)
    : db_(&db), catalogue_(&catalogue), item_(item), start_(s), end_(e) {
  carriedOver_ = BalanceBefore(db, catalogue, s, item);
  // An account loses what it gives; an income or expense item collects both sides.
  const bool account = item <= 1000;
  Statement st = db.Prepare(
      "SELECT Hizuke, Kensu, KariSum, KasiSum FROM HiSyukeiTable "
      "WHERE Kamokuid=?1 AND Hizuke>=?2 AND Hizuke<=?3 AND Kensu>0 ORDER BY Hizuke");
  st.Bind({item, s, e});
  Amount r = carriedOver_;
  while (st.Step()) {
    const DateNumber d = static_cast<DateNumber>(st.Int(0));
    const int n = static_cast<int>(st.Int(1));
    const Amount kari = st.Int(2), kasi = st.Int(3);
    if (days_.empty() || days_.back().date != d) days_.push_back({d, count_, r, 0});
    if (account) days_.back().depositSum += kari;
    count_ += n;
    if (account) {
      depositTotal_ += kari;
      withdrawalTotal_ += kasi;
      r += kari - kasi;
    } else {
      r += kari + kasi;
    }
  }
  finalBalance_ = r;
  // Whole dates per block, so that a block's balance starts from its first
  // date; a date with more entries than a block has blocks of its own.
  const int dayCount = static_cast<int>(days_.size());
  for (int i = 0; i < dayCount;) {
    if (DayCount(i) > kLedgerBlockRows) {
      boundaries_[static_cast<int>(blocks_.size())] = {0, std::numeric_limits<std::int64_t>::min(),
                                                       days_[static_cast<size_t>(i)].startBalance};
      for (int done = 0; done < DayCount(i); done += kLedgerBlockRows)
        blocks_.push_back({i, i, days_[static_cast<size_t>(i)].first + done,
                           std::min(kLedgerBlockRows, DayCount(i) - done), true});
      ++i;
      continue;
    }
    Block b;
    b.firstDay = b.lastDay = i;
    b.firstRow = days_[static_cast<size_t>(i)].first;
    b.rows = DayCount(i);
    while (b.rows < kLedgerBlockRows && b.lastDay + 1 < dayCount && DayCount(b.lastDay + 1) <= kLedgerBlockRows)
      b.rows += DayCount(++b.lastDay);
    blocks_.push_back(b);
    i = b.lastDay + 1;
  }
}

int LedgerRows::DayCount(int day) const {
  const size_t next = static_cast<size_t>(day) + 1;
  return (next < days_.size() ? days_[next].first : count_) - days_[static_cast<size_t>(day)].first;
}

Amount LedgerRows::BalanceAfterDay(int day) const {
  const size_t next = static_cast<size_t>(day) + 1;
  return next < days_.size() ? days_[next].startBalance : finalBalance_;
}

LedgerRows::LedgerRows(LedgerPeriod period)
    : count_(static_cast<int>(period.rows.size())),
      carriedOver_(period.carriedOver),
      depositTotal_(period.depositTotal),
      withdrawalTotal_(period.withdrawalTotal),
      all_(std::make_unique<LedgerPeriod>(std::move(period))) {
  finalBalance_ = all_->balances.empty() ? carriedOver_ : all_->balances.back();
}

const LedgerRows::Loaded& LedgerRows::Load(int k, int* offset) const {
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), k,
                             [](int row, const Block& b) { return row < b.firstRow; });
  const int index = static_cast<int>(it - blocks_.begin()) - 1;
  const Block& b = blocks_[static_cast<size_t>(index)];
  *offset = k - b.firstRow;
  auto found = loaded_.find(index);
  if (found == loaded_.end()) {
    // Keep a few blocks: what the screen shows and where the cursor went.
    constexpr size_t kKeep = 12;
    if (loaded_.size() >= kKeep) {
      auto oldest = std::min_element(loaded_.begin(), loaded_.end(), [](const auto& a, const auto& c) {
        return a.second.used < c.second.used;
      });
      loaded_.erase(oldest);
    }
    Loaded l;
    try {
      l = ReadBlock(index);
    } catch (const StorageError& e) {
      // Drawn as blank rows; the block is not kept, so a later read tries again.
      readFailure_ = e.what();
      static Loaded blank;
      blank.rows.assign(static_cast<size_t>(b.rows), ItiranType{});
      blank.balances.assign(static_cast<size_t>(b.rows), days_[static_cast<size_t>(b.firstDay)].startBalance);
      return blank;
    }
    // The daily counts are kept by the same writes as the entries; should they
    // ever disagree, the block keeps its size and shows blank rows.
    const Amount last = l.balances.empty() ? days_[static_cast<size_t>(b.firstDay)].startBalance
                                           : l.balances.back();
    l.rows.resize(static_cast<size_t>(b.rows));
    l.balances.resize(static_cast<size_t>(b.rows), last);
    found = loaded_.emplace(index, std::move(l)).first;
  }
  found->second.used = ++clock_;
  return found->second;
}

LedgerRows::Loaded LedgerRows::ReadBlock(int index) const {
  const Block& b = blocks_[static_cast<size_t>(index)];
  if (b.withinDate) return ReadWithinDate(index);
  Loaded l;
  l.rows.reserve(static_cast<size_t>(b.rows));
  l.balances.reserve(static_cast<size_t>(b.rows));
  const DateNumber to = b.lastDay + 1 < static_cast<int>(days_.size())
                            ? days_[static_cast<size_t>(b.lastDay + 1)].date - 1
                            : end_;
  const Day& first = days_[static_cast<size_t>(b.firstDay)];
  ReadEntries(*db_, *catalogue_, item_, first.date, to, first.startBalance, l.rows, l.balances, nullptr,
              nullptr);
  return l;
}

LedgerRows::Loaded LedgerRows::ReadWithinDate(int index) const {
  const Block& b = blocks_[static_cast<size_t>(index)];
  const DateNumber date = days_[static_cast<size_t>(b.firstDay)].date;
  // The date's blocks are [firstBlock, endBlock); its end is known from the
  // daily sums, its start from the opening.
  int firstBlock = index, endBlock = index + 1;
  while (firstBlock > 0 && blocks_[static_cast<size_t>(firstBlock - 1)].withinDate &&
         blocks_[static_cast<size_t>(firstBlock - 1)].firstDay == b.firstDay)
    --firstBlock;
  while (endBlock < static_cast<int>(blocks_.size()) && blocks_[static_cast<size_t>(endBlock)].withinDate &&
         blocks_[static_cast<size_t>(endBlock)].firstDay == b.firstDay)
    ++endBlock;
  const bool account = item_ <= 1000;
  const Boundary dateEnd{account ? 1 : 0, std::numeric_limits<std::int64_t>::max(),
                         BalanceAfterDay(b.firstDay)};
  auto boundaryAt = [&](int block) -> std::optional<Boundary> {
    if (block == endBlock) return dateEnd;
    auto it = boundaries_.find(block);
    if (it == boundaries_.end()) return std::nullopt;
    return it->second;
  };
  // Reads one block of the date from the start it is known from (forwards) or
  // from the start of the block after it (backwards), noting the start found
  // at the other end.
  auto read = [&](int block, bool forward, Loaded* into) {
    const Boundary from = *boundaryAt(forward ? block : block + 1);
    Loaded scratch;
    Loaded& l = into ? *into : scratch;
    const auto [place, balance] =
        ReadDatePart(*db_, *catalogue_, item_, date, DatePlace{from.side, from.id}, from.balance, forward,
                     blocks_[static_cast<size_t>(block)].rows, l.rows, l.balances);
    const int other = forward ? block + 1 : block;
    if (other < endBlock) boundaries_[other] = {place.side, place.id, balance};
  };
  Loaded l;
  if (boundaryAt(index)) {
    read(index, true, &l);
    return l;
  }
  if (boundaryAt(index + 1)) {
    read(index, false, &l);
    return l;
  }
  // From the nearest block whose start is known, on whichever side; from
  // further away its start is found through the indexes instead.
  auto before = boundaries_.lower_bound(index);
  const int known = std::prev(before)->first;  // the date's first block at least
  auto after = boundaries_.upper_bound(index);
  const int knownAfter = after != boundaries_.end() && after->first < endBlock ? after->first : endBlock;
  constexpr int kWalkBlocks = 2;
  if (std::min(index - known, knownAfter - index) > kWalkBlocks) {
    if (std::optional<Boundary> start = FindBoundary(b.firstDay, b.firstRow - days_[static_cast<size_t>(b.firstDay)].first)) {
      boundaries_[index] = *start;
      read(index, true, &l);
      return l;
    }
  }
  if (index - known <= knownAfter - index) {
    for (int k = known; k < index; ++k) read(k, true, nullptr);
    read(index, true, &l);
  } else {
    for (int k = knownAfter - 1; k > index; --k) read(k, false, nullptr);
    read(index, false, &l);
  }
  return l;
}

const ItiranType& LedgerRows::Row(int k) const {
  static const ItiranType kNone;
  if (k < 0 || k >= count_) return kNone;
  if (all_) return static_cast<size_t>(k) < all_->rows.size() ? all_->rows[static_cast<size_t>(k)] : kNone;
  int offset = 0;
  return Load(k, &offset).rows[static_cast<size_t>(offset)];
}

Amount LedgerRows::BalanceAfter(int k) const {
  if (k < 0 || k >= count_) return 0;
  if (all_) {
    if (static_cast<size_t>(k) < all_->balances.size()) return all_->balances[static_cast<size_t>(k)];
    return all_->balances.empty() ? carriedOver_ : all_->balances.back();
  }
  int offset = 0;
  return Load(k, &offset).balances[static_cast<size_t>(offset)];
}

std::optional<LedgerRows::Boundary> LedgerRows::FindBoundary(int day, int m) const {
  const Day& d = days_[static_cast<size_t>(day)];
  const int n = DayCount(day);
  const bool account = item_ <= 1000;
  // The first (or last) `limit` entries of one side of the date, or of both in
  // entry order: how many, the last (first) entry number and their sum — one
  // pass from whichever end of the date is nearer.
  struct Run {
    std::int64_t count = 0, id = 0;
    Amount sum = 0;
  };
  auto run = [&](const char* side, bool fromStart, std::int64_t limit) -> Run {
    const std::string sql = std::string("SELECT COUNT(*), ") + (fromStart ? "MAX" : "MIN") +
                            "(id_No), IFNULL(SUM(Kingaku),0) FROM (" + side + " ORDER BY id_No " +
                            (fromStart ? "" : "DESC ") + "LIMIT ?3)";
    Statement st = db_->Prepare(sql);
    st.Bind({item_, d.date, limit});
    if (!st.Step()) return {};
    return {st.Int(0), st.Int(1), st.Int(2)};
  };
  const char* kDebit = "SELECT id_No, Kingaku FROM SiwakeTable WHERE Kariid=?1 AND Hizuke=?2";
  const char* kCredit = "SELECT id_No, Kingaku FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke=?2 AND Kariid IS NOT ?1";
  const char* kBoth =
      "SELECT id_No, Kingaku FROM SiwakeTable WHERE Kariid=?1 AND Hizuke=?2 UNION ALL "
      "SELECT id_No, Kingaku FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke=?2 AND Kariid IS NOT ?1";
  // Place m of the `total` entries of a part of the date that starts at the
  // balance `start` and ends at `end`; sign: what an entry of it adds.
  auto within = [&](const char* side, int placeSide, std::int64_t at, std::int64_t total, Amount start,
                    Amount end, int sign) -> std::optional<Boundary> {
    if (at == 0) return Boundary{placeSide, std::numeric_limits<std::int64_t>::min(), start};
    const bool fromStart = at <= total - at;
    const std::int64_t limit = fromStart ? at : total - at;
    const Run r = run(side, fromStart, limit);
    if (r.count != limit) return std::nullopt;  // fewer entries than the daily sums count
    if (fromStart) return Boundary{placeSide, r.id, start + sign * r.sum};
    return Boundary{placeSide, r.id - 1, end - sign * r.sum};
  };
  if (!account) return within(kBoth, 0, m, n, d.startBalance, BalanceAfterDay(day), 1);
  // An account: its deposits, then its withdrawals.
  const std::int64_t deposits =
      db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE Kariid=?1 AND Hizuke=?2", {item_, d.date}).value_or(0);
  const Amount afterDeposits = d.startBalance + d.depositSum;
  if (m < deposits) return within(kDebit, 0, m, deposits, d.startBalance, afterDeposits, 1);
  return within(kCredit, 1, m - deposits, n - deposits, afterDeposits, BalanceAfterDay(day), -1);
}

int LedgerRows::IndexOf(std::int32_t entryId, DateNumber date) const {
  if (all_) {
    for (size_t k = 0; k < all_->rows.size(); ++k)
      if (all_->rows[k].entryId == entryId && all_->rows[k].date == date) return static_cast<int>(k);
    return -1;
  }
  auto it = std::lower_bound(days_.begin(), days_.end(), date,
                             [](const Day& d, DateNumber x) { return d.date < x; });
  if (it == days_.end() || it->date != date) return -1;
  const int day = static_cast<int>(it - days_.begin());
  const int first = it->first, count = DayCount(day);
  if (count <= kLedgerBlockRows) {
    for (int k = first; k < first + count; ++k)
      if (Row(k).entryId == entryId) return k;
    return -1;
  }
  // Its place within a date of many entries: the entries before it in ledger
  // order, counted through the side indexes rather than read.
  try {
    Statement st = db_->Prepare("SELECT Kariid, Kasiid FROM SiwakeTable WHERE id_No=?1 AND Hizuke=?2");
    st.Bind({entryId, date});
    if (!st.Step()) return -1;
    const bool debit = !st.IsNull(0) && st.Int(0) == item_;
    if (!debit && (st.IsNull(1) || st.Int(1) != item_)) return -1;
    const bool account = item_ <= 1000;
    std::int64_t before = 0;
    // Every deposit of an account comes before its withdrawals.
    const std::int64_t debitBound = debit || !account ? entryId : std::numeric_limits<std::int64_t>::max();
    before += db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE Kariid=?1 AND Hizuke=?2 AND id_No<?3",
                            {item_, date, debitBound})
                  .value_or(0);
    if (!debit || !account)
      before += db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke=?2 AND id_No<?3 "
                              "AND Kariid IS NOT ?1",
                              {item_, date, entryId})
                    .value_or(0);
    if (before >= count) return -1;
    const int k = first + static_cast<int>(before);
    return Row(k).entryId == entryId ? k : -1;
  } catch (const StorageError& e) {
    readFailure_ = e.what();
    return -1;
  }
}

const LedgerPeriod& LedgerRows::All() const {
  if (!all_) {
    auto all = std::make_unique<LedgerPeriod>();
    try {
      LedgerPeriodQuery(*db_, *catalogue_, item_, start_, end_, *all);
    } catch (const StorageError& e) {
      // No entries rather than some: a command on the marked entries then acts
      // on none of them.
      readFailure_ = e.what();
      static const LedgerPeriod kNone;
      return kNone;
    }
    all_ = std::move(all);
  }
  return *all_;
}

std::string LedgerRows::TakeReadFailure() const { return std::exchange(readFailure_, std::string()); }

}  // namespace sf
