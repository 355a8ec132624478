// Speed of the key cash-book operations on generated cash books of 100,000 and
// 1,000,000 entries (about 20 years, 10 accounts, 100 income and expense items).
// The books are generated once into the bench-data folder of the build tree and
// reused. Run by hand:
//   build/bin/saifuna2_bench                 all measurements
//   build/bin/saifuna2_bench --plans         also print the query plans
//   build/bin/saifuna2_bench --benchmark_filter=Balance
//   build/bin/saifuna2_bench --benchmark_filter=LedgerKey   the ledger window's keys
//
// LedgerKey/*: the ledger window itself (offscreen) on the generated book: the
// time from a key press reaching the window to its announcement being queued,
// which covers the requery, the balances, the grid and the spoken text. Only the
// key press is timed (manual time); putting the window where the press starts
// from is not. draw_ms: the drawing that follows (the visible rows read), untimed.
// SettingsWindow/n/k: one settings window opened on the book and closed again
// as soon as it is up (k: 0-2 item settings of accounts, income, expense items,
// 3-5 their groups, 6 opening balances, 7 label definitions).
// Preview{First,Next}Page: the print preview of the ledger list (year view).
// ItemSettings*: the item settings' rules on the book: opening the expense
// items, and registering them after a rename or after one item with about 10,000
// entries moved to another group (entries: its entry count).
// ExportLedgerYear/n/k: cash written out (k 1 CSV, 2 text) as ファイル保存 does
// once the ledger shows it: every row read, the lines made and the CP932 file
// written whole (entries: the rows written). A year of cash holds about 25,000
// entries in the larger book, so two years (2011 and 2012) stand for a year of
// an account with 50,000.
// LedgerOpen*: what such a key reads of the book: the period opened from the
// daily sums and its first 40 rows. Ledger{Day,Month,Year}: the whole period read.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "entry/GroupHenPF.h"
#include "entry/HinmokuSetPF.h"
#include "entry/KisyuKingakuSetPF.h"
#include "entry/TeigiPF.h"
#include "entry/item_settings.h"
#include "reports/page_painter.h"
#include "reports/print_layouts.h"
#include "foundation/dates.h"
#include "ledger/MainFormPF.h"
#include "ledger/ledger_export.h"
#include "ledger/ledger_query.h"
#include "speech/speech_service.h"
#include "storage/SaifunaKansuuP.h"
#include "ui/announcer.h"
#include "ui/sf_grid.h"
#include "ui/ui_init.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

// Bump when the generated data changes, so old caches are regenerated.
constexpr int kGeneratorVersion = 3;
constexpr const char* kPassword = "tarnobu";
constexpr DateNumber kFirstDay = 20010101;
constexpr DateNumber kLastDay = 20201231;
constexpr int kAccounts = 10;
constexpr int kIncomeItems = 20;
constexpr int kExpenseItems = 80;

fs::path DataRoot() {
  if (const char* env = std::getenv("SAIFUNA2_BENCH_DATA"); env && *env) return env;
  return SAIFUNA2_BENCH_DATA;
}

std::string BookName(int entries) { return "bench-" + std::to_string(entries); }

fs::path Marker(int entries) {
  return DataRoot() / (BookName(entries) + ".complete-v" + std::to_string(kGeneratorVersion));
}

