#include "storage/DbisamDb_K.h"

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

// ---------------------------------------------------------------------------
// Connection

struct CashBookConnection {
  sqlite3* db = nullptr;
  std::string name;
  std::filesystem::path folder;
  int recordedVersion = 0;
  LockWait lockWait;
  int savepointDepth = 0;
  // Idle compiled statements by SQL text.
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle;
  size_t idleCount = 0;

  ~CashBookConnection() {
    for (auto& [sql, list] : idle)
      for (sqlite3_stmt* s : list) sqlite3_finalize(s);
    if (db) sqlite3_close_v2(db);
  }
};

namespace {

constexpr size_t kMaxIdleStatements = 128;

std::string CashBookLabel(std::string_view name) {
  return "出納帳「" + std::string(name) + "」";
}

// What the user is told about a result code; the engine's own text otherwise.
std::string ReasonText(int rc, sqlite3* db) {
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
  if (db) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

[[noreturn]] void Fail(const CashBookConnection& c, int rc, std::string_view what) {
  // The opening checked the key and the first page: a page that fails now is
  // damage inside the file, whatever the statement was.
  const int primary = rc & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    throw StorageError("出納ファイル「" + c.name + "」の一部が壊れています。バックアップがあれば復元してください", rc);
  throw StorageError(CashBookLabel(c.name) + std::string(what) + ": " + ReasonText(rc, c.db), rc);
}

[[noreturn]] void FailOpen(std::string_view name, int rc, sqlite3* db) {
  throw StorageError(CashBookLabel(name) + "を開けません: " + ReasonText(rc, db), rc);
}

int BusyHandler(void* arg, int count) {
  auto* wait = static_cast<LockWait*>(arg);
  if (count >= wait->retries) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(wait->waitMs));
  return 1;
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void RequireIdentifier(const std::string& cashBook, std::string_view name) {
  if (!IsPlainIdentifier(name))
    throw StorageError(CashBookLabel(cashBook) + ": 名前「" + std::string(name) +
                       "」は表や項目の名前に使えません");
}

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

}  // namespace

// ---------------------------------------------------------------------------
// Statement

Statement::Statement(CashBookConnection* conn, sqlite3_stmt* stmt, std::string sql, bool cached)
    : conn_(conn), stmt_(stmt), sql_(std::move(sql)), cached_(cached) {}

Statement::Statement(Statement&& o) noexcept
    : conn_(o.conn_), stmt_(o.stmt_), sql_(std::move(o.sql_)), cached_(o.cached_) {
  o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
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
  if (cached_ && conn_->idleCount < kMaxIdleStatements) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    try {
      conn_->idle[sql_].push_back(stmt_);
      ++conn_->idleCount;
    } catch (...) {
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
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  int count = sqlite3_bind_parameter_count(stmt_);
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
  sqlite3_reset(stmt_);
  Fail(*conn_, rc, "の処理に失敗しました");
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() { sqlite3_reset(stmt_); }

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int col) const {
  const char* n = sqlite3_column_name(stmt_, col);
  return n ? n : "";
}

int Statement::ColumnIndex(std::string_view name) const {
  int n = ColumnCount();
  for (int i = 0; i < n; ++i)
    if (EqualsNoCase(ColumnName(i), name)) return i;
  return -1;
}

bool Statement::IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::int64_t Statement::Int(int col) const { return sqlite3_column_int64(stmt_, col); }

std::optional<std::int64_t> Statement::NullableInt(int col) const {
  if (IsNull(col)) return std::nullopt;
  return sqlite3_column_int64(stmt_, col);
}

std::string Statement::Text(int col) const {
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
int CashBookDb::Changes() const { return sqlite3_changes(conn_->db); }
bool CashBookDb::InTransaction() const { return sqlite3_get_autocommit(conn_->db) == 0; }

void CashBookDb::SetLockWait(LockWait wait) { conn_->lockWait = wait; }

Statement CashBookDb::Prepare(std::string_view sql, bool cached) {
  std::string text(sql);
  if (cached) {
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
  if (!s) throw StorageError(CashBookLabel(conn_->name) + "の処理に失敗しました: 空の命令です");
  // One statement at a time: trailing text would silently not run.
  if (tail) {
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
    db_.Exec("RELEASE " + savepoint_);
    --db_.conn_->savepointDepth;
  }
  done_ = true;
}

void Transaction::Rollback() {
  if (done_) return;
  done_ = true;
  if (savepoint_.empty()) {
    // An error may already have ended the transaction.
    if (db_.InTransaction()) db_.Exec("ROLLBACK");
  } else {
    --db_.conn_->savepointDepth;
    db_.Exec("ROLLBACK TO " + savepoint_);
    db_.Exec("RELEASE " + savepoint_);
  }
}

// ---------------------------------------------------------------------------
// Names and folders

std::string CashBookNameProblem(std::string_view name) {
  if (name.empty()) return "名前がありません";
  if (name == "." || name == "..") return "この名前は使えません";
  if (name.size() > 100) return "名前が長すぎます";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return "名前に制御文字があります";
    if (c == '/' || c == '\\') return "名前に「/」や「\\」は使えません";
    if (c == ',') return "名前に「,」は使えません";
    if (c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return "名前に使えない文字があります";
  }
  if (name.front() == ' ' || name.back() == ' ' || name.back() == '.')
    return "名前の前後に空白や「.」は使えません";
  std::string bad = FirstNonCp932Char(name);
  if (!bad.empty()) return "「" + bad + "」は使えない文字です";
  return {};
}

std::filesystem::path DataFolder() { return ProgramFolder() / "dat"; }

std::filesystem::path CashBookFolder(std::string_view name) {
  return DataFolder() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string TablePassword() {
  return ReadIniString(HasetIniPath(), kKeyTablePassword.section, kKeyTablePassword.key,
                       kKeyTablePassword.def);
}

// ---------------------------------------------------------------------------
// Schema

namespace {

const char* const kCreateKamoku =
    "CREATE TABLE IF NOT EXISTS \"KamokuTable\" (\"Kamokuid\" INTEGER,\"KamokuBun\" INTEGER,"
    "\"GroupNo\" INTEGER,\"KamokuName\" TEXT,\"Naiyou\" TEXT,\"KisyuKingaku\" INTEGER,"
    "\"KurikosiKingaku\" INTEGER,\"Taisyaku\" INTEGER,\"KoteiChk\" INTEGER,\"SortNo\" INTEGER,"
    "\"HyoujiChk\" INTEGER,\"Key\" TEXT, PRIMARY KEY (\"Kamokuid\"))";
const char* const kCreateSiwake =
    "CREATE TABLE IF NOT EXISTS \"SiwakeTable\" (\"id_No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    "\"Hizuke\" INTEGER,\"KariBun\" INTEGER,\"KariSub\" INTEGER,\"Kariid\" INTEGER,"
    "\"KasiBun\" INTEGER,\"KasiSub\" INTEGER,\"Kasiid\" INTEGER,\"Kingaku\" INTEGER,"
    "\"Tekiyou\" TEXT,\"Tourokubi\" INTEGER,\"Kousinbi\" INTEGER,\"KiritoriChk\" INTEGER,"
    "\"etc\" TEXT,\"nyukinflg\" INTEGER)";
const char* const kCreateMemo =
    "CREATE TABLE IF NOT EXISTS \"MemoTable\" (\"id_No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    "\"Hizuke\" INTEGER,\"titol\" TEXT,\"MemoStr\" TEXT,\"YoteiHizuke\" INTEGER)";
const char* const kCreateGroup =
    "CREATE TABLE IF NOT EXISTS \"GroupTable\" (\"id_No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    "\"KamokuBun\" INTEGER,\"Groupid\" INTEGER,\"Namae\" TEXT,\"Key\" TEXT,\"GSortNo\" INTEGER)";

struct IndexDef {
  const char* name;
  const char* table;
  const char* sql;
};
// The ledger and the balances read an item's entries by side and date; the
// reports and the split read by date.
const IndexDef kIndexes[] = {
    {"SiwakeKariHizuke", "SiwakeTable",
     "CREATE INDEX IF NOT EXISTS SiwakeKariHizuke ON SiwakeTable (Kariid, Hizuke)"},
    {"SiwakeKasiHizuke", "SiwakeTable",
     "CREATE INDEX IF NOT EXISTS SiwakeKasiHizuke ON SiwakeTable (Kasiid, Hizuke)"},
    {"SiwakeHizuke", "SiwakeTable",
     "CREATE INDEX IF NOT EXISTS SiwakeHizuke ON SiwakeTable (Hizuke)"},
    {"MemoHizuke", "MemoTable", "CREATE INDEX IF NOT EXISTS MemoHizuke ON MemoTable (Hizuke)"},
};

const char* const kTriggerNames[] = {"TukiSyukei_ins", "TukiSyukei_del", "TukiSyukei_upd"};

// One side of one entry record (NEW or OLD) added to or taken from its month and
// its day. A date that is not a number never counts (it is never before any
// date), and the credit side of an entry whose two sides are one item is left out.
std::string SummaryStep(const char* rec, bool debit, const char* sign) {
  std::string r(rec);
  std::string id = r + (debit ? ".Kariid" : ".Kasiid");
  std::string cond = id + " IS NOT NULL AND typeof(" + r + ".Hizuke) IN ('integer','real')";
  if (!debit) cond += " AND " + id + " IS NOT " + r + ".Kariid";
  std::string col = debit ? "KariSum" : "KasiSum";
  std::string out;
  struct Level {
    const char* table;
    const char* keyColumn;
    std::string key;
    bool counts;
  } levels[] = {{"TukiSyukeiTable", "Nengetu", "CAST(" + r + ".Hizuke/100 AS INTEGER)", false},
                {"HiSyukeiTable", "Hizuke", r + ".Hizuke", true}};
  for (const Level& l : levels) {
    out += std::string("INSERT OR IGNORE INTO ") + l.table + " (Kamokuid," + l.keyColumn +
           ",KariSum,KasiSum) SELECT " + id + "," + l.key + ",0,0 WHERE " + cond + ";\n";
    // The daily row also counts the entries, so a period's count needs no walk.
    const std::string count = l.counts ? std::string(",Kensu=Kensu") + sign + "1" : std::string();
    out += std::string("UPDATE ") + l.table + " SET " + col + "=" + col + sign + "IFNULL(" + r +
           ".Kingaku,0)" + count + " WHERE " + cond + " AND Kamokuid=" + id + " AND " +
           l.keyColumn + "=" + l.key + ";\n";
  }
  return out;
}

// Both sides of every entry with a date that is a number, as (id, date, debit, credit).
const char* const kEntrySides =
    "SELECT Kariid AS id, Hizuke AS d, IFNULL(Kingaku,0) AS kari, 0 AS kasi "
    "FROM SiwakeTable WHERE Kariid IS NOT NULL AND typeof(Hizuke) IN ('integer','real') "
    "UNION ALL "
    "SELECT Kasiid, Hizuke, 0, IFNULL(Kingaku,0) "
    "FROM SiwakeTable WHERE Kasiid IS NOT NULL AND typeof(Hizuke) IN ('integer','real') "
    "AND Kasiid IS NOT Kariid";

std::vector<std::string> SummarySchema() {
  std::vector<std::string> sql;
  sql.push_back(
      "CREATE TABLE TukiSyukeiTable (Kamokuid INTEGER NOT NULL, Nengetu INTEGER NOT NULL, "
      "KariSum INTEGER NOT NULL DEFAULT 0, KasiSum INTEGER NOT NULL DEFAULT 0, "
      "PRIMARY KEY (Kamokuid, Nengetu)) WITHOUT ROWID");
  sql.push_back(
      "CREATE TABLE HiSyukeiTable (Kamokuid INTEGER NOT NULL, Hizuke INTEGER NOT NULL, "
      "KariSum INTEGER NOT NULL DEFAULT 0, KasiSum INTEGER NOT NULL DEFAULT 0, "
      "Kensu INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (Kamokuid, Hizuke)) WITHOUT ROWID");
  sql.push_back("CREATE TRIGGER TukiSyukei_ins AFTER INSERT ON SiwakeTable BEGIN\n" +
                SummaryStep("NEW", true, "+") + SummaryStep("NEW", false, "+") + "END");
  sql.push_back("CREATE TRIGGER TukiSyukei_del AFTER DELETE ON SiwakeTable BEGIN\n" +
                SummaryStep("OLD", true, "-") + SummaryStep("OLD", false, "-") + "END");
  sql.push_back(
      "CREATE TRIGGER TukiSyukei_upd AFTER UPDATE OF Hizuke, Kariid, Kasiid, Kingaku ON "
      "SiwakeTable BEGIN\n" +
      SummaryStep("OLD", true, "-") + SummaryStep("OLD", false, "-") +
      SummaryStep("NEW", true, "+") + SummaryStep("NEW", false, "+") + "END");
  sql.push_back(std::string("INSERT INTO HiSyukeiTable (Kamokuid,Hizuke,KariSum,KasiSum,Kensu) "
                            "SELECT id, d, SUM(kari), SUM(kasi), COUNT(*) FROM (") +
                kEntrySides + ") GROUP BY id, d");
  sql.push_back(
      "INSERT INTO TukiSyukeiTable (Kamokuid,Nengetu,KariSum,KasiSum) "
      "SELECT Kamokuid, CAST(Hizuke/100 AS INTEGER) AS m, SUM(KariSum), SUM(KasiSum) "
      "FROM HiSyukeiTable GROUP BY Kamokuid, m");
  return sql;
}

bool HasSchemaObject(CashBookDb& db, std::string_view type, std::string_view name) {
  return db
      .QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE type=?1 AND name=?2 COLLATE NOCASE",
                {type, name})
      .value_or(0) > 0;
}

// ver.ini as the user is told of it, from the data root: "dat/家計/ver.ini".
std::string VerIniName(const std::filesystem::path& folder) {
  return "dat/" + folder.filename().string() + "/ver.ini";
}

// The version ver.ini records: a plain number of at most 9 digits. Anything else
// ("abc", "-", "10x61") and a missing file or key read as 0, the oldest version,
// so the cash book is upgraded and the version written anew. A folder in the
// file's place is refused before anything is opened: no version could be kept.
int ReadRecordedVersion(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "ver.ini";
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    throw StorageError(CashBookLabel(folder.filename().string()) + "を開けません: " +
                       VerIniName(folder) +
                       " がフォルダになっていて、データのバージョンを記録できません。"
                       "このフォルダを取り除いてください");
  const std::string v = ReadIniString(file, kKeyDataVersion.section, kKeyDataVersion.key, "");
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return 0;
  int version = 0;
  for (char c : v) version = version * 10 + (c - '0');
  return version;
}

void RecordDataVersion(const std::filesystem::path& folder) {
  try {
    WriteIniString(folder / "ver.ini", kKeyDataVersion.section, kKeyDataVersion.key,
                   std::to_string(kDataVersion));
  } catch (const std::exception&) {
    throw StorageError(CashBookLabel(folder.filename().string()) + "を開けません: " +
                       VerIniName(folder) + " にデータのバージョンを書き込めません");
  }
}

}  // namespace

bool EnsureSummary(CashBookDb& db) {
  bool complete = HasSchemaObject(db, "table", kSummaryTableName) &&
                  HasSchemaObject(db, "table", kDaySummaryTableName);
  for (const char* t : kTriggerNames) complete = complete && HasSchemaObject(db, "trigger", t);
  // A cash book of an earlier version has daily sums without the entry count.
  complete = complete && HasField(db, kDaySummaryTableName, "Kensu");
  if (complete) return false;
  Transaction tx(db);
  for (const char* t : kTriggerNames) db.Exec(std::string("DROP TRIGGER IF EXISTS ") + t);
  db.Exec("DROP TABLE IF EXISTS TukiSyukeiTable");
  db.Exec("DROP TABLE IF EXISTS HiSyukeiTable");
  for (const std::string& sql : SummarySchema()) db.Exec(sql);
  // New tables lose the planner's statistics, without which a date range over
  // all items scans every daily row instead of skipping from item to item.
  db.Exec("ANALYZE TukiSyukeiTable");
  db.Exec("ANALYZE HiSyukeiTable");
  tx.Commit();
  return true;
}

// ---------------------------------------------------------------------------
// Opening

namespace {

// Opens the file and keys it with the page size; the schema read that follows is
// the key check. A wrong key, a file that is not a database and a damaged first
// page all fail here, before anything is written. On failure *out is closed.
int OpenKeyed(const std::filesystem::path& file, int flags, const std::string& password,
              int pageSize, LockWait* wait, sqlite3** out, std::string* reason) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    rc = sqlite3_key(db, password.data(), static_cast<int>(password.size()));
  }
  if (rc == SQLITE_OK) {
    std::string pragma = "PRAGMA cipher_page_size=" + std::to_string(pageSize);
    rc = sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    sqlite3_busy_handler(db, BusyHandler, wait);
    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(probe);
      if (rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    sqlite3_finalize(probe);
  }
  if (rc != SQLITE_OK) {
    *reason = ReasonText(rc, db);
    sqlite3_close_v2(db);
    db = nullptr;
  }
  *out = db;
  return rc;
}

// New files get kCipherPageSize; a file written with SQLCipher's own default page
// size (another tool) still opens.
sqlite3* OpenCashBookFile(std::string_view name, const std::filesystem::path& file, int flags,
                          const std::string& password, LockWait* wait) {
  const int sizes[] = {kCipherPageSize, 1024};
  sqlite3* db = nullptr;
  std::string reason;
  int rc = SQLITE_OK;
  for (int size : sizes) {
    rc = OpenKeyed(file, flags, password, size, wait, &db, &reason);
    if (rc == SQLITE_OK) return db;
    if ((rc & 0xff) != SQLITE_NOTADB) break;
  }
  throw StorageError(CashBookLabel(name) + "を開けません: " + reason, rc);
}

}  // namespace

CashBookDb PrepareSession(const std::string& name, const std::string& password, bool readOnly) {
  std::string problem = CashBookNameProblem(name);
  if (!problem.empty()) throw StorageError(CashBookLabel(name) + "を開けません: " + problem);
  auto conn = std::make_unique<CashBookConnection>();
  conn->name = name;
  conn->folder = CashBookFolder(name);
  std::filesystem::path file = conn->folder / kCashBookFileName;
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  conn->db = OpenCashBookFile(name, file, flags, password, &conn->lockWait);
  // Temporary result tables live in memory, as the engine's in-memory tables did.
  char* err = nullptr;
  int rc = sqlite3_exec(conn->db, "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-32768", nullptr,
                        nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) FailOpen(name, rc, conn->db);
  return CashBookDb(std::move(conn));
}

void AddDefaultItems(CashBookDb& db) {
  if (db.QueryInt("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid<>0").value_or(0) > 0) return;
  Transaction tx(db);
  const char* insert =
      "INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,HyoujiChk,SortNo) "
      "VALUES (?1,?2,0,?3,1,0)";
  // Cash is part of every cash book: the ledger starts on it.
  db.Exec(insert, {1, 1, "現金"});
  std::filesystem::path file = RedirectedProgramFile("Hinmoku.data");
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    const char* keys[] = {"入金項目名", "出金項目名"};
    for (int i = 1; i <= 2; ++i) {
      std::string list = ReadIniString(file, "初期値", keys[i - 1], "");
      int count = FieldCount(list);
      for (int j = 1; j <= count && j <= 999; ++j) {
        std::string element = Field(list, j);
        size_t colon = element.find(':');
        std::string itemName = colon == std::string::npos ? element : element.substr(colon + 1);
        while (!itemName.empty() && itemName.front() == ' ') itemName.erase(0, 1);
        while (!itemName.empty() && itemName.back() == ' ') itemName.pop_back();
        if (itemName.empty()) continue;
        db.Exec(insert, {i * 1000 + j, i + 1, CutToBytes(itemName, 30)});
      }
    }
  }
  tx.Commit();
}

void AddDefaultGroups(CashBookDb& db) {
  Transaction tx(db);
  for (int bun = 1; bun <= 3; ++bun)
    db.Exec("INSERT INTO GroupTable (KamokuBun,Groupid,Namae) VALUES (?1,0,?2)", {bun, "登録なし"});
  tx.Commit();
}

CashBookDb OpenCashBook(const std::string& name, const std::string& password) {
  std::string problem = CashBookNameProblem(name);
  if (!problem.empty()) throw StorageError(CashBookLabel(name) + "を開けません: " + problem);
  std::filesystem::path folder = CashBookFolder(name);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder))
    throw StorageError(CashBookLabel(name) + "を開けません: フォルダを作れません");
  std::filesystem::create_directories(ProgramFolder() / "dic", ec);

