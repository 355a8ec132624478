#pragma once
// Backups: a snapshot of every cash book at once (the whole dat/ folder) in a
// folder named after the minute it was made ("yyyymmddhhnn"), kept in a backup
// place that holds three generations. Two places: the manual backup folder
// (Haset.ini バックアップ設定 / フォルダ, default <program folder>/BackUpPh) and
// <program folder>/AutoBackUp, filled when the ledger closes.
//
// What must hold:
// - A snapshot appears under its stamp name only when whole: each CashBook.db is
//   copied through SQLCipher's online backup under the table password (a
//   consistent copy even while the ledger or another program writes to it), the
//   copy is opened and read before the snapshot is published, and a snapshot of
//   the same minute is replaced only by a whole one.
// - Older snapshots are deleted only after the new one is in place: a failed
//   backup deletes nothing and raises FileError with a message for the user.
// - A snapshot being built lives in the staging folder of the program folder
//   (or, for a backup place on another file system, in a folder of the place
//   whose name holds a "." and so is never offered for a restore); one left by a
//   killed program is removed by the next backup into that place.

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/staging.h"
#include "foundation/progress.h"
#include "storage/settings.h"

namespace sf {

// Haset.ini
inline constexpr IniKey kKeyBackupFolder{"バックアップ設定", "フォルダ", ""};
inline constexpr IniKey kKeyListReading{"バックアップ設定", "リスト読み", "1"};  // 1 date, 2 as listed

inline constexpr std::string_view kManualBackupFolderName = "BackUpPh";
inline constexpr std::string_view kAutoBackupFolderName = "AutoBackUp";

// The local time as "yyyymmddhhnn".
std::string BackupStamp(std::time_t when);
// The clock of the backups: the system's, or the one a test set (empty: the
// system's again).
using BackupClock = std::function<std::time_t()>;
void SetBackupClock(BackupClock clock);
std::string CurrentBackupStamp();

// <program folder>/AutoBackUp and <program folder>/BackUpPh.
std::filesystem::path AutoBackupFolder();
std::filesystem::path DefaultManualBackupFolder();
// The manual backup folder as Haset.ini holds it ("" when never set).
std::string ManualBackupFolderSetting();

// Entry names of a folder (files and folders, "." and ".." never), ascending by
// name; empty for a missing folder.
std::vector<std::string> FolderEntryNames(const std::filesystem::path& folder);
// True when the folder holds an entry whose name is not made of digits only:
// a manual backup then goes to the folder's path with "BackUpPh" appended.
bool HoldsOddEntries(const std::filesystem::path& folder);
// folder + "BackUpPh" with no separator in between.
std::string OddFolderReplacement(std::string_view folder);
// The folder chosen in the folder browser + separator + "BackUpPh".
std::string ChosenBackupFolder(std::string_view chosen);

// The backup routine on one place: every cash book of dat/ into place/<stamp>
// (made anew, or replacing a snapshot of the same minute once the new one is
// whole), then the oldest entries trimmed so that three remain. Raises FileError
// (message naming the cash book or folder) with nothing deleted and no snapshot
// changed. progress hears LongPass::Backup in bytes; hook hears the steps
// "copied" (every book in the staging folder), "verified", "published".
void BackupToPlace(const std::filesystem::path& place, const std::string& stamp,
                   PassProgress* progress = nullptr, const StepHook& hook = {});

// The automatic backup into AutoBackUp: of the digit-only names there, the first
// is deleted when more than two exist; a backup is made unless one of this
// stamp's minute exists. Raises FileError as BackupToPlace does.
void AutomaticBackup(const std::string& stamp, const StepHook& hook = {});

}  // namespace sf
