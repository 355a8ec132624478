/*
 * Reads a version file from the download area and installs a newer program or help text from it.
 * Both installing steps go through FetchVerified, which downloads a file and its signature into a
 * ScratchFolder and succeeds only once the signature holds; ReplaceFile then swaps the new content
 * into the program folder. The program is started afterwards, while the help is first expanded
 * from its cab. Exceptions raised on the way come back as message texts. The scratch folder ends
 * with its step, so what must outlast it is copied out first.
 */
#include "online/version_check.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <system_error>

#include "foundation/codepage.h"
#include "foundation/dates.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "online/cab_archive.h"
#include "online/signature.h"

extern char** environ;

namespace sf {

namespace fs = std::filesystem;

namespace {

// The lengths are compared first, so one index serves both texts. The casts matter because
// std::tolower is undefined for negative values, which bytes of Japanese text become where char is
// signed.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The lines after the product's header; npos-like false when there is none.
bool FindSection(const std::vector<std::string>& lines, std::string_view title, size_t& first) {
  // The whole line has to equal the bracketed title: for the title "Abc", a line "[ABC]" at index
  // 4 gives first = 5. When the header is the last line, first equals lines.size(); without a
  // match it stays untouched.
  const std::string header = "[" + std::string(title) + "]";
  for (size_t i = 0; i < lines.size(); ++i)
    if (SameLetters(lines[i], header)) {
      first = i + 1;
      return true;
    }
  return false;
}

std::string Missing(std::string_view what) {
  return "ダウンロード先のアドレスが設定されていないため、" + std::string(what) + "を受信できません";
}

// Writes bytes to target through a sibling file renamed over it: the target is
// either the old file or the whole new one.
void ReplaceFile(const fs::path& target, const std::string& bytes, fs::perms perms) {
  // The part file sits in the target's own folder because a rename works only within one file
  // system.
  const fs::path part = target.string() + ".part";
  {
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) throw FileError("ファイル " + part.string() + " を作れません");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show up only here. It stands first
    // in the condition so that the file is closed after a short write too.
    if (std::fclose(out) != 0 || !written) {
      std::error_code ec;
      fs::remove(part, ec);
      throw FileError("ファイル " + part.string() + " を書けません");
    }
  }
  std::error_code ec;
  fs::permissions(part, perms, ec);
  fs::rename(part, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
    throw FileError("ファイル " + target.string() + " を置き換えられません");
  }
}

}  // namespace

// In "Ver=1234" eq is 3, the text before it matches the key "Ver", and "1234" is read as 1234.
// Unlike the title, the key must match in case and spacing, so "ver=1234" and "Ver =1234" are
// skipped. A missing section, a missing key and an unreadable value all give 0; HasProductSection
// tells the first case apart.
std::int64_t PublishedNumber(std::string_view setIni, std::string_view title, std::string_view key) {
  const std::vector<std::string> lines = SplitLines(setIni);
  size_t first = 0;
  if (!FindSection(lines, title, first)) return 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos || std::string_view(line).substr(0, eq) != key) continue;
    try {
      return DigitsToInteger(std::string_view(line).substr(eq + 1));
    } catch (const std::exception&) {
      return 0;  // "1-2": no number
    }
  }
  return 0;
}

bool HasProductSection(std::string_view setIni, std::string_view title) {
  size_t first = 0;
  return FindSection(SplitLines(setIni), title, first);
}

FetchLimits VersionFileLimits() {
  FetchLimits l;
  l.maxBytes = 64 * 1024;
  return l;
}

FetchLimits ProgramLimits() {
  FetchLimits l;
  l.maxBytes = 64 * 1024 * 1024;
  return l;
}

FetchLimits HelpArchiveLimits() {
  FetchLimits l;
  l.maxBytes = 16 * 1024 * 1024;
  return l;
}

std::string CouldNotCheckMessage(const std::string& problem) {
  return "最新版を確認できませんでした。" + problem;
}

// known stays false on each early return, with problem holding the reason. The section is checked
// before the numbers are read, because a wrong file would otherwise pass as version 0. A section
// without "Ver" still gives known with version 0.
Published FetchPublished(const OnlineSettings& settings, const FetchLimits& limits, const KeepGoing& keepGoing) {
  Published p;
  if (settings.downloadBase.empty()) {
    p.problem = Missing("最新版の情報");
    return p;
  }
  const FetchResult r =
      FetchText(DownloadAddress(settings.downloadBase, std::string(kVersionFileName)), limits, keepGoing);
  if (!r.ok) {
    p.problem = r.error;
    return p;
  }
  if (!HasProductSection(r.body, kProductTitle)) {
    p.problem = "最新版の情報に " + std::string(kProductTitle) + " の項目がありません";
    return p;
  }
  p.known = true;
  p.version = PublishedNumber(r.body, kProductTitle, "Ver");
  p.helpDate = PublishedNumber(r.body, kProductTitle, "HELP");
  return p;
}

std::string VersionUpHandOver(std::string_view downloadBase, const fs::path& programFolder) {
  return std::string(kProductTitle) + "," + std::string(kProductTitle) + ",sf2arc.cab," + std::string(downloadBase) +
         "," + WithBackslash(programFolder.string());
}

ScratchFolder::ScratchFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "saifuna2-online-XXXXXX").string();
  // mkdtemp replaces the six X in place and creates the folder for its owner alone, so pattern
  // holds the real path afterwards. On failure the constructor throws and the destructor does not
  // run.
  if (!mkdtemp(pattern.data())) throw FileError("一時フォルダを作れません");
  path_ = pattern;
}

