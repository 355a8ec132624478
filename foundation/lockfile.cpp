/*
 * Replaces a file with a password-scrambled form of itself behind a 44-byte header, and turns such
 * a file back. LockFile builds header and content in memory, scrambles what follows the header,
 * writes that to a temporary file beside the source and then moves it into the source's place.
 * UnlockFile compares the stored password with the given one, applies the same XOR again and
 * writes the content elsewhere. Both derive the key through PasswordBytes, so encoding and cutting
 * agree in both directions.
 */
#include "foundation/lockfile.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/codepage.h"
#include "foundation/errors.h"

namespace fs = std::filesystem;

namespace sf {

namespace {

// 2 leading bytes, 6 for the mark, 4 stamp nibbles and the 32 password bytes add up to 44.
constexpr size_t kHeaderSize = 44;
constexpr size_t kPasswordMax = 32;
constexpr size_t kBlockSize = 1024;

// The password as stored: its CP932 bytes, at most 32.
bool PasswordBytes(std::string_view password, std::string& out) {
  try {
    out = ToCp932(password);
  } catch (const EncodingError&) {
    return false;
  }
  // The cut counts bytes and may split a two-byte character; the result is used only as key bytes
  // and is not decoded again.
  if (out.size() > kPasswordMax) out.resize(kPasswordMax);
  // An empty key must not get through: Scramble takes a remainder by key.size().
  return !out.empty();
}

// The modification time packed like a DOS date-time (time word, then date word,
// little-endian); the header keeps the low nibble of each of the four bytes.
std::array<unsigned char, 4> StampNibbles(const fs::path& file) {
  struct stat st {};
  std::time_t t = 0;
  if (::stat(file.c_str(), &st) == 0) t = st.st_mtime;
  std::tm local{};
  localtime_r(&t, &local);
  int year = local.tm_year + 1900;
  // A DOS date holds the year as 7 bits counted from 1980, so 1980 to 2107 is all that fits.
  if (year < 1980) year = 1980;
  if (year > 2107) year = 2107;
  // 13:45:30 packs to 0x6DAF, which leaves the nibbles 0x0F and 0x0D.
  unsigned time = static_cast<unsigned>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  unsigned date = static_cast<unsigned>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return {static_cast<unsigned char>(time & 0x0F), static_cast<unsigned char>((time >> 8) & 0x0F),
          static_cast<unsigned char>(date & 0x0F), static_cast<unsigned char>((date >> 8) & 0x0F)};
}

// The key restarts at each block, counted from the given offset: with a 5-byte key, byte 1023 uses
// key[3] and byte 1024 key[0] again. XOR undoes itself, so one routine serves both directions.
void Scramble(std::string& content, size_t from, const std::string& key) {
  for (size_t block = from; block < content.size(); block += kBlockSize) {
    size_t end = std::min(content.size(), block + kBlockSize);
    for (size_t i = block; i < end; ++i)
      content[i] = static_cast<char>(content[i] ^ key[(i - block) % key.size()]);
  }
}

bool WriteAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still shows in the stream state tested next.
  out.close();
  return static_cast<bool>(out);
}

fs::path WithExtension(const fs::path& path, const char* ext) {
  fs::path p = path;
  p.replace_extension(ext);
  return p;
}

}  // namespace

bool LockFile(const fs::path& path, std::string_view password, bool keepSource) {
  std::string key;
  if (!PasswordBytes(password, key)) return false;
  std::string content;
  try {
    if (!fs::is_regular_file(path)) return false;
    content = ReadFileBytes(path);
  } catch (...) {
    return false;
  }
  std::string header(kHeaderSize, '\0');
  header[0] = 23;
  header[1] = 0;
  header.replace(2, 6, "LOCKED");
  std::array<unsigned char, 4> stamp = StampNibbles(path);
  for (size_t i = 0; i < 4; ++i) header[8 + i] = static_cast<char>(stamp[i]);
  for (size_t i = 0; i < key.size(); ++i)
    header[12 + i] = static_cast<char>(static_cast<unsigned char>(key[i]) ^ kLockMask);

  std::string locked = header + content;
  Scramble(locked, kHeaderSize, key);

  // The extension is replaced, not appended: data.txt gives data.$$$.
  const fs::path temp = WithExtension(path, ".$$$");
  std::error_code ec;
  if (!WriteAll(temp, locked)) {
    fs::remove(temp, ec);
    return false;
  }
  if (keepSource) {
    fs::rename(path, WithExtension(path, ".org"), ec);
  } else {
    fs::remove(path, ec);
  }
  // The source could not be moved away and still stands, so only the new file is dropped.
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, path, ec);
  return !ec;
}

bool UnlockFile(const fs::path& locked, std::string_view password, const fs::path& out) {
  std::string key;
  if (!PasswordBytes(password, key)) return false;
  std::string bytes;
  try {
    bytes = ReadFileBytes(locked);
  } catch (...) {
    return false;
  }
  // The size test comes first, as it keeps the reads up to byte 43 within the string.
  if (bytes.size() < kHeaderSize || bytes[0] != 23 || bytes[1] != 0 ||
      bytes.compare(2, 6, "LOCKED") != 0)
    return false;
  // All 32 bytes are compared, padding included, so a mere prefix fails: for "abc" against a
  // stored "abcd", byte 3 should be 0 but is 0x9B.
  for (size_t i = 0; i < kPasswordMax; ++i) {
    unsigned char stored = static_cast<unsigned char>(bytes[12 + i]);
    unsigned char expected =
        i < key.size() ? static_cast<unsigned char>(static_cast<unsigned char>(key[i]) ^ kLockMask) : 0;
    if (stored != expected) return false;
  }
  Scramble(bytes, kHeaderSize, key);
  return WriteAll(out, bytes.substr(kHeaderSize));
}

}  // namespace sf
