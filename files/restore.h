#pragma once
// Restoring a snapshot made by the backup (files/backup.h): the whole dat/
// folder, every cash book at once, is replaced by the snapshot's copy.
//
// What must hold:
// - dat/ is never without its cash books: the snapshot is copied into a staging
//   folder first and every cash book there must open with the table password;
//   only then are the folders swapped by two renames (dat/ aside into the
//   staging root as "dat-replaced-<pid>", the copy in as dat/), and the replaced
//   one is deleted last. Any failure before the swap changes nothing and raises
//   FileError with a message for the user.
// - A program killed between the two renames leaves no dat/: the next start's
//   RecoverFileOperations (files/file_commands.h) puts the replaced one back.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/staging.h"
#include "foundation/progress.h"

namespace sf {

// The snapshots of a backup place as offered for a restore: entry names longer
// than 8 characters holding no ".", ascending; none for a missing folder.
std::vector<std::string> SnapshotNames(const std::filesystem::path& place);

// How a snapshot name is read: mode 1 "2024年 4月 1日 9時 5分" (each part after
// the year right-aligned in two places), mode 2 (or a name that is not a stamp)
// the name itself.
std::string SnapshotReading(std::string_view name, int mode);
// The reading mode of Haset.ini (バックアップ設定 / リスト読み): 1 or 2.
int SnapshotReadingMode();

// The restore source of the ledger's commands: tag 1 AutoBackUp, any other the
// manual backup folder ("" when never set).
std::string RestoreSourceFolder(int tag);

// Replaces dat/ by the snapshot folder's cash books (see above). progress hears
// LongPass::Restore in bytes; hook hears "copied", "verified", "set aside"
// (between the renames) and "swapped".
void RestoreSnapshot(const std::filesystem::path& snapshot, PassProgress* progress = nullptr,
                     const StepHook& hook = {});

// The name the replaced dat/ has while a restore swaps the folders.
std::filesystem::path ReplacedDataFolder(long pid);

// At start: a dat/ missing with a replaced one of a dead program brings that one
// back; a replaced one beside a whole dat/ is deleted. Then ClearStaleStaging.
// Never throws; what it cannot mend is printed to standard error.
void RecoverRestore();

}  // namespace sf
