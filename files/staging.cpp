/*
 * Makes uniquely named work folders, moves a finished one to its target and removes those left by
 * dead programs. The process id in the folder name links the two halves: the constructor writes
 * it, and ClearStaleStaging reads it back through PidOf and asks ProgramRunning whether the owner
 * is still alive.
 */
#include "files/staging.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "foundation/errors.h"
#include "foundation/folders.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

std::atomic<int> counter{0};

// The pid in "<purpose>-<pid>-<n>"; 0 when the name is not of that form.
long PidOf(const std::string& name) {
  // Reads between the last two hyphens: "restore-4321-0" gives 4321. "dat-replaced-4321" gives
  // "replaced", which is no number, so the result is 0 and ClearStaleStaging leaves that folder to
  // RecoverRestore.
  const size_t last = name.rfind('-');
  if (last == std::string::npos || last == 0) return 0;
  const size_t before = name.rfind('-', last - 1);
  if (before == std::string::npos) return 0;
  const std::string pid = name.substr(before + 1, last - before - 1);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) return 0;
  return std::stol(pid);
}

}  // namespace

fs::path StagingRoot() { return ProgramFolder() / "work"; }

StagingFolder::StagingFolder(std::string_view purpose) {
  std::error_code ec;
  fs::create_directories(StagingRoot(), ec);
  // A dead program with the same process id may have left folders behind; a taken name just moves
  // on to the next number.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path candidate = StagingRoot() / (std::string(purpose) + "-" + std::to_string(getpid()) + "-" +
                                                std::to_string(counter.fetch_add(1)));
    // create_directory is false (no error) when it is already there.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    if (ec) break;
  }
  throw FileError("作業用のフォルダを作れません: " + StagingRoot().string() + (ec ? " (" + ec.message() + ")" : ""));
}

StagingFolder::~StagingFolder() {
  if (published_ || path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void StagingFolder::PublishAs(const fs::path& target) {
  std::error_code ec;
  // A rename could silently replace an empty folder, hence the test first. symlink_status makes a
  // dangling link count as existing too.
  if (fs::exists(fs::symlink_status(target, ec))) throw FileError("同じ名前のフォルダがあります: " + target.string());
  fs::create_directories(target.parent_path(), ec);
  fs::rename(path_, target, ec);
  if (ec) throw FileError("フォルダを移せません: " + target.string() + " (" + ec.message() + ")");
  published_ = true;
}

void ClearStaleStaging() {
  std::error_code ec;
  for (fs::directory_iterator it(StagingRoot(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long pid = PidOf(name);
    if (pid == 0 || ProgramRunning(pid)) continue;
    std::error_code rm;
    fs::remove_all(it->path(), rm);
  }
}

bool ProgramRunning(long pid) {
  if (pid <= 0) return false;
  if (pid == getpid()) return true;
  // Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
  // another user, so it counts as running.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::int64_t FolderBytes(const fs::path& folder) {
  std::int64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (it->is_regular_file(fe)) total += static_cast<std::int64_t>(it->file_size(fe));
  }
  return total;
}

}  // namespace sf