void Generate(int entries) {
  std::string name = BookName(entries);
  std::error_code ec;
  fs::remove_all(CashBookFolder(name), ec);
  std::fprintf(stderr, "generating %d entries into %s ...\n", entries,
               CashBookFolder(name).c_str());
  auto t0 = std::chrono::steady_clock::now();
  CashBookDb db = OpenCashBook(name, kPassword);
  UpgradeCashBook(db);
  std::mt19937_64 rng(0x5A1F0A2ULL + static_cast<unsigned>(entries));
  {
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
    for (int i = 1; i <= kIncomeItems; ++i)
      db.Exec(item, {1000 + i, 2, i % 5, "収入" + std::to_string(i), 0, i});
    for (int i = 1; i <= kExpenseItems; ++i)
      db.Exec(item, {2000 + i, 3, i % 5, "支出" + std::to_string(i), 0, i});
    tx.Commit();
  }
  Catalogue cat;
  cat.Load(db);
  // Bulk load without the summary's triggers, then rebuild it once (the path of
  // an older cash book being opened).
  db.Exec("DROP TRIGGER TukiSyukei_ins");
  const char* texts[] = {"", "", "スーパー", "コンビニ", "給料日", "電気料金", "ATM",
                         "昼食 社員食堂", "書籍 プログラミング入門", "振替"};
  const int totalDays = DayDifference(kFirstDay, kLastDay) + 1;
  {
    Transaction tx(db);
    for (int i = 0; i < entries; ++i) {
      int day = static_cast<int>(static_cast<long long>(i) * totalDays / entries);
      if (rng() % 100 < 3) day -= static_cast<int>(rng() % 60);  // back-dated entries
      if (day < 0) day = 0;
      SiwakeRecord r;
      r.date = AddDays(kFirstDay, day);
      // Cash carries half the entries, the other accounts the rest.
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
      r.description = texts[rng() % 10];
      r.registered = r.changed = r.date;
      FillSides(r, cat);
      InsertEntry(db, r);
    }
    tx.Commit();
  }
  auto t1 = std::chrono::steady_clock::now();
  EnsureSummary(db);
  auto t2 = std::chrono::steady_clock::now();
  db.Exec("ANALYZE");
  std::fprintf(stderr, "  entries written in %.1f s, summaries rebuilt in %.2f s\n",
               std::chrono::duration<double>(t1 - t0).count(),
               std::chrono::duration<double>(t2 - t1).count());
  std::ofstream(Marker(entries)) << "ok\n";
}

struct Book {
  CashBookDb db;
  Catalogue cat;
};

