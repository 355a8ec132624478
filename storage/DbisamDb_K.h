#pragma once
// The database module: one encrypted SQLCipher file per cash book
// (<program folder>/dat/<name>/CashBook.db) holding KamokuTable, GroupTable,
// SiwakeTable and MemoTable, and the statements every window runs on it.
//
// Invariants:
// - One CashBookDb is one open connection; the key is derived once when it opens.
//   Pass it to whoever needs the cash book; nothing here keeps a global one.
// - User text reaches SQL only as bound parameters (SqlArgs); identifiers that
//   the helpers splice into SQL (table, field and temporary-table names) are
//   checked to be plain identifiers first.
// - A file that does not open with the table password, is not a database or is
//   damaged raises StorageError naming the cash book, and is left byte-identical:
//   the key and the schema are checked before anything is created or altered.
//   A page found damaged later, by any statement, raises StorageError saying
//   that a part of the cash book is damaged; nothing is written by a read.
// - TukiSyukeiTable holds, per item and month (Nengetu, yyyymm), and HiSyukeiTable
//   per item and date, the debit and credit sums (KariSum, KasiSum) of
//   SiwakeTable; the daily rows also count the entries of the item and date
//   (Kensu). Triggers on SiwakeTable (TukiSyukei_ins/_del/_upd) keep both exact
//   for every writer; an opening that finds a table or a trigger missing rebuilds
//   them in one transaction.
//   An entry whose debit and credit are the same item counts on the debit side
//   only, as a walk over the rows would count it.
// - The Undo* tables hold the undo journal (storage/undo_journal.h); every
//   opening makes the connection's journal triggers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/progress.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sf {

// The data version this program writes into ver.ini (also its version x 1000).
inline constexpr int kDataVersion = 1061;
// The database file inside a cash-book folder.
inline constexpr std::string_view kCashBookFileName = "CashBook.db";
// The page size of new cash-book files (SQLCipher's cipher_page_size). Files
// with SQLCipher's default of 1024 open as well. Another tool opening a file of
// this program sets "PRAGMA cipher_page_size=4096" right after the key.
inline constexpr int kCipherPageSize = 4096;
// The monthly and daily item sums kept by triggers.
inline constexpr std::string_view kSummaryTableName = "TukiSyukeiTable";
inline constexpr std::string_view kDaySummaryTableName = "HiSyukeiTable";

