#pragma once
// Ini files in CP932, as the private-profile routines read them: "[section]"
// lines and "key=value" lines; section and key names compare without regard to
// ASCII letter case; the value is trimmed of blanks, and a value in double quotes
// reads without them. Only the first section of a name counts, and in it the
// first line of a key. Lines that are neither (comments, stray text, bytes that
// are no CP932) are skipped on reading and kept as they are on writing.
// Writing one key keeps every other line of the file byte for byte and the
// file's own line ends (CR LF for a new file); the file is replaced atomically.
// Each file is read from disk once and kept (its bytes and the values found in
// it, for every thread); a read or write first compares the file's stamp on
// disk (inode, size, modification and change times) with the kept one, so a
// change by another program is seen at the next read. A file changed within
// the last few seconds is read again each time: its stamp could still hide a
// second change. Our own writes go to the disk at once and replace what is kept.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

// A missing file, section or key, an unreadable file and an empty value all give def.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view def);
// Replaces the key's line, or adds the key after the last non-blank line of its
// section, or adds the section at the end of the file; creates the file when
// missing (not its folder). A value with blanks at either end, or enclosed in
// quotes, is written in quotes so that it reads back unchanged. Raises FileError
// (naming the file) when the file or its folder cannot be written or the file is
// a folder, EncodingError
// when a text has no CP932 form or holds a line break; the file is then unchanged.
void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);
// The digits of a key's value as an integer (def when it has none or they do
// not form a number).
std::int64_t ReadIniInteger(const std::filesystem::path& file, std::string_view section,
                            std::string_view key, std::int64_t def);

// In a multi-line text: from the line "[section]" on, the value after "=" of the
// first line whose part before the first "=" equals key; "" when none.
std::string SectionValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace sf
