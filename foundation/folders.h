#pragma once
// Folders and files. The program folder of a Windows install is the data root
// here: $SAIFUNA2_HOME, else $XDG_DATA_HOME/saifuna2 (~/.local/share/saifuna2).
// Shipped read-only resources live in the share folder beside the executable
// (../share/saifuna2) and are copied into the data root when missing there.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

// The data root, created when missing. Ends without a separator.
std::filesystem::path ProgramFolder();
// The folder of shipped resources (build/share/saifuna2 or <prefix>/share/saifuna2).
std::filesystem::path ResourceFolder();
// Copies the resource `name` into the data root when it is missing there; returns
// the data-root path (which may not exist when the resource does not either).
std::filesystem::path RedirectedProgramFile(std::string_view name);

// Appends the separator "/" when missing; an empty text stays empty.
std::string WithBackslash(std::string_view folder);
// With all parents; true when the folder exists afterwards.
bool MakeFolder(const std::filesystem::path& path);
// Names of the entries (files and folders), joined with ","; "" for none or a
// missing folder. Sorted by name so every run sees the same order.
std::string ListFolder(const std::filesystem::path& folder);
// The same, of the folders only (a symbolic link to a folder counts): files and
// other entries are left out, and so is a folder whose name holds "," (it would
// break the list). The cash books of dat/ are listed by this.
std::string ListSubfolders(const std::filesystem::path& folder);
// Recursive copy that replaces files already there; never throws, false on
// failure. `from` is a file, a folder, or ends in a shell pattern (*.dat, *):
//  - pattern: every match (files and folders) goes into the folder `to`, which
//    is created when missing; no match is no failure;
//  - file or folder: into `to` under its own name when `to` is an existing
//    folder, else copied as `to` (missing parent folders are made).
// Copying a folder into itself fails.
bool ShellCopy(const std::filesystem::path& from, const std::filesystem::path& to);
// Recursive delete; the last component may be a shell pattern. False on failure
// (and for "" and "/"); a missing path counts as deleted.
bool ShellDelete(const std::filesystem::path& path);
// Opens a file, folder or address with the desktop (xdg-open found on PATH),
// working folder the data root, without waiting; false when it could not be
// started. The path goes to the opener as one argument, never through a shell;
// a path starting with "-" is passed as "./-..." so it cannot read as an option.
bool ShellOpen(std::string_view pathOrAddress);
// The user's documents folder: $XDG_DOCUMENTS_DIR, else the documents entry of
// user-dirs.dirs, else ~/Documents, else the home folder (the first that exists).
std::filesystem::path DocumentsFolder();
// Modification date of the file as a date number; 0 when it does not exist.
std::int32_t FileDate(const std::filesystem::path& path);
// The operating system's name ("Linux 6.1.0" and the like).
std::string OSName();

// Held while a cash book's folder and tables are being made, and while a start
// opens its cash book, so that no start opens tables another program is still
// making (two first starts at the same moment). An exclusive lock on the file
// .saifuna2.lock in the data root, shared by every program on that root; two
// locks in one process exclude each other too, so never hold two at once.
// Waits up to `wait` for the holder and raises FileError, a message for the
// user, when it does not come free in time. A data root where the lock file
// cannot be made (read-only) gives no lock: nothing can be made there either.
class DataRootLock {
 public:
  explicit DataRootLock(std::chrono::milliseconds wait = std::chrono::seconds(30));
  ~DataRootLock();
  DataRootLock(const DataRootLock&) = delete;
  DataRootLock& operator=(const DataRootLock&) = delete;
  // Waits until no program holds the lock, without taking it: a cash book
  // listed before the call is whole after it. False when `wait` passed first.
  static bool WaitUntilFree(std::chrono::milliseconds wait = std::chrono::seconds(60));

 private:
  int fd_ = -1;
};

}  // namespace sf
