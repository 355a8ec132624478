#include "files/backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <optional>

#include "files/file_commands.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "storage/DbisamDb_K.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

BackupClock& ClockSlot() {
  static BackupClock clock;
  return clock;
}

// Names of the folders a backup builds or sets aside inside a backup place.
constexpr std::string_view kPartPrefix = ".sf-backup-";
constexpr std::string_view kAsidePrefix = ".sf-replaced-";

bool IsOwnWorkName(const std::string& name) {
  return name.rfind(kPartPrefix, 0) == 0 || name.rfind(kAsidePrefix, 0) == 0;
}

// "<prefix><pid>-<stamp>" -> pid (0 when not of that form).
long PidOfWorkName(const std::string& name, std::string_view prefix) {
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string::npos || dash == 0 || dash > 9) return 0;
  const std::string pid = rest.substr(0, dash);
  if (!AllDigits(pid)) return 0;
  return std::stol(pid);
}

std::string StampOfWorkName(const std::string& name, std::string_view prefix) {
  const std::string rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  return dash == std::string::npos ? std::string() : rest.substr(dash + 1);
}

// A killed backup leaves its work folders in the place: a half-built snapshot is
// dropped, a snapshot set aside for one of the same minute goes back when its
// replacement never arrived.
void ClearStaleWork(const fs::path& place) {
  std::error_code ec;
  for (const std::string& name : FolderEntryNames(place)) {
    if (!IsOwnWorkName(name)) continue;
    const bool aside = name.rfind(kAsidePrefix, 0) == 0;
    const std::string_view prefix = aside ? kAsidePrefix : kPartPrefix;
    if (ProgramRunning(PidOfWorkName(name, prefix))) continue;
    if (aside) {
      const std::string stamp = StampOfWorkName(name, prefix);
      if (!stamp.empty() && !fs::exists(place / stamp, ec)) {
        fs::rename(place / name, place / stamp, ec);
        if (!ec) continue;
      }
    }
    fs::remove_all(place / name, ec);
  }
}

bool SameFileSystem(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev;
}

// Where a snapshot is built: the staging folder of the program folder, or, for a
// place on another file system (a rename cannot cross), a work folder of the place.
class SnapshotBuild {
 public:
  SnapshotBuild(const fs::path& place, const std::string& stamp) : place_(place) {
    std::error_code ec;
    fs::create_directories(StagingRoot(), ec);
    if (SameFileSystem(StagingRoot(), place)) {
      staging_.emplace("backup");
      path_ = staging_->Path();
      return;
    }
    path_ = place / (std::string(kPartPrefix) + std::to_string(getpid()) + "-" + stamp);
    fs::remove_all(path_, ec);
    if (!fs::create_directory(path_, ec))
      throw FileError("バックアップ先のフォルダに書き込めません: " + place.string() +
                      (ec ? " (" + ec.message() + ")" : ""));
  }
  ~SnapshotBuild() {
    if (staging_ || published_ || path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  SnapshotBuild(const SnapshotBuild&) = delete;
  SnapshotBuild& operator=(const SnapshotBuild&) = delete;

  const fs::path& Path() const { return path_; }

  void PublishAs(const fs::path& target) {
    if (staging_) {
      staging_->PublishAs(target);
      published_ = true;
      return;
    }
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) throw FileError("バックアップのフォルダを作れません: " + target.string() + " (" + ec.message() + ")");
    published_ = true;
  }

 private:
  fs::path place_;
  fs::path path_;
  std::optional<StagingFolder> staging_;
  bool published_ = false;
};

class ByteProgress {
 public:
  ByteProgress(PassProgress* progress, std::int64_t total) : progress_(progress), total_(total) {
    if (progress_) progress_->Report(LongPass::Backup, 0, total_);
  }
  void Add(std::int64_t bytes) {
    done_ += bytes;
    Tell(done_);
  }
  // Part of the way through a file that will add `bytes` in all.
  void Partial(std::int64_t bytes) { Tell(done_ + bytes); }
  void Finish() {
    if (progress_) progress_->Report(LongPass::Backup, total_, total_);
  }

