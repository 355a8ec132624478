// Statements, transactions and the shared operations on a cash book; the
// helpers the unit's parts share (db_internal.h).

#include "storage/DbisamDb_K.h"
#include "storage/db_internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "storage/settings.h"


namespace sf {
namespace db_detail {

// Builds the opening words of the messages below, so each one names the cash book it concerns.
std::string CashBookLabel(std::string_view name) {
  return "出納帳「" + std::string(name) + "」";
}

// What the user is told about a result code; the engine's own text otherwise.
std::string ReasonText(int rc, sqlite3* db) {
  // The low byte is the primary result code, so extended codes fall into their family: 266, a
  // failed read, is 10 + 256 and lands on SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
      return "データベースのファイルではないか、テーブルパスワードが違います";
    case SQLITE_CORRUPT:
      return "ファイルが壊れています";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "ほかのプログラムが使用中です";
    case SQLITE_FULL:
      return "ディスクがいっぱいです";
    case SQLITE_CANTOPEN:
      return "ファイルを開けません";
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return "ファイルに書き込めません";
    case SQLITE_IOERR:
      return "ファイルの読み書きに失敗しました";
    default:
      break;
  }
  // sqlite3_errmsg describes the connection's latest call, so this has to run before any other
  // work on db replaces the text.
  if (db) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

[[noreturn]] void Fail(const CashBookConnection& c, int rc, std::string_view what) {
  // The opening checked the key and the first page: a page that fails now is
  // damage inside the file, whatever the statement was.
  const int primary = rc & 0xff;
  // SQLITE_NOTADB means damage here, but possibly a wrong password in FailOpen. That is why this
  // test comes before ReasonText, whose wording fits the opening only.
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    throw StorageError("出納ファイル「" + c.name + "」の一部が壊れています。バックアップがあれば復元してください", rc);
  throw StorageError(CashBookLabel(c.name) + std::string(what) + ": " + ReasonText(rc, c.db), rc);
}

[[noreturn]] void FailOpen(std::string_view name, int rc, sqlite3* db) {
  throw StorageError(CashBookLabel(name) + "を開けません: " + ReasonText(rc, db), rc);
}

// SQLite passes the number of earlier calls for the same lock. With retries 300 and waitMs 40, for
// example, the waiting adds up to about 12 seconds; returning 0 then lets the statement fail with
// SQLITE_BUSY.
int BusyHandler(void* arg, int count) {
  auto* wait = static_cast<LockWait*>(arg);
  if (count >= wait->retries) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(wait->waitMs));
  return 1;
}

std::string QuoteIdentifier(std::string_view name) {
  // An inner quote is doubled, so a"b becomes "a""b" and the name cannot end early inside the
  // statement.
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// SQLite cannot bind a table or column name as a parameter, so names are joined into the SQL text;
// callers check them here first.
void RequireIdentifier(const std::string& cashBook, std::string_view name) {
  if (!IsPlainIdentifier(name))
    throw StorageError(CashBookLabel(cashBook) + ": 名前「" + std::string(name) +
                       "」は表や項目の名前に使えません");
}

// Only A to Z are folded, the same rule as SQLite's NOCASE. Bytes of Japanese UTF-8 text are
// compared as they stand.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool HasSchemaObject(CashBookDb& db, std::string_view type, std::string_view name) {
  // sqlite_master lists the main database only, so a temporary table made by MakeTempTable is not
  // found here.
  return db
      .QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE type=?1 AND name=?2 COLLATE NOCASE",
                {type, name})
      .value_or(0) > 0;
}

}  // namespace db_detail

using namespace db_detail;

// ---------------------------------------------------------------------------
// Statement

Statement::Statement(CashBookConnection* conn, sqlite3_stmt* stmt, std::string sql, bool cached)
    : conn_(conn), stmt_(stmt), sql_(std::move(sql)), cached_(cached) {}

