// Speed of the key cash-book operations on cash books made the way the program
// makes them: OpenCashBook creates the book, the benchmark's items replace the
// default ones, and every entry is saved with InsertEntry, every trigger on, in
// transactions of 10,000 entries as an import or a paste would write them; no
// planner statistics are gathered and no sums are rebuilt. The books, in the
// bench-data folder of the build tree, are made once and reused:
//   bench-0              a new cash book with the default items only
//   bench-100000         100,000 entries over 20 years (10 accounts, 100 items)
//   bench-1000000        1,000,000 entries likewise
//   bench-oneday-1000000 1,000,000 cash entries on 2011-04-15 ("today" of the
//                        benchmark), half deposits, half withdrawals, and a few
//                        entries on other dates
// Run by hand (a whole run takes about 2 minutes on a quiet machine, 4 under
// load, once the books exist; making them the first time about 5 minutes more):
//   build/bin/saifuna2_bench                 all measurements
//   build/bin/saifuna2_bench --generate      only make the missing books
//   build/bin/saifuna2_bench --plans         also print the query plans and
//                                            whether each book has statistics
//   build/bin/saifuna2_bench --benchmark_filter=Balance
//   build/bin/saifuna2_bench --benchmark_filter=LedgerKey   the ledger window's keys
//   build/bin/saifuna2_bench --benchmark_filter='StartUp'   the program's start
//   build/bin/saifuna2_bench --benchmark_filter='OneDate'   the one-date book
//   build/bin/saifuna2_bench --benchmark_filter='^StartUpCold/1000000/'  one figure
// One benchmark process at a time per bench-data folder: a book being made by one
// would be made again by another.
//
// LedgerKey/*: the ledger window itself (offscreen) on the book: the time from a
// key press reaching the window to the grid drawn (the first paint of the grid's
// viewport that shows the new rows and cursor; checked, else the run fails), which
// covers the requery, the balances, the grid, the spoken text and the drawing.
// Only the press and its drawing are timed (manual time); putting the window
// where the press starts from is not. queued_ms: press to the announcement queued
// (what the earlier runs reported as the time).
// StartUpCold/<book>: what the program does when it starts, up to the first
// announcement: the ledger window made and shown, the cash book Haset.ini names
// opened on a new connection, the ledger's first screen drawn and its
// announcement queued. Before each start the file is dropped from the system's
// page cache (fsync + POSIX_FADV_DONTNEED); cached_pct is how much of it was
// still cached then (mincore), read_mb how much the start brought in, rss_mb the
// growth of the process's resident memory. StartUpWarm: the same without the
// eviction.
// OneDate/*: the one-date book's date in the ledger window: moved onto (PageDown
// from the day before, in the day and the month view, the first screen drawn;
// rss_mb as above) and, within it, Ctrl+End, Ctrl+Home and Down.
// SettingsWindow/n/k: one settings window opened on the book and closed again
// as soon as it is up (k: 0-2 item settings of accounts, income, expense items,
// 3-5 their groups, 6 opening balances, 7 label definitions).
// Preview{First,Next}Page: the print preview of the ledger list (year view).
// ItemSettings*: the item settings' rules on the book: opening the expense
// items, and registering them after a rename or after one item with about 10,000
// entries moved to another group (entries: its entry count).
// UpgradePass/n: a copy of the book whose ver.ini records an older data version,
// opened and upgraded. SummaryRebuild/n: a copy without its sums, the sums made
// anew (EnsureSummary). Both work on copies, so the books stay as made.
// ExportLedgerYear/n/k: cash written out (k 1 CSV, 2 text) as ファイル保存 does
// once the ledger shows it: every row read, the lines made and the CP932 file
// written whole (entries: the rows written). A year of cash holds about 25,000
// entries in the larger book, so two years (2011 and 2012) stand for a year of
// an account with 50,000.
// UndoDelete3/n/k: three entries of the book's busiest account deleted as one
// write, k 0 without the undo journal (a plain transaction), 1 as the ledger's
// Ctrl+D writes it (journaled), 2 the undo of that write, 3 its redo; each
// iteration puts the book back untimed.
// LedgerOpen*: what such a key reads of the book: the period opened from the
// daily sums and its first 40 rows. Ledger{Day,Month,Year}: the whole period read.
// SumsPerItem*: the income and expense sums per item over a date range.
// Statement*, ItemsTable*, Totals*: the reports' cores as their windows call them
// for one period (the figures and the grid's rows, no window): StatementYear the
// year of "today" (kind 4) as the window opens it; StatementPage{Month,Year} one
// Page Up or Page Down; ItemsTable{Year,Month} one Page Up or Page Down of the
// expense items by month of a year (Tag 6) and by day of a month (Tag 5);
// Extraction{Everything,MonthAndItem,Description}/n: 抽出実行 to the results
// window drawn: no criteria, a month and one expense item, a description
// pattern over every entry (query_ms the statement alone, rss_mb what the open
// window holds).
// Backup/n, Restore/n: a data root holding only the book, ﾊﾞックアップ into a
// new snapshot, 復元 of a snapshot over dat/ (mb: the size of dat/).
// Split/n: 出納ファイルの分割 of a copy at 2011-01-01, the middle of its years.
// ImportV1/n: an earlier generation's export of n entries brought in.
// AlmanacGenerate: Calender.txt's lines for 1873-2100 computed as the build
// does; CalendarOpen: えとカレンダー opened on the shipped file until drawn.
// Totals{Combined,Cash} a year by month and day (Tag 4), 総合 and 単体 of cash,
// one Page Up or Page Down. The moves go forward through the book's 20 years and
// back again, so every period holds entries.
//   build/bin/saifuna2_bench --benchmark_filter='Statement|ItemsTable|Totals'

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "entry/GroupHenPF.h"
#include "entry/HinmokuSetPF.h"
#include "entry/KisyuKingakuSetPF.h"
#include "entry/TeigiPF.h"
#include "entry/item_settings.h"
#include "files/backup.h"
#include "files/book_files.h"
#include "files/import_v1.h"
#include "files/restore.h"
#include "files/staging.h"
#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "tools/CalenderPF.h"
#include "tools/almanac/almanac.h"
#include "foundation/ini.h"
#include "reports/TyusyutuitiranPF.h"
#include "reports/extraction.h"
#include "reports/items_by_period.h"
#include "reports/page_painter.h"
#include "reports/print_layouts.h"
#include "reports/statement.h"
#include "reports/totals.h"
#include "foundation/dates.h"
#include "ledger/MainFormPF.h"
#include "ledger/ledger_export.h"
#include "ledger/ledger_query.h"
#include "speech/speech_service.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/summary_sql.h"
#include "storage/undo_journal.h"
#include "ui/announcer.h"
#include "ui/sf_grid.h"
#include "ui/ui_init.h"
#include "ui/window_place.h"

namespace sf {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bump when the generated data changes, so old caches are regenerated.
constexpr int kGeneratorVersion = 4;
constexpr const char* kPassword = "tarnobu";
constexpr DateNumber kFirstDay = 20010101;
constexpr DateNumber kLastDay = 20201231;
constexpr DateNumber kToday = 20110415;  // SAIFUNA2_TODAY
constexpr int kAccounts = 10;
constexpr int kIncomeItems = 20;
constexpr int kExpenseItems = 80;
// Entries per transaction, as an import or a paste of many entries writes them.
constexpr int kEntriesPerTransaction = 10000;
// The book of 1,000,000 entries on kToday (its key; the others are their size).
constexpr int kOneDateBook = -1000000;
// The one-date book's entries on other dates, spread over the years.
constexpr int kOtherDateEntries = 200;
// Every book, the smallest first.
constexpr int kBooks[] = {0, 100000, 1000000, kOneDateBook};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

fs::path DataRoot() {
  if (const char* env = std::getenv("SAIFUNA2_BENCH_DATA"); env && *env) return env;
  return SAIFUNA2_BENCH_DATA;
}

int EntriesOf(int book) { return book < 0 ? -book : book; }

std::string BookName(int book) {
  return book < 0 ? "bench-oneday-" + std::to_string(-book) : "bench-" + std::to_string(book);
}

fs::path Marker(int book) {
  return DataRoot() / (BookName(book) + ".complete-v" + std::to_string(kGeneratorVersion));
}

// The benchmark's accounts and items in place of the defaults, through plain SQL
// as a restore of another cash book's items would write them.
void ReplaceItems(CashBookDb& db, std::mt19937_64& rng) {
  Transaction tx(db);
  db.Exec("DELETE FROM KamokuTable WHERE Kamokuid<>0");
  db.Exec("DELETE FROM GroupTable");
  for (int bun = 1; bun <= 3; ++bun)
    for (int g = 0; g < 5; ++g)
      db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae,GSortNo) VALUES (?1,?2,?3,?4)",
              {bun, g, g == 0 ? std::string("登録なし") : "グループ" + std::to_string(g), g + 1});
  const char* item =
      "INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,SortNo,HyoujiChk) "
      "VALUES (?1,?2,?3,?4,?5,?6,1)";
  for (int i = 1; i <= kAccounts; ++i)
    db.Exec(item, {i, 1, i % 5, i == 1 ? std::string("現金") : "口座" + std::to_string(i),
                   static_cast<long long>(rng() % 1000000), i});
  for (int i = 1; i <= kIncomeItems; ++i) db.Exec(item, {1000 + i, 2, i % 5, "収入" + std::to_string(i), 0, i});
  for (int i = 1; i <= kExpenseItems; ++i) db.Exec(item, {2000 + i, 3, i % 5, "支出" + std::to_string(i), 0, i});
  tx.Commit();
}

