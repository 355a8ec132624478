#include "ledger/ledger_query.h"

#include <algorithm>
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
  SideCursor(CashBookDb& db, const char* sql, int item, DateNumber s, DateNumber e)
      : st_(db.Prepare(sql)) {
    st_.Bind({item, s, e});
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
  SideCursor debit(db,
                   "SELECT id_No, Hizuke, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kingaku, "
                   "Tekiyou FROM SiwakeTable WHERE Kariid=?1 AND Hizuke>=?2 AND Hizuke<=?3 "
                   "ORDER BY Hizuke, id_No",
                   item, s, e);
  SideCursor credit(db,
                    "SELECT id_No, Hizuke, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kingaku, "
                    "Tekiyou FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke>=?2 AND Hizuke<=?3 "
                    "AND Kariid IS NOT ?1 ORDER BY Hizuke, id_No",
                    item, s, e);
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
    SideCursor& from = takeDebit ? debit : credit;
    rows.emplace_back();
    ItiranType& row = rows.back();
    from.Read(row);
    from.Advance();
    if (takeDebit) {
      row.otherItem = row.kasiId;
      row.depositText = AmountText(row.amount, false);
    } else {
      row.otherItem = row.kariId;
      row.withdrawalText = AmountText(row.amount, false);
    }
    if (const KamokuType* other = catalogue.FindItem(row.otherItem)) row.otherItemName = other->name;
    if (!account) {
      r += row.amount;
    } else if (takeDebit) {
      if (depositTotal) *depositTotal += row.amount;
      r += row.amount;
    } else {
      if (withdrawalTotal) *withdrawalTotal += row.amount;
      r -= row.amount;
    }
    balances.push_back(r);
  }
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
    if (days_.empty() || days_.back().date != d) days_.push_back({d, count_, r});
    count_ += n;
    if (account) {
      depositTotal_ += kari;
      withdrawalTotal_ += kasi;
      r += kari - kasi;
    } else {
      r += kari + kasi;
    }
  }
  // Whole dates per block, so that a block's balance starts from its first date.
  for (int i = 0; i < static_cast<int>(days_.size());) {
    Block b;
    b.firstDay = i;
    b.firstRow = days_[i].first;
    int j = i;
    for (; j < static_cast<int>(days_.size()); ++j) {
      const int next = j + 1 < static_cast<int>(days_.size()) ? days_[j + 1].first : count_;
      if (next - b.firstRow >= kLedgerBlockRows) break;
    }
    b.lastDay = std::min(j, static_cast<int>(days_.size()) - 1);
    const int end = b.lastDay + 1 < static_cast<int>(days_.size()) ? days_[b.lastDay + 1].first : count_;
    b.rows = end - b.firstRow;
    blocks_.push_back(b);
    i = b.lastDay + 1;
  }
}

LedgerRows::LedgerRows(LedgerPeriod period)
    : count_(static_cast<int>(period.rows.size())),
      carriedOver_(period.carriedOver),
      depositTotal_(period.depositTotal),
      withdrawalTotal_(period.withdrawalTotal),
      all_(std::make_unique<LedgerPeriod>(std::move(period))) {}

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
    l.rows.reserve(static_cast<size_t>(b.rows));
    l.balances.reserve(static_cast<size_t>(b.rows));
    const DateNumber to = b.lastDay + 1 < static_cast<int>(days_.size())
                              ? days_[static_cast<size_t>(b.lastDay + 1)].date - 1
                              : end_;
    try {
      ReadEntries(*db_, *catalogue_, item_, days_[static_cast<size_t>(b.firstDay)].date, to,
                  days_[static_cast<size_t>(b.firstDay)].startBalance, l.rows, l.balances, nullptr,
                  nullptr);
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