 private:
  void Tell(std::int64_t done) {
    // The files may grow while they are read: never report the end before Finish.
    if (progress_) progress_->Report(LongPass::Backup, std::min(done, total_ > 0 ? total_ - 1 : 0), total_);
  }
  PassProgress* progress_;
  std::int64_t total_;
  std::int64_t done_ = 0;
};

// One cash book's database through the online backup: a consistent picture of
// its last commit, whatever another connection is writing meanwhile.
void CopyDatabase(const std::string& book, const fs::path& sourceFolder, const fs::path& targetFile,
                  const std::string& password, ByteProgress& progress, std::int64_t fileBytes) {
  const std::string failed = "出納ファイル「" + book + "」をバックアップできません: ";
  try {
    // Read-write, as the ledger opens it: a journal left by a killed program is
    // rolled back first.
    CashBookDb source = PrepareSessionAt(sourceFolder, book, password);
    BackUpDatabase(source, password, targetFile, [&](int done, int total) {
      if (total > 0) progress.Partial(std::min<std::int64_t>(fileBytes, fileBytes * done / total));
    });
  } catch (const StorageError& e) {
    throw FileError(failed + e.what());
  }
}

// The rest of a cash book's folder (DataSet.ini, ver.ini, ...) as files; the
// database's own journals are not part of a snapshot.
void CopyPlain(const fs::path& from, const fs::path& to, ByteProgress& progress) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (!ec) progress.Add(FolderBytes(to));
  } else {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec) progress.Add(static_cast<std::int64_t>(fs::file_size(to, ec)));
  }
  if (ec) throw FileError("バックアップできません: " + from.string() + " (" + ec.message() + ")");
}

void CopyBook(const std::string& book, const fs::path& from, const fs::path& to, const std::string& password,
              ByteProgress& progress) {
  std::error_code ec;
  fs::create_directory(to, ec);
  if (ec) throw FileError("バックアップ先のフォルダを作れません: " + to.string() + " (" + ec.message() + ")");
  for (const std::string& name : FolderEntryNames(from)) {
    if (IsDatabaseCompanion(name)) continue;
    if (name == kCashBookFileName) {
      const std::int64_t bytes = static_cast<std::int64_t>(fs::file_size(from / name, ec));
      CopyDatabase(book, from, to / name, password, progress, ec ? 0 : bytes);
      progress.Add(ec ? 0 : bytes);
    } else {
      CopyPlain(from / name, to / name, progress);
    }
  }
}

void VerifyBook(const std::string& book, const fs::path& folder, const std::string& password) {
  std::error_code ec;
  if (!fs::exists(folder / kCashBookFileName, ec)) return;
  try {
    CashBookDb copy = PrepareSessionAt(folder, book, password, /*readOnly=*/true);
    copy.QueryInt("SELECT COUNT(*) FROM KamokuTable");
  } catch (const StorageError& e) {
    throw FileError("バックアップした出納ファイル「" + book + "」を開けません: " + e.what());
  }
}

// Deletes the first n - 3 entries that are folders; what could not be deleted
// is told, the new snapshot being in place by then.
void KeepThreeGenerations(const fs::path& place) {
  std::vector<std::string> names;
  for (std::string& name : FolderEntryNames(place))
    if (!IsOwnWorkName(name)) names.push_back(std::move(name));
  if (names.size() <= 3) return;
  std::string failed;
  for (size_t i = 0; i < names.size() - 3; ++i) {
    std::error_code ec;
    const fs::path entry = place / names[i];
    if (!fs::is_directory(fs::symlink_status(entry, ec))) continue;
    fs::remove_all(entry, ec);
    if (ec) failed += (failed.empty() ? "" : "、") + names[i];
  }
  if (!failed.empty())
    throw FileError("バックアップは作成しましたが、古いバックアップ「" + failed + "」を削除できません: " +
                    place.string());
}

}  // namespace

std::string BackupStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min);
  return text;
}

void SetBackupClock(BackupClock clock) { ClockSlot() = std::move(clock); }

std::string CurrentBackupStamp() {
  const BackupClock& clock = ClockSlot();
  if (clock) return BackupStamp(clock());
  // A scripted run fixes the minute, as SAIFUNA2_TODAY fixes the day.
  if (const char* now = std::getenv("SAIFUNA2_NOW");
      now && std::strlen(now) == 12 && std::string_view(now).find_first_not_of("0123456789") == std::string_view::npos)
    return now;
  return BackupStamp(std::time(nullptr));
}

fs::path AutoBackupFolder() { return ProgramFolder() / kAutoBackupFolderName; }
fs::path DefaultManualBackupFolder() { return ProgramFolder() / kManualBackupFolderName; }