const char* const kTexts[] = {"", "", "スーパー", "コンビニ", "給料日", "電気料金", "ATM",
                              "昼食 社員食堂", "書籍 プログラミング入門", "振替"};

// An entry of the spread books: about 20 years, cash carries half the entries.
SiwakeRecord SpreadEntry(long long i, int entries, std::mt19937_64& rng) {
  const int totalDays = DayDifference(kFirstDay, kLastDay) + 1;
  int day = static_cast<int>(i * totalDays / entries);
  if (rng() % 100 < 3) day -= static_cast<int>(rng() % 60);  // back-dated entries
  if (day < 0) day = 0;
  SiwakeRecord r;
  r.date = AddDays(kFirstDay, day);
  int account = rng() % 2 ? 1 : 2 + static_cast<int>(rng() % (kAccounts - 1));
  int kind = static_cast<int>(rng() % 100);
  if (kind < 72) {  // expense
    r.kariId = 2001 + static_cast<int>(rng() % kExpenseItems);
    r.kasiId = account;
    r.amount = 100 + static_cast<Amount>(rng() % 20000);
  } else if (kind < 92) {  // income
    r.kariId = account;
    r.kasiId = 1001 + static_cast<int>(rng() % kIncomeItems);
    r.amount = 1000 + static_cast<Amount>(rng() % 300000);
  } else {  // transfer
    r.kariId = account;
    r.kasiId = 1 + static_cast<int>(rng() % kAccounts);
    if (r.kasiId == r.kariId) r.kasiId = r.kariId == 1 ? 2 : 1;
    r.amount = 1000 * (1 + static_cast<Amount>(rng() % 100));
  }
  r.description = kTexts[rng() % 10];
  r.registered = r.changed = r.date;
  return r;
}

// A cash entry of the one-date book on date: a deposit (income or from another
// account) or a withdrawal (expense or to another account), half each.
SiwakeRecord CashEntry(DateNumber date, std::mt19937_64& rng) {
  SiwakeRecord r;
  r.date = date;
  const bool deposit = rng() % 2;
  const int other = rng() % 10 == 0 ? 2 + static_cast<int>(rng() % (kAccounts - 1)) : 0;
  if (deposit) {
    r.kariId = 1;
    r.kasiId = other ? other : 1001 + static_cast<int>(rng() % kIncomeItems);
    r.amount = 1000 + static_cast<Amount>(rng() % 300000);
  } else {
    r.kasiId = 1;
    r.kariId = other ? other : 2001 + static_cast<int>(rng() % kExpenseItems);
    r.amount = 100 + static_cast<Amount>(rng() % 20000);
  }
  r.description = kTexts[rng() % 10];
  if (rng() % 3 == 0) r.description += " " + std::to_string(rng() % 1000);
  r.registered = r.changed = date;
  return r;
}

// The date of the one-date book's k-th entry on another date: spread over the
// years, a few on the days either side of the busy date.
DateNumber OtherDate(int k) {
  if (k < 2) return AddDays(kToday, -1);
  if (k < 4) return AddDays(kToday, 1);
  const int totalDays = DayDifference(kFirstDay, kLastDay) + 1;
  DateNumber d = AddDays(kFirstDay, static_cast<int>(static_cast<long long>(k) * totalDays / kOtherDateEntries));
  return d == kToday ? AddDays(d, 2) : d;
}

// Makes the book as the program makes one: created by OpenCashBook, its entries
// saved one by one with every trigger on.
void Generate(int book) {
  const std::string name = BookName(book);
  const int entries = EntriesOf(book);
  std::error_code ec;
  fs::remove_all(CashBookFolder(name), ec);
  std::fprintf(stderr, "making %s (%d entries) in %s ...\n", name.c_str(), entries,
               CashBookFolder(name).c_str());
  const auto t0 = Clock::now();
  CashBookDb db = OpenCashBook(name, kPassword);
  UpgradeCashBook(db);
  if (entries > 0) {
    std::mt19937_64 rng(0x5A1F0A2ULL + static_cast<unsigned>(book));
    ReplaceItems(db, rng);
    Catalogue cat;
    cat.Load(db);
    const int others = book < 0 ? kOtherDateEntries : 0;
    const long long total = static_cast<long long>(entries) + others;
    const long long otherEvery = others ? total / others : 0;
    int otherCount = 0;
    std::optional<Transaction> tx;
    auto last = Clock::now();
    for (long long i = 0; i < total; ++i) {
      if (i % kEntriesPerTransaction == 0) {
        if (tx) tx->Commit();
        tx.reset();
        tx.emplace(db);
        if (Seconds(last, Clock::now()) > 30) {
          std::fprintf(stderr, "  %lld of %lld entries, %.0f s\n", i, total, Seconds(t0, Clock::now()));
          last = Clock::now();
        }
      }
      SiwakeRecord r;
      if (book < 0) {
        const bool other = otherCount < others && i % otherEvery == otherEvery / 2;
        r = CashEntry(other ? OtherDate(otherCount++) : kToday, rng);
      } else {
        r = SpreadEntry(i, entries, rng);
      }
      FillSides(r, cat);
      InsertEntry(db, r);
    }
    if (tx) tx->Commit();
  }
  const double s = Seconds(t0, Clock::now());
  std::fprintf(stderr, "  made in %.1f s (%.0f entries a second)\n", s, s > 0 ? entries / s : 0.0);
  std::ofstream(Marker(book)) << "made in " << s << " s\n";
}

struct Book {
  CashBookDb db;
  Catalogue cat;
};

void EnsureBook(int book) {
  if (!fs::exists(Marker(book))) Generate(book);
}

Book& OpenBook(int book) {
  static std::map<int, std::unique_ptr<Book>> books;
  auto it = books.find(book);
  if (it != books.end()) return *it->second;
  EnsureBook(book);
  auto b = std::make_unique<Book>(Book{OpenCashBook(BookName(book), kPassword), {}});
  UpgradeCashBook(b->db);
  b->cat.Load(b->db);
  return *books.emplace(book, std::move(b)).first->second;
}

// Dates spread over the book's years, the same for every run.
std::vector<DateNumber> SampleDates(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<DateNumber> dates;
  const int totalDays = DayDifference(kFirstDay, kLastDay) + 1;
  for (int i = 0; i < count; ++i) dates.push_back(AddDays(kFirstDay, static_cast<int>(rng() % totalDays)));
  return dates;
}

// --- Measurements ---------------------------------------------------------------

void BM_OpenCashBook(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  OpenBook(n);
  for (auto _ : state) {
    CashBookDb db = OpenCashBook(BookName(n), kPassword);
    UpgradeCashBook(db);
    Catalogue cat;
    cat.Load(db);
    benchmark::DoNotOptimize(cat.Items().size());
  }
}

// Cash carries the most entries: the worst case of an account.
void BM_BalanceBefore(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  std::vector<DateNumber> dates = SampleDates(512, 1);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(BalanceBefore(b.db, b.cat, dates[i++ % dates.size()], 1));
}

void BM_BalanceBeforeByWalking(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  std::vector<DateNumber> dates = SampleDates(512, 1);
  size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(BalanceBeforeByWalking(b.db, b.cat, dates[i++ % dates.size()], 1));
}

// An income or expense item with few entries.
void BM_BalanceBeforeItem(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  std::vector<DateNumber> dates = SampleDates(512, 2);
  size_t i = 0;
  for (auto _ : state) {
    int item = 2001 + static_cast<int>(i % kExpenseItems);
    benchmark::DoNotOptimize(BalanceBefore(b.db, b.cat, dates[i++ % dates.size()], item));
  }
}

void LedgerBench(benchmark::State& state, int viewKind) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  std::vector<DateNumber> dates = SampleDates(512, 3);
  size_t i = 0;
  size_t rows = 0, calls = 0;
  LedgerPeriod l;  // kept across requeries, as the ledger window keeps its rows
  for (auto _ : state) {
    Period p = PeriodOf(viewKind, dates[i++ % dates.size()], 1, 1);
    LedgerPeriodQuery(b.db, b.cat, 1, p.start, p.end, l);
    rows += l.rows.size();
    ++calls;
    benchmark::DoNotOptimize(l.balances.data());
  }
  state.counters["rows"] = calls ? static_cast<double>(rows) / static_cast<double>(calls) : 0;
}
void BM_LedgerMonthWarm(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  LedgerPeriod l;
  for (auto _ : state) {
    LedgerPeriodQuery(b.db, b.cat, 1, 20110401, 20110430, l);
    benchmark::DoNotOptimize(l.balances.data());
  }
}
// What a key of the ledger window reads: the period opened from the daily sums
// and the first screen of rows (40), read in blocks on demand.
void LedgerOpenBench(benchmark::State& state, int viewKind) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  std::vector<DateNumber> dates = SampleDates(512, 3);
  size_t i = 0;
  size_t rows = 0, calls = 0;
  for (auto _ : state) {
    Period p = PeriodOf(viewKind, dates[i++ % dates.size()], 1, 1);
    LedgerRows l(b.db, b.cat, 1, p.start, p.end);
    for (int k = 0; k < 40 && k < l.Count(); ++k) benchmark::DoNotOptimize(l.BalanceAfter(k));
    rows += static_cast<size_t>(l.Count());
    ++calls;
  }
  state.counters["rows"] = calls ? static_cast<double>(rows) / static_cast<double>(calls) : 0;
}
void BM_LedgerOpenDay(benchmark::State& state) { LedgerOpenBench(state, kViewDay); }
void BM_LedgerOpenMonth(benchmark::State& state) { LedgerOpenBench(state, kViewMonth); }
void BM_LedgerOpenYear(benchmark::State& state) { LedgerOpenBench(state, kViewYear); }

