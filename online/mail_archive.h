#pragma once
// The cash book that goes with a mail: its folder packed into teat.cab (MSZIP)
// with the marker file 送付.ini, then scrambled by LockFile under the archive
// key. The database is taken through SQLCipher's online backup, a consistent
// picture of its last commit, never as a copy of the open file. The plain
// archive exists only in a private temporary folder; the marker file is in
// the cash book's folder only while it is being packed, and gone afterwards
// also when packing fails.

#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

inline constexpr std::string_view kMailArchiveName = "teat.cab";
inline constexpr std::string_view kMarkerFileName = "送付.ini";

struct PackResult {
  bool ok = false;
  std::string message;            // why not, for the user
  std::filesystem::path archive;  // programFolder/teat.cab when ok
};

// book: a cash book of dat/; tablePassword: its key.
PackResult PackCashBook(const std::string& book, const std::filesystem::path& programFolder,
                        const std::string& archiveKey, const std::string& tablePassword);

}  // namespace sf