std::string ManualBackupFolderSetting() { return ReadSetting(HasetIniPath(), kKeyBackupFolder); }

std::vector<std::string> FolderEntryNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HoldsOddEntries(const fs::path& folder) {
  for (const std::string& name : FolderEntryNames(folder))
    if (!AllDigits(name) && !IsOwnWorkName(name)) return true;
  return false;
}

std::string OddFolderReplacement(std::string_view folder) {
  return std::string(folder) + std::string(kManualBackupFolderName);
}

std::string ChosenBackupFolder(std::string_view chosen) {
  return WithBackslash(chosen) + std::string(kManualBackupFolderName);
}

namespace {

// The backup routine; beforeTrim runs once the new snapshot is in place.
void BackUp(const fs::path& place, const std::string& stamp, PassProgress* progress, const StepHook& hook,
            const std::function<void()>& beforeTrim) {
  auto step = [&](std::string_view name) {
    if (hook) hook(name);
  };
  const fs::path dat = DataFolder();
  const std::vector<std::string> entries = FolderEntryNames(dat);
  if (entries.empty()) throw FileError("バックアップする出納ファイルがありません: " + dat.string());
  if (!MakeFolder(place)) throw FileError("バックアップ先のフォルダを作れません: " + place.string());
  ClearStaleWork(place);

  const std::string password = TablePassword();
  ByteProgress bytes(progress, FolderBytes(dat));
  SnapshotBuild build(place, stamp);
  std::error_code ec;
  for (const std::string& name : entries) {
    const fs::path from = dat / name;
    if (fs::is_directory(from, ec))
      CopyBook(name, from, build.Path() / name, password, bytes);
    else
      CopyPlain(from, build.Path() / name, bytes);
  }
  step("copied");
  for (const std::string& name : entries)
    if (fs::is_directory(build.Path() / name, ec)) VerifyBook(name, build.Path() / name, password);
  step("verified");

  // A snapshot of this minute already there gives way only to a whole one, and
  // comes back when the new one cannot take its place.
  const fs::path target = place / stamp;
  fs::path aside;
  if (fs::exists(fs::symlink_status(target, ec))) {
    aside = place / (std::string(kAsidePrefix) + std::to_string(getpid()) + "-" + stamp);
    fs::remove_all(aside, ec);
    fs::rename(target, aside, ec);
    if (ec)
      throw FileError("バックアップ先の同じ時刻のフォルダを置き換えられません: " + target.string() + " (" +
                      ec.message() + ")");
  }
  try {
    if (!aside.empty()) step("set aside");
    build.PublishAs(target);
  } catch (...) {
    if (!aside.empty()) {
      std::error_code back;
      fs::rename(aside, target, back);
    }
    throw;
  }
  if (!aside.empty()) fs::remove_all(aside, ec);
  step("published");
  bytes.Finish();
  if (beforeTrim) beforeTrim();
  KeepThreeGenerations(place);
}

}  // namespace

void BackupToPlace(const fs::path& place, const std::string& stamp, PassProgress* progress,
                   const StepHook& hook) {
  BackUp(place, stamp, progress, hook, {});
}

void AutomaticBackup(const std::string& stamp, const StepHook& hook) {
  const fs::path place = AutoBackupFolder();
  std::vector<std::string> digits;
  for (std::string& name : FolderEntryNames(place))
    if (AllDigits(name)) digits.push_back(std::move(name));
  // The oldest goes when more than two are there; when a new snapshot is made,
  // only once it is in place, so that a failed backup deletes nothing.
  auto deleteFirst = [&] {
    if (digits.size() <= 2) return;
    std::error_code ec;
    fs::remove_all(place / digits.front(), ec);
  };
  if (std::find(digits.begin(), digits.end(), stamp) != digits.end()) {
    deleteFirst();
    return;
  }
  if (!MakeFolder(place)) throw FileError("自動バックアップのフォルダを作れません: " + place.string());
  BackUp(place, stamp, nullptr, hook, deleteFirst);
}

void AutoBackupAtClose() {
  if (!SharedSettings().autoBackup) return;
  // Closing goes on whatever happens: the reason is only printed.
  try {
    AutomaticBackup(CurrentBackupStamp());
  } catch (const std::exception& e) {
    std::cerr << "自動バックアップができませんでした: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "自動バックアップができませんでした" << std::endl;
  }
}

}  // namespace sf