void BM_LedgerDay(benchmark::State& state) { LedgerBench(state, kViewDay); }
void BM_LedgerMonth(benchmark::State& state) { LedgerBench(state, kViewMonth); }
void BM_LedgerYear(benchmark::State& state) { LedgerBench(state, kViewYear); }

void BM_YearSumsPerItem(benchmark::State& state, int book) {
  Book& b = OpenBook(book);
  int year = 2001;
  for (auto _ : state) {
    std::vector<ItemSums> sums = ItemSumsInPeriod(b.db, year * 10000 + 101, year * 10000 + 1231);
    benchmark::DoNotOptimize(sums.data());
    year = year == 2020 ? 2001 : year + 1;
  }
}

// Sums per item over a range of dates; a range that does not start on the first
// of a month takes its partial months from the daily sums.
void BM_SumsPerItemRange(benchmark::State& state, int book, DateNumber s, DateNumber e) {
  Book& b = OpenBook(book);
  size_t items = 0;
  for (auto _ : state) {
    std::vector<ItemSums> sums = ItemSumsInPeriod(b.db, s, e);
    items = sums.size();
    benchmark::DoNotOptimize(sums.data());
  }
  state.counters["items"] = static_cast<double>(items);
}

// One back-dated entry saved on its own (its own transaction and commit).
void BM_SaveBackDatedEntry(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  std::vector<std::int64_t> ids;
  int k = 0;
  for (auto _ : state) {
    SiwakeRecord r;
    r.date = AddDays(20030101, k++ % 365);
    r.kariId = 2001 + k % kExpenseItems;
    r.kasiId = 1;
    r.amount = 1234;
    r.description = "ベンチマーク";
    r.registered = r.changed = 20201231;
    FillSides(r, b.cat);
    ids.push_back(InsertEntry(b.db, r));
  }
  // Put the book back as it was.
  Transaction tx(b.db);
  for (std::int64_t id : ids) DeleteEntry(b.db, id);
  tx.Commit();
}

void BM_UndoDelete3(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  const int kind = static_cast<int>(state.range(1));
  // Three entries in the middle of cash's history.
  std::vector<std::int64_t> ids;
  {
    Statement st = b.db.Prepare("SELECT id_No FROM SiwakeTable WHERE Kasiid=1 AND Hizuke>=20110101 ORDER BY Hizuke LIMIT 3");
    while (st.Step()) ids.push_back(st.Int(0));
  }
  auto deleteThree = [&](bool journaled) {
    if (journaled) {
      JournaledWrite w(b.db, WriteKind::Delete);
      for (std::int64_t id : ids) DeleteEntry(b.db, id);
      w.SetCount(3);
      w.Commit();
    } else {
      Transaction tx(b.db);
      for (std::int64_t id : ids) DeleteEntry(b.db, id);
      tx.Commit();
    }
  };
  MakeTempTable(b.db, "bench_three", "SELECT * FROM SiwakeTable WHERE id_No IN (?1,?2,?3)", {ids[0], ids[1], ids[2]});
  for (auto _ : state) {
    switch (kind) {
      case 0:
        deleteThree(false);
        state.PauseTiming();
        b.db.Exec("INSERT INTO SiwakeTable SELECT * FROM temp.bench_three");
        state.ResumeTiming();
        break;
      case 1:
        deleteThree(true);
        state.PauseTiming();
        UndoLastWrite(b.db);
        state.ResumeTiming();
        break;
      case 2:
        state.PauseTiming();
        deleteThree(true);
        state.ResumeTiming();
        UndoLastWrite(b.db);
        break;
      case 3:
        state.PauseTiming();
        deleteThree(true);
        UndoLastWrite(b.db);
        state.ResumeTiming();
        RedoWrite(b.db);
        state.PauseTiming();
        UndoLastWrite(b.db);
        state.ResumeTiming();
        break;
    }
  }
}

// After an item settings change: every entry's sides checked, the changed ones
// rewritten (here none change).
void BM_RefreshEntrySides(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  for (auto _ : state) RefreshEntrySides(b.db);
}

// --- The item settings ------------------------------------------------------------------

// The listed item whose entries come nearest to 10,000, with its settings class.
struct BusyItem {
  int id = 0;
  int settingsClass = 0;
  long long entries = 0;
};

BusyItem ItemNearTenThousandEntries(Book& b) {
  BusyItem best;
  Statement st = b.db.Prepare(
      "SELECT Kamokuid, KamokuBun, (SELECT COUNT(*) FROM SiwakeTable WHERE Kariid=k.Kamokuid) + "
      "(SELECT COUNT(*) FROM SiwakeTable WHERE Kasiid=k.Kamokuid) FROM KamokuTable k WHERE Kamokuid>1",
      false);
  while (st.Step())
    if (best.id == 0 || std::llabs(st.Int(2) - 10000) < std::llabs(best.entries - 10000))
      best = {static_cast<int>(st.Int(0)), static_cast<int>(st.Int(1)) - 1, st.Int(2)};
  return best;
}

int RowOf(const ItemSettings& s, int id) {
  for (int i = 0; i < s.RowCount(); ++i)
    if (s.Rows()[static_cast<size_t>(i)].id == id) return i;
  throw std::runtime_error("item " + std::to_string(id) + " is not listed");
}

// Opening the item settings: the rows of the expense items and the free ids.
void BM_ItemSettingsOpen(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ItemSettings s(b.db, b.cat, 2);
    benchmark::DoNotOptimize(s.RowCount());
  }
}

// Registering the expense items after one was renamed: no entry is rewritten.
void BM_ItemSettingsRegisterRename(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  const int id = 2001;
  const std::string name = b.cat.ItemName(id);
  bool renamed = false;
  for (auto _ : state) {
    state.PauseTiming();
    ItemSettings s(b.db, b.cat, 2);
    renamed = !renamed;
    s.Rename(RowOf(s, id), renamed ? name + "改" : name);
    state.ResumeTiming();
    if (!s.Register(b.db, b.cat).empty()) state.SkipWithError("registration refused");
    if (!s.RefreshedItems().empty()) state.SkipWithError("entries rewritten");
  }
  if (renamed) {  // the book as it was for the other measurements
    ItemSettings s(b.db, b.cat, 2);
    s.Rename(RowOf(s, id), name);
    s.Register(b.db, b.cat);
  }
}

// Registering after the item with nearest to 10,000 entries moved to another group:
// its entries' class and group copies are rewritten.
void BM_ItemSettingsRegisterRegroup(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  const BusyItem item = ItemNearTenThousandEntries(b);
  const int group = b.cat.ItemGroup(item.id);
  for (auto _ : state) {
    state.PauseTiming();
    ItemSettings s(b.db, b.cat, item.settingsClass);
    s.StepGroup(RowOf(s, item.id), "グループ");
    state.ResumeTiming();
    if (!s.Register(b.db, b.cat).empty()) state.SkipWithError("registration refused");
  }
  state.counters["entries"] = static_cast<double>(item.entries);
  state.counters["item"] = item.id;
  for (int guard = 0; b.cat.ItemGroup(item.id) != group && guard < 10; ++guard) {
    ItemSettings s(b.db, b.cat, item.settingsClass);
    s.StepGroup(RowOf(s, item.id), "グループ");
    s.Register(b.db, b.cat);
  }
}

// --- The settings windows ---------------------------------------------------------

// From the call to the window being up and closed: building its rows from the
// catalogue, its grid, its opening announcement queued.
void BM_SettingsWindow(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  const int kind = static_cast<int>(state.range(1));
  for (auto _ : state) {
    // Shown, then its opening (queued by the showing) done, then closed.
    QTimer::singleShot(0, [] {
      QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
      });
    });
    if (kind < 3) RunItemSettings(nullptr, b.db, b.cat, kind);
    else if (kind < 6) RunGroupSettings(nullptr, b.db, b.cat, kind - 3);
    else if (kind == 6) RunOpeningBalances(nullptr, b.db, b.cat);
    else RunLabelDefinitions(nullptr);
  }
}

// --- The ledger window --------------------------------------------------------------

// What the window showed when its grid's viewport was painted.
struct Shown {
  bool ready = false;  // the cash book open and the first announcement made
  int revision = -1;   // the model's grid rebuild
  Period displayed{};
  int row = -1;   // the model's cursor row
  int col = -1;
  bool queued = false;        // an announcement was waiting to be spoken
  bool coversCursor = false;  // the painted region held the cursor's cell
  Clock::time_point at{};     // when the paint began
};