  int recorded = ReadRecordedVersion(folder);
  CashBookDb db = PrepareSession(name, password);
  db.SetRecordedVersion(recorded);

  bool hasKamoku = HasTable(db, "KamokuTable");
  bool hasSiwake = HasTable(db, "SiwakeTable");
  bool hasMemo = HasTable(db, "MemoTable");
  bool hasGroup = HasTable(db, "GroupTable");
  bool hasRow0 = hasKamoku &&
                 db.QueryInt("SELECT COUNT(*) FROM KamokuTable WHERE Kamokuid=0").value_or(0) > 0;
  bool needsNyukinflg = hasSiwake && !HasField(db, "SiwakeTable", "nyukinflg");
  bool missingIndex = false;
  for (const IndexDef& ix : kIndexes)
    if (!HasSchemaObject(db, "index", ix.name)) missingIndex = true;

  if (!hasKamoku || !hasSiwake || !hasMemo || !hasGroup || !hasRow0 || needsNyukinflg ||
      missingIndex) {
    Transaction tx(db);
    if (!hasKamoku) {
      db.Exec(kCreateKamoku);
      AddDefaultItems(db);
    }
    if (!hasRow0) db.Exec("INSERT INTO KamokuTable (Kamokuid) VALUES (0)");
    if (hasSiwake) {
      if (needsNyukinflg) AddFieldIfMissing(db, "SiwakeTable", "nyukinflg", "SMALLINT");
    } else {
      db.Exec(kCreateSiwake);
    }
    if (!hasMemo) db.Exec(kCreateMemo);
    if (!hasGroup) {
      db.Exec(kCreateGroup);
      AddDefaultGroups(db);
    }
    for (const IndexDef& ix : kIndexes) db.Exec(ix.sql);
    tx.Commit();
  }
  EnsureSummary(db);
  if (recorded != kDataVersion) RecordDataVersion(folder);
  return db;
}

