#pragma once
// The ledger's period query: the entries of one item in a period, in ledger
// order, with the balance carried over from before the period and the running
// balance after each entry. The window draws this; nothing here knows a grid.
//
// Order: by date, then (for an account) its deposits before its withdrawals,
// then by entry number. The running balance after the last entry equals
// BalanceBefore(e + 1, item).

#include <cstdint>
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

}  // namespace sf
