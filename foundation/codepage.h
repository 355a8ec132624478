#pragma once
// Text inside the program is UTF-8; files named as Shift-JIS are CP932 on disk.
// Byte lengths follow Shift-JIS: ASCII and half-width katakana are 1 byte, every
// other character 2. Conversions go through ICU's windows-31j converter.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

// Shift-JIS byte width of one code point (1 or 2).
int SjisCharWidth(char32_t cp);
// Shift-JIS byte length of a UTF-8 text.
int SjisLength(std::string_view utf8);
// True when every character of the text has a CP932 form.
bool IsCp932Text(std::string_view utf8);
// The first character of the text that CP932 cannot hold, as UTF-8; empty if none.
std::string FirstNonCp932Char(std::string_view utf8);

// Raise EncodingError on a character CP932 cannot hold / on invalid CP932 bytes.
std::string ToCp932(std::string_view utf8);
std::string FromCp932(std::string_view cp932);

// Code points of a UTF-8 text (invalid sequences become U+FFFD).
std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoints(std::u32string_view cps);
// Appends one code point as UTF-8 (surrogates and out-of-range values as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);
// Splits at LF and drops a CR before it; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// The raw bytes of a file; FileError naming the file when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

// Whole CP932 text files. Reading a missing file raises FileError (callers that
// treat a missing file as empty check first), bytes that are no CP932 raise
// EncodingError. Writing goes to a temporary file in
// the same folder that replaces the target only when complete.
std::string ReadCp932File(const std::filesystem::path& file);
void WriteCp932File(const std::filesystem::path& file, std::string_view utf8);
// Lines without their CR LF / LF; a missing file gives no lines.
std::vector<std::string> ReadCp932Lines(const std::filesystem::path& file);
// Lines joined with CR LF, a CR LF after the last one.
void WriteCp932Lines(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Bytes written to a temporary sibling and renamed over the target.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace sf