CashBookDb OpenCashBook(const std::string& name) { return OpenCashBook(name, TablePassword()); }

bool CashBookDataMissing(std::string_view name) {
  const std::filesystem::path folder = CashBookFolder(name);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return false;
  const std::filesystem::path file = folder / kCashBookFileName;
  if (!std::filesystem::exists(file, ec)) return true;
  // A folder in the file's place is no data either; the opening names that.
  return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0;
}

void UpgradeCashBook(CashBookDb& db) {
  if (!HasField(db, "GroupTable", "GSortNo")) {
    Transaction tx(db);
    AddFieldIfMissing(db, "GroupTable", "GSortNo", "INTEGER");
    db.Exec("UPDATE GroupTable SET GSortNo=Groupid+1");
    tx.Commit();
  }
  // Compared with what ver.ini held before this opening recorded the current
  // version, so that a cash book of an older version really is refreshed.
  if (db.RecordedVersionBeforeOpening() < kDataVersion) {
    RefreshEntrySides(db);
    if (ReadRecordedVersion(db.Folder()) != kDataVersion) RecordDataVersion(db.Folder());
    db.SetRecordedVersion(kDataVersion);
  }
}

void RefreshEntrySides(CashBookDb& db) {
  // Only entries whose copy differs are written; the sides' ids never change here,
  // so the monthly summary's triggers do not fire.
  Transaction tx(db);
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KariBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid), "
      "KariSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid) "
      "WHERE EXISTS (SELECT 1 FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid AND "
      "(KamokuBun IS NOT SiwakeTable.KariBun OR GroupNo IS NOT SiwakeTable.KariSub))");
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KasiBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid), "
      "KasiSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid) "
      "WHERE EXISTS (SELECT 1 FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid AND "
      "(KamokuBun IS NOT SiwakeTable.KasiBun OR GroupNo IS NOT SiwakeTable.KasiSub))");
  tx.Commit();
}

