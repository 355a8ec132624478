// A cash book's database copied through SQLCipher's online backup: the copy is
// the picture of one commit, however other connections write meanwhile.
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "storage/DbisamDb_K.h"

namespace sf {

namespace {

std::string Reason(sqlite3* db, int rc) {
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text ? text : sqlite3_errstr(rc);
}

}  // namespace

bool IsDatabaseCompanion(std::string_view name) {
  const std::string db(kCashBookFileName);
  return name == db + "-journal" || name == db + "-wal" || name == db + "-shm";
}

void BackUpDatabase(CashBookDb& source, const std::string& password, const std::filesystem::path& file,
                    const BackupPages& onPages) {
  const std::int64_t pageSize = source.QueryInt("PRAGMA cipher_page_size").value_or(kCipherPageSize);
  sqlite3* target = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_key(target, password.data(), static_cast<int>(password.size()));
  if (rc == SQLITE_OK) {
    // The copy's pages are the source's: the same page size under the same key.
    const std::string pragma = "PRAGMA cipher_page_size=" + std::to_string(pageSize);
    rc = sqlite3_exec(target, pragma.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_backup* copy = rc == SQLITE_OK ? sqlite3_backup_init(target, "main", source.Handle(), "main") : nullptr;
  if (!copy) {
    const std::string reason = file.string() + " (" + Reason(target, rc == SQLITE_OK ? SQLITE_ERROR : rc) + ")";
    sqlite3_close_v2(target);
    throw StorageError(reason, rc);
  }
  int busyRounds = 0;
  for (;;) {
    rc = sqlite3_backup_step(copy, 4096);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK) {
      if (onPages) onPages(sqlite3_backup_pagecount(copy) - sqlite3_backup_remaining(copy), sqlite3_backup_pagecount(copy));
      continue;
    }
    // Another program commits: wait for it, as long as a cash book's own lock
    // waiting would.
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busyRounds < 300) {
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      continue;
    }
    break;
  }
  const int finished = sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    const std::string reason = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                                   ? std::string("ほかのプログラムが使用中です")
                                   : Reason(target, rc != SQLITE_DONE ? rc : finished);
    sqlite3_close_v2(target);
    throw StorageError(reason, rc != SQLITE_DONE ? rc : finished);
  }
  sqlite3_close_v2(target);
}

}  // namespace sf
