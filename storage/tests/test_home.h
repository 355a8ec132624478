#pragma once
// A temporary data root (SAIFUNA2_HOME) for one test, removed afterwards, and
// small helpers for looking at cash-book files from the outside.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/codepage.h"

namespace sf::testing {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sf_storage_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    setenv("SAIFUNA2_HOME", home_.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
  }
  void TearDown() override {
    unsetenv("SAIFUNA2_HOME");
    unsetenv("SAIFUNA2_SHARE");
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  const std::filesystem::path& Home() const { return home_; }

  // A share folder without any shipped resource.
  void UseEmptyShareFolder() {
    std::filesystem::create_directories(home_ / "empty_share");
    setenv("SAIFUNA2_SHARE", (home_ / "empty_share").c_str(), 1);
  }

 private:
  std::filesystem::path home_;
};

inline std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// FNV-1a of the file's bytes (and its size), enough to see any change.
inline std::string FileStamp(const std::filesystem::path& p) {
  std::string bytes = FileBytes(p);
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return std::to_string(bytes.size()) + ":" + std::to_string(h);
}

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

}  // namespace sf::testing