// A failure of the cash-book database. The message is ready to show the user and
// names the cash book; code is the SQLite result code (0 when none applies).
class StorageError : public std::runtime_error {
 public:
  StorageError(std::string message, int code = 0)
      : std::runtime_error(std::move(message)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// One bound parameter: NULL, a whole number or a text (UTF-8).
class SqlValue {
 public:
  SqlValue() = default;
  SqlValue(std::nullptr_t) {}
  SqlValue(int v) : value_(std::int64_t{v}) {}
  SqlValue(long v) : value_(std::int64_t{v}) {}
  SqlValue(long long v) : value_(std::int64_t{v}) {}
  SqlValue(bool v) : value_(std::int64_t{v ? 1 : 0}) {}
  SqlValue(const char* v) : value_(std::string(v)) {}
  SqlValue(std::string v) : value_(std::move(v)) {}
  SqlValue(std::string_view v) : value_(std::string(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  const std::variant<std::monostate, std::int64_t, std::string>& Value() const { return value_; }

 private:
  std::variant<std::monostate, std::int64_t, std::string> value_;
};
using SqlArgs = std::vector<SqlValue>;

class CashBookDb;
struct CashBookConnection;

// A prepared statement. Hot statements come from the connection's cache and go
// back to it (reset, bindings cleared) when the handle is destroyed.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds the arguments to ?1, ?2, ... in order (after a reset).
  Statement& Bind(const SqlArgs& args);
  // True when a row is ready; false when the statement has finished.
  bool Step();
  // Runs to the end, ignoring rows.
  void Run();
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int col) const;
  // Column by name without regard to ASCII case; -1 when absent.
  int ColumnIndex(std::string_view name) const;
  bool IsNull(int col) const;
  std::int64_t Int(int col) const;  // NULL reads as 0
  std::optional<std::int64_t> NullableInt(int col) const;
  std::string Text(int col) const;  // NULL reads as ""
  std::optional<std::string> NullableText(int col) const;

 private:
  friend class CashBookDb;
  Statement(CashBookConnection* conn, sqlite3_stmt* stmt, std::string sql, bool cached);
  void Release() noexcept;
  void Check(int rc) const;

  CashBookConnection* conn_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
  bool cached_ = false;
};

// Lock waiting: a writer that finds the file locked retries this many times,
// this far apart, before giving up with an error.
struct LockWait {
  int retries = 30;
  int waitMs = 400;
};

// The open cash book. Movable, not copyable; statements prepared from it must
// not outlive it.
class CashBookDb {
 public:
  CashBookDb(CashBookDb&&) noexcept;
  CashBookDb& operator=(CashBookDb&&) noexcept;
  ~CashBookDb();

  const std::string& Name() const;
  const std::filesystem::path& Folder() const;
  std::filesystem::path File() const;
  // The data version ver.ini held before this opening recorded the current one
  // (0 for a new cash book or a missing key).
  int RecordedVersionBeforeOpening() const;

  // cached: keep the compiled statement for the next call with the same text.
  Statement Prepare(std::string_view sql, bool cached = true);
  // Runs a statement that returns no rows.
  void Exec(std::string_view sql, const SqlArgs& args = {});
  // The first column of the first row; nullopt when there is no row or it is NULL.
  std::optional<std::int64_t> QueryInt(std::string_view sql, const SqlArgs& args = {});
  std::optional<std::string> QueryText(std::string_view sql, const SqlArgs& args = {});
  std::int64_t LastInsertId() const;
  int Changes() const;
  bool InTransaction() const;
  void SetLockWait(LockWait wait);

  // The raw connection, for tests and the benchmark.
  sqlite3* Handle() const;

 private:
  friend CashBookDb PrepareSessionAt(const std::filesystem::path&, const std::string&, const std::string&, bool);
  friend class Statement;
  friend class Transaction;
  friend void UpgradeCashBook(CashBookDb&, PassProgress*);
  explicit CashBookDb(std::unique_ptr<CashBookConnection> conn);
  void SetRecordedVersion(int v);
  friend CashBookDb OpenCashBookAt(const std::filesystem::path&, const std::string&, const std::string&,
                                   PassProgress*);
  std::unique_ptr<CashBookConnection> conn_;
};

// All or nothing for multi-row writes: Begin on construction, Commit when asked,
// Rollback when destroyed uncommitted (also on an exception). Nested guards
// become savepoints of the outer transaction.
class Transaction {
 public:
  explicit Transaction(CashBookDb& db);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void Commit();
  void Rollback();

 private:
  CashBookDb& db_;
  std::string savepoint_;  // empty for the outermost transaction
  bool done_ = false;
};

// --- Names, folders and settings --------------------------------------------

// Empty when the name may be a cash-book folder inside dat/, else the reason.
// Refused: empty, "." or "..", separators, ",", control characters, more than 100
// bytes, characters that CP932 cannot hold.
std::string CashBookNameProblem(std::string_view name);
// <program folder>/dat and <program folder>/dat/<name>.
std::filesystem::path DataFolder();
std::filesystem::path CashBookFolder(std::string_view name);
// The table password from Haset.ini (データ設定 / テーブルパスワード, default "tarnobu").
std::string TablePassword();

// --- Opening ------------------------------------------------------------------

// Opens the connection to the cash book's file with the password, sets the lock
// waiting and checks that the file reads with that key; creates nothing but an
// empty file when none exists (readOnly: opens only an existing file, for reading).
CashBookDb PrepareSession(const std::string& name, const std::string& password,
                          bool readOnly = false);
// True when the cash book's folder exists but its database file is missing or
// empty: the data of an existing cash book is lost, and OpenCashBook would make
// a new, empty one in its place. Whoever opens an existing cash book asks first.
bool CashBookDataMissing(std::string_view name);
// Opens the cash book, creating the folder, the tables, the cash-book row, the
// default items and groups, the indexes and the monthly summary when missing;
// makes sure <program folder>/dic exists; records the data version in ver.ini
// (for an older cash book with entries UpgradeCashBook does, once it is done).
// progress hears of a rebuild of the sums (nullptr: nobody listens).
CashBookDb OpenCashBook(const std::string& name, const std::string& password,
                        PassProgress* progress = nullptr);
CashBookDb OpenCashBook(const std::string& name);  // with TablePassword()
// A copy of the cash book's database as of its last commit (SQLCipher's online
// backup, consistent while other connections write), written to file under the
// same password and page size. onPages(done, total) hears the pages copied.
// Raises StorageError with the reason; a half-written file may be left at file.
using BackupPages = std::function<void(int done, int total)>;
void BackUpDatabase(CashBookDb& source, const std::string& password, const std::filesystem::path& file,
                    const BackupPages& onPages = {});
// The database's own journal files beside it (never part of a copy).
bool IsDatabaseCompanion(std::string_view name);

// The same two in a folder of the caller's choice (a cash book being made outside
// dat/, moved in when whole); name is what messages call it.
CashBookDb PrepareSessionAt(const std::filesystem::path& folder, const std::string& name,
                            const std::string& password, bool readOnly = false);
CashBookDb OpenCashBookAt(const std::filesystem::path& folder, const std::string& name,
                          const std::string& password, PassProgress* progress = nullptr);
//
// The long passes below work through the entries in steps of some 50,000 inside
// one transaction: all or nothing. progress (nullptr: nobody listens) hears
// done 0 of the entries concerned first, done after each step, and done == total
// last, before the commit; an exception thrown by it ends the pass with nothing
// changed. A call that runs no pass (no items given, the sums complete, a cash
// book of this version) reports nothing; a pass over no entry reports 0 of 0.
//
// Adds the columns of later versions (nyukinflg, GSortNo) and refreshes the entry
// sides when the cash book was last opened by an older version (LongPass::Upgrade,
// total: every entry).
void UpgradeCashBook(CashBookDb& db, PassProgress* progress = nullptr);
// Copies class and group of both sides of every entry from KamokuTable, where
// they differ (LongPass::EntrySides, total: every entry).
void RefreshEntrySides(CashBookDb& db, PassProgress* progress = nullptr);
// The same for the entries of the given items only (through the side indexes),
// for a settings window that knows which items it changed (LongPass::EntrySides,
// total: the entries naming any of them on either side, each counted once).
void RefreshEntrySides(CashBookDb& db, const std::vector<int>& items,
                       PassProgress* progress = nullptr);
// Cash, then the default items of Hinmoku.data; only into an empty KamokuTable.
void AddDefaultItems(CashBookDb& db);
// The three "登録なし" groups.
void AddDefaultGroups(CashBookDb& db);
// The start password of the cash book in folder (its KamokuName of Kamokuid 0),
// read through a separate read-only connection; empty when there is no database
// file or no such row. Raises StorageError when the file cannot be read.
std::string ReadStartPassword(const std::filesystem::path& folder, const std::string& password);
std::string ReadStartPassword(const std::filesystem::path& folder);  // with TablePassword()
// The same through a connection already open (no second key derivation).
std::string ReadStartPassword(CashBookDb& db);

// Makes the monthly and daily summaries and their triggers when any of them (or
// the daily entry count) is missing, and fills them from SiwakeTable, in one
// transaction (a long pass: LongPass::SummaryRebuild, total: every entry). True
// when they had to be rebuilt.
bool EnsureSummary(CashBookDb& db, PassProgress* progress = nullptr);

// --- Shared statements ----------------------------------------------------------

void ExecSql(CashBookDb& db, std::string_view sql, const SqlArgs& args = {});
// The number of rows a SELECT returns.
std::int64_t CountRows(CashBookDb& db, std::string_view select, const SqlArgs& args = {});
// The field of the first row of select + " ORDER BY " + field + " DESC"; 0 when
// there is no row (or the field is NULL).
std::int64_t MaxFieldValue(CashBookDb& db, std::string_view select, std::string_view field,
                           const SqlArgs& args = {});
bool HasTable(CashBookDb& db, std::string_view table);
bool HasField(CashBookDb& db, std::string_view table, std::string_view field);
// type in the names of the cash-book schema (SMALLINT, INTEGER, LARGEINT,
// CHARACTER(n), BOOLEAN, Memo, AUTOINC is refused) or SQLite's own.
void AddFieldIfMissing(CashBookDb& db, std::string_view table, std::string_view field,
                       std::string_view type);
// Rebuilds the table without the field in one transaction, keeping its rows,
// its autoincrement counter, its other indexes and its triggers.
void DropField(CashBookDb& db, std::string_view table, std::string_view field);
// A temporary result table (the connection's own, in memory) made from a
// SELECT; one of the same name (in any letter case) is replaced.
void MakeTempTable(CashBookDb& db, std::string_view name, std::string_view select,
                   const SqlArgs& args = {});
// The SQLite type for a column type of the cash-book schema.
std::string SqliteColumnType(std::string_view type);
// True for [A-Za-z_][A-Za-z0-9_]*.
bool IsPlainIdentifier(std::string_view name);

}  // namespace sf