void RefreshEntrySides(CashBookDb& db, const std::vector<int>& items) {
  if (items.empty()) return;
  std::string list;
  SqlArgs args;
  for (size_t i = 0; i < items.size(); ++i) {
    list += (i ? ",?" : "?") + std::to_string(i + 1);
    args.emplace_back(items[i]);
  }
  Transaction tx(db);
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KariBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid), "
      "KariSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kariid) "
      "WHERE Kariid IN (" + list + ") AND EXISTS (SELECT 1 FROM KamokuTable WHERE "
      "Kamokuid=SiwakeTable.Kariid)",
      args);
  db.Exec(
      "UPDATE SiwakeTable SET "
      "KasiBun=(SELECT KamokuBun FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid), "
      "KasiSub=(SELECT GroupNo FROM KamokuTable WHERE Kamokuid=SiwakeTable.Kasiid) "
      "WHERE Kasiid IN (" + list + ") AND EXISTS (SELECT 1 FROM KamokuTable WHERE "
      "Kamokuid=SiwakeTable.Kasiid)",
      args);
  tx.Commit();
}

std::string ReadStartPassword(const std::filesystem::path& folder, const std::string& password) {
  std::string name = folder.filename().string();
  std::filesystem::path file = folder / kCashBookFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  LockWait wait;
  sqlite3* raw = OpenCashBookFile(name, file, SQLITE_OPEN_READONLY, password, &wait);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(raw, sqlite3_close_v2);
  int rc = SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type='table' AND name='KamokuTable'",
                          -1, &st, nullptr);
  if (rc != SQLITE_OK) FailOpen(name, rc, raw);
  rc = sqlite3_step(st);
  bool hasTable = rc == SQLITE_ROW;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailOpen(name, rc, raw);
  if (!hasTable) return {};
  rc = sqlite3_prepare_v2(raw, "SELECT KamokuName FROM KamokuTable WHERE Kamokuid=0", -1, &st,
                          nullptr);
  if (rc != SQLITE_OK) FailOpen(name, rc, raw);
  std::string result;
  rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (t) result.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailOpen(name, rc, raw);
  return result;
}

