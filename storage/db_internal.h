#pragma once
// Inside the cash-book database unit: the connection behind CashBookDb and the
// helpers that its statement, schema and name parts share. Nothing outside
// storage/ includes this.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/DbisamDb_K.h"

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

namespace db_detail {

inline constexpr size_t kMaxIdleStatements = 128;

std::string CashBookLabel(std::string_view name);
// What the user is told about a result code; the engine's own text otherwise.
std::string ReasonText(int rc, sqlite3* db);
// A failing statement: damage inside the file is named as such.
[[noreturn]] void Fail(const CashBookConnection& c, int rc, std::string_view what);
[[noreturn]] void FailOpen(std::string_view name, int rc, sqlite3* db);
int BusyHandler(void* arg, int count);
std::string QuoteIdentifier(std::string_view name);
void RequireIdentifier(const std::string& cashBook, std::string_view name);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Upper(std::string_view s);
// A table, index or trigger of that name (any letter case) exists.
bool HasSchemaObject(CashBookDb& db, std::string_view type, std::string_view name);

// Entries per step of a long pass (the rebuild of the sums, the refresh of the
// entry sides): a progress report after each step.
inline constexpr std::int64_t kPassChunk = 50000;
std::int64_t PassChunk();
// Tests lower it to see several steps on a small cash book; 0 restores kPassChunk.
void SetPassChunk(std::int64_t entries);

}  // namespace db_detail
}  // namespace sf
