#include "files/book_files.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <optional>
#include <filesystem>

#include "files/sinki_rules.h"
#include "foundation/folders.h"
#include "foundation/text.h"
#include "storage/balances.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

void Step(const StepHook& hook, std::string_view step) {
  if (hook) hook(step);
}

std::string Quoted(std::string_view name) { return "出納ファイル「" + std::string(name) + "」"; }

// 'text' with its quotes doubled.
std::string SqlText(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// The other cash book's file, attached to db as `alias` under the table
// password. New files have kCipherPageSize pages, files of other tools
// SQLCipher's default; the schema read is the key check, as at opening.
class Attached {
 public:
  Attached(CashBookDb& db, const fs::path& file, const std::string& alias) : db_(db), alias_(alias) {
    const std::string key = TablePassword();
    int code = 0;
    // An attached file is keyed with SQLCipher's defaults: the page size is
    // named there for the attach only, then put back.
    const std::string usual =
        std::to_string(db.QueryInt("PRAGMA cipher_default_page_size").value_or(1024));
    for (int pageSize : {kCipherPageSize, 1024}) {
      try {
        db.Exec("PRAGMA cipher_default_page_size=" + std::to_string(pageSize));
        db.Exec("ATTACH DATABASE ?1 AS " + alias + " KEY " + SqlText(key), {file.string()});
        db.Exec("PRAGMA cipher_default_page_size=" + usual);
        db.QueryInt("SELECT COUNT(*) FROM " + alias + ".sqlite_master");
        return;
      } catch (const StorageError& e) {
        code = e.code();
        try {
          db.Exec("PRAGMA cipher_default_page_size=" + usual);
          db.Exec("DETACH DATABASE " + alias);
        } catch (const StorageError&) {
          // not attached
        }
        if ((code & 0xff) != 26) throw;  // SQLITE_NOTADB: perhaps the other page size
      }
    }
    throw StorageError(file.parent_path().filename().string() + " のデータを読めません", code);
  }
  ~Attached() {
    try {
      db_.Exec("DETACH DATABASE " + alias_);
    } catch (...) {
      // closing the connection detaches it as well
    }
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

 private:
  CashBookDb& db_;
  std::string alias_;
};

// The columns of table that both main and the attached `from` have, quoted and
// joined: an older cash book may lack a column of a later version.
std::string CommonColumns(CashBookDb& db, const std::string& from, const std::string& table) {
  std::vector<std::string> mine, theirs;
  for (auto [schema, out] : {std::pair<const char*, std::vector<std::string>*>{"main", &mine},
                             {from.c_str(), &theirs}}) {
    Statement st = db.Prepare(std::string("PRAGMA ") + schema + ".table_info(" + table + ")", false);
    const int nameCol = st.ColumnIndex("name");
    while (st.Step()) out->push_back(st.Text(nameCol));
  }
  std::string list;
  for (const std::string& c : mine) {
    const bool shared = std::any_of(theirs.begin(), theirs.end(), [&](const std::string& t) {
      return std::equal(t.begin(), t.end(), c.begin(), c.end(),
                        [](char x, char y) { return std::tolower(x) == std::tolower(y); });
    });
    if (!shared) continue;
    if (!list.empty()) list += ",";
    list += "\"" + c + "\"";
  }
  return list;
}

// Rows of from.table matching `where` appended to main.table.
void CopyRows(CashBookDb& db, const std::string& from, const std::string& table, const std::string& where,
              const SqlArgs& args = {}) {
  const std::string cols = CommonColumns(db, from, table);
  db.Exec("INSERT INTO main." + table + " (" + cols + ") SELECT " + cols + " FROM " + from + "." + table +
              (where.empty() ? "" : " WHERE " + where),
          args);
}

// "出納ファイル「B」を作れません: <why>", unless the message already names it.
[[noreturn]] void FailMaking(const std::string& name, const std::exception& e) {
  throw FileError(Quoted(name) + "を作れません\n" + e.what());
}

// Reports the split's progress over the entries of the old cash book: the copy
// is the first half, the sums of the new book a quarter, the trim the rest.
class SplitReport : public PassProgress {
 public:
  SplitReport(PassProgress* out, std::int64_t total) : out_(out), total_(total) {}
  void Phase(std::int64_t from, std::int64_t width) {
    from_ = from;
    width_ = width;
  }
  void Report(LongPass, std::int64_t done, std::int64_t total) override {
    const std::int64_t part = total > 0 ? width_ * std::min(done, total) / total : width_;
    Send(from_ + part);
  }
  void Send(std::int64_t done) {
    if (out_) out_->Report(LongPass::Split, std::min(done, total_), total_);
  }
  std::int64_t Total() const { return total_; }

 private:
  PassProgress* out_;
  std::int64_t total_;
  std::int64_t from_ = 0, width_ = 0;
};

// Deletes the entries dated d or later inside the caller's transaction and
// returns how many. Row by row the sum triggers would take most of a split's
// time; they are set aside, the sums of the days from d on dropped and d's month
// summed again from its days before d, and the triggers made again as they were.
std::int64_t TrimEntriesFrom(CashBookDb& db, DateNumber d) {
  std::vector<std::pair<std::string, std::string>> triggers;
  {
    Statement st = db.Prepare(
        "SELECT name, sql FROM sqlite_master WHERE type='trigger' AND tbl_name='SiwakeTable' AND sql IS NOT NULL",
        false);
    while (st.Step()) triggers.emplace_back(st.Text(0), st.Text(1));
  }
  const bool sums = HasTable(db, "TukiSyukeiTable") && HasTable(db, "HiSyukeiTable");
  if (!sums || triggers.size() < 3) {
    // Sums not (wholly) kept by triggers here: the plain delete keeps what there is.
    db.Exec("DELETE FROM SiwakeTable WHERE Hizuke>=?1", {d});
    return db.Changes();
  }
  for (const auto& t : triggers) db.Exec("DROP TRIGGER \"" + t.first + "\"");
  db.Exec("DELETE FROM SiwakeTable WHERE Hizuke>=?1", {d});
  const std::int64_t deleted = db.Changes();
  const std::int64_t month = d / 100;
  db.Exec("DELETE FROM HiSyukeiTable WHERE Hizuke>=?1", {d});
  db.Exec("DELETE FROM TukiSyukeiTable WHERE Nengetu>=?1", {month});
  db.Exec("INSERT INTO TukiSyukeiTable (Kamokuid,Nengetu,KariSum,KasiSum) "
          "SELECT Kamokuid, ?1, SUM(KariSum), SUM(KasiSum) FROM HiSyukeiTable "
          "WHERE Hizuke>=?2 AND Hizuke<?3 GROUP BY Kamokuid",
          {month, month * 100, d});
  for (const auto& t : triggers) db.Exec(t.second);
  return deleted;
}

}  // namespace

// --- New ----------------------------------------------------------------------------

void CreateNewCashBook(CashBookDb& old, const std::string& name, CarryOver carry, const StepHook& hook) {
  if (const NameRefusal r = NewCashBookNameProblem(name); r.Refused()) throw FileError(r.message);
  const fs::path target = CashBookFolder(name);
  try {
    StagingFolder staging("new");
    {
      // A new cash book: cash, the default items and the three "登録なし" groups,
      // an empty cash-book row (no start password).
      CashBookDb nb = OpenCashBookAt(staging.Path(), name, TablePassword());
      const std::int64_t oldCashOpening =
          old.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1").value_or(0);
      // Attached outside the transaction: SQLite attaches and detaches only there.
      std::optional<Attached> a;
      if (carry.items || carry.accounts) a.emplace(nb, old.File(), "a");
      Transaction tx(nb);
      if (carry.items || carry.accounts) {
        // The classes carried over replace the defaults; the cash account is
        // always the old one, as the other classes cannot stand without it.
        std::string classes;
        if (carry.items) classes += "2,3";
        if (carry.accounts) classes += std::string(classes.empty() ? "" : ",") + "1";
        nb.Exec("DELETE FROM main.KamokuTable WHERE Kamokuid<>0 AND (KamokuBun IN (" + classes +
                ") OR Kamokuid=1)");
        CopyRows(nb, "a", "KamokuTable", "Kamokuid<>0 AND (KamokuBun IN (" + classes + ") OR Kamokuid=1)");
        nb.Exec("DELETE FROM main.GroupTable WHERE KamokuBun IN (" + classes + ")");
        CopyRows(nb, "a", "GroupTable", "KamokuBun IN (" + classes + ")");
        if (!carry.accounts) {
          // Only cash remains of the accounts, in the one account group there is.
          nb.Exec("DELETE FROM main.KamokuTable WHERE KamokuBun=1 AND Kamokuid<>1");
          nb.Exec("UPDATE main.KamokuTable SET GroupNo=0 WHERE KamokuBun=1");
          nb.Exec("UPDATE main.GroupTable SET Namae='登録なし',Key='' WHERE KamokuBun=1 AND Groupid=0");
        }
        if (!carry.items)
          nb.Exec("UPDATE main.GroupTable SET Namae='登録なし',Key='' WHERE KamokuBun>1 AND Groupid=0");
        if (!carry.openingBalances) nb.Exec("UPDATE main.KamokuTable SET KisyuKingaku=0");
      } else if (carry.openingBalances) {
        nb.Exec("UPDATE KamokuTable SET KisyuKingaku=?1 WHERE Kamokuid=1", {oldCashOpening});
      }
      tx.Commit();
    }
    Step(hook, "built");
    staging.PublishAs(target);
  } catch (const std::exception& e) {
    FailMaking(name, e);
  }
  Step(hook, "published");
}

// --- Split --------------------------------------------------------------------------

std::string SplitQuestion(DateNumber d, std::string_view name) {
  const std::string n(name);
  return DateCaption(d, "年月日") + "からのデータを\n出納ファイル名 " + n + "として新規に作成しますか\n分割後は出納ファイル " +
         n + "に切替わります";
}

SplitOutcome SplitCashBook(CashBookDb& a, const std::string& name, DateNumber d, PassProgress* progress,
                           const StepHook& hook) {
  if (const NameRefusal r = NewCashBookNameProblem(name); r.Refused()) throw FileError(r.message);
  const fs::path target = CashBookFolder(name);
  SplitOutcome outcome;
  const std::int64_t total = a.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(0);
  SplitReport report(progress, total);
  try {
    // A's balances at the start of d, from A's sums, as A's ledger shows them.
    Catalogue catalogue;
    catalogue.Load(a);
    std::vector<std::pair<int, Amount>> balances;
    for (const KamokuType& item : catalogue.Items())
      if (item.bun == kClassAccount) balances.emplace_back(item.id, BalanceBefore(a, catalogue, d, item.id));

    StagingFolder staging("split");
    {
      CashBookDb b = OpenCashBookAt(staging.Path(), name, TablePassword());
      {
        Attached attached(b, a.File(), "a");
        Transaction tx(b);
        // Copied rows are no writes to undo.
        SetUndoJournalAside(b);
        // The catalogue and the cash-book row (the start password) as A has them.
        b.Exec("DELETE FROM main.KamokuTable");
        CopyRows(b, "a", "KamokuTable", "");
        b.Exec("DELETE FROM main.GroupTable");
        CopyRows(b, "a", "GroupTable", "");
        CopyRows(b, "a", "MemoTable", "Hizuke>=?1", {d});
        // The sums are made once afterwards rather than by the triggers, row by row.
        for (const char* t : {"TukiSyukei_ins", "TukiSyukei_del", "TukiSyukei_upd"})
          b.Exec(std::string("DROP TRIGGER IF EXISTS main.") + t);
        const std::int64_t lo = b.QueryInt("SELECT MIN(id_No) FROM a.SiwakeTable").value_or(0);
        const std::int64_t hi = b.QueryInt("SELECT MAX(id_No) FROM a.SiwakeTable").value_or(-1);
        const std::string cols = CommonColumns(b, "a", "SiwakeTable");
        const std::string copy = "INSERT INTO main.SiwakeTable (" + cols + ") SELECT " + cols +
                                 " FROM a.SiwakeTable WHERE id_No BETWEEN ?1 AND ?2 AND Hizuke>=?3";
        // The pass is timed from here: the openings before are short whatever the size.
        report.Send(0);
        constexpr std::int64_t kStep = 100000;
        for (std::int64_t from = lo; from <= hi; from += kStep) {
          const std::int64_t to = std::min(hi, from + kStep - 1);
          b.Exec(copy, {from, to, d});
          outcome.entriesMoved += b.Changes();
          // Ids are about evenly spread: the share of the id range is the share of the entries.
          report.Send(total / 2 * (to - lo + 1) / (hi - lo + 1));
        }
        tx.Commit();
      }
      Step(hook, "copied");
      report.Phase(total / 2, total / 4);
      EnsureSummary(b, &report);  // the triggers are missing: made anew with the sums
      Transaction tx(b);
      for (const auto& [id, balance] : balances)
        b.Exec("UPDATE KamokuTable SET KisyuKingaku=?1 WHERE Kamokuid=?2", {static_cast<long long>(balance), id});
      tx.Commit();
    }
    Step(hook, "built");
    staging.PublishAs(target);
  } catch (const std::exception& e) {
    FailMaking(name, e);
  }
  Step(hook, "published");
  report.Send(total * 3 / 4);
  try {
    Transaction tx(a);
    // Nothing before a split can be undone; the trim itself is not journaled.
    SetUndoJournalAside(a);
    a.Exec("DELETE FROM MemoTable WHERE Hizuke>=?1", {d});
    outcome.entriesKept = total - TrimEntriesFrom(a, d);
    Step(hook, "trimmed");
    tx.Commit();
  } catch (const std::exception& e) {
    throw SplitTrimError(Quoted(name) + "は作成しましたが、" + Quoted(a.Name()) + "から" +
                         DateCaption(d, "年月日") + "以降のデータを削除できませんでした\n" + Quoted(a.Name()) +
                         "は分割前のままで、データは失われていません\n" + e.what());
  }
  report.Send(total);
  return outcome;
}

// --- Switch -------------------------------------------------------------------------

std::vector<std::string> CashBookNames() {
  const std::string list = ListSubfolders(DataFolder());
  std::vector<std::string> names;
  const int n = FieldCount(list);
  for (int k = 1; k <= n; ++k) names.push_back(Field(list, k));
  return names;
}

bool MakeCurrentCashBook(const std::string& name) {
  SharedSettings().cashBookName = name;
  return SaveSetting(HasetIniPath(), kKeyCashBook, name);
}

}  // namespace sf