std::string ReadStartPassword(const std::filesystem::path& folder) {
  return ReadStartPassword(folder, TablePassword());
}

// ---------------------------------------------------------------------------
// Shared statements

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string SqliteColumnType(std::string_view type) {
  std::string t = Upper(type);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  if (t == "SMALLINT" || t == "INTEGER" || t == "LARGEINT" || t == "INT" || t == "WORD" ||
      t == "BOOLEAN" || t == "BOOL")
    return "INTEGER";
  if (t == "MEMO" || t == "TEXT" || t.rfind("CHARACTER", 0) == 0 || t.rfind("VARCHAR", 0) == 0 ||
      t.rfind("CHAR(", 0) == 0 || t == "CHAR")
    return "TEXT";
  if (t == "FLOAT" || t == "REAL" || t == "DOUBLE" || t == "MONEY") return "REAL";
  if (t == "BLOB") return "BLOB";
  return {};
}

void ExecSql(CashBookDb& db, std::string_view sql, const SqlArgs& args) { db.Exec(sql, args); }

std::int64_t CountRows(CashBookDb& db, std::string_view select, const SqlArgs& args) {
  return db.QueryInt("SELECT COUNT(*) FROM (" + std::string(select) + ")", args).value_or(0);
}

std::int64_t MaxFieldValue(CashBookDb& db, std::string_view select, std::string_view field,
                           const SqlArgs& args) {
  RequireIdentifier(db.Name(), field);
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
  if (sqlType.empty())
    throw StorageError(CashBookLabel(db.Name()) + ": 型「" + std::string(type) + "」は使えません");
  if (HasField(db, table, field)) return;
  db.Exec("ALTER TABLE " + QuoteIdentifier(table) + " ADD " + QuoteIdentifier(field) + " " + sqlType);
}

