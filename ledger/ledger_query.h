#pragma once
// The ledger's period query: the entries of one item in a period, in ledger
// order, with the balance carried over from before the period and the running
// balance after each entry. The window draws this; nothing here knows a grid.
//
// Order: by date, then (for an account) its deposits before its withdrawals,
// then by entry number. The running balance after the last entry equals
// BalanceBefore(e + 1, item).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dates.h"

namespace sf {

class CashBookDb;
class Catalogue;

// One entry as the ledger, the entry clipboard and the extraction list hold it.
struct ItiranType {
  std::int32_t entryId = 0;  // id_No
  DateNumber date = 0;       // Hizuke
  std::int32_t kariBun = 0, kariSub = 0, kariId = 0;
  std::int32_t kasiBun = 0, kasiSub = 0, kasiId = 0;
  std::int32_t otherItem = 0;  // the side that is not the current item
  std::string otherItemName;
  Amount amount = 0;
  std::string depositText;     // AmountText(amount, zero hidden) when the item is the debit side
  std::string withdrawalText;  // the same when it is the credit side
  std::string description;     // Tekiyou
  // Four texts the ledger leaves empty; other lists use them.
  std::string text1, text2, text3, text4;
};

struct LedgerPeriod {
  Amount carriedOver = 0;           // balance before the period (繰越残高)
  std::vector<ItiranType> rows;     // ledger order
  std::vector<Amount> balances;     // running balance after each row
  Amount depositTotal = 0;          // accounts: sum of the deposits of the period
  Amount withdrawalTotal = 0;       // accounts: sum of the withdrawals of the period
};

// The entries of item in s..e (both included) where it stands on either side.
// The filling form reuses out's storage: a window keeps one LedgerPeriod and
// refills it on every requery.
void LedgerPeriodQuery(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                       DateNumber e, LedgerPeriod& out);
LedgerPeriod LedgerPeriodQuery(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s,
                               DateNumber e);

// The same entries read as they are asked for. Opening a period reads only the
// item's daily sums (at most one row per date): the count, the totals and the
// running balance at the start of every date come from them. An entry is read
// with the block of whole dates around it (about kLedgerBlockRows entries), the
// balance walked from the start of the block's first date. A date with more
// entries than a block (an import, a bulk paste) is read in blocks of its own,
// by entry number within the date: from its start forwards, from its end (whose
// balance the daily sums give) backwards, and in between from the nearest block
// already read. So opening a period and reading what a screen shows cost the
// same however many entries the period, its dates and the cash book hold.
// Opening raises StorageError when the cash book cannot be read. A later read
// (a block, All()) that fails is not raised, since it happens while the grid is
// drawn: its rows read as blank entries, All() as no entries, and
// TakeReadFailure() gives the error's message once.
inline constexpr int kLedgerBlockRows = 96;

class LedgerRows {
 public:
  // Read on demand; db and catalogue must outlive this object and every read.
  LedgerRows(CashBookDb& db, const Catalogue& catalogue, int item, DateNumber s, DateNumber e);
  // A period already read in full.
  explicit LedgerRows(LedgerPeriod period);
  LedgerRows(const LedgerRows&) = delete;
  LedgerRows& operator=(const LedgerRows&) = delete;

  int Count() const { return count_; }
  Amount CarriedOver() const { return carriedOver_; }
  Amount DepositTotal() const { return depositTotal_; }
  Amount WithdrawalTotal() const { return withdrawalTotal_; }
  // The k-th entry (0 <= k < Count()) and the running balance after it. The
  // reference lasts until the next call.
  const ItiranType& Row(int k) const;
  Amount BalanceAfter(int k) const;
  // The index of the entry dated date (as stored) with that id; -1 when the
  // period holds no such entry. Reads no more than the block it lies in, and on
  // a date with many entries counts its place through the indexes.
  int IndexOf(std::int32_t entryId, DateNumber date) const;
  // Every entry of the period (read in full at the first call).
  const LedgerPeriod& All() const;
  // The message of a read that failed since the last call; "" for none.
  std::string TakeReadFailure() const;

 private:
  struct Day {
    DateNumber date = 0;
    int first = 0;             // index of its first entry in the period
    Amount startBalance = 0;   // running balance before its first entry
    Amount depositSum = 0;     // an account's deposits on the date
  };
  struct Block {
    int firstDay = 0, lastDay = 0;  // indexes into days_
    int firstRow = 0, rows = 0;
    bool withinDate = false;  // a part of one date with many entries
  };
  // Where a block within a date starts: the entries of the date up to and
  // including key (side, then entry number) come before it.
  struct Boundary {
    int side = 0;  // 0 the debit side; the credit side of an account is 1
    std::int64_t id = 0;
    Amount balance = 0;  // the running balance there
  };
  struct Loaded {
    std::vector<ItiranType> rows;
    std::vector<Amount> balances;
    std::uint64_t used = 0;
  };
  const Loaded& Load(int k, int* offset) const;
  Loaded ReadBlock(int index) const;
  Loaded ReadWithinDate(int index) const;
  // The start of the entry at place m (from 0) of a date of many entries,
  // through the indexes; nullopt when the date holds fewer than the daily sums say.
  std::optional<Boundary> FindBoundary(int day, int m) const;
  int DayCount(int day) const;
  Amount BalanceAfterDay(int day) const;

  CashBookDb* db_ = nullptr;
  const Catalogue* catalogue_ = nullptr;
  int item_ = 0;
  DateNumber start_ = 0, end_ = 0;
  int count_ = 0;
  Amount carriedOver_ = 0, depositTotal_ = 0, withdrawalTotal_ = 0, finalBalance_ = 0;
  std::vector<Day> days_;
  std::vector<Block> blocks_;
  // Known starts of blocks within a date, by block; a date's first block has
  // one from the opening, the rest are found as blocks are read.
  mutable std::map<int, Boundary> boundaries_;
  mutable std::map<int, Loaded> loaded_;  // by block
  mutable std::uint64_t clock_ = 0;
  mutable std::unique_ptr<LedgerPeriod> all_;
  mutable std::string readFailure_;
};

}  // namespace sf
