/*
 * Converts text between UTF-8, used inside the program, and CP932, used in its files, and reads
 * and writes such files whole. Conversion is strict in both directions: a character or byte
 * sequence without a counterpart raises EncodingError rather than being replaced. Invalid UTF-8 is
 * handled differently, each bad sequence turning into U+FFFD as the text is split into code
 * points. Writing converts everything in memory first and then replaces the file by a rename, so a
 * failed conversion never touches the old file.
 */
#include "foundation/codepage.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <unicode/ucnv.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "foundation/errors.h"

namespace sf {

namespace {

// ICU's "windows-31j" is Microsoft's table: 0x5C is the backslash and 0x8160
// the full-width tilde U+FF5E, as Windows itself reads the files.
constexpr const char* kConverterName = "windows-31j";

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first unmappable or invalid sequence, so that
// nothing is ever silently replaced.
ConverterPtr OpenStrictConverter() {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(kConverterName, &status));
  if (U_FAILURE(status)) throw EncodingError("Shift-JIS の変換器を開けません");
  // ICU functions return without doing anything when the status passed in already holds a failure,
  // so each call starts from a cleared one.
  status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // Asks for no one-way mappings, in keeping with the round-trip set that Cp932Set() checks
  // against.
  ucnv_setFallback(conv.get(), false);
  return conv;
}

// The characters that CP932 holds and gives back unchanged. Fallback-only
// mappings (U+00A5 to 0x5C and the like) are not in it: they would change the
// text on the way back.
const icu::UnicodeSet& Cp932Set() {
  // Built once, at first use, and kept until the program ends. Initialisation of a local static is
  // thread-safe, and if it throws, the next call tries again.
  static const icu::UnicodeSet* set = [] {
    auto* s = new icu::UnicodeSet();
    ConverterPtr conv = OpenStrictConverter();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_getUnicodeSet(conv.get(), s->toUSet(), UCNV_ROUNDTRIP_SET, &status);
    if (U_FAILURE(status)) throw EncodingError("Shift-JIS の文字集合を読めません");
    // A frozen set can no longer change, so several threads may look characters up in it at the
    // same time.
    s->freeze();
    return s;
  }();
  return *set;
}

// One strict converter per thread, reset before each use.
UConverter* ThreadConverter() {
  // A converter carries state between calls and must not be used by two threads at once. The reset
  // matters after FromCp932() has thrown in the middle of a text.
  thread_local ConverterPtr conv = OpenStrictConverter();
  ucnv_reset(conv.get());
  return conv.get();
}

// At least four hex digits: 0xA5 gives "U+00A5" and 0x1F600 gives "U+1F600".
std::string CodePointLabel(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

std::string Utf8Of(char32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

}  // namespace

// Surrogates and values above 0x10FFFF are written as U+FFFD, so whatever is passed in, the bytes
// added are valid UTF-8.
void AppendUtf8(std::string& out, char32_t cp) {
  char buf[4];
  int32_t len = 0;
  UBool error = false;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, 4, static_cast<UChar32>(cp), error);
  if (!error) out.append(buf, static_cast<size_t>(len));
}

// Gives a width without asking whether CP932 has the character: an emoji also counts as 2. Use
// IsCp932Text() to find out whether the text can be stored.
int SjisCharWidth(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp >= 0xFF61 && cp <= 0xFF9F) return 1;  // half-width katakana
  return 2;
}

// Counts bytes as they would be in CP932, not characters: "a家ｱ" is 1 + 2 + 1 = 4.
int SjisLength(std::string_view utf8) {
  int total = 0;
  for (char32_t cp : ToCodePoints(utf8)) total += SjisCharWidth(cp);
  return total;
}

bool IsCp932Text(std::string_view utf8) { return FirstNonCp932Char(utf8).empty(); }

// Returns the character itself in UTF-8, or an empty string when all of them fit; empty text
// therefore passes as CP932 text.
std::string FirstNonCp932Char(std::string_view utf8) {
  const icu::UnicodeSet& set = Cp932Set();
  for (char32_t cp : ToCodePoints(utf8)) {
    if (!set.contains(static_cast<UChar32>(cp))) return Utf8Of(cp);
  }
  return {};
}

std::string ToCp932(std::string_view utf8) {
  if (utf8.empty()) return {};
  // Check first, so that the error names the character.
  std::string refused = FirstNonCp932Char(utf8);
  if (!refused.empty()) {
    throw EncodingError("「" + refused + "」(" + CodePointLabel(ToCodePoints(refused)[0]) +
                        ") は Shift-JIS で表せない文字です");
  }
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  UConverter* conv = ThreadConverter();
  // CP932 needs at most two bytes for a character, so twice the UTF-16 length is enough: 家計 has 2
  // units and fills all 4 bytes. No room for a terminating zero is then only a warning to ICU, not
  // a failure.
  std::string out(static_cast<size_t>(text.length()) * 2, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t len = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                text.getBuffer(), text.length(), &status);
  if (U_FAILURE(status)) throw EncodingError("Shift-JIS に変換できない文字があります");
  out.resize(static_cast<size_t>(len));
  return out;
}

