#pragma once
// A temporary data root (SAIFUNA2_HOME) for one test, removed afterwards, and a
// stamp that shows whether a file changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testsupport/temp_folder.h"

namespace sf::test {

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

// FNV-1a of the file's bytes (and its size), enough to see any change.
inline std::string FileStamp(const std::filesystem::path& p) {
  std::string bytes = ReadBytes(p);
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return std::to_string(bytes.size()) + ":" + std::to_string(h);
}

}  // namespace sf::test
