#pragma once
// A folder built outside dat/ and moved into place only when whole: a new cash
// book of a split or an import, a snapshot copied back by a restore, a backup
// snapshot. A program killed half-way leaves only a staging folder behind, never
// a half-made cash book among the real ones.
//
// Staging folders live in <program folder>/work, named <purpose>-<pid>-<n>; the
// cash-book list (dat/) never sees them. One whose program is gone is removed by
// ClearStaleStaging, which a start runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace sf {

// Called by a long file operation between its steps ("copied", "published",
// ...): tests make an operation fail or die at a chosen step. Empty: nothing.
using StepHook = std::function<void(std::string_view step)>;

// <program folder>/work
std::filesystem::path StagingRoot();

class StagingFolder {
 public:
  // Makes a new, empty folder under StagingRoot(); raises FileError when it cannot.
  explicit StagingFolder(std::string_view purpose);
  // Removes the folder and everything in it unless it was published.
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Moves the folder to target by one rename (the data root is one file system):
  // target appears whole or not at all. Raises FileError when target exists or
  // the rename fails; the staging folder is then still there (and removed later
  // by the destructor).
  void PublishAs(const std::filesystem::path& target);

 private:
  std::filesystem::path path_;
  bool published_ = false;
};

// Removes the staging folders of programs that are no longer running.
void ClearStaleStaging();

// Whether the program of that process id still runs (this one does).
bool ProgramRunning(long pid);
// Bytes of every file under the folder: what a copy of it has to write.
std::int64_t FolderBytes(const std::filesystem::path& folder);

}  // namespace sf
