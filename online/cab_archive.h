#pragma once
// Microsoft Cabinet archives through libgcab: the help archive the maker
// publishes and the cash book the mail attaches. Only plain file names are
// made or expanded (no folders inside the archive): an archive naming a path
// ("..\x", "a/b") is refused as a whole, so nothing lands outside the target.

#include <filesystem>
#include <string>
#include <vector>

namespace sf {

// Every regular file directly in `folder` into one MSZIP folder of a new
// archive at `cab` (replaced when there). Raises FileError naming the cause.
void CreateCab(const std::filesystem::path& folder, const std::filesystem::path& cab);
// The names of the files in the archive. Raises FileError for a damaged one.
std::vector<std::string> CabFileNames(const std::filesystem::path& cab);
// Expands every file into `folder` (which must exist). Raises FileError; what
// was expanded before a failure stays in `folder`, so expand into a scratch
// folder and move the result only when this returned.
void ExpandCab(const std::filesystem::path& cab, const std::filesystem::path& folder);

}  // namespace sf
