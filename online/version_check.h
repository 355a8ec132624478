#pragma once
// The version check and the help update of the online menu: what the maker's
// download area offers (set.ini) against what is installed, and the fetching
// that follows. Toolkit-free: the window side (online_commands.h) asks the
// questions and shows the messages these return.
//
// Safety, beyond the original's behaviour:
// - everything fetched goes into a fresh temporary folder, and leaves it only
//   after its detached signature checked out (signature.h); a file that fails
//   is deleted with the folder and nothing is started or replaced;
// - a set.ini that could not be fetched, or that has no section of this
//   product, is "could not check", never "up to date";
// - fetch, expand and start failures come back with a message.
// The hand-over folder of the original's Vista path is not needed here: the
// version-up program is started directly with the hand-over text.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "online/http_fetch.h"
#include "online/online_settings.h"

namespace sf {

inline constexpr std::string_view kVersionFileName = "set.ini";
inline constexpr std::string_view kVersionUpProgramName = "qvdverup_ext";
inline constexpr std::string_view kHelpArchiveName = "sf2help.cab";
inline constexpr std::string_view kHelpTextName = "sf2help.txt";
inline constexpr std::string_view kSignatureSuffix = ".sig";

inline constexpr std::string_view kVersionCaption = "バージョンの確認";
inline constexpr std::string_view kUpToDateMessage = "ご使用のプログラムが最新版です";
inline constexpr std::string_view kHelpQuestionCaption = "ヘルプ更新確認";
inline constexpr std::string_view kHelpQuestion = "ヘルプの最新版が見つかりました。更新を行いますか。";
inline constexpr std::string_view kHelpDoneCaption = "バージョンアップ確認";

// One key of the product's section in a set.ini text: the section is the
// first line "[title]" (letters compared without regard to case); the key is
// the first later line whose text before its first "=" is exactly key; its
// value's digits (and "-") read as a number. nullopt-like -1 is never
// returned: a missing key or a value without digits reads 0.
std::int64_t PublishedNumber(std::string_view setIni, std::string_view title, std::string_view key);
bool HasProductSection(std::string_view setIni, std::string_view title);

// What the download area says, or why it could not be asked.
struct Published {
  bool known = false;
  std::string problem;       // when !known: the message for the user
  std::int64_t version = 0;  // "Ver": version x 1000
  std::int64_t helpDate = 0; // "HELP": a date number
};
Published FetchPublished(const OnlineSettings& settings, const FetchLimits& limits = {},
                         const KeepGoing& keepGoing = {});
// "最新版を確認できませんでした。" + the cause.
std::string CouldNotCheckMessage(const std::string& problem);

// Limits of the three downloads.
FetchLimits VersionFileLimits();
FetchLimits ProgramLimits();
FetchLimits HelpArchiveLimits();

// One step's outcome: ok, or the message that says why not.
struct StepResult {
  bool ok = false;
  std::string message;
};

// The version-up hand-over text: title,program,archive,base address,program folder.
std::string VersionUpHandOver(std::string_view downloadBase, const std::filesystem::path& programFolder);

// Fetches the version-up program and its signature into a temporary folder,
// checks the signature, and only then puts the program into programFolder
// (executable for the user alone) and starts it, not waiting, with the
// hand-over text as its one argument. ok: it was started and the program
// should end so that it can replace the files.
StepResult FetchAndStartVersionUp(const OnlineSettings& settings, const std::filesystem::path& programFolder,
                                  const FetchLimits& limits = ProgramLimits(), const KeepGoing& keepGoing = {});

// The installed help file's date (its modification day), 0 when missing.
std::int64_t InstalledHelpDate(const std::filesystem::path& programFolder);

// Fetches sf2help.cab and its signature into a temporary folder, checks it,
// expands it there, and replaces programFolder/sf2help.txt only with a whole
// expanded sf2help.txt (written beside it, then renamed over it).
StepResult FetchAndUpdateHelp(const OnlineSettings& settings, const std::filesystem::path& programFolder,
                              const FetchLimits& limits = HelpArchiveLimits(), const KeepGoing& keepGoing = {});
// "ヘルプの更新が完了しました(2024/4/5)".
std::string HelpDoneMessage(std::int64_t helpDate);

// Start-up's tidying: the version-up program a finished version-up left in the
// program folder.
void RemoveVersionUpLeftovers(const std::filesystem::path& programFolder);

// Starts program with one argument, detached (its own session), not waiting.
bool StartDetached(const std::filesystem::path& program, const std::string& argument);

// A fresh private folder under the system's temporary folder, removed with
// everything in it when this goes.
class ScratchFolder {
 public:
  ScratchFolder();  // raises FileError when none can be made
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace sf
