#pragma once
// Ini files in CP932, as the private-profile routines read them: "[section]"
// lines and "key=value" lines; section and key names compare without regard to
// ASCII letter case; the value is trimmed of blanks. Writing one key keeps every
// other line of the file exactly as it was.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

// A missing file, section or key, an unreadable file and an empty value all give def.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view def);
// Creates the file and section when missing. Raises FileError when the file cannot
// be written, EncodingError when the value has no CP932 form.
void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);
// The digits of a key's value as an integer (def when it has none).
std::int64_t ReadIniInteger(const std::filesystem::path& file, std::string_view section,
                            std::string_view key, std::int64_t def);

// In a multi-line text: from the line "[section]" on, the value after "=" of the
// first line whose part before the first "=" equals key; "" when none.
std::string SectionValue(std::string_view text, std::string_view section, std::string_view key);

}  // namespace sf