void DropField(CashBookDb& db, std::string_view tableName, std::string_view field) {
  std::string table(tableName);
  RequireIdentifier(db.Name(), table);
  RequireIdentifier(db.Name(), field);
  if (!HasField(db, table, field)) return;

  struct Column {
    std::string name, type, def;
    bool notNull;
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
    names += QuoteIdentifier(c.name);
    defs += QuoteIdentifier(c.name) + " " + c.type;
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

  Transaction tx(db);
  std::optional<std::int64_t> seq;
  if (autoinc)
    seq = db.QueryInt("SELECT seq FROM sqlite_sequence WHERE name=?1", {table});
  db.Exec("CREATE TABLE " + QuoteIdentifier(tmp) + " (" + defs + ")");
  db.Exec("INSERT INTO " + QuoteIdentifier(tmp) + " (" + names + ") SELECT " + names + " FROM " +
          QuoteIdentifier(table));
  db.Exec("DROP TABLE " + QuoteIdentifier(table));
  db.Exec("ALTER TABLE " + QuoteIdentifier(tmp) + " RENAME TO " + QuoteIdentifier(table));
  if (seq) {
    db.Exec("UPDATE sqlite_sequence SET seq=MAX(seq, ?2) WHERE name=?1", {table, *seq});
    if (db.Changes() == 0)
      db.Exec("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)", {table, *seq});
  }
  for (const std::string& sql : recreate) db.Exec(sql);
  tx.Commit();
}

void MakeTempTable(CashBookDb& db, std::string_view name, std::string_view select,
                   const SqlArgs& args) {
  RequireIdentifier(db.Name(), name);
  std::string q = QuoteIdentifier(name);
  db.Exec("DROP TABLE IF EXISTS temp." + q);
  db.Exec("CREATE TEMP TABLE " + q + " AS " + std::string(select), args);
}

}  // namespace sf
