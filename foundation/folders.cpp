/*
 * Settles where the program's data and shipped files lie, and lists, copies, deletes, opens and
 * locks there. ProgramFolder and ResourceFolder read the environment anew at each call and keep no
 * state; RedirectedProgramFile joins them, copying what is missing from the second into the first
 * through ShellCopy. ShellCopy and ShellDelete report failure as false, while DataRootLock throws
 * when another holder keeps the lock too long. The lock file lies in the data root, so
 * ProgramFolder runs, and tries to create that root, before the lock is opened.
 */
#include "foundation/folders.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/codepage.h"
#include "foundation/errors.h"

#ifndef SAIFUNA2_SHARE_RELATIVE
#define SAIFUNA2_SHARE_RELATIVE "../share/saifuna2"
#endif

namespace fs = std::filesystem;

namespace sf {

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Falls back from $HOME to the user database and then to the temporary folder, so callers always
// get a path to build on.
fs::path HomeFolder() {
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::temp_directory_path();
}

// A file that cannot be read counts as empty, which lets DocumentsFolder go on to its next
// candidate.
std::string ReadFileIfExists(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  try {
    return ReadFileBytes(file);
  } catch (...) {
    return {};
  }
}

bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?[") != std::string::npos;
}

// A trailing separator ("dat/") names the folder itself.
fs::path WithoutTrailingSeparator(const fs::path& p) {
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Entries of folder whose names match a shell pattern, sorted by name.
std::vector<fs::path> Matching(const fs::path& folder, const std::string& pattern,
                               std::error_code& ec) {
  // The matches are gathered before any is used, because the callers then add or remove entries,
  // perhaps in this same folder. With flags 0, fnmatch lets "*" match names that start with a dot
  // too.
  std::vector<fs::path> found;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return found;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Copies one file or folder to exactly `target`, replacing files already there.
void CopyOne(const fs::path& source, const fs::path& target, std::error_code& ec) {
  if (fs::is_directory(source, ec)) {
    fs::create_directories(target, ec);
    if (ec) return;
    fs::copy(source, target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             ec);
  } else {
    // A source whose type could not be read ends here with ec still set; copy_file would overwrite
    // that error.
    if (ec) return;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  }
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  fs::path b = fs::weakly_canonical(outer, ec);
  if (ec) return false;
  // Compares whole path components, not characters: /a/bc is not inside /a/b, but /a/b/c is, and a
  // folder counts as inside itself. weakly_canonical resolves links first and accepts a target
  // that does not exist yet.
  auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return mismatch.first == b.end();
}

}  // namespace

fs::path ProgramFolder() {
  fs::path root;
  if (std::string home = EnvOrEmpty("SAIFUNA2_HOME"); !home.empty()) {
    root = home;
  } else if (std::string xdg = EnvOrEmpty("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') {
    root = fs::path(xdg) / "saifuna2";
  } else {
    root = HomeFolder() / ".local" / "share" / "saifuna2";
  }
  root = WithoutTrailingSeparator(root);
  std::error_code ec;
  // A failure to create the root is not reported here; the path is returned all the same and the
  // caller's own file work meets the error.
  fs::create_directories(root, ec);
  return root;
}

fs::path ResourceFolder() {
  if (std::string share = EnvOrEmpty("SAIFUNA2_SHARE"); !share.empty())
    return WithoutTrailingSeparator(share);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path(SAIFUNA2_SHARE_RELATIVE).lexically_normal();
  // For /opt/x/bin/prog the default gives /opt/x/bin/../share/saifuna2, which normalizes to
  // /opt/x/share/saifuna2. Without /proc the same relative path counts from the current folder
  // instead.
  return (exe.parent_path() / SAIFUNA2_SHARE_RELATIVE).lexically_normal();
}

fs::path RedirectedProgramFile(std::string_view name) {
  fs::path relative(name);
  fs::path target = ProgramFolder() / relative;
  // Only plain names below the folders are copied.
  bool plain = !relative.empty() && relative.is_relative() &&
               std::none_of(relative.begin(), relative.end(),
                            [](const fs::path& part) { return part == ".."; });
  std::error_code ec;
  // Anything already in the data root wins, so a copy the user has changed is never replaced by
  // the shipped one.
  if (plain && !fs::exists(target, ec)) {
    fs::path source = ResourceFolder() / relative;
    if (fs::exists(source, ec)) {
      if (!relative.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
      ShellCopy(source, target);
    }
  }
  return target;
}

std::string WithBackslash(std::string_view folder) {
  std::string s(folder);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

bool MakeFolder(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // Success is judged by the folder being there, not by ec or the call's result, since
  // create_directories returns false for a folder that already exists.
  return fs::is_directory(path, ec);
}

namespace {

std::string ListEntries(const fs::path& folder, bool foldersOnly) {
  std::error_code ec;
  std::vector<std::string> names;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (foldersOnly) {
      // The type check has an error code of its own, so an entry whose type cannot be read is
      // skipped instead of ending the list.
      std::error_code kind;
      if (!entry.is_directory(kind) || name.find(',') != std::string::npos) continue;
    }
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ',';
    out += n;
  }
  return out;
}

}  // namespace

std::string ListFolder(const fs::path& folder) { return ListEntries(folder, false); }

std::string ListSubfolders(const fs::path& folder) { return ListEntries(folder, true); }

bool ShellCopy(const fs::path& fromArg, const fs::path& toArg) {
  try {
    const fs::path from = WithoutTrailingSeparator(fromArg);
    const fs::path to = WithoutTrailingSeparator(toArg);
    if (from.empty() || to.empty()) return false;
    std::error_code ec;
    const std::string last = from.filename().string();
    if (HasWildcard(last)) {
      // Several sources: the target is a folder, created when missing.
      std::vector<fs::path> sources = Matching(from.parent_path(), last, ec);
      if (ec) return false;
      fs::create_directories(to, ec);
      if (ec || !fs::is_directory(to, ec)) return false;
      // The first failure stops the loop, and the matches copied before it stay in the target. A
      // folder that holds the target, or is the target, is refused, since its copy would land
      // inside itself.
      for (const fs::path& source : sources) {
        if (fs::is_directory(source, ec) && IsInside(to, source)) return false;
        CopyOne(source, to / source.filename(), ec);
        if (ec) return false;
      }
      return true;
    }
    if (!fs::exists(from, ec)) return false;
    // Into an existing folder, or as the new name.
    fs::path target = fs::is_directory(to, ec) ? to / from.filename() : to;
    // The check uses the final target, not `to`: copying dat onto an existing dat gives dat/dat,
    // which lies inside the source and is refused.
    if (fs::is_directory(from, ec) && IsInside(target, from)) return false;
    if (fs::equivalent(from, target, ec)) return false;
    // The comparison above may leave an error when the target does not exist yet, the normal case
    // for a new name; uncleared, it would fail a copy whose target has no parent path.
    ec.clear();
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    CopyOne(from, target, ec);
    return !ec;
  } catch (...) {
    return false;
  }
}

bool ShellDelete(const fs::path& pathArg) {
  try {
    const fs::path path = WithoutTrailingSeparator(pathArg);
    // Trailing separators are already gone here, so "//" and "./" are refused as well.
    if (path.empty() || path == "/" || path == "." || path == "..") return false;
    std::error_code ec;
    const std::string last = path.filename().string();
    if (HasWildcard(last)) {
      std::vector<fs::path> victims = Matching(path.parent_path(), last, ec);
      if (ec) return false;
      // Deletion stops at the first failure; matches removed before it are gone.
      for (const fs::path& v : victims) {
        fs::remove_all(v, ec);
        if (ec) return false;
      }
      return true;
    }
    fs::remove_all(path, ec);
    return !ec;
  } catch (...) {
    return false;
  }
}

bool ShellOpen(std::string_view pathOrAddress) {
  if (pathOrAddress.empty()) return false;
  std::string target(pathOrAddress);
  // A name that starts with "-" would read as an option.
  if (target[0] == '-') target = "./" + target;
  // The folder and the argument list are built before the fork, because in a program with several
  // threads a forked child may only make async-signal-safe calls, which rules out allocating
  // strings.
  std::string workDir = ProgramFolder().string();
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};

  // The opener runs as a grandchild, so nothing is left to reap; a pipe closed on
  // exec tells whether it started.
  int pipeFd[2];
  // A successful exec closes the write end, so the parent reads end of file; a failed one sends
  // its errno through the pipe.
  if (::pipe2(pipeFd, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFd[0]);
    ::close(pipeFd[1]);
    return false;
  }
  // The child exits as soon as it has forked the opener, so the parent's waitpid is brief and the
  // orphaned opener is reaped by the system.
  if (child == 0) {
    ::close(pipeFd[0]);
    pid_t grandchild = ::fork();
    if (grandchild < 0) {
      int err = errno;
      (void)!::write(pipeFd[1], &err, sizeof err);
      ::_exit(1);
    }
    if (grandchild == 0) {
      ::setsid();
      if (::chdir(workDir.c_str()) != 0) {
        // keep the inherited folder
      }
      int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        // If the program runs with a standard stream closed, devnull may itself be 0, 1 or 2 and
        // must then stay open.
        if (devnull > 2) ::close(devnull);
      }
      ::execvp(argv[0], const_cast<char* const*>(argv));
      int err = errno;
      (void)!::write(pipeFd[1], &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(pipeFd[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got;
  // The parent has closed its own write end by now; with that still open, this read would never
  // see end of file.
  do {
    got = ::read(pipeFd[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(pipeFd[0]);
  // True means that the opener was started, not that it managed to open the target.
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path DocumentsFolder() {
  fs::path home = HomeFolder();
  std::error_code ec;
  if (std::string env = EnvOrEmpty("XDG_DOCUMENTS_DIR"); !env.empty() && fs::is_directory(env, ec))
    return env;
  // xdg-user-dirs keeps the translated name (~/ドキュメント and the like).
  std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
  fs::path dirsFile =
      (config.empty() ? home / ".config" : fs::path(config)) / "user-dirs.dirs";
  for (const std::string& line : SplitLines(ReadFileIfExists(dirsFile))) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // The entry "$HOME/Docs" loses its quotes above and the 5 characters of $HOME here, giving
    // /home/u/Docs for the home /home/u.
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    if (!value.empty() && fs::is_directory(value, ec)) return value;
  }
  if (fs::is_directory(home / "Documents", ec)) return home / "Documents";
  return home;
}

std::int32_t FileDate(const fs::path& path) {
  std::error_code ec;
  fs::file_time_type stamp = fs::last_write_time(path, ec);
  if (ec) return 0;
  auto sys = std::chrono::file_clock::to_sys(stamp);
  std::time_t t = std::chrono::system_clock::to_time_t(sys);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 101, 2 and 5 give 2001 * 10000 + 3 * 100 + 5 =
  // 20010305. The day is that of the local time zone.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string OSName() {
  utsname info{};
  if (::uname(&info) != 0) return {};
  return std::string(info.sysname) + " " + info.release;
}

DataRootLock::DataRootLock(std::chrono::milliseconds wait) {
  const std::string file = (ProgramFolder() / ".saifuna2.lock").string();
  // O_CLOEXEC keeps a program started by ShellOpen from inheriting the descriptor, which would
  // hold the lock after this object is gone.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // flock needs no write access
  if (fd_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // flock has no time limit of its own, so a non-blocking try is repeated every 20 ms until the
  // deadline. A wait of 0 still makes one try.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      // errno is saved before close can change it. The descriptor is closed here because a
      // constructor that throws gets no destructor call.
      const bool held = errno == EWOULDBLOCK;
      ::close(fd_);
      fd_ = -1;
      if (!held) return;  // a file system without locks: nothing to wait for
      throw FileError("ほかの Saifuna2 が出納ファイルを作成中のまま終わりません。"
                      "しばらくしてからもう一度起動してください");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool DataRootLock::WaitUntilFree(std::chrono::milliseconds wait) {
  try {
    // Takes the lock for a moment and releases it on return. Called while the same process holds a
    // DataRootLock, it waits out the time and returns false, as each open of the file locks
    // separately.
    const DataRootLock free(wait);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

DataRootLock::~DataRootLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace sf
