#include "ledger/ledger_query.h"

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

void LedgerPeriodQuery(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                       DateNumber e, LedgerPeriod& out) {
  out.rows.clear();
  out.balances.clear();
  out.depositTotal = 0;
  out.withdrawalTotal = 0;
  out.carriedOver = BalanceBefore(db, catalogue, s, item);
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
  Amount r = out.carriedOver;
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
    out.rows.emplace_back();
    ItiranType& row = out.rows.back();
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
      out.depositTotal += row.amount;
      r += row.amount;
    } else {
      out.withdrawalTotal += row.amount;
      r -= row.amount;
    }
    out.balances.push_back(r);
  }
}

LedgerPeriod LedgerPeriodQuery(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                               DateNumber e) {
  LedgerPeriod out;
  LedgerPeriodQuery(db, catalogue, item, s, e, out);
  return out;
}

}  // namespace sf