bool SameState(const Shown& a, const Shown& b) {
  return a.ready && b.ready && a.revision == b.revision && a.displayed == b.displayed && a.row == b.row &&
         a.col == b.col;
}

// Counts the paints of a ledger window's grid and notes what each one showed.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(TMainFormF& w) : w_(w), viewport_(w.Grid1()->viewport()) {
    viewport_->installEventFilter(this);
  }
  int Paints() const { return paints_; }
  const Shown& Last() const { return last_; }
  // What a paint must show now.
  Shown Now() const {
    Shown s;
    const LedgerModel* m = w_.Model();
    s.ready = w_.Ready() && m;
    if (m) {
      s.revision = m->Revision();
      s.displayed = m->Displayed();
      s.row = m->Row();
      s.col = m->Col();
    }
    s.queued = w_.Pending().IsPending();
    return s;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == viewport_ && e->type() == QEvent::Paint) {
      ++paints_;
      last_ = Now();
      last_.at = Clock::now();
      const QModelIndex cursor = w_.Grid1()->currentIndex();
      last_.coversCursor =
          cursor.isValid() && static_cast<QPaintEvent*>(e)->region().intersects(w_.Grid1()->visualRect(cursor));
    }
    return false;
  }

 private:
  TMainFormF& w_;
  QWidget* viewport_;
  int paints_ = 0;
  Shown last_;
};

// Processes events until a paint after the paintsBefore-th one has shown what the
// window holds now (a paint runs inside the event processing, so it is done when
// this returns); false when none did within the time limit.
bool WaitDrawn(const PaintWatch& watch, int paintsBefore, double limitSeconds = 120) {
  const auto t0 = Clock::now();
  for (;;) {
    QApplication::processEvents();
    if (watch.Paints() > paintsBefore && SameState(watch.Last(), watch.Now())) return true;
    if (Seconds(t0, Clock::now()) > limitSeconds) return false;
  }
}

// Lets pending drawing happen and the announcement be spoken (untimed).
void Settle(TMainFormF& w, const PaintWatch& watch) {
  int quiet = 0;
  for (int k = 0; k < 200 && quiet < 3; ++k) {
    const int before = watch.Paints();
    QApplication::processEvents();
    quiet = watch.Paints() == before ? quiet + 1 : 0;
  }
  w.Pending().Flush();
}

// Resident memory of the process (/proc/self/statm).
double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Memory freed since is given back first, so that growth shows what stays.
double TrimmedResidentMb() {
  malloc_trim(0);
  return ResidentMb();
}

// One ledger window per book, opened as at start-up (Haset.ini names the book,
// the day view); closed before the application object goes.
struct LedgerWin {
  std::unique_ptr<TMainFormF> w;
  std::unique_ptr<PaintWatch> watch;  // goes before the window
};
std::map<int, LedgerWin> windows;

void Press(TMainFormF& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w.Grid1(), &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w.Grid1(), &release);
}

LedgerWin& LedgerWindow(int book) {
  auto it = windows.find(book);
  if (it != windows.end()) return it->second;
  EnsureBook(book);
  WriteIniValue(HasetIniPath(), kKeyCashBook, BookName(book));
  WriteIniValue(HasetIniPath(), kKeyViewKind, std::string("1"));
  LedgerWin lw;
  lw.w = std::make_unique<TMainFormF>();
  lw.watch = std::make_unique<PaintWatch>(*lw.w);
  lw.w->show();
  const auto t0 = Clock::now();
  while (!lw.w->Ready() && Seconds(t0, Clock::now()) < 300) QApplication::processEvents();
  if (!lw.w->Ready()) throw std::runtime_error("the ledger window on " + BookName(book) + " did not open");
  Settle(*lw.w, *lw.watch);
  return windows.emplace(book, std::move(lw)).first->second;
}

// Until the window shows viewKind (Ctrl+F1 steps day, week, month, year).
void ViewTo(LedgerWin& lw, int viewKind) {
  for (int k = 0; k < 4 && lw.w->Model()->Grid().viewKind != viewKind; ++k) {
    Press(*lw.w, Qt::Key_F1, Qt::ControlModifier);
    Settle(*lw.w, *lw.watch);
  }
}

// Untimed moves: a key pressed and its drawing let happen.
void Move(LedgerWin& lw, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Press(*lw.w, key, mods);
  Settle(*lw.w, *lw.watch);
}

// Back to "today", the first month of the book (untimed).
void BackToStart(LedgerWin& lw) { Move(lw, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier); }

// The figures of a run of timed presses.
struct KeyRun {
  size_t presses = 0;
  double rows = 0, queuedMs = 0;
  void Report(benchmark::State& state) const {
    const double n = presses ? static_cast<double>(presses) : 1.0;
    state.counters["rows"] = rows / n;
    state.counters["queued_ms"] = queuedMs / n;
  }
};

// Times one press from the key to the grid drawn; the announcement must be
// queued when the press returns, and a paint must show the new rows and cursor.
// False (the run failed) otherwise.
bool TimedPress(benchmark::State& state, LedgerWin& lw, int key, Qt::KeyboardModifiers mods, KeyRun& run) {
  TMainFormF& w = *lw.w;
  w.Pending().Cancel();
  const int paints = lw.watch->Paints();
  const auto t0 = Clock::now();
  Press(w, key, mods);
  const auto t1 = Clock::now();
  const bool queued = w.Pending().IsPending();
  const bool drawn = WaitDrawn(*lw.watch, paints);
  const auto t2 = Clock::now();
  if (!queued) {
    state.SkipWithError("no announcement was queued");
    return false;
  }
  // The view must show every row of the ledger (virtual cells, but real rows).
  if (w.Grid1()->model()->rowCount() != w.Model()->Grid().RowCount() - 1) {
    state.SkipWithError("the grid does not show the ledger's rows");
    return false;
  }
  if (!drawn || !lw.watch->Last().coversCursor) {
    state.SkipWithError("no paint of the grid showed the new rows and cursor");
    return false;
  }
  state.SetIterationTime(Seconds(t0, t2));
  run.queuedMs += Millis(t0, t1);
  run.rows += w.Model()->Grid().entryCount;
  ++run.presses;
  Settle(w, *lw.watch);
  return true;
}

// PageDown in the month view, walking month by month from April 2011 to the
// book's last month and round again.
void BM_LedgerKeyPageDownMonth(benchmark::State& state) {
  LedgerWin& lw = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(lw, kViewMonth);
  BackToStart(lw);
  KeyRun run;
  for (auto _ : state) {
    if (lw.w->Model()->Displayed().start >= kLastDay / 100 * 100 + 1) BackToStart(lw);
    if (!TimedPress(state, lw, Qt::Key_PageDown, Qt::NoModifier, run)) break;
  }
  run.Report(state);
}

// Ctrl+Down (the next date with entries) in the given view.
void LedgerKeyCtrlDown(benchmark::State& state, int viewKind) {
  LedgerWin& lw = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(lw, viewKind);
  BackToStart(lw);
  KeyRun run;
  for (auto _ : state) {
    const Period before = lw.w->Model()->Displayed();
    if (!TimedPress(state, lw, Qt::Key_Down, Qt::ControlModifier, run)) break;
    if (lw.w->Model()->Displayed() == before) BackToStart(lw);  // no later entry
  }
  run.Report(state);
}
void BM_LedgerKeyCtrlDownDay(benchmark::State& state) { LedgerKeyCtrlDown(state, kViewDay); }
void BM_LedgerKeyCtrlDownMonth(benchmark::State& state) { LedgerKeyCtrlDown(state, kViewMonth); }

// Ctrl+F1 into the view given as the second argument, from the one before it.
void BM_LedgerKeyCtrlF1(benchmark::State& state) {
  LedgerWin& lw = LedgerWindow(static_cast<int>(state.range(0)));
  const int target = static_cast<int>(state.range(1));
  const int from = target == kViewDay ? kViewYear : target - 1;
  KeyRun run;
  for (auto _ : state) {
    ViewTo(lw, from);
    BackToStart(lw);
    if (!TimedPress(state, lw, Qt::Key_F1, Qt::ControlModifier, run)) break;
  }
  run.Report(state);
}

// --- The one-date book ------------------------------------------------------------

// PageDown from the day before onto the busy date (day view), or from the month
// before onto its month (month view): the first screen of 1,000,000 entries.
// rss_mb: the resident memory the move added (the largest of the iterations).
void BM_OneDatePageDownOnto(benchmark::State& state, int viewKind) {
  LedgerWin& lw = LedgerWindow(kOneDateBook);
  if (lw.w->Model()->Grid().viewKind != viewKind) {
    Move(lw, Qt::Key_PageUp);  // off the busy date first: each view step would read it
    ViewTo(lw, viewKind);
  }
  KeyRun run;
  double rss = 0;
  for (auto _ : state) {
    if (lw.w->Model()->Displayed().end >= kToday) Move(lw, Qt::Key_PageUp);
    if (lw.w->Model()->Displayed().end >= kToday) {
      state.SkipWithError("PageUp did not leave the busy date");
      break;
    }
    const double before = TrimmedResidentMb();
    if (!TimedPress(state, lw, Qt::Key_PageDown, Qt::NoModifier, run)) break;
    rss = std::max(rss, ResidentMb() - before);
    if (!(lw.w->Model()->Displayed().start <= kToday && kToday <= lw.w->Model()->Displayed().end)) {
      state.SkipWithError("PageDown did not reach the busy date");
      break;
    }
  }
  run.Report(state);
  state.counters["rss_mb"] = rss;
}

