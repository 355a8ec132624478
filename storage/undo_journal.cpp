#include "storage/undo_journal.h"

#include <string>
#include <vector>

#include "storage/db_internal.h"

namespace sf {

using namespace db_detail;

namespace {

// The tables a write of the program changes; their journals are Undo<name>.
constexpr const char* kJournaledTables[] = {"SiwakeTable", "KamokuTable", "GroupTable", "MemoTable"};
// The sum tables whose new rows a write leaves behind: (table, key column, Daily).
struct SumTable {
  const char* table;
  const char* key;
  int daily;
};
constexpr SumTable kSumTables[] = {{"HiSyukeiTable", "Hizuke", 1}, {"TukiSyukeiTable", "Nengetu", 0}};

// The write being journaled on this connection: > 0 its number, 0 none (a write
// then is unknown to the journal and clears it), -1 the journal is being
// applied or set aside.
constexpr const char* kNow = "(SELECT Current FROM UndoNow)";

struct TableShape {
  std::string table;
  std::string key;                   // the primary key column
  std::vector<std::string> columns;  // every column, in table order
};

std::string Quote(const std::string& name) { return QuoteIdentifier(name); }

std::string Journal(const std::string& table) { return "Undo" + table; }

// The columns of a table of the main database, in order; empty when there is no such table.
std::vector<std::string> Columns(CashBookDb& db, const std::string& table, std::string* key = nullptr) {
  std::vector<std::string> out;
  Statement st = db.Prepare("PRAGMA main.table_info(" + Quote(table) + ")", false);
  while (st.Step()) {
    out.push_back(st.Text(1));
    if (key && st.Int(5) == 1) *key = st.Text(1);
  }
  return out;
}

std::vector<TableShape> Shapes(CashBookDb& db) {
  std::vector<TableShape> shapes;
  for (const char* t : kJournaledTables) {
    TableShape s{t, {}, {}};
    s.columns = Columns(db, t, &s.key);
    // Only tables restorable by their key: ours always are.
    if (!s.columns.empty() && !s.key.empty()) shapes.push_back(std::move(s));
  }
  return shapes;
}

std::string Joined(const std::vector<std::string>& columns, const std::string& prefix) {
  std::string out;
  for (const std::string& c : columns) out += (out.empty() ? "" : ",") + prefix + Quote(c);
  return out;
}

bool HasMainTable(CashBookDb& db, const std::string& name) {
  return db.QueryInt("SELECT COUNT(*) FROM main.sqlite_master WHERE type='table' AND name=?1", {name}).value_or(0) > 0;
}

// The journal's own tables are there and each Undo<T> has T's columns.
bool JournalTablesFit(CashBookDb& db, const std::vector<TableShape>& shapes) {
  for (const char* t : {"UndoWrite", "UndoSequence", "UndoSumKeys"})
    if (!HasMainTable(db, t)) return false;
  for (const TableShape& s : shapes) {
    const std::vector<std::string> have = Columns(db, Journal(s.table));
    if (have.size() != s.columns.size() + 3) return false;
    for (size_t i = 0; i < s.columns.size(); ++i)
      if (!EqualsNoCase(have[i + 3], s.columns[i])) return false;
  }
  return true;
}

void MakeJournalTables(CashBookDb& db, const std::vector<TableShape>& shapes) {
  for (const char* t : kJournaledTables) db.Exec("DROP TABLE IF EXISTS main." + Quote(Journal(t)));
  for (const char* t : {"UndoWrite", "UndoSequence", "UndoSumKeys"}) db.Exec(std::string("DROP TABLE IF EXISTS main.") + t);
  db.Exec(
      "CREATE TABLE main.UndoWrite (WriteNo INTEGER PRIMARY KEY, Kind INTEGER NOT NULL, Detail INTEGER NOT NULL, "
      "Kensu INTEGER NOT NULL, Undone INTEGER NOT NULL DEFAULT 0)");
  db.Exec(
      "CREATE TABLE main.UndoSequence (WriteNo INTEGER NOT NULL, Name TEXT NOT NULL, Before INTEGER, After INTEGER, "
      "PRIMARY KEY (WriteNo, Name)) WITHOUT ROWID");
  db.Exec(
      "CREATE TABLE main.UndoSumKeys (WriteNo INTEGER NOT NULL, Daily INTEGER NOT NULL, Kamokuid INTEGER NOT NULL, "
      "Hizuke INTEGER NOT NULL, PRIMARY KEY (WriteNo, Daily, Kamokuid, Hizuke)) WITHOUT ROWID");
  for (const TableShape& s : shapes) {
    // Untyped columns keep every value exactly as the table held it.
    db.Exec("CREATE TABLE main." + Quote(Journal(s.table)) +
            " (Seq INTEGER PRIMARY KEY, WriteNo INTEGER NOT NULL, Img INTEGER NOT NULL, " + Joined(s.columns, "") + ")");
    db.Exec("CREATE INDEX main." + Quote(Journal(s.table) + "Key") + " ON " + Quote(Journal(s.table)) +
            " (WriteNo, " + Quote(s.key) + ", Seq)");
  }
}

// The statements that empty the journal, for the triggers and for C++.
std::vector<std::string> ClearStatements(const std::vector<TableShape>& shapes) {
  std::vector<std::string> sql = {"DELETE FROM UndoWrite", "DELETE FROM UndoSequence", "DELETE FROM UndoSumKeys"};
  for (const TableShape& s : shapes) sql.push_back("DELETE FROM " + Quote(Journal(s.table)));
  return sql;
}

// Six a journaled table, one a sum table; one look at the schema, as every
// write asks.
int ExpectedTriggerCount(CashBookDb& db) {
  return static_cast<int>(
      db.QueryInt("SELECT 6*(SELECT COUNT(*) FROM main.sqlite_master WHERE type='table' AND name IN "
                  "('SiwakeTable','KamokuTable','GroupTable','MemoTable')) + (SELECT COUNT(*) FROM main.sqlite_master "
                  "WHERE type='table' AND name IN ('HiSyukeiTable','TukiSyukeiTable'))")
          .value_or(0));
}

int TriggerCount(CashBookDb& db) {
  return static_cast<int>(
      db.QueryInt("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='trigger' AND name GLOB 'Undo*'").value_or(0));
}

void DropTriggers(CashBookDb& db) {
  std::vector<std::string> names;
  {
    Statement st = db.Prepare("SELECT name FROM sqlite_temp_master WHERE type='trigger' AND name GLOB 'Undo*'", false);
    while (st.Step()) names.push_back(st.Text(0));
  }
  for (const std::string& n : names) db.Exec("DROP TRIGGER temp." + Quote(n));
}

// The connection's triggers: they live in its temporary schema, so another
// program's writes never meet them, and each opening makes them anew.
void MakeTriggers(CashBookDb& db, const std::vector<TableShape>& shapes) {
  DropTriggers(db);
  db.Exec("CREATE TEMP TABLE IF NOT EXISTS UndoNow (Current INTEGER NOT NULL)");
  if (db.QueryInt("SELECT COUNT(*) FROM temp.UndoNow").value_or(0) == 0) db.Exec("INSERT INTO temp.UndoNow VALUES (0)");
  std::string clear;
  for (const std::string& s : ClearStatements(shapes)) clear += s + ";\n";
  const std::string journaling = std::string(" WHEN ") + kNow + ">0";
  const std::string unknown = std::string(" WHEN ") + kNow + "=0 AND EXISTS (SELECT 1 FROM UndoWrite)";
  for (const TableShape& s : shapes) {
    const std::string on = " ON main." + Quote(s.table);
    const std::string into = "INSERT INTO " + Quote(Journal(s.table)) + " (WriteNo,Img," + Joined(s.columns, "") +
                             ") VALUES (" + kNow + ",";
    const std::string oldRow = into + "0," + Joined(s.columns, "OLD.") + ");\n";
    const std::string newRow = into + "1," + Joined(s.columns, "NEW.") + ");\n";
    std::string changed;
    for (const std::string& c : s.columns)
      changed += (changed.empty() ? "" : " OR ") + std::string("OLD.") + Quote(c) + " IS NOT NEW." + Quote(c);
    const std::string name = Journal(s.table);
    db.Exec("CREATE TEMP TRIGGER " + Quote(name + "_ins") + " AFTER INSERT" + on + journaling + " BEGIN\n" + newRow +
            "END");
    db.Exec("CREATE TEMP TRIGGER " + Quote(name + "_del") + " AFTER DELETE" + on + journaling + " BEGIN\n" + oldRow +
            "END");
    // An update that changes nothing is no change to undo.
    db.Exec("CREATE TEMP TRIGGER " + Quote(name + "_upd") + " AFTER UPDATE" + on + journaling + " AND (" + changed +
            ") BEGIN\n" + oldRow + newRow + "END");
    for (const char* op : {"INSERT", "DELETE", "UPDATE"})
      db.Exec("CREATE TEMP TRIGGER " + Quote("UndoStop" + s.table + "_" + op) + " AFTER " + op + on + unknown +
              " BEGIN\n" + clear + "END");
  }
  for (const SumTable& t : kSumTables) {
    if (!HasMainTable(db, t.table)) continue;
    db.Exec("CREATE TEMP TRIGGER " + Quote(Journal(t.table) + "_ins") + " AFTER INSERT ON main." + t.table +
            journaling + " BEGIN\nINSERT OR IGNORE INTO UndoSumKeys (WriteNo,Daily,Kamokuid,Hizuke) VALUES (" + kNow +
            "," + std::to_string(t.daily) + ",NEW.Kamokuid,NEW." + t.key + ");\nEND");
  }
}

// Makes what is missing; reset empties the journal.
void Ensure(CashBookDb& db, bool reset) {
  const std::vector<TableShape> shapes = Shapes(db);
  if (!reset && JournalTablesFit(db, shapes)) {
    // Only the connection's own schema changes: the file is not written, nor
    // its write lock taken (a cash book that cannot be written still opens).
    MakeTriggers(db, shapes);
    return;
  }
  Transaction tx(db);
  if (!JournalTablesFit(db, shapes)) MakeJournalTables(db, shapes);
  else if (reset) for (const std::string& s : ClearStatements(shapes)) db.Exec(s);
  MakeTriggers(db, shapes);
  tx.Commit();
}

// The triggers may have gone with a table made anew (the sums rebuilt, a column
// dropped) or been set aside: made again before the journal is used.
void EnsureTriggers(CashBookDb& db) {
  const bool hasNow =
      db.QueryInt("SELECT COUNT(*) FROM sqlite_temp_master WHERE type='table' AND name='UndoNow'").value_or(0) > 0;
  if (hasNow && TriggerCount(db) == ExpectedTriggerCount(db)) return;
  // A connection that had them may have written rows while they were away: those
  // are not in the journal. A new connection finds the journal as others left it.
  Ensure(db, hasNow);
}

void SetNow(CashBookDb& db, std::int64_t value) { db.Exec("UPDATE temp.UndoNow SET Current=?1", {value}); }

std::int64_t Now(CashBookDb& db) { return db.QueryInt("SELECT Current FROM temp.UndoNow").value_or(0); }

bool HasRows(CashBookDb& db, std::int64_t writeNo) {
  for (const TableShape& s : Shapes(db))
    if (db.QueryInt("SELECT 1 FROM " + Quote(Journal(s.table)) + " WHERE WriteNo=?1 LIMIT 1", {writeNo})) return true;
  return false;
}

// Removes the writes chosen by `where` (on UndoWrite, ?1 bound to arg) and their rows.
void DropWrites(CashBookDb& db, const std::string& where, const SqlArgs& args) {
  const std::string chosen = "WriteNo IN (SELECT WriteNo FROM UndoWrite WHERE " + where + ")";
  for (const TableShape& s : Shapes(db)) db.Exec("DELETE FROM " + Quote(Journal(s.table)) + " WHERE " + chosen, args);
  db.Exec("DELETE FROM UndoSequence WHERE " + chosen, args);
  db.Exec("DELETE FROM UndoSumKeys WHERE " + chosen, args);
  db.Exec("DELETE FROM UndoWrite WHERE " + where, args);
}

const char* const kSequenceNames = "('SiwakeTable','KamokuTable','GroupTable','MemoTable')";

bool HasSequence(CashBookDb& db) { return HasMainTable(db, "sqlite_sequence"); }

std::optional<UndoStep> ReadStep(CashBookDb& db, bool undone) {
  Statement st = db.Prepare(undone ? "SELECT WriteNo,Kind,Detail,Kensu FROM UndoWrite WHERE Undone=1 ORDER BY WriteNo LIMIT 1"
                                   : "SELECT WriteNo,Kind,Detail,Kensu FROM UndoWrite WHERE Undone=0 ORDER BY WriteNo DESC LIMIT 1");
  if (!st.Step()) return std::nullopt;
  UndoStep s;
  s.writeNo = st.Int(0);
  s.kind = static_cast<WriteKind>(st.Int(1));
  s.detail = static_cast<int>(st.Int(2));
  s.count = static_cast<int>(st.Int(3));
  st.Reset();
  return s;
}

bool JournalExists(CashBookDb& db) { return HasMainTable(db, "UndoWrite"); }

// Puts back the rows of write w as they were before it (after == false) or after it.
void ApplyImages(CashBookDb& db, std::int64_t w, bool after) {
  for (const TableShape& s : Shapes(db)) {
    const std::string j = Quote(Journal(s.table));
    const std::string key = Quote(s.key);
    const std::string cols = Joined(s.columns, "");
    db.Exec("DELETE FROM main." + Quote(s.table) + " WHERE " + key + " IN (SELECT " + key + " FROM " + j +
                " WHERE WriteNo=?1)",
            {w});
    // A row's first image tells how it was before the write, its last how the
    // write left it; an image of the other kind there means no row.
    db.Exec("INSERT INTO main." + Quote(s.table) + " (" + cols + ") SELECT " + Joined(s.columns, "j.") + " FROM " + j +
                " AS j WHERE j.WriteNo=?1 AND j.Img=?2 AND j.Seq=(SELECT " + (after ? "MAX" : "MIN") +
                "(i.Seq) FROM " + j + " AS i WHERE i.WriteNo=?1 AND i." + key + "=j." + key + ")",
            {w, after ? 1 : 0});
  }
  if (!after) {
    // Sum rows the write made are empty again: gone, as before it.
    struct Key {
      int daily;
      std::int64_t item, at;
    };
    std::vector<Key> keys;
    {
      Statement st = db.Prepare("SELECT Daily,Kamokuid,Hizuke FROM UndoSumKeys WHERE WriteNo=?1");
      st.Bind({w});
      while (st.Step()) keys.push_back({static_cast<int>(st.Int(0)), st.Int(1), st.Int(2)});
    }
    for (const Key& k : keys) {
      if (k.daily)
        db.Exec("DELETE FROM main.HiSyukeiTable WHERE Kamokuid=?1 AND Hizuke=?2 AND KariSum=0 AND KasiSum=0 AND Kensu=0",
                {k.item, k.at});
      else
        db.Exec("DELETE FROM main.TukiSyukeiTable WHERE Kamokuid=?1 AND Nengetu=?2 AND KariSum=0 AND KasiSum=0",
                {k.item, k.at});
    }
  }
  // The counters last: restoring rows with their ids may have raised them.
  if (HasSequence(db)) {
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> seqs;
    {
      Statement st = db.Prepare(std::string("SELECT Name,") + (after ? "After" : "Before") +
                                " FROM UndoSequence WHERE WriteNo=?1");
      st.Bind({w});
      while (st.Step()) seqs.emplace_back(st.Text(0), st.NullableInt(1));
    }
    for (const auto& [name, value] : seqs) {
      if (!value) {
        db.Exec("DELETE FROM main.sqlite_sequence WHERE name=?1", {name});
        continue;
      }
      db.Exec("UPDATE main.sqlite_sequence SET seq=?2 WHERE name=?1", {name, *value});
      if (db.Changes() == 0) db.Exec("INSERT INTO main.sqlite_sequence (name,seq) VALUES (?1,?2)", {name, *value});
    }
  }
}

std::optional<UndoStep> Apply(CashBookDb& db, bool redo) {
  if (!JournalExists(db)) return std::nullopt;
  EnsureTriggers(db);
  Transaction tx(db);
  std::optional<UndoStep> step = ReadStep(db, redo);
  if (!step) return std::nullopt;
  SetNow(db, -1);
  ApplyImages(db, step->writeNo, redo);
  db.Exec("UPDATE UndoWrite SET Undone=?2 WHERE WriteNo=?1", {step->writeNo, redo ? 0 : 1});
  SetNow(db, 0);
  tx.Commit();
  return step;
}

}  // namespace

void EnsureUndoJournal(CashBookDb& db, bool reset) { Ensure(db, reset); }

JournaledWrite::JournaledWrite(CashBookDb& db, WriteKind kind, int detail) : db_(db) {
  EnsureTriggers(db_);
  tx_.emplace(db_);
  const std::int64_t now = Now(db_);
  if (now != 0) return;  // inside another write, or a pass with the journal aside
  owner_ = true;
  writeNo_ = db_.QueryInt("SELECT IFNULL(MAX(WriteNo),0)+1 FROM UndoWrite").value_or(1);
  db_.Exec("INSERT INTO UndoWrite (WriteNo,Kind,Detail,Kensu,Undone) VALUES (?1,?2,?3,0,0)",
           {writeNo_, static_cast<int>(kind), detail});
  if (HasSequence(db_))
    db_.Exec(std::string("INSERT INTO UndoSequence (WriteNo,Name,Before) SELECT ?1, name, seq FROM main.sqlite_sequence "
                         "WHERE name IN ") + kSequenceNames,
             {writeNo_});
  SetNow(db_, writeNo_);
}

JournaledWrite::~JournaledWrite() = default;

void JournaledWrite::Commit() {
  if (!tx_) return;
  if (owner_) {
    if (!HasRows(db_, writeNo_)) {
      // Nothing changed: no step, and whatever can be redone still can.
      DropWrites(db_, "WriteNo=?1", {writeNo_});
    } else {
      db_.Exec("UPDATE UndoWrite SET Kensu=?2 WHERE WriteNo=?1", {writeNo_, count_});
      if (HasSequence(db_)) {
        db_.Exec(std::string("INSERT OR IGNORE INTO UndoSequence (WriteNo,Name,Before) SELECT ?1, name, NULL FROM "
                             "main.sqlite_sequence WHERE name IN ") + kSequenceNames,
                 {writeNo_});
        db_.Exec("UPDATE UndoSequence SET After=(SELECT seq FROM main.sqlite_sequence WHERE name=UndoSequence.Name) "
                 "WHERE WriteNo=?1",
                 {writeNo_});
      }
      if (db_.QueryInt("SELECT 1 FROM UndoWrite WHERE Undone=1 LIMIT 1")) DropWrites(db_, "Undone=1", {});
      const std::optional<std::int64_t> oldest = db_.QueryInt(
          "SELECT WriteNo FROM UndoWrite ORDER BY WriteNo DESC LIMIT 1 OFFSET ?1", {kUndoWrites});
      if (oldest) DropWrites(db_, "WriteNo<=?1", {*oldest});
    }
    SetNow(db_, 0);
  }
  tx_->Commit();
  tx_.reset();
}

std::optional<UndoStep> NextUndo(CashBookDb& db) {
  if (!JournalExists(db)) return std::nullopt;
  return ReadStep(db, false);
}

std::optional<UndoStep> NextRedo(CashBookDb& db) {
  if (!JournalExists(db)) return std::nullopt;
  return ReadStep(db, true);
}

std::optional<UndoStep> UndoLastWrite(CashBookDb& db) { return Apply(db, false); }

std::optional<UndoStep> RedoWrite(CashBookDb& db) { return Apply(db, true); }

void ClearUndoJournal(CashBookDb& db) {
  if (!JournalExists(db)) return;
  const std::vector<TableShape> shapes = Shapes(db);
  // An empty journal is left as it is: a restore's copy stays untouched.
  if (JournalTablesFit(db, shapes) && !db.QueryInt("SELECT 1 FROM UndoWrite LIMIT 1")) return;
  Transaction tx(db);
  if (!JournalTablesFit(db, shapes)) MakeJournalTables(db, shapes);
  else for (const std::string& s : ClearStatements(shapes)) db.Exec(s);
  tx.Commit();
}

void SetUndoJournalAside(CashBookDb& db) {
  ClearUndoJournal(db);
  DropTriggers(db);
}

}  // namespace sf