Book& OpenBook(int entries) {
  static std::map<int, std::unique_ptr<Book>> books;
  auto it = books.find(entries);
  if (it != books.end()) return *it->second;
  if (!fs::exists(Marker(entries))) Generate(entries);
  auto book = std::make_unique<Book>(Book{OpenCashBook(BookName(entries), kPassword), {}});
  UpgradeCashBook(book->db);
  book->cat.Load(book->db);
  return *books.emplace(entries, std::move(book)).first->second;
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

void BM_YearSumsPerItem(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  int year = 2001;
  for (auto _ : state) {
    std::vector<ItemSums> sums = ItemSumsInPeriod(b.db, year * 10000 + 101, year * 10000 + 1231);
    benchmark::DoNotOptimize(sums.data());
    year = year == 2020 ? 2001 : year + 1;
  }
}

// A period that does not start on the first of a month: partial months come
// from the entries.
void BM_SumsPerItemFiscalMidMonth(benchmark::State& state) {
  Book& b = OpenBook(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<ItemSums> sums = ItemSumsInPeriod(b.db, 20100415, 20110414);
    benchmark::DoNotOptimize(sums.data());
  }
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

// One ledger window per book, opened as at start-up (Haset.ini names the book);
// closed before the application object goes.
std::map<int, std::unique_ptr<TMainFormF>> windows;

TMainFormF& LedgerWindow(int entries) {
  auto it = windows.find(entries);
  if (it != windows.end()) return *it->second;
  OpenBook(entries);  // generated when missing
  WriteIniValue(HasetIniPath(), kKeyCashBook, BookName(entries));
  WriteIniValue(HasetIniPath(), kKeyViewKind, std::string("1"));
  auto w = std::make_unique<TMainFormF>();
  w->show();
  while (!w->Ready()) QApplication::processEvents();
  return *windows.emplace(entries, std::move(w)).first->second;
}

void Press(TMainFormF& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w.Grid1(), &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w.Grid1(), &release);
}

// Lets the grid draw and the pending announcement be spoken (untimed by the
// benchmark); returns the milliseconds it took, reported as draw_ms.
double Settle(TMainFormF& w) {
  const auto t0 = std::chrono::steady_clock::now();
  QApplication::processEvents();
  w.Pending().Flush();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Until the window shows viewKind (Ctrl+F1 steps day, week, month, year).
void ViewTo(TMainFormF& w, int viewKind) {
  for (int k = 0; k < 4 && w.Model()->Grid().viewKind != viewKind; ++k)
    Press(w, Qt::Key_F1, Qt::ControlModifier);
  Settle(w);
}

// Back to "today", the first month of the book (untimed).
void BackToStart(TMainFormF& w) {
  Press(w, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
  Settle(w);
}

// Times one press; the announcement must be queued when it returns.
double TimedPress(benchmark::State& state, TMainFormF& w, int key, Qt::KeyboardModifiers mods) {
  w.Pending().Cancel();
  const auto t0 = std::chrono::steady_clock::now();
  Press(w, key, mods);
  const auto t1 = std::chrono::steady_clock::now();
  if (!w.Pending().IsPending()) state.SkipWithError("no announcement was queued");
  // The view must show every row of the ledger (virtual cells, but real rows).
  if (w.Grid1()->model()->rowCount() != w.Model()->Grid().RowCount() - 1)
    state.SkipWithError("the grid does not show the ledger's rows");
  return std::chrono::duration<double>(t1 - t0).count();
}

// PageDown in the month view, walking month by month from April 2011 to the
// book's last month and round again.
void BM_LedgerKeyPageDownMonth(benchmark::State& state) {
  TMainFormF& w = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(w, kViewMonth);
  BackToStart(w);
  size_t rows = 0, presses = 0;
  double draw = 0;
  for (auto _ : state) {
    if (w.Model()->Displayed().start >= kLastDay / 100 * 100 + 1) BackToStart(w);
    state.SetIterationTime(TimedPress(state, w, Qt::Key_PageDown, Qt::NoModifier));
    rows += w.Model()->Grid().entryCount;
    ++presses;
    draw += Settle(w);
  }
  state.counters["rows"] = presses ? static_cast<double>(rows) / static_cast<double>(presses) : 0;
  state.counters["draw_ms"] = presses ? draw / static_cast<double>(presses) : 0;
}

// Ctrl+Down (the next date with entries) in the given view.
void LedgerKeyCtrlDown(benchmark::State& state, int viewKind) {
  TMainFormF& w = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(w, viewKind);
  BackToStart(w);
  size_t rows = 0, presses = 0;
  double draw = 0;
  for (auto _ : state) {
    const Period before = w.Model()->Displayed();
    state.SetIterationTime(TimedPress(state, w, Qt::Key_Down, Qt::ControlModifier));
    rows += w.Model()->Grid().entryCount;
    ++presses;
    draw += Settle(w);
    if (w.Model()->Displayed() == before) BackToStart(w);  // no later entry
  }
  state.counters["rows"] = presses ? static_cast<double>(rows) / static_cast<double>(presses) : 0;
  state.counters["draw_ms"] = presses ? draw / static_cast<double>(presses) : 0;
}
void BM_LedgerKeyCtrlDownDay(benchmark::State& state) { LedgerKeyCtrlDown(state, kViewDay); }
void BM_LedgerKeyCtrlDownMonth(benchmark::State& state) { LedgerKeyCtrlDown(state, kViewMonth); }

// Ctrl+F1 into the view given as the second argument, from the one before it.
void BM_LedgerKeyCtrlF1(benchmark::State& state) {
  TMainFormF& w = LedgerWindow(static_cast<int>(state.range(0)));
  const int target = static_cast<int>(state.range(1));
  const int from = target == kViewDay ? kViewYear : target - 1;
  size_t rows = 0, presses = 0;
  double draw = 0;
  for (auto _ : state) {
    ViewTo(w, from);
    BackToStart(w);
    state.SetIterationTime(TimedPress(state, w, Qt::Key_F1, Qt::ControlModifier));
    rows += w.Model()->Grid().entryCount;
    ++presses;
    draw += Settle(w);
  }
  state.counters["rows"] = presses ? static_cast<double>(rows) / static_cast<double>(presses) : 0;
  state.counters["draw_ms"] = presses ? draw / static_cast<double>(presses) : 0;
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
  TMainFormF& w = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(w, kViewYear);
  QImage image = PreviewImage();
  for (auto _ : state) {
    const LedgerPrintInput in = LedgerPrintFromGrid(w.Model()->Grid(), "現金一覧表,期間 2011年", 20110415);
    PaintPreviewPage(in, 1, image);
    state.counters["pages"] = LedgerPageCount(in);
  }
}

void BM_PreviewNextPage(benchmark::State& state) {
  TMainFormF& w = LedgerWindow(static_cast<int>(state.range(0)));
  ViewTo(w, kViewYear);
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
  const ExportKind kind = state.range(1) == 1 ? ExportKind::Csv : ExportKind::Text;
  const LabelDefinitions labels;
  const Period p{20110101, 20121231};
  const fs::path file = DataRoot() / (kind == ExportKind::Csv ? "export-bench.csv" : "export-bench.txt");
  int entries = 0;
  for (auto _ : state) {
    const LedgerGrid grid = BuildLedgerGrid(std::make_shared<const LedgerRows>(b.db, b.cat, 1, p.start, p.end), 1,
                                            kViewYear, "", labels);
    WriteExportFile(file, LedgerExportLines(grid, labels, kind, p.start));
    entries = grid.entryCount;
  }
  state.counters["entries"] = entries;
  std::error_code ec;
  fs::remove(file, ec);
}

void RegisterAll() {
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
    benchmark::RegisterBenchmark("YearSumsPerItem", BM_YearSumsPerItem)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SumsPerItemMidMonth", BM_SumsPerItemFiscalMidMonth)
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveBackDatedEntry", BM_SaveBackDatedEntry)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RefreshEntrySides", BM_RefreshEntrySides)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (int kind = 0; kind < 8; ++kind)
      benchmark::RegisterBenchmark("SettingsWindow", BM_SettingsWindow)
          ->Args({n, kind})
          ->Unit(benchmark::kMillisecond);
    for (int kind = 1; kind <= 2; ++kind)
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
  }
  // The window's keys last, each size after the other so the two are compared
  // under the same conditions.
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
}

void PrintPlan(CashBookDb& db, const std::string& title, const std::string& sql, const SqlArgs& args) {
  std::printf("%s\n", title.c_str());
  Statement st = db.Prepare("EXPLAIN QUERY PLAN " + sql, false);
  st.Bind(args);
  while (st.Step()) std::printf("    %s\n", st.Text(3).c_str());
}

// The plans of the statements the measured functions run (texts as in
// storage/balances.cpp and ledger/ledger_query.cpp).
void PrintPlans() {
  Book& b = OpenBook(kSizes[0]);
  PrintPlan(b.db, "BalanceBefore",
            "SELECT (SELECT IFNULL(SUM(KariSum),0) + ?4 * IFNULL(SUM(KasiSum),0) FROM TukiSyukeiTable"
            " WHERE Kamokuid=?1 AND Nengetu<?2)"
            " + (SELECT IFNULL(SUM(KariSum),0) + ?4 * IFNULL(SUM(KasiSum),0) FROM HiSyukeiTable"
            " WHERE Kamokuid=?1 AND Hizuke>=?3 AND Hizuke<?5)",
            {1, 201104, 20110400, -1, 20110415});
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
  PrintPlan(b.db, "Sums per item, whole months",
            "SELECT Kamokuid, SUM(KariSum), SUM(KasiSum) FROM TukiSyukeiTable"
            " WHERE Nengetu>=?1 AND Nengetu<?2 GROUP BY Kamokuid",
            {201101, 201201});
  PrintPlan(b.db, "Sums per item, days",
            "SELECT Kamokuid, SUM(KariSum), SUM(KasiSum) FROM HiSyukeiTable"
            " WHERE Hizuke>=?1 AND Hizuke<=?2 GROUP BY Kamokuid",
            {20110415, 20110430});
  PrintPlan(b.db, "Walking",
            "SELECT * FROM SiwakeTable WHERE (hizuke<?1 and Kariid=?2) or (hizuke<?1 and Kasiid=?2) "
            "ORDER BY hizuke",
            {20110401, 1});
  std::fflush(stdout);
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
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
  bool plans = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--plans") {
      plans = true;
      continue;
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  try {
    if (plans) sf::PrintPlans();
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
