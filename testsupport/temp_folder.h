#pragma once
// Scratch space for tests: a fresh folder removed with everything in it when the
// test ends, environment variables or a time zone for one test, and whole-file
// reads and writes.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sf::test {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("sf_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or with nullopt removes) an environment variable for one test and
// restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name.c_str())) old_ = old;
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Environment variables changed one after another during a test (the same one
// perhaps several times), all put back when it ends, the last change first.
class EnvChanges {
 public:
  EnvChanges() = default;
  EnvChanges(const EnvChanges&) = delete;
  EnvChanges& operator=(const EnvChanges&) = delete;
  ~EnvChanges() { RestoreAll(); }

  void Set(const std::string& name, const std::string& value) { changes_.push_back(std::make_unique<ScopedEnv>(name, value)); }
  void Unset(const std::string& name) { changes_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt)); }
  void RestoreAll() {
    while (!changes_.empty()) changes_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> changes_;
};

// A time zone for one test; the C library re-reads TZ on entry and on exit.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a file, without their LF; a missing file has none.
inline std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The file's lines and an empty file afterwards, to look at one step at a time.
inline std::vector<std::string> TakeLines(const std::filesystem::path& file) {
  auto lines = FileLines(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc);
  return lines;
}

}  // namespace sf::test