// A key within the busy date in the day view; setup: the key that puts the
// cursor where the timed key starts from (untimed).
void BM_OneDateKey(benchmark::State& state, int key, Qt::KeyboardModifiers mods, int setupKey,
                   Qt::KeyboardModifiers setupMods) {
  LedgerWin& lw = LedgerWindow(kOneDateBook);
  if (lw.w->Model()->Grid().viewKind != kViewDay) {
    Move(lw, Qt::Key_PageUp);
    ViewTo(lw, kViewDay);
  }
  const Period day{kToday, kToday};
  if (!(lw.w->Model()->Displayed() == day)) BackToStart(lw);
  KeyRun run;
  for (auto _ : state) {
    if (setupKey) Move(lw, setupKey, setupMods);
    if (!TimedPress(state, lw, key, mods, run)) break;
    if (!(lw.w->Model()->Displayed() == day)) {
      state.SkipWithError("the key left the busy date");
      break;
    }
  }
  run.Report(state);
}

// --- Start-up ---------------------------------------------------------------------

// The share of the file's pages in the page cache (mincore); -1 when unknown.
double CachedShare(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat st {};
  double share = -1;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      const long page = sysconf(_SC_PAGESIZE);
      std::vector<unsigned char> in((size + static_cast<size_t>(page) - 1) / static_cast<size_t>(page));
      if (mincore(map, size, in.data()) == 0) {
        size_t cached = 0;
        for (unsigned char c : in) cached += c & 1;
        share = static_cast<double>(cached) / static_cast<double>(in.size());
      }
      munmap(map, size);
    }
  }
  close(fd);
  return share;
}

// Drops the file from the page cache, as after a reboot (written pages first
// reach the disk, else they could not be dropped); the share still cached after.
double EvictFromPageCache(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  fsync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
  return CachedShare(file);
}

// What main() does up to the first announcement: the ledger window made, placed,
// shown, the cash book Haset.ini names opened on a new connection, the first
// screen drawn with its announcement queued. cold: the file evicted first.
void BM_StartUp(benchmark::State& state, int book, bool cold) {
  EnsureBook(book);
  const fs::path file = CashBookFolder(BookName(book)) / kCashBookFileName;
  const double fileMb = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
  double cached = 0, readMb = 0, rss = 0, queuedMs = 0;
  int runs = 0;
  for (auto _ : state) {
    WriteIniValue(HasetIniPath(), kKeyCashBook, BookName(book));
    WriteIniValue(HasetIniPath(), kKeyViewKind, std::string("1"));
    const double before = TrimmedResidentMb();
    if (cold) cached += EvictFromPageCache(file);
    const auto t0 = Clock::now();
    auto w = std::make_unique<TMainFormF>();
    // No dialog can answer here: a start that needs one fails the run.
    w->SetCreateFirstCashBook([](QWidget*) { return false; });
    w->SetAskStartPassword([](QWidget*, const std::string&) { return false; });
    if (!ReadWindowPlace("MainFormF")) {
      if (const QScreen* screen = QGuiApplication::primaryScreen()) w->setGeometry(screen->availableGeometry());
      w->setWindowState(Qt::WindowMaximized);
    }
    auto watch = std::make_unique<PaintWatch>(*w);
    w->show();
    const bool drawn = WaitDrawn(*watch, 0, 300);
    const auto t1 = Clock::now();
    const Shown shown = watch->Last();
    rss += ResidentMb() - before;
    if (cold) readMb += CachedShare(file) * fileMb;
    watch.reset();
    w->Pending().Cancel();
    w.reset();
    QApplication::processEvents();
    if (!drawn || !shown.queued) {
      state.SkipWithError("the start did not draw the ledger with its announcement queued");
      break;
    }
    state.SetIterationTime(Seconds(t0, t1));
    queuedMs += Millis(t0, shown.at);
    ++runs;
  }
  const double n = runs ? runs : 1;
  state.counters["queued_ms"] = queuedMs / n;  // at the start of the drawing, at the latest
  state.counters["rss_mb"] = rss / n;
  state.counters["file_mb"] = fileMb;
  if (cold) {
    state.counters["cached_pct"] = 100 * cached / n;
    state.counters["read_mb"] = readMb / n;
  }
}

// --- Long passes on copies ------------------------------------------------------------

// A fresh copy of the book's folder under another name.
std::string CopyOfBook(int book, const std::string& what) {
  EnsureBook(book);
  const std::string name = BookName(book) + "-" + what;
  std::error_code ec;
  fs::remove_all(CashBookFolder(name), ec);
  fs::copy(CashBookFolder(BookName(book)), CashBookFolder(name), fs::copy_options::recursive);
  return name;
}

void RemoveCopy(const std::string& name) {
  std::error_code ec;
  fs::remove_all(CashBookFolder(name), ec);
}

// A cash book last opened by an older version: opened and upgraded.
void BM_UpgradePass(benchmark::State& state) {
  const int book = static_cast<int>(state.range(0));
  std::string name;
  for (auto _ : state) {
    state.PauseTiming();
    name = CopyOfBook(book, "upgrade");
    WriteIniString(CashBookFolder(name) / "ver.ini", kKeyDataVersion.section, kKeyDataVersion.key, "1000");
    state.ResumeTiming();
    CashBookDb db = OpenCashBook(name, kPassword);
    if (db.RecordedVersionBeforeOpening() >= kDataVersion) {
      state.SkipWithError("the copy did not read as an older version");
      break;
    }
    UpgradeCashBook(db);
  }
  RemoveCopy(name);
}

// The sums made anew from the entries (a cash book whose sums are missing).
void BM_SummaryRebuild(benchmark::State& state) {
  const int book = static_cast<int>(state.range(0));
  std::string name;
  for (auto _ : state) {
    state.PauseTiming();
    name = CopyOfBook(book, "rebuild");
    std::optional<CashBookDb> db;
    db.emplace(OpenCashBook(name, kPassword));
    db->Exec("DROP TABLE TukiSyukeiTable");
    db->Exec("DROP TABLE HiSyukeiTable");
    state.ResumeTiming();
    if (!EnsureSummary(*db)) {
      state.SkipWithError("the sums were not rebuilt");
      break;
    }
  }
  RemoveCopy(name);
}

// The print preview of the ledger list in the year view (about 2,500 / 25,500
// cash entries): its first page (the list read from the grid, the page laid out
// and painted at screen size) and each further page (laid out and painted).
QImage PreviewImage() {
  QImage image(1240, 1754, QImage::Format_ARGB32);  // A4 at 150 dpi
  image.fill(Qt::white);
  return image;
}

void PaintPreviewPage(const LedgerPrintInput& in, int page, QImage& image) {
  const PrintPage laid = LedgerListPage(in, page, false);
  QPainter painter(&image);
  PaintPage(painter, laid, QRectF(image.rect()));
}

void BM_PreviewFirstPage(benchmark::State& state) {
  LedgerWin& lw = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(lw, kViewYear);
  TMainFormF& w = *lw.w;
  QImage image = PreviewImage();
  for (auto _ : state) {
    const LedgerPrintInput in = LedgerPrintFromGrid(w.Model()->Grid(), "現金一覧表,期間 2011年", 20110415);
    PaintPreviewPage(in, 1, image);
    state.counters["pages"] = LedgerPageCount(in);
  }
}

void BM_PreviewNextPage(benchmark::State& state) {
  LedgerWin& lw = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(lw, kViewYear);
  TMainFormF& w = *lw.w;
  const LedgerPrintInput in = LedgerPrintFromGrid(w.Model()->Grid(), "現金一覧表,期間 2011年", 20110415);
  const int pages = LedgerPageCount(in);
  QImage image = PreviewImage();
  int page = 1;
  for (auto _ : state) {
    page = page % pages + 1;
    PaintPreviewPage(in, page, image);
  }
}

constexpr int kSizes[] = {100000, 1000000};

// The rows are read as the ledger window's grid reads them, in blocks.
void BM_ExportLedgerYear(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  const ExportKind kind = ExportKindOfTag(static_cast<int>(state.range(1)));
  const LabelDefinitions labels;
  const Period p{20110101, 20121231};
  const fs::path file = DataRoot() / ("export-bench." + ExportExtension(kind));
  int entries = 0;
  for (auto _ : state) {
    const LedgerGrid grid = BuildLedgerGrid(std::make_shared<const LedgerRows>(b.db, b.cat, 1, p.start, p.end), 1,
                                            kViewYear, "", labels);
    if (kind == ExportKind::Html)
      WriteHtmlExportFile(file, LedgerExportDocument(grid, labels, "現金", p));
    else
      WriteExportFile(file, LedgerExportLines(grid, labels, kind, p.start));
    entries = grid.entryCount;
  }
  state.counters["entries"] = entries;
  std::error_code ec;
  fs::remove(file, ec);
}