Statement::Statement(Statement&& o) noexcept
    : conn_(o.conn_), stmt_(o.stmt_), sql_(std::move(o.sql_)), cached_(o.cached_) {
  // The moved-from object keeps no handle, so its destructor's Release does nothing and the handle
  // has one owner.
  o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // The old handle goes back first, while conn_ and sql_ still describe it; after the
    // assignments below it would be filed under the wrong text.
    Release();
    conn_ = o.conn_;
    stmt_ = o.stmt_;
    sql_ = std::move(o.sql_);
    cached_ = o.cached_;
    o.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { Release(); }

void Statement::Release() noexcept {
  if (!stmt_) return;
  // The limit counts the idle handles of all SQL texts together. Release dereferences conn_, so a
  // Statement must be gone before its connection is destroyed.
  if (cached_ && conn_->idleCount < kMaxIdleStatements) {
    // Resetting ends the statement's read, which an idle handle must not keep open, and clearing
    // drops the old values so the next user starts with NULL parameters.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    try {
      conn_->idle[sql_].push_back(stmt_);
      ++conn_->idleCount;
    } catch (...) {
      // Without memory for the idle list the handle is closed instead, as Release must not throw
      // from a destructor.
      sqlite3_finalize(stmt_);
    }
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
}

void Statement::Check(int rc) const {
  if (rc != SQLITE_OK) Fail(*conn_, rc, "の処理に失敗しました");
}

Statement& Statement::Bind(const SqlArgs& args) {
  // SQLite refuses to bind to a statement that has been stepped and not reset. Clearing as well
  // means that parameters without an argument are NULL, not values of the previous run.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  int count = sqlite3_bind_parameter_count(stmt_);
  // Too few arguments are accepted, too many are refused. SQL parameters count from 1, the
  // arguments from 0.
  if (static_cast<int>(args.size()) > count)
    throw StorageError(CashBookLabel(conn_->name) + "の処理に失敗しました: 引数が多すぎます");
  for (size_t i = 0; i < args.size(); ++i) {
    int pos = static_cast<int>(i) + 1;
    const auto& v = args[i].Value();
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::int64_t>(v)) {
      rc = sqlite3_bind_int64(stmt_, pos, std::get<std::int64_t>(v));
    } else if (std::holds_alternative<std::string>(v)) {
      const std::string& s = std::get<std::string>(v);
      // SQLITE_TRANSIENT makes SQLite copy the text, since args may be a temporary that is gone
      // before Step. An empty string is bound as empty text, not as NULL.
      rc = sqlite3_bind_text(stmt_, pos, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(stmt_, pos);
    }
    Check(rc);
  }
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The reset releases what the failed statement held. It leaves the same error on the connection,
  // so Fail can still report it.
  sqlite3_reset(stmt_);
  Fail(*conn_, rc, "の処理に失敗しました");
}

void Statement::Run() {
  // Rows are read and dropped, so a statement that returns some still runs to its end.
  while (Step()) {
  }
}

void Statement::Reset() { sqlite3_reset(stmt_); }

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int col) const {
  const char* n = sqlite3_column_name(stmt_, col);
  return n ? n : "";
}

// The first match wins when a select returns the same name twice; -1 means no such column.
int Statement::ColumnIndex(std::string_view name) const {
  int n = ColumnCount();
  for (int i = 0; i < n; ++i)
    if (EqualsNoCase(ColumnName(i), name)) return i;
  return -1;
}

bool Statement::IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

// SQL NULL reads as 0 here and as an empty string in Text; NullableInt and NullableText keep the
// difference.
std::int64_t Statement::Int(int col) const { return sqlite3_column_int64(stmt_, col); }

std::optional<std::int64_t> Statement::NullableInt(int col) const {
  if (IsNull(col)) return std::nullopt;
  return sqlite3_column_int64(stmt_, col);
}

