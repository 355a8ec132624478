#pragma once
// A temporary data root (SAIFUNA2_HOME) for one test, removed afterwards, and a
// stamp that shows whether a file changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "testsupport/temp_folder.h"

namespace sf::test {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.emplace();
    SetEnv("SAIFUNA2_HOME", home_->path().string());
    SetEnv("LANG", "C.UTF-8");
  }
  void TearDown() override {
    env_.RestoreAll();
    home_.reset();
  }
  const std::filesystem::path& Home() const { return home_->path(); }

  // A share folder without any shipped resource.
  void UseEmptyShareFolder() {
    std::filesystem::create_directories(Home() / "empty_share");
    SetEnv("SAIFUNA2_SHARE", (Home() / "empty_share").string());
  }

  // An environment variable set or removed for the rest of the test; put back
  // as it was when the test ends.
  void SetEnv(const std::string& name, const std::string& value) { env_.Set(name, value); }
  void UnsetEnv(const std::string& name) { env_.Unset(name); }

 private:
  std::optional<TempFolder> home_;
  EnvChanges env_;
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
