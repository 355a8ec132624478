// The ledger's period query: order, other side, carried-over and running balances.

#include <random>

#include "ledger/ledger_query.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

// Writes a few entries into a fresh cash book, runs LedgerPeriodQuery on them and compares rows,
// carried-over amounts, running balances and totals with hand-worked or separately computed
// figures. SetUp opens and fills the book before loading the catalogue from it, and the tests
// share both through Add and the queries. The last test replaces worked figures with random
// entries and checks the query against the balance functions.
class LedgerQueryTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("l", "tarnobu"));
    test::FillSmallBook(*db_);
    cat_.Load(*db_);
  }
  void TearDown() override {
    // The book is closed before the base fixture's TearDown; as a member it would otherwise stay
    // open until the fixture is destroyed.
    db_.reset();
    TempHome::TearDown();
  }
  // For an account, the kari side is a deposit and the kasi side a withdrawal: (1, 1001) raises
  // cash, (2001, 1) lowers it.
  std::int64_t Add(DateNumber d, int kari, int kasi, Amount amount, const char* text = "") {
    return test::AddEntry(*db_, cat_, d, kari, kasi, amount, text);
  }
  std::optional<CashBookDb> db_;
  Catalogue cat_;
};

std::vector<std::int32_t> EntryIds(const LedgerPeriod& p) {
  std::vector<std::int32_t> ids;
  for (const ItiranType& r : p.rows) ids.push_back(r.entryId);
  return ids;
}

TEST_F(LedgerQueryTest, DepositsBeforeWithdrawalsOnOneDateForAccountsOnly) {
  // The withdrawal is entered before the deposit, so plain entry order would fail the check below.
  auto w = Add(20110405, 2001, 1, 300, "昼食");
  auto d = Add(20110405, 1, 1001, 2000, "給料");
  auto earlier = Add(20110404, 2001, 1, 50);
  Add(20110406, 2001, 1, 70);  // after the period
  Add(20110331, 1, 1001, 400);  // before the period: carried over

  LedgerPeriod cash = LedgerPeriodQuery(*db_, cat_, 1, 20110401, 20110405);
  EXPECT_EQ(EntryIds(cash), (std::vector<std::int32_t>{static_cast<std::int32_t>(earlier),
                                                       static_cast<std::int32_t>(d),
                                                       static_cast<std::int32_t>(w)}));
  // Opening 1000 plus the 400 of 31 March.
  EXPECT_EQ(cash.carriedOver, 1400);
  // 1400 - 50 = 1350, + 2000 = 3350, - 300 = 3050.
  EXPECT_EQ(cash.balances, (std::vector<Amount>{1350, 3350, 3050}));
  EXPECT_EQ(cash.depositTotal, 2000);
  EXPECT_EQ(cash.withdrawalTotal, 350);
  EXPECT_EQ(cash.rows[1].depositText, "2,000");
  EXPECT_EQ(cash.rows[1].withdrawalText, "");
  EXPECT_EQ(cash.rows[1].otherItemName, "給与");
  EXPECT_EQ(cash.rows[2].withdrawalText, "300");
  EXPECT_EQ(cash.rows[2].description, "昼食");
  EXPECT_EQ(cash.rows[2].kariBun, 3);

  // An item's ledger keeps entry order on one date and adds every amount.
  Add(20110405, 2001, 2, 10);
  LedgerPeriod food = LedgerPeriodQuery(*db_, cat_, 2001, 20110405, 20110405);
  ASSERT_EQ(food.rows.size(), 2u);
  EXPECT_EQ(food.rows[0].entryId, w);
  // The 50 of 4 April now falls before the period; then 50 + 300 = 350 and 350 + 10 = 360.
  EXPECT_EQ(food.carriedOver, 50);
  EXPECT_EQ(food.balances, (std::vector<Amount>{350, 360}));
  EXPECT_EQ(food.rows[1].otherItemName, "銀行");
  EXPECT_EQ(food.depositTotal, 0);
}

TEST_F(LedgerQueryTest, TransferSeenFromBothAccounts) {
  Add(20110410, 2, 1, 600, "預け入れ");
  LedgerPeriod cash = LedgerPeriodQuery(*db_, cat_, 1, 20110401, 20110430);
  ASSERT_EQ(cash.rows.size(), 1u);
  EXPECT_EQ(cash.rows[0].otherItem, 2);
  EXPECT_EQ(cash.rows[0].withdrawalText, "600");
  LedgerPeriod bank = LedgerPeriodQuery(*db_, cat_, 2, 20110401, 20110430);
  ASSERT_EQ(bank.rows.size(), 1u);
  EXPECT_EQ(bank.rows[0].otherItemName, "現金");
  EXPECT_EQ(bank.rows[0].depositText, "600");
  // Opening 5000 plus the 600 moved from cash.
  EXPECT_EQ(bank.balances.back(), 5600);
}

TEST_F(LedgerQueryTest, EmptyPeriodHasOnlyTheCarriedOverBalance) {
  Add(20100101, 1, 1001, 10);
  LedgerPeriod p = LedgerPeriodQuery(*db_, cat_, 1, 20110401, 20110401);
  EXPECT_TRUE(p.rows.empty());
  EXPECT_EQ(p.carriedOver, 1010);
}

TEST_F(LedgerQueryTest, RunningBalanceEndsAtTheBalanceAfterThePeriod) {
  std::mt19937 rng(7);
  const int items[] = {1, 2, 1001, 2001};
  {
    Transaction tx(*db_);
    for (int i = 0; i < 500; ++i) {
      // Both sides may draw the same item.
      int a = items[rng() % 4], b = items[rng() % 4];
      // Days stop at 28, so every month gives a valid date; the latest is 20111228.
      Add(20100101 + static_cast<int>(rng() % 2) * 10000 + static_cast<int>(rng() % 12) * 100 +
              static_cast<int>(rng() % 28),
          a, b, 1 + rng() % 5000);
    }
    tx.Commit();
  }
  // A year, a month, a single day and a span across the year end.
  const Period periods[] = {{20100101, 20101231}, {20100301, 20100331}, {20110615, 20110615},
                            {20100220, 20110310}};
  for (int item : items)
    for (const Period& p : periods) {
      LedgerPeriod l = LedgerPeriodQuery(*db_, cat_, item, p.start, p.end);
      // Without rows there is no running balance, so the carried-over amount must already be the
      // closing one.
      Amount last = l.balances.empty() ? l.carriedOver : l.balances.back();
      // BalanceBefore leaves out its own date, hence the day after the end.
      EXPECT_EQ(last, BalanceBefore(*db_, cat_, AddDays(p.end, 1), item)) << item << " " << p.start;
      EXPECT_EQ(l.carriedOver, BalanceBeforeByWalking(*db_, cat_, p.start, item));
      for (size_t i = 1; i < l.rows.size(); ++i)
        EXPECT_LE(l.rows[i - 1].date, l.rows[i].date);
    }
}

}  // namespace
}  // namespace sf