std::string Statement::Text(int col) const {
  // The order matters: sqlite3_column_text may convert the value, and sqlite3_column_bytes then
  // gives the length of the converted text. Using that length keeps any zero bytes inside it.
  const unsigned char* t = sqlite3_column_text(stmt_, col);
  if (!t) return {};
  return std::string(reinterpret_cast<const char*>(t),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::optional<std::string> Statement::NullableText(int col) const {
  if (IsNull(col)) return std::nullopt;
  return Text(col);
}

// ---------------------------------------------------------------------------
// CashBookDb

CashBookDb::CashBookDb(std::unique_ptr<CashBookConnection> conn) : conn_(std::move(conn)) {}
// A move hands over only the unique_ptr. The connection stays at its address, so the raw pointers
// held by live Statements remain valid.
CashBookDb::CashBookDb(CashBookDb&&) noexcept = default;
CashBookDb& CashBookDb::operator=(CashBookDb&&) noexcept = default;
CashBookDb::~CashBookDb() = default;

const std::string& CashBookDb::Name() const { return conn_->name; }
const std::filesystem::path& CashBookDb::Folder() const { return conn_->folder; }
std::filesystem::path CashBookDb::File() const { return conn_->folder / kCashBookFileName; }
int CashBookDb::RecordedVersionBeforeOpening() const { return conn_->recordedVersion; }
void CashBookDb::SetRecordedVersion(int v) { conn_->recordedVersion = v; }
sqlite3* CashBookDb::Handle() const { return conn_->db; }
std::int64_t CashBookDb::LastInsertId() const { return sqlite3_last_insert_rowid(conn_->db); }
// Rows changed by triggers are not counted. It has to be read directly after the statement it
// concerns.
int CashBookDb::Changes() const { return sqlite3_changes(conn_->db); }
// SQLite switches autocommit off from BEGIN or an outermost SAVEPOINT until the transaction ends,
// including an end forced by an error.
bool CashBookDb::InTransaction() const { return sqlite3_get_autocommit(conn_->db) == 0; }

void CashBookDb::SetLockWait(LockWait wait) { conn_->lockWait = wait; }

Statement CashBookDb::Prepare(std::string_view sql, bool cached) {
  std::string text(sql);
  if (cached) {
    // The handle leaves the idle list while in use, so a second Prepare of the same text, even
    // inside a loop over the first, gets a handle of its own. Release puts both back.
    auto it = conn_->idle.find(text);
    if (it != conn_->idle.end() && !it->second.empty()) {
      sqlite3_stmt* s = it->second.back();
      it->second.pop_back();
      --conn_->idleCount;
      return Statement(conn_.get(), s, std::move(text), true);
    }
  }
  sqlite3_stmt* s = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(conn_->db, text.c_str(), static_cast<int>(text.size()), &s, &tail);
  if (rc != SQLITE_OK) Fail(*conn_, rc, "の処理に失敗しました");
  // SQLite reports success without a statement for text that is blank or only a comment.
  if (!s) throw StorageError(CashBookLabel(conn_->name) + "の処理に失敗しました: 空の命令です");
  // One statement at a time: trailing text would silently not run.
  if (tail) {
    // "SELECT 1; " passes, "SELECT 1; SELECT 2" does not. No Statement owns the handle yet, so it
    // is finalized by hand before the throw.
    std::string_view rest(tail);
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
      sqlite3_finalize(s);
      throw StorageError(CashBookLabel(conn_->name) + "の処理に失敗しました: 命令は一つずつ実行します");
    }
  }
  return Statement(conn_.get(), s, std::move(text), cached);
}

void CashBookDb::Exec(std::string_view sql, const SqlArgs& args) {
  Statement st = Prepare(sql);
  st.Bind(args);
  st.Run();
}

std::optional<std::int64_t> CashBookDb::QueryInt(std::string_view sql, const SqlArgs& args) {
  Statement st = Prepare(sql);
  st.Bind(args);
  // No row and a NULL in the first column both give nullopt; callers that need a number add
  // value_or.
  if (!st.Step()) return std::nullopt;
  auto v = st.NullableInt(0);
  st.Reset();
  return v;
}

std::optional<std::string> CashBookDb::QueryText(std::string_view sql, const SqlArgs& args) {
  Statement st = Prepare(sql);
  st.Bind(args);
  if (!st.Step()) return std::nullopt;
  auto v = st.NullableText(0);
  st.Reset();
  return v;
}

// ---------------------------------------------------------------------------
// Transaction

Transaction::Transaction(CashBookDb& db) : db_(db) {
  // Within an open transaction a savepoint is used, because SQLite does not nest BEGIN. The depth
  // makes the names differ: sf_sp1, then sf_sp2 inside it.
  if (db_.InTransaction()) {
    savepoint_ = "sf_sp" + std::to_string(++db_.conn_->savepointDepth);
    db_.Exec("SAVEPOINT " + savepoint_);
  } else {
    // Take the write lock now, so a busy file is waited for before any work.
    db_.Exec("BEGIN IMMEDIATE");
  }
}

Transaction::~Transaction() {
  if (done_) return;
  // A throwing destructor would end the program when another exception is already on its way, so a
  // failed rollback is swallowed.
  try {
    Rollback();
  } catch (...) {
  }
}

void Transaction::Commit() {
  if (done_) return;
  if (savepoint_.empty()) {
    db_.Exec("COMMIT");
  } else {
    // Releasing an inner savepoint only joins its changes to the enclosing transaction; that one
    // still decides whether they are kept.
    db_.Exec("RELEASE " + savepoint_);
    --db_.conn_->savepointDepth;
  }
  // Set only after success, so when COMMIT throws, the destructor still rolls back.
  done_ = true;
}

void Transaction::Rollback() {
  if (done_) return;
  // Set before the work, so a rollback that throws is not tried again by the destructor.
  done_ = true;
  if (savepoint_.empty()) {
    // An error may already have ended the transaction.
    if (db_.InTransaction()) db_.Exec("ROLLBACK");
  } else {
    --db_.conn_->savepointDepth;
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
    db_.Exec("ROLLBACK TO " + savepoint_);
    db_.Exec("RELEASE " + savepoint_);
  }
}

// ---------------------------------------------------------------------------
// Shared statements

bool IsPlainIdentifier(std::string_view name) {
  // Letters are ASCII only and a digit may not come first: Kariid2 passes, 2Kari and an empty name
  // do not.
  if (name.empty() || name.size() > 64) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string SqliteColumnType(std::string_view type) {
  // Letter case and outer blanks do not count: " varchar(40) " becomes VARCHAR(40) and gives TEXT.
  // An unknown type gives an empty string, which AddFieldIfMissing refuses.
  std::string t = Upper(type);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  if (t == "SMALLINT" || t == "INTEGER" || t == "LARGEINT" || t == "INT" || t == "WORD" ||
      t == "BOOLEAN" || t == "BOOL")
    return "INTEGER";
  // Prefixes are compared here because a length may follow the type name.
  if (t == "MEMO" || t == "TEXT" || t.rfind("CHARACTER", 0) == 0 || t.rfind("VARCHAR", 0) == 0 ||
      t.rfind("CHAR(", 0) == 0 || t == "CHAR")
    return "TEXT";
  if (t == "FLOAT" || t == "REAL" || t == "DOUBLE" || t == "MONEY") return "REAL";
  if (t == "BLOB") return "BLOB";
  return {};
}

void ExecSql(CashBookDb& db, std::string_view sql, const SqlArgs& args) { db.Exec(sql, args); }

std::int64_t CountRows(CashBookDb& db, std::string_view select, const SqlArgs& args) {
  // The select becomes a subquery, so it must not end with a semicolon.
  return db.QueryInt("SELECT COUNT(*) FROM (" + std::string(select) + ")", args).value_or(0);
}

std::int64_t MaxFieldValue(CashBookDb& db, std::string_view select, std::string_view field,
                           const SqlArgs& args) {
  RequireIdentifier(db.Name(), field);
  // The first row of a descending sort holds the largest value, so select must not bring its own
  // ORDER BY. NULL sorts last here; no rows, or only NULLs, give 0.
  Statement st = db.Prepare(std::string(select) + " ORDER BY " + std::string(field) + " DESC");
  st.Bind(args);
  if (!st.Step()) return 0;
  int col = st.ColumnIndex(field);
  if (col < 0) col = 0;
  std::int64_t v = st.Int(col);
  st.Reset();
  return v;
}

bool HasTable(CashBookDb& db, std::string_view table) {
  return HasSchemaObject(db, "table", table);
}

bool HasField(CashBookDb& db, std::string_view table, std::string_view field) {
  // An unknown table yields no rows, so the answer is false, not an error. Column 1 of table_info
  // is the field's name.
  Statement st = db.Prepare("PRAGMA table_info(" + QuoteIdentifier(table) + ")", false);
  while (st.Step())
    if (EqualsNoCase(st.Text(1), field)) return true;
  return false;
}

void AddFieldIfMissing(CashBookDb& db, std::string_view table, std::string_view field,
                       std::string_view type) {
  RequireIdentifier(db.Name(), table);
  RequireIdentifier(db.Name(), field);
  std::string sqlType = SqliteColumnType(type);
  // The type is checked before the field is looked up, so a bad type is refused even when the
  // field is already there.
  if (sqlType.empty())
    throw StorageError(CashBookLabel(db.Name()) + ": 型「" + std::string(type) + "」は使えません");
  if (HasField(db, table, field)) return;
  db.Exec("ALTER TABLE " + QuoteIdentifier(table) + " ADD " + QuoteIdentifier(field) + " " + sqlType);
}

void DropField(CashBookDb& db, std::string_view tableName, std::string_view field) {
  std::string table(tableName);
  RequireIdentifier(db.Name(), table);
  RequireIdentifier(db.Name(), field);
  // A missing field is no error, so the call can be repeated. Otherwise the table is rebuilt: a
  // new one without the field is created and filled, the old one dropped, and the new one takes
  // its name.
  if (!HasField(db, table, field)) return;

  struct Column {
    std::string name, type, def;
    bool notNull;
    // Position within the primary key, counted from 1; 0 for a field outside it.
    int pk;
  };
  std::vector<Column> columns;
  {
    Statement st = db.Prepare("PRAGMA table_info(" + QuoteIdentifier(table) + ")", false);
    while (st.Step())
      columns.push_back({st.Text(1), st.Text(2), st.NullableText(4).value_or(""),
                         st.Int(3) != 0, static_cast<int>(st.Int(5))});
  }
  std::string createSql = db.QueryText("SELECT sql FROM sqlite_master WHERE type='table' AND name=?1",
                                       {table})
                              .value_or("");
  // table_info does not tell whether the key is AUTOINCREMENT, so the stored CREATE text is
  // searched.
  bool autoinc = Upper(createSql).find("AUTOINCREMENT") != std::string::npos;
  // Indexes (not automatic ones) and triggers go with the old table; put back
  // the ones that do not use the dropped field.
  std::vector<std::string> recreate;
  {
    Statement st = db.Prepare(
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name=?1 AND type IN ('index','trigger') "
        "AND sql IS NOT NULL",
        false);
    st.Bind({table});
    std::vector<std::pair<std::string, std::string>> objs;
    while (st.Step()) objs.emplace_back(st.Text(0) + ":" + st.Text(1), st.Text(2));
    for (auto& [key, sql] : objs) {
      if (key.rfind("index:", 0) == 0) {
        std::string ixName = key.substr(6);
        bool uses = false;
        Statement info = db.Prepare("PRAGMA index_info(" + QuoteIdentifier(ixName) + ")", false);
        // One use of the field among several indexed ones is enough to leave the index out, since
        // its CREATE text would name a field that is gone.
        while (info.Step())
          if (EqualsNoCase(info.Text(2), field)) uses = true;
        if (uses) continue;
      }
      recreate.push_back(sql);
    }
  }
  std::vector<std::string> pkCols;
  std::vector<std::pair<int, std::string>> pkOrder;
  for (const Column& c : columns)
    if (c.pk > 0 && !EqualsNoCase(c.name, field)) pkOrder.emplace_back(c.pk, c.name);
  // Sorting by position keeps the key's own order, which may differ from that of the fields: a key
  // (b, a) stays (b, a).
  std::sort(pkOrder.begin(), pkOrder.end());
  for (auto& p : pkOrder) pkCols.push_back(p.second);

  std::string tmp = table + "_sf_rebuild";
  std::string defs, names;
  for (const Column& c : columns) {
    if (EqualsNoCase(c.name, field)) continue;
    if (!defs.empty()) {
      defs += ",";
      names += ",";
    }
    // The same list names the target fields and the selected ones in the copy below, so each value
    // lands in its own field.
    names += QuoteIdentifier(c.name);
    defs += QuoteIdentifier(c.name) + " " + c.type;
    // A key of one field is written at the field, the only place where SQLite accepts
    // AUTOINCREMENT; a key of several fields follows as a clause of its own.
    if (pkCols.size() == 1 && EqualsNoCase(pkCols[0], c.name)) {
      defs += " PRIMARY KEY";
      if (autoinc) defs += " AUTOINCREMENT";
    }
    if (c.notNull) defs += " NOT NULL";
    if (!c.def.empty()) defs += " DEFAULT " + c.def;
  }
  if (pkCols.size() > 1) {
    defs += ", PRIMARY KEY (";
    for (size_t i = 0; i < pkCols.size(); ++i) defs += (i ? "," : "") + QuoteIdentifier(pkCols[i]);
    defs += ")";
  }
  if (names.empty())
    throw StorageError(CashBookLabel(db.Name()) + ": 最後の項目は削除できません");

  // From here a failure at any step undoes all of them, so the table is never left half rebuilt.
  Transaction tx(db);
  std::optional<std::int64_t> seq;
  // DROP TABLE also deletes the table's row in sqlite_sequence, so the last number is read
  // beforehand. The query is limited to autoinc because sqlite_sequence need not exist otherwise.
  if (autoinc)
    seq = db.QueryInt("SELECT seq FROM sqlite_sequence WHERE name=?1", {table});
  db.Exec("CREATE TABLE " + QuoteIdentifier(tmp) + " (" + defs + ")");
  db.Exec("INSERT INTO " + QuoteIdentifier(tmp) + " (" + names + ") SELECT " + names + " FROM " +
          QuoteIdentifier(table));
  db.Exec("DROP TABLE " + QuoteIdentifier(table));
  db.Exec("ALTER TABLE " + QuoteIdentifier(tmp) + " RENAME TO " + QuoteIdentifier(table));
  if (seq) {
    // If ids reached 120 but the highest remaining row is 100, the copy set seq to 100; MAX(100,
    // 120) restores 120 and the next id is 121, not 101. Without a row to update, one is inserted.
    db.Exec("UPDATE sqlite_sequence SET seq=MAX(seq, ?2) WHERE name=?1", {table, *seq});
    if (db.Changes() == 0)
      db.Exec("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)", {table, *seq});
  }
  // The stored texts name the original table, so they can run only after the rename.
  for (const std::string& sql : recreate) db.Exec(sql);
  tx.Commit();
}

void MakeTempTable(CashBookDb& db, std::string_view name, std::string_view select,
                   const SqlArgs& args) {
  RequireIdentifier(db.Name(), name);
  // The drop names temp explicitly, so a stored table of the same name is left alone. The new
  // table belongs to this connection and hides such a stored table from unqualified names.
  std::string q = QuoteIdentifier(name);
  db.Exec("DROP TABLE IF EXISTS temp." + q);
  db.Exec("CREATE TEMP TABLE " + q + " AS " + std::string(select), args);
}

}  // namespace sf