// The error_code overload keeps a failed deletion from throwing out of the destructor, which would
// end the program.
ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// True means only that the process was created; how it ends is not watched. The argument reaches
// the program whole as argv[1], since no shell is involved that could split or expand it.
bool StartDetached(const fs::path& program, const std::string& argument) {
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::string prog = program.string(), arg = argument;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, prog.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

namespace {

// Fetches name and name.sig into scratch and returns the file's bytes once the
// signature holds; the message says why not otherwise.
bool FetchVerified(const OnlineSettings& settings, const ScratchFolder& scratch, const std::string& name,
                   const std::string& what, const FetchLimits& limits, const KeepGoing& keepGoing,
                   std::string& content, std::string& message) {
  if (settings.downloadBase.empty()) {
    message = Missing(what);
    return false;
  }
  const fs::path file = scratch.Path() / name;
  const fs::path sig = scratch.Path() / (name + std::string(kSignatureSuffix));
  FetchResult r = FetchFile(DownloadAddress(settings.downloadBase, name), file, limits, keepGoing);
  if (!r.ok) {
    message = what + "を受信できませんでした。" + r.error;
    return false;
  }
  FetchLimits sigLimits = limits;
  sigLimits.maxBytes = 4096;
  r = FetchFile(DownloadAddress(settings.downloadBase, name + std::string(kSignatureSuffix)), sig, sigLimits,
                keepGoing);
  if (!r.ok) {
    message = what + "の署名を受信できませんでした。" + r.error + "。受信したファイルは削除しました";
    return false;
  }
  std::string signature;
  try {
    // content is filled before the signature is checked, so callers may use it only when this
    // function returns true.
    content = ReadFileBytes(file);
    signature = ReadFileBytes(sig);
  } catch (const std::exception&) {
    message = what + "を読めません";
    return false;
  }
  const SignatureCheck check = VerifySignature(content, signature, settings.signingKeyHex);
  if (check != SignatureCheck::Valid) {
    message = "受信した" + what + "を確認できません（" + SignatureProblem(check) + "）。受信したファイルは削除しました";
    return false;
  }
  return true;
}

}  // namespace

StepResult FetchAndStartVersionUp(const OnlineSettings& settings, const fs::path& programFolder,
                                  const FetchLimits& limits, const KeepGoing& keepGoing) {
  StepResult result;
  try {
    ScratchFolder scratch;
    std::string content;
    if (!FetchVerified(settings, scratch, std::string(kVersionUpProgramName), "バージョンアップのプログラム",
                       limits, keepGoing, content, result.message)) {
      result.message += "。何も実行していません";
      return result;
    }
    const fs::path target = programFolder / std::string(kVersionUpProgramName);
    // The program is started from the program folder because the scratch folder is deleted when
    // this step ends, while the started program may still be running.
    ReplaceFile(target, content, fs::perms::owner_all);
    if (!StartDetached(target, VersionUpHandOver(settings.downloadBase, programFolder))) {
      result.message = "バージョンアップのプログラムを起動できませんでした";
      return result;
    }
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  result.ok = true;
  return result;
}

std::int64_t InstalledHelpDate(const fs::path& programFolder) {
  return FileDate(programFolder / std::string(kHelpTextName));
}

StepResult FetchAndUpdateHelp(const OnlineSettings& settings, const fs::path& programFolder,
                              const FetchLimits& limits, const KeepGoing& keepGoing) {
  StepResult result;
  try {
    ScratchFolder scratch;
    std::string content;
    if (!FetchVerified(settings, scratch, std::string(kHelpArchiveName), "ヘルプの圧縮ファイル", limits, keepGoing,
                       content, result.message))
      return result;
    const fs::path expanded = scratch.Path() / "expanded";
    fs::create_directory(expanded);
    ExpandCab(scratch.Path() / std::string(kHelpArchiveName), expanded);
    const fs::path help = expanded / std::string(kHelpTextName);
    std::error_code ec;
    // Checked before ReplaceFile, so that an archive without the help text, or with an empty one,
    // leaves the installed help alone.
    if (!fs::is_regular_file(help, ec) || fs::file_size(help, ec) == 0) {
      result.message = "ヘルプの圧縮ファイルに " + std::string(kHelpTextName) + " がありません。ヘルプは元のままです";
      return result;
    }
    ReplaceFile(programFolder / std::string(kHelpTextName), ReadFileBytes(help),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  } catch (const std::exception& e) {
    result.message = std::string(e.what()) + "。ヘルプは元のままです";
    return result;
  }
  result.ok = true;
  return result;
}

std::string HelpDoneMessage(std::int64_t helpDate) {
  std::string date;
  // A number that DateCaption refuses with an exception is shown as plain digits, so the message
  // still appears.
  try {
    date = DateCaption(static_cast<DateNumber>(helpDate), "/");
  } catch (const std::exception&) {
    date = std::to_string(helpDate);
  }
  return "ヘルプの更新が完了しました(" + date + ")";
}

// fs::remove does not count a missing file as an error, and real failures only land in ec, so this
// can run whether or not anything was left behind.
void RemoveVersionUpLeftovers(const fs::path& programFolder) {
  std::error_code ec;
  fs::remove(programFolder / std::string(kVersionUpProgramName), ec);
  fs::remove(programFolder / "sf2arc.cab", ec);
}

}  // namespace sf
