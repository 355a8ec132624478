#pragma once
// Text files the user prepares himself (the word list, a file inserted into a
// memo). They are CP932 as the program writes them, but on this desktop an
// editor may well have saved them as UTF-8: a file whose bytes are valid UTF-8
// and hold a character beyond ASCII is read as UTF-8 (its byte-order mark
// dropped), anything else as CP932. Double-byte CP932 text is practically never
// valid UTF-8, so the two cannot be confused in practice.

#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

bool IsUtf8Text(std::string_view bytes);
// UTF-8 text of the bytes; EncodingError when they are neither UTF-8 nor CP932.
std::string DecodeUserText(std::string_view bytes);
// FileError naming the file when it cannot be read, EncodingError as above.
std::string ReadUserTextFile(const std::filesystem::path& file);

}  // namespace sf
