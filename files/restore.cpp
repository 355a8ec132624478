/*
 * Puts a snapshot in the place of dat/ in three stages: copy it into a staging folder, open the
 * cash books found in the copy, then swap the folders by renaming. Up to the swap just the staging
 * folder is written, so a failure there costs only the copy, which StagingFolder deletes. During
 * the swap the old dat/ waits under a name that carries the process id; RecoverRestore reads that
 * id at a later start to decide whether to move it back or delete it.
 */
#include "files/restore.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

#include "files/backup.h"
#include "files/file_commands.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/text.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReplacedPrefix = "dat-replaced-";

// The folder to must already exist, as only subfolders are created here. done is one running sum
// shared by the whole recursion, so progress counts bytes across all folders.
void CopyTree(const fs::path& from, const fs::path& to, PassProgress* progress, std::int64_t total,
              std::int64_t& done) {
  std::error_code ec;
  for (const std::string& name : FolderEntryNames(from)) {
    const fs::path source = from / name;
    const fs::path target = to / name;
    if (fs::is_directory(source, ec)) {
      fs::create_directory(target, ec);
      if (ec) throw FileError("復元用のフォルダを作れません: " + target.string() + " (" + ec.message() + ")");
      CopyTree(source, target, progress, total, done);
      continue;
    }
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) throw FileError("復元元のファイルを写せません: " + source.string() + " (" + ec.message() + ")");
    done += static_cast<std::int64_t>(fs::file_size(target, ec));
    // Held at total - 1 so that the full count is reported only after the swap; a total of 0
    // reports 0.
    if (progress) progress->Report(LongPass::Restore, std::min(done, total > 0 ? total - 1 : 0), total);
  }
}

}  // namespace

std::vector<std::string> SnapshotNames(const fs::path& place) {
  std::vector<std::string> names;
  for (std::string& name : FolderEntryNames(place))
    if (name.size() > 8 && name.find('.') == std::string::npos) names.push_back(std::move(name));
  return names;
}

std::string SnapshotReading(std::string_view name, int mode) {
  // Digits are cut at fixed places: in "202404010905" part(4) reads "04" and gives " 4". Anything
  // after the twelfth digit is dropped.
  if (mode == 2 || name.size() < 12 || !AllDigits(name.substr(0, 12))) return std::string(name);
  auto part = [&](size_t at) {
    char text[8];
    std::snprintf(text, sizeof text, "%2d", std::stoi(std::string(name.substr(at, 2))));
    return std::string(text);
  };
  return std::string(name.substr(0, 4)) + "年" + part(4) + "月" + part(6) + "日" + part(8) + "時" + part(10) +
         "分";
}

int SnapshotReadingMode() { return ReadSetting(HasetIniPath(), kKeyListReading) == "2" ? 2 : 1; }

std::string RestoreSourceFolder(int tag) {
  if (tag == 1) return AutoBackupFolder().string();
  return ManualBackupFolderSetting();
}

fs::path ReplacedDataFolder(long pid) { return StagingRoot() / (std::string(kReplacedPrefix) + std::to_string(pid)); }

void RestoreSnapshot(const fs::path& snapshot, PassProgress* progress, const StepHook& hook) {
  auto step = [&](std::string_view name) {
    if (hook) hook(name);
  };
  std::error_code ec;
  if (!fs::is_directory(snapshot, ec)) throw FileError("復元元のフォルダがありません: " + snapshot.string());
  const std::int64_t total = FolderBytes(snapshot);
  if (progress) progress->Report(LongPass::Restore, 0, total);

  StagingFolder staged("restore");
  std::int64_t done = 0;
  CopyTree(snapshot, staged.Path(), progress, total, done);
  step("copied");

  const std::string password = TablePassword();
  int books = 0;
  for (const std::string& name : FolderEntryNames(staged.Path())) {
    const fs::path folder = staged.Path() / name;
    if (!fs::is_directory(folder, ec)) continue;
    ++books;
    if (!fs::exists(folder / kCashBookFileName, ec)) continue;
    try {
      // The copy, not the snapshot, is written: nothing from before the restore
      // can be undone in it.
      CashBookDb db = PrepareSessionAt(folder, name, password);
      db.QueryInt("SELECT COUNT(*) FROM KamokuTable");
      ClearUndoJournal(db);
    } catch (const StorageError& e) {
      throw FileError("復元元の出納ファイル「" + name + "」を開けません。復元しませんでした: " + e.what());
    }
  }
  if (books == 0) throw FileError("復元元のフォルダに出納ファイルがありません: " + snapshot.string());
  step("verified");

  // No start may list the cash books while dat/ is away.
  DataRootLock lock;
  const fs::path dat = DataFolder();
  const fs::path replaced = ReplacedDataFolder(getpid());
  // A leftover of the same process id would make the rename below fail, as a folder cannot be
  // renamed onto one that is not empty.
  fs::remove_all(replaced, ec);
  const bool hadData = fs::exists(fs::symlink_status(dat, ec));
  if (hadData) {
    fs::rename(dat, replaced, ec);
    if (ec) throw FileError("出納ファイルのフォルダを置き換えられません: " + dat.string() + " (" + ec.message() + ")");
  }
  // PublishAs refuses an existing target, so dat/ has to be away first. Any exception here, from
  // the hook too, moves the old folder back and is passed on. The result of moving back is
  // ignored: if it failed, the folder stays for RecoverRestore.
  try {
    step("set aside");
    staged.PublishAs(dat);
  } catch (...) {
    std::error_code back;
    if (hadData) fs::rename(replaced, dat, back);
    throw;
  }
  step("swapped");
  if (hadData) fs::remove_all(replaced, ec);
  if (progress) progress->Report(LongPass::Restore, total, total);
}

void RecoverRestore() {
  std::error_code ec;
  const fs::path dat = DataFolder();
  for (const std::string& name : FolderEntryNames(StagingRoot())) {
    if (name.rfind(kReplacedPrefix, 0) != 0) continue;
    const std::string pid = name.substr(kReplacedPrefix.size());
    // The program of a live id may be between its two renames, so its folder is left alone. At
    // most nine digits keep std::stol in range.
    if (!AllDigits(pid) || pid.size() > 9 || ProgramRunning(std::stol(pid))) continue;
    const fs::path replaced = StagingRoot() / name;
    // Tested anew for each folder: once one has been moved back, dat/ exists and further ones are
    // deleted.
    if (!fs::exists(fs::symlink_status(dat, ec))) {
      // The restored copy never arrived: the cash books as they were come back.
      fs::rename(replaced, dat, ec);
      if (ec)
        std::cerr << "出納ファイルのフォルダを戻せません: " << replaced.string() << " → " << dat.string() << " ("
                  << ec.message() << ")\n";
    } else {
      fs::remove_all(replaced, ec);
      if (ec) std::cerr << "作業用のフォルダを削除できません: " << replaced.string() << " (" << ec.message() << ")\n";
    }
  }
}

void RecoverFileOperations() {
  // If RecoverRestore throws, ClearStaleStaging is skipped until the next start.
  try {
    RecoverRestore();
    ClearStaleStaging();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
  }
}

}  // namespace sf