std::string FromCp932(std::string_view cp932) {
  if (cp932.empty()) return {};
  UConverter* conv = ThreadConverter();
  std::string out;
  // A kanji grows from two bytes to three, which this covers. Half-width katakana grow from one to
  // three, and then the string simply reallocates.
  out.reserve(cp932.size() * 3 / 2);
  const char* src = cp932.data();
  const char* end = src + cp932.size();
  UChar buf[1024];
  while (true) {
    UChar* target = buf;
    UErrorCode status = U_ZERO_ERROR;
    // Passing true says that no input follows the end, so a lone lead byte there is reported as an
    // error instead of being held back. A full buffer is not an error: src has advanced and the
    // next round goes on from it.
    ucnv_toUnicode(conv, &target, buf + 1024, &src, end, nullptr, true, &status);
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) {
      char errBytes[8];
      int8_t errLen = sizeof errBytes;
      UErrorCode e2 = U_ZERO_ERROR;
      ucnv_getInvalidChars(conv, errBytes, &errLen, &e2);
      std::string hex;
      for (int i = 0; i < errLen; ++i) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", static_cast<unsigned char>(errBytes[i]));
        if (!hex.empty()) hex += ' ';
        hex += h;
      }
      // ICU has already moved src past the bad bytes, so their count is taken off again. The
      // offset starts at 0: one bad byte after "ab" leaves src at 3, and 3 - 1 gives 2.
      size_t offset = static_cast<size_t>(src - cp932.data()) - static_cast<size_t>(errLen);
      throw EncodingError("Shift-JIS として読めないバイト列 (" + hex + ") が " +
                          std::to_string(offset) + " バイト目にあります");
    }
    // Append the UTF-16 produced so far as UTF-8.
    int32_t count = static_cast<int32_t>(target - buf);
    for (int32_t i = 0; i < count;) {
      UChar32 c;
      U16_NEXT(buf, i, count, c);
      AppendUtf8(out, static_cast<char32_t>(c));
    }
    // Reaching the end of the input is not enough: after an overflow the converter may still hold
    // output, which needs one more round.
    if (status != U_BUFFER_OVERFLOW_ERROR && src >= end) break;
  }
  return out;
}

std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t len = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < len;) {
    UChar32 c;
    U8_NEXT(s, i, len, c);
    // U8_NEXT gives a negative value for an ill-formed sequence and still moves i forward, so the
    // loop ends on any input.
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::string FromCodePoints(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) AppendUtf8(out, cp);
  return out;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError("ファイル " + file.string() + " を読み込めません");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError("ファイル " + file.string() + " を読み込めません");
  return bytes;
}

std::string ReadCp932File(const std::filesystem::path& file) {
  std::error_code ec;
  // On Linux a directory can be opened as a stream and fails only on reading, so it is refused
  // beforehand. A missing file passes here and is reported by ReadFileBytes().
  if (std::filesystem::is_directory(file, ec))
    throw FileError("ファイル " + file.string() + " を読み込めません");
  return FromCp932(ReadFileBytes(file));
}

void WriteCp932File(const std::filesystem::path& file, std::string_view utf8) {
  WriteFileAtomically(file, ToCp932(utf8));
}

// A line break ends a line rather than starting another: "a\r\nb\n" gives "a" and "b", and empty
// text gives no lines. Blank lines in between are kept.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t stop = nl == std::string_view::npos ? text.size() : nl;
    size_t end = stop;
    // The test against pos keeps the look back inside the current line when that line is empty.
    if (end > pos && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(pos, end - pos));
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// A missing file counts as having no lines; one that exists but cannot be read or decoded still
// throws.
std::vector<std::string> ReadCp932Lines(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  return SplitLines(ReadCp932File(file));
}

// Every line gets its own CRLF, the last one too, so SplitLines() gives the same list back as long
// as no line contains a line feed or ends in a carriage return.
void WriteCp932Lines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  WriteCp932File(file, text);
}

// The bytes go to a new file beside the target, which then takes its name. Being in the same
// folder keeps the rename within one file system, so a reader finds either the old content or the
// new, never a part. Process id and counter keep simultaneous writers from sharing a temporary
// file.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  const std::string target = file.string();
  const std::string temp = target + ".tmp" + std::to_string(::getpid()) + "_" +
                           std::to_string(counter.fetch_add(1));
  // Takes the error number as an argument because unlink() and close() may overwrite errno before
  // the message is built.
  auto fail = [&](int err) {
    ::unlink(temp.c_str());
    throw FileError("ファイル " + target + " に書き込めません (" + std::strerror(err) + ")");
  };
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      // A signal interrupted the call before anything was written; the same bytes are tried again.
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      fail(err);
    }
    // write() may take fewer bytes than offered, so the loop goes on with the rest.
    p += w;
    left -= static_cast<size_t>(w);
  }
  // Must come before the rename: otherwise a power failure could leave the new name on a file
  // whose content never reached the disk.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    fail(err);
  }
  if (::close(fd) != 0) fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
}

}  // namespace sf
