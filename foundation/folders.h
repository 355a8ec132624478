#pragma once
// Folders and files. The program folder of a Windows install is the data root
// here: $SAIFUNA2_HOME, else $XDG_DATA_HOME/saifuna2 (~/.local/share/saifuna2).
// Shipped read-only resources live in the share folder beside the executable
// (../share/saifuna2) and are copied into the data root when missing there.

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

std::string WithBackslash(std::string_view folder);  // appends the separator "/"
bool MakeFolder(const std::filesystem::path& path);  // with all parents
// Names of the entries (files and folders), joined with ","; "" for none or a
// missing folder. Sorted by name so every run sees the same order.
std::string ListFolder(const std::filesystem::path& folder);
// Recursive copy; from may end in a wildcard pattern (*.dat, *). False on failure.
bool ShellCopy(const std::filesystem::path& from, const std::filesystem::path& to);
// Recursive delete. False on failure; a missing path counts as deleted.
bool ShellDelete(const std::filesystem::path& path);
// Opens a file, folder or address with the desktop (xdg-open); false when it
// could not be started. The path goes to the opener as one argument, never
// through a shell.
bool ShellOpen(std::string_view pathOrAddress);
// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents, else home).
std::filesystem::path DocumentsFolder();
// Modification date of the file as a date number; 0 when it does not exist.
std::int32_t FileDate(const std::filesystem::path& path);
// The operating system's name ("Linux 6.1.0" and the like).
std::string OSName();

}  // namespace sf
