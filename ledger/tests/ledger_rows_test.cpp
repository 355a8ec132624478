// The period read on demand (LedgerRows) against the period read in full: every
// cell of the grid, in any reading order, after every kind of write; and the
// marks kept by entry.

#include <algorithm>
#include <functional>
#include <random>

#include "ledger/ledger_grid.h"
#include "ledger/ledger_query.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

class LedgerRowsTest : public test::TempHome {
 protected:
  static constexpr DateNumber kBusyDate = 20110610;
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    db_.emplace(OpenCashBook("r", "tarnobu"));
    test::FillSmallBook(*db_);
    cat_.Load(*db_);
    // Busy days (more entries than a block) and quiet ones, both sides of one
    // item on one entry, zero amounts, entries before and after the periods.
    std::mt19937 rng(31);
    const int items[] = {1, 2, 1001, 2001};
    Transaction tx(*db_);
    for (int i = 0; i < 3000; ++i) {
      int day = 1 + static_cast<int>(rng() % 28);
      if (i % 3 == 0) day = 10;
      const DateNumber d = 20100000 + static_cast<int>(rng() % 3) * 10000 +
                           (1 + static_cast<int>(rng() % 12)) * 100 + day;
      const int kari = items[rng() % 4];
      const int kasi = items[rng() % 4];
      const Amount amount = rng() % 5000;
      test::AddRawEntry(*db_, d, kari, kasi, amount, "t" + std::to_string(i));
    }
    // A date with several blocks' worth of entries for every item (an import)
    // and the next with just over a block.
    for (int i = 0; i < 4240; ++i)
      test::AddRawEntry(*db_, i < 4000 ? kBusyDate : kBusyDate + 1, items[rng() % 4], items[rng() % 4],
                        rng() % 5000, "b" + std::to_string(i));
    tx.Commit();
  }
  void TearDown() override {
    db_.reset();
    TempHome::TearDown();
  }
  // Every cell of the grid read on demand, rows in a shuffled order, against
  // the grid of the period read in full.
  void ExpectSameGrid(int item, int view, Period p, unsigned seed, const std::string& when) {
    LedgerGrid full = BuildLedgerGrid(LedgerPeriodQuery(*db_, cat_, item, p.start, p.end), item,
                                      view, "memo", labels_);
    LedgerGrid lazy = BuildLedgerGrid(std::make_shared<const LedgerRows>(*db_, cat_, item, p.start, p.end),
                                      item, view, "memo", labels_);
    ASSERT_EQ(lazy.RowCount(), full.RowCount()) << when;
    ASSERT_EQ(lazy.entryCount, full.entryCount) << when;
    std::vector<int> order(static_cast<size_t>(full.RowCount()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    for (int row : order)
      ASSERT_EQ(lazy.cells[row], full.cells[row]) << when << ": item " << item << " row " << row;
  }
  std::optional<CashBookDb> db_;
  Catalogue cat_;
  LabelDefinitions labels_;
};

TEST_F(LedgerRowsTest, EveryCellAsTheFullPeriodAfterEveryKindOfWrite) {
  const struct {
    int view;
    Period p;
  } periods[] = {{kViewYear, {20110101, 20111231}}, {kViewMonth, {20100301, 20100331}},
                 {kViewDay, {20120710, 20120710}}, {kViewWeek, {20110403, 20110409}},
                 {kViewYear, {20130101, 20131231}}, {kViewDay, {kBusyDate, kBusyDate}},
                 {kViewWeek, {20110605, 20110611}}};
  auto all = [&](const std::string& when) {
    unsigned seed = 1;
    for (int item : {1, 2, 1001, 2001})
      for (const auto& c : periods) ExpectSameGrid(item, c.view, c.p, seed++, when);
  };
  all("inserted");
  db_->Exec("UPDATE SiwakeTable SET Hizuke=Hizuke+1 WHERE id_No % 3 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kasiid=Kariid WHERE id_No % 11 = 0");
  db_->Exec("UPDATE SiwakeTable SET Kingaku=NULL WHERE id_No % 13 = 0");
  all("updated");
  db_->Exec("DELETE FROM SiwakeTable WHERE id_No % 4 = 1");
  all("deleted");
}

TEST_F(LedgerRowsTest, RunningBalanceOfEveryRowEndsAtTheBalanceAfterThePeriod) {
  for (int item : {1, 1001}) {
    LedgerRows rows(*db_, cat_, item, 20110101, 20111231);
    const LedgerPeriod full = LedgerPeriodQuery(*db_, cat_, item, 20110101, 20111231);
    ASSERT_GT(rows.Count(), 3 * kLedgerBlockRows);
    ASSERT_EQ(rows.Count(), static_cast<int>(full.rows.size()));
    EXPECT_EQ(rows.DepositTotal(), full.depositTotal);
    EXPECT_EQ(rows.WithdrawalTotal(), full.withdrawalTotal);
    // Backwards, so every block is read from the balance at its first date.
    for (int k = rows.Count() - 1; k >= 0; --k) {
      ASSERT_EQ(rows.BalanceAfter(k), full.balances[static_cast<size_t>(k)]) << k;
      ASSERT_EQ(rows.Row(k).entryId, full.rows[static_cast<size_t>(k)].entryId) << k;
    }
    EXPECT_EQ(rows.BalanceAfter(rows.Count() - 1), BalanceBefore(*db_, cat_, 20120101, item));
    EXPECT_EQ(rows.Row(rows.Count()).entryId, 0);  // past the end: an empty row
  }
}

// Within a date of many entries: read from its start, its end, its middle
// first, and every entry found again by its id.
TEST_F(LedgerRowsTest, ADateOfManyEntriesReadsInBlocksFromWhereverTheReadingStarts) {
  for (int item : {1, 2, 1001, 2001}) {
    SCOPED_TRACE(item);
    const LedgerPeriod full = LedgerPeriodQuery(*db_, cat_, item, 20110601, 20110630);
    const int n = static_cast<int>(full.rows.size());
    const auto expectRow = [&](const LedgerRows& rows, int k) {
      ASSERT_EQ(rows.Row(k).entryId, full.rows[static_cast<size_t>(k)].entryId) << k;
      ASSERT_EQ(rows.Row(k).description, full.rows[static_cast<size_t>(k)].description) << k;
      ASSERT_EQ(rows.BalanceAfter(k), full.balances[static_cast<size_t>(k)]) << k;
    };
    int busy = 0;
    for (const ItiranType& r : full.rows) busy += r.date == kBusyDate;
    ASSERT_GT(busy, 4 * kLedgerBlockRows);
    const struct {
      const char* name;
      std::function<int(int)> order;  // the i-th row read
    } orders[] = {
        {"forwards", [](int i) { return i; }},
        {"backwards", [n](int i) { return n - 1 - i; }},
        {"from the middle outwards", [n](int i) { return i % 2 ? n / 2 + (i + 1) / 2 : n / 2 - i / 2 - 1; }},
        {"every seventh, round again", [n](int i) { return static_cast<int>((static_cast<long long>(i) * 7) % n); }},
        {"from a fifth in, round again", [n](int i) { return (n / 5 + i) % n; }},
        {"from three fifths in, round again", [n](int i) { return (3 * n / 5 + i) % n; }},
    };
    for (const auto& o : orders) {
      SCOPED_TRACE(o.name);
      LedgerRows rows(*db_, cat_, item, 20110601, 20110630);
      ASSERT_EQ(rows.Count(), n);
      for (int i = 0; i < n; ++i) {
        const int k = o.order(i);
        if (k >= 0 && k < n) expectRow(rows, k);
      }
    }
    // Found by id: on the busy date through the counts, elsewhere by reading.
    LedgerRows rows(*db_, cat_, item, 20110601, 20110630);
    for (int k = n - 1; k >= 0; k -= 5) {
      const ItiranType& r = full.rows[static_cast<size_t>(k)];
      ASSERT_EQ(rows.IndexOf(r.entryId, r.date), k) << r.entryId;
    }
    EXPECT_EQ(rows.IndexOf(full.rows[0].entryId, kBusyDate + 2), -1);  // not on that date
    EXPECT_EQ(rows.IndexOf(999999, kBusyDate), -1);
  }
}

TEST_F(LedgerRowsTest, MarksFollowTheEntriesAcrossBlocks) {
  for (int item : {1, 2001}) {
    SCOPED_TRACE(item);
    LedgerGrid g = BuildLedgerGrid(std::make_shared<const LedgerRows>(*db_, cat_, item, 20110101, 20111231),
                                   item, kViewYear, "", labels_);
    const LedgerPeriod& period = g.PeriodRows()->All();
    const int first = g.firstEntryRow, last = first + g.entryCount - 1;
    // An item ledger has no totals row: its last entry is never marked.
    const int markable = item <= 1000 ? g.entryCount : g.entryCount - 1;
    EXPECT_EQ(g.MarkableCount(), markable);
    g.SetMark(first + 1, true);
    g.SetMark(last - 200, true);
    g.SetMark(last, true);
    EXPECT_EQ(g.Cell(0, first + 1), "2C");
    std::vector<std::int32_t> expected = {period.rows[1].entryId,
                                          period.rows[static_cast<size_t>(last - 200 - first)].entryId};
    if (item <= 1000) expected.push_back(period.rows.back().entryId);
    EXPECT_EQ(g.MarkedEntries(), expected);
    EXPECT_EQ(g.MarkCount(), static_cast<int>(expected.size()));

    g.SetAllMarks(true);
    g.SetMark(first + 5, false);
    EXPECT_EQ(g.MarkCount(), markable - 1);
    EXPECT_EQ(g.Cell(0, first + 5), "6");
    EXPECT_EQ(g.Cell(0, first + 6), "7C");
    EXPECT_EQ(g.Cell(0, last), item <= 1000 ? std::to_string(g.entryCount) + "C" : std::to_string(g.entryCount));
    const std::vector<std::int32_t> ids = g.MarkedEntries();
    ASSERT_EQ(static_cast<int>(ids.size()), markable - 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), period.rows[5].entryId), 0);
    g.SetAllMarks(false);
    EXPECT_EQ(g.MarkCount(), 0);
    EXPECT_TRUE(g.MarkedEntries().empty());
  }
}

}  // namespace
}  // namespace sf