// The reports. Each move steps one period forward until the book's last year,
// then back to its first, so every period measured holds entries.
struct PingPong {
  int step = 1;
  // The next step from a period starting on start.
  int Next(DateNumber start) {
    if (start / 10000 >= kLastDay / 10000) step = -1;
    if (start / 10000 <= kFirstDay / 10000) step = 1;
    return step;
  }
};

// The statement of the year of "today" as its window opens it: the range
// checked, the year found, its figures computed and the grid's rows built.
void BM_StatementYear(benchmark::State& state, int book) {
  Book& b = OpenBook(book);
  const LabelDefinitions& labels = SharedLabels();
  int rows = 0;
  for (auto _ : state) {
    if (!StatementRangeProblem(kStatementYear, kToday, kToday).empty()) {
      state.SkipWithError("the range is refused");
      return;
    }
    const std::optional<Period> p = StatementMove(kStatementYear, PeriodOf(kViewYear, kToday, 1, 1).start, 0);
    const StatementFigures figures = ComputeStatementFigures(b.db, b.cat, p->start, p->end);
    const StatementGrid grid = BuildStatementGrid(figures, b.cat, labels, false);
    rows = grid.RowCount();
    benchmark::DoNotOptimize(grid.rows.data());
  }
  state.counters["rows"] = rows;
}

// One Page Up / Page Down of the statement (kind 3 a month, kind 4 a year).
void BM_StatementPage(benchmark::State& state, int book, int kind) {
  Book& b = OpenBook(book);
  const LabelDefinitions& labels = SharedLabels();
  DateNumber first = kFirstDay;
  PingPong dir;
  int rows = 0;
  for (auto _ : state) {
    const std::optional<Period> p = StatementMove(kind, first, dir.Next(first));
    const StatementFigures figures = ComputeStatementFigures(b.db, b.cat, p->start, p->end);
    const StatementGrid grid = BuildStatementGrid(figures, b.cat, labels, false);
    first = p->start;
    rows = grid.RowCount();
    benchmark::DoNotOptimize(grid.rows.data());
  }
  state.counters["rows"] = rows;
}

// One Page Up / Page Down of the expense items by period (Tag 6 a year by month,
// Tag 5 a month by day): the table's own move, its amounts read anew.
void BM_ItemsTablePage(benchmark::State& state, int book, int tag) {
  Book& b = OpenBook(book);
  ItemsByPeriodRequest request;
  request.tag = tag;
  request.displayedStart = kFirstDay;
  ItemsByPeriodTable table(b.db, b.cat, SharedLabels(), request);
  PingPong dir;
  for (auto _ : state) {
    table.Move(b.db, dir.Next(table.Dates().start));
    benchmark::DoNotOptimize(table.GrandTotal());
  }
  state.counters["rows"] = table.RowCount();
  state.counters["cols"] = table.ColCount();
}

// One Page Up / Page Down of the totals of a year by month and day (Tag 4):
// 総合 (cash and every account) or 単体 of cash.
void BM_TotalsPage(benchmark::State& state, int book, TotalsScope scope) {
  Book& b = OpenBook(book);
  const LabelDefinitions& labels = SharedLabels();
  std::array<std::string, 6> headers;
  const char* keys[] = {"no", "hizuke", "kari", "kasi", "sagaku", "zan"};
  for (size_t i = 0; i < headers.size(); ++i) headers[i] = labels.Label(keys[i]);
  const int account = scope == TotalsScope::Single ? 1 : 0;
  const std::string scopeName =
      scope == TotalsScope::Combined ? "現金・" + labels.Label("kouza") : b.cat.ItemName(account);
  const TotalsKind kind = TotalsKind::YearByMonthAndDay;
  Period p = TotalsFirstPeriod(kind, kFirstDay, 1, 1);
  PingPong dir;
  size_t rows = 0;
  for (auto _ : state) {
    p = TotalsMovedPeriod(kind, p, dir.Next(p.start));
    const TotalsReport r = ComputeTotals(b.db, b.cat, kind, scope, account, scopeName, p, headers);
    rows = r.rows.size();
    benchmark::DoNotOptimize(r.rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}

// --- Cash-book files ---------------------------------------------------------------

// A data root of its own holding a copy of one book only (backup and restore
// take every cash book of dat/), the process pointed at it while this lives.
class SoloRoot {
 public:
  explicit SoloRoot(int book, const std::string& what) : root_(DataRoot().parent_path() / ("bench-solo-" + what)) {
    EnsureBook(book);
    const fs::path from = CashBookFolder(BookName(book));
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::create_directories(root_ / "dat");
    if (book != 0) fs::copy(from, root_ / "dat" / BookName(book), fs::copy_options::recursive);
    setenv("SAIFUNA2_HOME", root_.c_str(), 1);
  }
  ~SoloRoot() {
    setenv("SAIFUNA2_HOME", DataRoot().c_str(), 1);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

// ﾊﾞックアップ of dat/ holding the one book: every snapshot made anew under its
// own stamp (three generations kept).
void BM_Backup(benchmark::State& state) {
  const int book = static_cast<int>(state.range(0));
  SoloRoot solo(book, "backup");
  const fs::path place = solo.Root() / "BackUpPh";
  int n = 0;
  for (auto _ : state) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "20261218%04d", n++);
    BackupToPlace(place, stamp);
  }
  state.counters["mb"] = static_cast<double>(FolderBytes(solo.Root() / "dat")) / (1024.0 * 1024.0);
}

// 復元 of a snapshot of the one book over dat/ (the snapshot made untimed first).
void BM_Restore(benchmark::State& state) {
  const int book = static_cast<int>(state.range(0));
  SoloRoot solo(book, "restore");
  const fs::path place = solo.Root() / "BackUpPh";
  BackupToPlace(place, "202612180000");
  for (auto _ : state) RestoreSnapshot(place / "202612180000");
  state.counters["mb"] = static_cast<double>(FolderBytes(solo.Root() / "dat")) / (1024.0 * 1024.0);
}

// 出納ファイルの分割 of a copy of the book at the middle of its years (2011-01-01):
// the new book made, the old one trimmed. The copy is made and both books
// removed untimed.
void BM_Split(benchmark::State& state) {
  const int book = static_cast<int>(state.range(0));
  SplitOutcome outcome;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = CopyOfBook(book, "split");
    const std::string newName = BookName(book) + "-split-new";
    RemoveCopy(newName);
    {
      CashBookDb db = OpenCashBook(name, kPassword);
      state.ResumeTiming();
      outcome = SplitCashBook(db, newName, 20110101);
      state.PauseTiming();
    }
    RemoveCopy(name);
    RemoveCopy(newName);
    state.ResumeTiming();
  }
  state.counters["moved"] = static_cast<double>(outcome.entriesMoved);
  state.counters["kept"] = static_cast<double>(outcome.entriesKept);
}

// An earlier generation's export of `entries` entries as it writes them: CP932,
// texts in double quotes, old item ids (0 cash, 1-99 accounts, 101- income,
// 201- expense).
void WriteVersion1Export(const fs::path& folder, int entries) {
  fs::create_directories(folder);
  std::vector<std::string> items = {"0,\"現金\",50000,1,\"\""};
  for (int i = 1; i <= 3; ++i) items.push_back(std::to_string(i) + ",\"口座" + std::to_string(i) + "\",0,1,\"\"");
  for (int i = 1; i <= 10; ++i) items.push_back(std::to_string(100 + i) + ",\"収入" + std::to_string(i) + "\",0,1,\"\"");
  for (int i = 1; i <= 40; ++i) items.push_back(std::to_string(200 + i) + ",\"支出" + std::to_string(i) + "\",0,1,\"\"");
  WriteCp932Lines(folder / "科目_t.csv", items);
  std::mt19937 rng(7);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    const DateNumber d = AddDays(kFirstDay, i * 3650 / entries);
    const bool expense = rng() % 4 != 0;
    const int account = static_cast<int>(rng() % 4);
    const int item = expense ? 201 + static_cast<int>(rng() % 40) : 101 + static_cast<int>(rng() % 10);
    const int kari = expense ? item : account, kasi = expense ? account : item;
    lines.push_back(std::to_string(d) + "," + std::to_string(kari) + "," + std::to_string(kasi) + ",\"" +
                    kTexts[rng() % 10] + "\"," + std::to_string(100 + rng() % 50000));
  }
  WriteCp932Lines(folder / "仕訳_t.csv", lines);
  WriteCp932Lines(folder / "memo_t.csv", {"20010105,\"初めてのメモ\""});
  WriteCp932Lines(folder / "環境設定_t.csv", {"104,\"4\""});
}

