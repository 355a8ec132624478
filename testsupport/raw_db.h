#pragma once
// A cash-book file opened the way another tool would: a raw keyed SQLCipher
// connection, to look at or damage what the program wrote.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace sf::test {

// A raw keyed connection, as another tool would open the file (pageSize 1024 is
// SQLCipher's own default).
class RawDb {
 public:
  RawDb(const std::filesystem::path& file, const std::string& key, int pageSize = 4096) {
    std::filesystem::create_directories(file.parent_path());
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_key(db_, key.data(), static_cast<int>(key.size())), SQLITE_OK);
    Exec("PRAGMA cipher_page_size=" + std::to_string(pageSize));
  }
  ~RawDb() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  long long Int(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    long long v = 0;
    if (st && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
  }
  sqlite3* Handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace sf::test
