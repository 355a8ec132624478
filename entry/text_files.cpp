/*
 * Turns the raw bytes of a user's text file into a UTF-8 string. The reader loads the whole file
 * in binary and hands the bytes to the decoder, which asks a strict UTF-8 check before it falls
 * back to CP932. Nothing is kept between calls.
 */
#include "entry/text_files.h"

#include <fstream>

#include "foundation/codepage.h"
#include "foundation/errors.h"

namespace sf {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool HasNonAscii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

bool IsUtf8Text(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    int more = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A lead byte needs its followers inside the buffer: E3 81 with nothing behind it gives 0 + 2
    // >= 2 and is refused before the loop could read past the end.
    if (i + static_cast<size_t>(more) >= bytes.size()) return false;  // cut short
    for (int k = 1; k <= more; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are no UTF-8.
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += more + 1;
  }
  return true;
}

std::string DecodeUserText(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    bytes.remove_prefix(kUtf8Bom.size());
    // The mark is already removed here, so bytes that fail the check go on to CP932 without it.
    if (IsUtf8Text(bytes)) return std::string(bytes);
  }
  if (HasNonAscii(bytes) && IsUtf8Text(bytes)) return std::string(bytes);
  return FromCp932(bytes);
}

std::string ReadUserTextFile(const std::filesystem::path& file) {
  const FileError unreadable("ファイル " + file.string() + " を読み込めません");
  std::error_code ec;
  // Some platforms let a directory be opened as a stream, so it is refused first.
  if (std::filesystem::is_directory(file, ec)) throw unreadable;
  // One read of the whole file: a word list may hold millions of lines.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw unreadable;
  // The stream was opened at its end, so the position is the size.
  const std::streamoff size = in.tellg();
  if (size < 0) throw unreadable;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (size > 0 && !in.read(bytes.data(), size)) throw unreadable;
  return DecodeUserText(bytes);
}

}  // namespace sf