// Saifuna１の出納ファイル取り込み of one export of `entries` entries into a data
// root of its own; the imported book removed untimed.
void BM_ImportV1(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  SoloRoot solo(0, "import");
  const fs::path exports = solo.Root() / "exports";
  WriteVersion1Export(exports / "旧家計簿", entries);
  std::int64_t imported = 0;
  for (auto _ : state) {
    const ImportOutcome outcome = ImportV1({"旧家計簿"}, exports);
    state.PauseTiming();
    if (outcome.books.empty() || outcome.books[0].bookName.empty()) {
      state.SkipWithError("the export was not imported");
      break;
    }
    imported = outcome.books[0].entries;
    std::error_code ec;
    fs::remove_all(CashBookFolder(outcome.books[0].bookName), ec);
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(imported);
}

// --- Extraction -------------------------------------------------------------------

enum class ExtractionKind { Everything, MonthAndItem, Description };

ExtractionCriteria CriteriaOf(ExtractionKind kind, const Catalogue& cat) {
  ExtractionCriteria c;
  if (kind == ExtractionKind::MonthAndItem) {
    const int item = 2001;
    c.firstDay = "2011/4/1";
    c.lastDay = "2011/4/30";
    c.groupBun = 3;
    for (const KamokuType& k : cat.Items())
      if (k.id == item) c.groupNo = k.group;
    c.itemId = item;
  } else if (kind == ExtractionKind::Description) {
    c.pattern = "社員食堂";  // every description read, a tenth of the entries found
  }
  return c;
}

// Counts the paints of a grid's viewport.
class ViewportPaints : public QObject {
 public:
  explicit ViewportPaints(QWidget* viewport) : viewport_(viewport) { viewport_->installEventFilter(this); }
  int Count() const { return paints_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == viewport_ && e->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  QWidget* viewport_;
  int paints_ = 0;
};

// 抽出実行 to the results window drawn: the criteria's statement run (and the
// descriptions matched), the window made and shown, its grid painted with the
// first rows and the opening announcement queued. The window is then closed
// (untimed). query_ms: the statement alone; found: the entries found; rss_mb:
// the resident memory the open window holds beyond what was there before.
void BM_ExtractionResults(benchmark::State& state, int book, ExtractionKind kind) {
  Book& b = OpenBook(book);
  const ExtractionCriteria criteria = CriteriaOf(kind, b.cat);
  const ExtractionPlan plan = BuildExtractionStatement(criteria);
  if (!plan.statement) {
    state.SkipWithError(plan.refusal.text.c_str());
    return;
  }
  double queryMs = 0, rss = 0;
  size_t found = 0;
  for (auto _ : state) {
    const double before = TrimmedResidentMb();
    const auto t0 = Clock::now();
    FoundEntries entries = RunExtractionStatement(b.db, *plan.statement, criteria.pattern);
    const auto t1 = Clock::now();
    found = entries.size();
    if (entries.empty()) {
      state.SetIterationTime(Seconds(t0, t1));
      queryMs += Millis(t0, t1);
      continue;
    }
    auto window = std::make_unique<TTyusyutuitiranF>(nullptr, b.db, b.cat, std::move(entries));
    ViewportPaints paints(window->Grid1()->viewport());
    window->show();
    const auto limit = Clock::now();
    while (paints.Count() == 0 && Seconds(limit, Clock::now()) < 60) QApplication::processEvents();
    const auto t2 = Clock::now();
    if (paints.Count() == 0 || !window->Pending().IsPending()) {
      state.SkipWithError("the results were not drawn and announced");
      return;
    }
    state.SetIterationTime(Seconds(t0, t2));
    queryMs += Millis(t0, t1);
    rss += ResidentMb() - before;
    window->Pending().Cancel();
    window.reset();
    QApplication::processEvents();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["found"] = static_cast<double>(found);
  state.counters["query_ms"] = queryMs / n;
  state.counters["rss_mb"] = rss / n;
}

// --- Calendar ------------------------------------------------------------------------

// The almanac of 1873-2100 computed and its lines made, as the build writes
// Calender.txt (lines: how many).
void BM_AlmanacGenerate(benchmark::State& state) {
  size_t lines = 0;
  for (auto _ : state) {
    const sf::almanac::Almanac a(1873, 2100);
    lines = a.CalenderLines().size();
  }
  state.counters["lines"] = static_cast<double>(lines);
}

// えとカレンダー opened on the shipped Calender.txt of every year (today's year
// shown) until its grid is painted; closed untimed.
void BM_CalendarOpen(benchmark::State& state) {
  const fs::path file = RedirectedProgramFile("Calender.txt");
  if (!fs::exists(file)) {
    state.SkipWithError("no Calender.txt in the share folder");
    return;
  }
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto window = std::make_unique<TCalenderF>(nullptr, file);
    ViewportPaints paints(window->Grid1()->viewport());
    window->show();
    const auto limit = Clock::now();
    while (paints.Count() == 0 && Seconds(limit, Clock::now()) < 60) QApplication::processEvents();
    const auto t1 = Clock::now();
    if (paints.Count() == 0 || window->Rows().empty()) {
      state.SkipWithError("the month was not drawn");
      return;
    }
    state.SetIterationTime(Seconds(t0, t1));
    window->Pending().Cancel();
    window.reset();
    QApplication::processEvents();
  }
  state.counters["mb"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
}

// The book as the benchmarks' names show it.
std::string BookArg(int book) { return book == kOneDateBook ? "oneday" : std::to_string(book); }

void RegisterAll() {
  // The start first, while no other window of the benchmark is open; each book
  // cold, then warm.
  for (int book : kBooks) {
    const std::string arg = BookArg(book);
    for (bool cold : {true, false})
      benchmark::RegisterBenchmark(((cold ? "StartUpCold/" : "StartUpWarm/") + arg).c_str(),
                                   [book, cold](benchmark::State& s) { BM_StartUp(s, book, cold); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(book == kOneDateBook ? 5 : 20);
  }
  for (int n : kSizes) {
    benchmark::RegisterBenchmark("OpenCashBook", BM_OpenCashBook)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BalanceBefore", BM_BalanceBefore)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BalanceBeforeByWalking", BM_BalanceBeforeByWalking)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BalanceBeforeItem", BM_BalanceBeforeItem)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LedgerDay", BM_LedgerDay)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LedgerMonth", BM_LedgerMonth)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LedgerMonthWarm", BM_LedgerMonthWarm)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LedgerYear", BM_LedgerYear)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LedgerOpenDay", BM_LedgerOpenDay)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LedgerOpenMonth", BM_LedgerOpenMonth)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("LedgerOpenYear", BM_LedgerOpenYear)->Arg(n)->Unit(benchmark::kMicrosecond);
  }
  // Sums per item: the two ranges of the earlier runs (every year in turn, a
  // year from mid-month), then a week, a quarter from mid-month and all 20 years;
  // on the one-date book too.
  for (int book : {100000, 1000000, kOneDateBook}) {
    const std::string arg = "/" + BookArg(book);
    benchmark::RegisterBenchmark(("YearSumsPerItem" + arg).c_str(),
                                 [book](benchmark::State& s) { BM_YearSumsPerItem(s, book); })
        ->Unit(benchmark::kMicrosecond);
    struct Range {
      const char* name;
      DateNumber s, e;
    };
    for (const Range& r : {Range{"SumsPerItemMidMonth", 20100415, 20110414},
                           Range{"SumsPerItemWeek", 20110411, 20110417},
                           Range{"SumsPerItemQuarterMidMonth", 20110415, 20110714},
                           Range{"SumsPerItemAllYears", kFirstDay, kLastDay}})
      benchmark::RegisterBenchmark((r.name + arg).c_str(),
                                   [book, r](benchmark::State& s) { BM_SumsPerItemRange(s, book, r.s, r.e); })
          ->Unit(benchmark::kMicrosecond);
  }
  for (int n : kSizes) {
    benchmark::RegisterBenchmark("SaveBackDatedEntry", BM_SaveBackDatedEntry)->Arg(n)->Unit(benchmark::kMicrosecond);
    for (int kind = 0; kind < 4; ++kind)
      benchmark::RegisterBenchmark("UndoDelete3", BM_UndoDelete3)->Args({n, kind})->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RefreshEntrySides", BM_RefreshEntrySides)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (int kind = 0; kind < 8; ++kind)
      benchmark::RegisterBenchmark("SettingsWindow", BM_SettingsWindow)
          ->Args({n, kind})
          ->Unit(benchmark::kMillisecond);
    for (int kind = 1; kind <= 3; ++kind)  // CSV, text, HTML
      benchmark::RegisterBenchmark("ExportLedgerYear", BM_ExportLedgerYear)
          ->Args({n, kind})
          ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ItemSettingsOpen", BM_ItemSettingsOpen)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ItemSettingsRegisterRename", BM_ItemSettingsRegisterRename)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("ItemSettingsRegisterRegroup", BM_ItemSettingsRegisterRegroup)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("UpgradePass", BM_UpgradePass)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(n >= 1000000 ? 2 : 5);
    benchmark::RegisterBenchmark("SummaryRebuild", BM_SummaryRebuild)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(n >= 1000000 ? 2 : 5);
  }
  // The reports' cores, each size after the other so the ratio shows.
  for (int n : kSizes) {
    const std::string arg = "/" + std::to_string(n);
    benchmark::RegisterBenchmark(("StatementYear" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_StatementYear(s, n); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StatementPageMonth" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_StatementPage(s, n, kStatementMonth); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StatementPageYear" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_StatementPage(s, n, kStatementYear); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ItemsTableYear" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_ItemsTablePage(s, n, 6); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ItemsTableMonth" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_ItemsTablePage(s, n, 5); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("TotalsCombined" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_TotalsPage(s, n, TotalsScope::Combined); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("TotalsCash" + arg).c_str(),
                                 [n](benchmark::State& s) { BM_TotalsPage(s, n, TotalsScope::Single); })
        ->Unit(benchmark::kMillisecond);
  }
  // Cash-book files: backup, restore and split of the large book, an import.
  benchmark::RegisterBenchmark("Backup", BM_Backup)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("Restore", BM_Restore)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("Split", BM_Split)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
  benchmark::RegisterBenchmark("ImportV1", BM_ImportV1)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
  // The almanac: the file computed, the window opened on it.
  benchmark::RegisterBenchmark("AlmanacGenerate", BM_AlmanacGenerate)->Unit(benchmark::kMillisecond)->Iterations(2);
  benchmark::RegisterBenchmark("CalendarOpen", BM_CalendarOpen)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  // Extraction: the criteria run and the results window drawn.
  for (int n : kSizes) {
    const struct {
      const char* name;
      ExtractionKind kind;
    } kinds[] = {{"ExtractionEverything/", ExtractionKind::Everything},
                 {"ExtractionMonthAndItem/", ExtractionKind::MonthAndItem},
                 {"ExtractionDescription/", ExtractionKind::Description}};
    for (const auto& k : kinds)
      benchmark::RegisterBenchmark((k.name + std::to_string(n)).c_str(),
                                   [n, kind = k.kind](benchmark::State& s) { BM_ExtractionResults(s, n, kind); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
  }
  // The window's keys, each size after the other so the two are compared under
  // the same conditions.
  for (int n : kSizes) {
    benchmark::RegisterBenchmark("LedgerKeyPageDownMonth", BM_LedgerKeyPageDownMonth)
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LedgerKeyCtrlDownDay", BM_LedgerKeyCtrlDownDay)
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LedgerKeyCtrlDownMonth", BM_LedgerKeyCtrlDownMonth)
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PreviewFirstPage", BM_PreviewFirstPage)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PreviewNextPage", BM_PreviewNextPage)->Arg(n)->Unit(benchmark::kMillisecond);
    for (int view = kViewDay; view <= kViewYear; ++view)
      benchmark::RegisterBenchmark("LedgerKeyCtrlF1", BM_LedgerKeyCtrlF1)
          ->Args({n, view})
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(view == kViewYear ? 20 : 100);
  }
  // The one-date book in the ledger window last: while its date is read whole,
  // each of these takes seconds.
  const int oneDateRuns = 5;
  benchmark::RegisterBenchmark("OneDate/PageDownOnto/day",
                               [](benchmark::State& s) { BM_OneDatePageDownOnto(s, kViewDay); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(oneDateRuns);
  benchmark::RegisterBenchmark("OneDate/PageDownOnto/month",
                               [](benchmark::State& s) { BM_OneDatePageDownOnto(s, kViewMonth); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(oneDateRuns);
  benchmark::RegisterBenchmark("OneDate/CtrlEnd", [](benchmark::State& s) {
    BM_OneDateKey(s, Qt::Key_End, Qt::ControlModifier, Qt::Key_Home, Qt::ControlModifier);
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(oneDateRuns);
  benchmark::RegisterBenchmark("OneDate/CtrlHome", [](benchmark::State& s) {
    BM_OneDateKey(s, Qt::Key_Home, Qt::ControlModifier, Qt::Key_End, Qt::ControlModifier);
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(oneDateRuns);
  benchmark::RegisterBenchmark("OneDate/Down", [](benchmark::State& s) {
    BM_OneDateKey(s, Qt::Key_Down, Qt::NoModifier, 0, Qt::NoModifier);
  })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
}

void PrintPlan(CashBookDb& db, const std::string& title, const std::string& sql, const SqlArgs& args) {
  std::printf("%s\n", title.c_str());
  Statement st = db.Prepare("EXPLAIN QUERY PLAN " + sql, false);
  st.Bind(args);
  while (st.Step()) std::printf("    %s\n", st.Text(3).c_str());
}

// Whether the book has planner statistics (sqlite_stat1), and which.
void PrintStatistics(int book) {
  Book& b = OpenBook(book);
  std::printf("%s: ", BookName(book).c_str());
  if (!HasTable(b.db, "sqlite_stat1")) {
    std::printf("no sqlite_stat1\n");
    return;
  }
  Statement st = b.db.Prepare("SELECT tbl, idx, stat FROM sqlite_stat1 ORDER BY tbl, idx", false);
  int rows = 0;
  std::string list;
  while (st.Step()) {
    ++rows;
    list += "    " + st.Text(0) + " " + st.Text(1) + ": " + st.Text(2) + "\n";
  }
  std::printf("sqlite_stat1 present, %d rows\n%s", rows, list.c_str());
}

// The plans of the statements the measured functions run (the sums' own texts;
// the ledger's as in ledger/ledger_query.cpp).
void PrintPlans(int book) {
  Book& b = OpenBook(book);
  std::printf("--- plans on %s\n", BookName(book).c_str());
  PrintPlan(b.db, "BalanceBefore", summary_sql::kBalanceBefore, {1, 201104, 20110400, -1, 20110415});
  PrintPlan(b.db, "Ledger period, debit side",
            "SELECT id_No, Hizuke, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kingaku, "
            "Tekiyou FROM SiwakeTable WHERE Kariid=?1 AND Hizuke>=?2 AND Hizuke<=?3 "
            "ORDER BY Hizuke, id_No",
            {1, 20110401, 20110430});
  PrintPlan(b.db, "Ledger period, credit side",
            "SELECT id_No, Hizuke, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kingaku, "
            "Tekiyou FROM SiwakeTable WHERE Kasiid=?1 AND Hizuke>=?2 AND Hizuke<=?3 "
            "AND Kariid IS NOT ?1 ORDER BY Hizuke, id_No",
            {1, 20110401, 20110430});
  PrintPlan(b.db, "Ledger within a date of many entries, credit side after an entry",
            "SELECT id_No, Hizuke, KariBun, KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kingaku, Tekiyou FROM "
            "SiwakeTable WHERE Kasiid=?1 AND Hizuke=?2 AND id_No>?3 AND Kariid IS NOT ?1 ORDER BY id_No LIMIT ?4",
            {1, 20110415, 500000, 96});
  PrintPlan(b.db, "Sums per item, whole months", summary_sql::kItemMonthSums, {201101, 201201});
  PrintPlan(b.db, "Sums per item, days", summary_sql::kItemDaySums, {20110415, 20110430});
  // The reports' statements, one item at a time (1 cash, 1001 an income item,
  // 2001 an expense item).
  PrintPlan(b.db, "Statement, days (credit)", kStatementDaySql[0], {1001, 20110415, 20110430});
  PrintPlan(b.db, "Statement, days (debit)", kStatementDaySql[1], {2001, 20110415, 20110430});
  PrintPlan(b.db, "Statement, months (credit)", kStatementMonthSql[0], {1001, 201101, 201201});
  PrintPlan(b.db, "Statement, months (debit)", kStatementMonthSql[1], {2001, 201101, 201201});
  PrintPlan(b.db, "Statement, an entry on the credit side", kStatementSideExistsSql[0], {1001, 20110101, 20111231});
  PrintPlan(b.db, "Statement, an entry on the debit side", kStatementSideExistsSql[1], {2001, 20110101, 20111231});
  PrintPlan(b.db, "Items by period, days", kItemDaySumsSql, {2001, 20110401, 20110430});
  PrintPlan(b.db, "Items by period, months", kItemMonthSumsSql, {2001, 201101, 201112});
  PrintPlan(b.db, "Totals, the accounts in the daily sums", kTotalsAccountIdsSql, {1, 1000});
  PrintPlan(b.db, "Totals, an account's days", kTotalsAccountDaysSql, {1, 20110101, 20111231});
  PrintPlan(b.db, "Totals, an account's balance before a month", kTotalsAccountBalanceSql, {1, 201101});
  PrintPlan(b.db, "Walking",
            "SELECT * FROM SiwakeTable WHERE (hizuke<?1 and Kariid=?2) or (hizuke<?1 and Kasiid=?2) "
            "ORDER BY hizuke",
            {20110401, 1});
  std::fflush(stdout);
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
  // The offscreen platform's complaint at every window shown says nothing here.
  static const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QStringLiteral("propagateSizeHints"))) qtDefault(type, context, text);
  });
  // The generated books live in their own data root, never the user's.
  std::filesystem::create_directories(sf::DataRoot());
  setenv("SAIFUNA2_HOME", sf::DataRoot().c_str(), 1);
  // The ledger window: offscreen, silent, "today" inside the book's years.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SAIFUNA2_SPEECH", "none", 1);
  setenv("SAIFUNA2_TODAY", "20110415", 1);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  sf::InitUi();
  sf::InitSpeech();
  bool plans = false, generateOnly = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--plans") {
      plans = true;
      continue;
    }
    if (std::string(argv[i]) == "--generate") {
      generateOnly = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  if (generateOnly) {
    try {
      for (int book : sf::kBooks) sf::EnsureBook(book);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    return 0;
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  try {
    if (plans) {
      for (int book : sf::kBooks) sf::PrintStatistics(book);
      for (int book : {1000000, sf::kOneDateBook}) sf::PrintPlans(book);
      std::fflush(stdout);
    }
    sf::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    sf::windows.clear();
    return 1;
  }
  sf::windows.clear();
  benchmark::Shutdown();
  return 0;
}
