/*
 * Builds a complete mail message as one string, with Japanese text in ISO-2022-JP. Text passes
 * through WidenKana, which settles on characters the converter can express, then through Convert,
 * which refuses anything outside the accepted rows. BuildMail checks addresses, texts and
 * attachment first and assembles headers and parts only when all have passed. EncodedWords relies
 * on that order, since it silently skips characters that cannot be converted.
 */
#include "online/mail_message.h"

#include <unicode/ucnv.h>

#include <memory>

#include "foundation/codepage.h"

namespace sf {

namespace {

// The converter knows these JIS X 0208 signs by their CP932 code points.
char32_t JisForm(char32_t c) {
  switch (c) {
    case 0x301C: return 0xFF5E;  // 〜 wave dash
    case 0x2016: return 0x2225;  // ‖
    case 0x2212: return 0xFF0D;  // −
    case 0x00A2: return 0xFFE0;  // ¢
    case 0x00A3: return 0xFFE1;  // £
    case 0x00AC: return 0xFFE2;  // ¬
    default: return c;
  }
}

// Half-width katakana as full-width, with the voiced marks joined.
std::u32string WidenKana(const std::u32string& in) {
  // One entry for each code from U+FF61 to U+FF9F, in code order, so the offset is the index: ｶ is
  // U+FF76, index 21, カ.
  static const char16_t table[] =
      u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
  std::u32string out;
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c < 0xFF61 || c > 0xFF9F) {
      out.push_back(JisForm(c));
      continue;
    }
    char32_t w = table[c - 0xFF61];
    const char32_t next = i + 1 < in.size() ? in[i + 1] : 0;
    // In Unicode a voiced kana directly follows its plain one, so ｶ and ﾞ give カ + 1 = ガ and the
    // mark is skipped. ッ lies inside the range カ to ト but takes no mark, and ヴ is not next to ウ;
    // both need their own test. A mark that cannot join stays as a character of its own.
    if (next == 0xFF9E && w != u'ッ' && ((w >= u'カ' && w <= u'ト') || (w >= u'ハ' && w <= u'ホ') || w == u'ウ')) {
      w = w == u'ウ' ? U'ヴ' : w + 1;
      ++i;
    } else if (next == 0xFF9F && w >= u'ハ' && w <= u'ホ') {
      // The ハ row runs plain, voiced, half-voiced: ハ, バ, パ.
      w += 2;
      ++i;
    }
    out.push_back(w);
  }
  return out;
}

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

std::u16string Utf16(const std::u32string& text) {
  std::u16string out;
  for (char32_t c : text) {
    // Characters above U+FFFF become a surrogate pair: U+20BB7 less 0x10000 is 0x10BB7, giving
    // 0xD842 and 0xDFB7.
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// The whole text in one go, ending in ASCII mode; nullopt when a character
// has no form.
std::optional<std::string> ConvertAll(const std::u32string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open("ISO-2022-JP", &status));
  if (U_FAILURE(status)) return std::nullopt;
  // By default the converter would put a substitute for an unknown character; stopping turns it
  // into a failure that can be reported.
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const std::u16string units = Utf16(text);
  // Eight bytes cover a lone two-byte character with an escape of three bytes before and after it,
  // the costliest case per unit.
  std::string out(units.size() * 8 + 16, '\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(units.data()),
                                    static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(n);
  return out;
}

// JIS X 0208 proper: the converter also knows the vendor rows 9 to 15 and 85
// on, which mail readers do not.
bool JisX0208Char(char32_t c) {
  if (c < 0x80) return true;
  const std::optional<std::string> bytes = ConvertAll(std::u32string(1, c));
  // A single JIS X 0208 character converts to exactly 8 bytes: escape, two bytes, escape back to
  // ASCII. Another length or opening escape means another character set.
  if (!bytes || bytes->size() != 8 || bytes->compare(0, 3, "\x1b$B") != 0) return false;
  const unsigned row = static_cast<unsigned char>((*bytes)[3]);
  // The first byte is the row plus 0x20: あ in row 4 gives 0x24 and passes, a sign in row 13 gives
  // 0x2D and is refused.
  return row >= 0x21 && row <= 0x74 && !(row >= 0x29 && row <= 0x2F);
}

std::optional<std::string> Convert(const std::u32string& text, std::string* refused) {
  // Tested one by one before converting, because ConvertAll cannot say which character failed.
  for (char32_t c : text)
    if (!JisX0208Char(c)) {
      if (refused) {
        refused->clear();
        AppendUtf8(*refused, c);
      }
      return std::nullopt;
    }
  return ConvertAll(text);
}

// Line breaks and tabs count as not plain, so a header text holding one is sent encoded instead of
// breaking the header line.
bool PlainAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Dropping each CR and expanding each LF gives the same result for both line ends: "a\nb" and
// "a\r\nb" become "a\r\nb". A CR without LF disappears.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += "\r\n";
    else out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::optional<std::string> ToIso2022Jp(std::string_view utf8, std::string* refused) {
  return Convert(WidenKana(ToCodePoints(utf8)), refused);
}

std::string Base64(std::string_view bytes, size_t lineLength) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t column = 0;
  auto put = [&](char c) {
    // The break waits for the next character, so the result does not end in CR LF and BuildMail
    // adds its own. A lineLength of 0 means no breaks, as encoded words need.
    if (lineLength && column == lineLength) {
      out += "\r\n";
      column = 0;
    }
    out.push_back(c);
    ++column;
  };
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
  // bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    put(digits[v >> 18]);
    put(digits[(v >> 12) & 63]);
    put(digits[(v >> 6) & 63]);
    put(digits[v & 63]);
  }
  // One byte left gives two digits and "==", two give three digits and "=": "M" becomes "TQ==".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    put(digits[v >> 18]);
    put(digits[(v >> 12) & 63]);
    put(i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=');
    put('=');
  }
  return out;
}

std::string EncodedWords(std::string_view utf8) {
  if (PlainAscii(utf8)) return std::string(utf8);
  const std::u32string chars = WidenKana(ToCodePoints(utf8));
  // "=?ISO-2022-JP?B?" + "?=" take 18; 57 base64 characters hold 42 bytes.
  std::string out, chunkBytes;
  std::u32string chunk;
  auto flush = [&] {
    if (chunk.empty()) return;
    if (!out.empty()) out += "\r\n ";
    out += "=?ISO-2022-JP?B?" + Base64(chunkBytes, 0) + "?=";
    chunk.clear();
    chunkBytes.clear();
  };
  // The chunk is converted afresh with each added character, so every word begins and ends in
  // ASCII mode and decodes by itself, with no character split. Eighteen kanji take 3 + 36 + 3 = 42
  // bytes and fit; a nineteenth starts a new word.
  for (char32_t c : chars) {
    std::u32string next = chunk + c;
    std::optional<std::string> bytes = Convert(next, nullptr);
    if (!bytes) continue;  // refused earlier by the caller's check
    if (bytes->size() > 42 && !chunk.empty()) {
      flush();
      next = std::u32string(1, c);
      bytes = Convert(next, nullptr);
      if (!bytes) continue;
    }
    chunk = next;
    chunkBytes = *bytes;
  }
  flush();
  return out;
}

bool PlainMailAddress(std::string_view address) {
  const size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= address.size()) return false;
  if (address.find('@', at + 1) != std::string_view::npos) return false;
  for (unsigned char c : address) {
    // BuildMail puts the address into the headers unencoded, so line breaks and bytes outside
    // ASCII must be refused here.
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("<>()[],;:\"\\").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

std::string MailDate(std::time_t when) {
  // Fixed English names, since the mail date format requires them whatever the locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  localtime_r(&when, &t);
  const long offset = t.tm_gmtoff / 60;
  char text[64];
  // The sign is printed separately from the absolute minutes: -210 gives "-0330". Dividing the
  // signed value would lose the sign for offsets under an hour.
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[t.tm_wday], t.tm_mday,
                months[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

BuiltMail BuildMail(const MailFields& f, std::time_t when, std::string_view boundaryTag) {
  BuiltMail built;
  if (!PlainMailAddress(f.from)) {
    built.problem = "E_Mail のメールアドレス「" + f.from + "」は使えません";
    return built;
  }
  if (!PlainMailAddress(f.to)) {
    built.problem = "送信先のメールアドレスが正しく設定されていません";
    return built;
  }
  std::string refused;
  const std::optional<std::string> body = ToIso2022Jp(WithCrLf(f.body), &refused);
  if (!body) {
    built.problem = "本文の「" + refused + "」はメールで送れない文字です";
    return built;
  }
  for (const std::string* field : {&f.subject, &f.senderName})
    if (!ToIso2022Jp(*field, &refused)) {
      built.problem = (field == &f.subject ? "件名" : "名前") + std::string("の「") + refused +
                      "」はメールで送れない文字です";
      return built;
    }
  std::string attachment;
  if (!f.attachment.empty()) {
    try {
      attachment = ReadFileBytes(f.attachment);
    } catch (const std::exception& e) {
      built.problem = e.what();
      return built;
    }
  }

  const std::string tag(boundaryTag);
  std::string m;
  m += "Date: " + MailDate(when) + "\r\n";
  std::string name = EncodedWords(f.senderName);
  // Such characters have a meaning of their own in an address header, so a plain name holding them
  // is quoted. An encoded name must stay unquoted, or readers would show it undecoded.
  if (!name.empty() && PlainAscii(f.senderName) &&
      f.senderName.find_first_of("()<>[]:;@\\,.\"") != std::string::npos)
    name = "\"" + name + "\"";
  m += "From: " + (name.empty() ? "" : name + " ") + "<" + f.from + ">\r\n";
  m += "To: <" + f.to + ">\r\n";
  m += "Subject: " + EncodedWords(f.subject) + "\r\n";
  m += "Message-ID: <" + tag + "@saifuna2.localhost>\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "X-Mailer: Saifuna2\r\n";
  const std::string textHeaders = "Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n";
  if (f.attachment.empty()) {
    m += textHeaders + "\r\n" + *body;
    if (m.size() < 2 || m.compare(m.size() - 2, 2, "\r\n") != 0) m += "\r\n";
  } else {
    const std::string boundary = "----=_Saifuna2_" + tag;
    const std::string fileName = f.attachment.filename().string();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n" + textHeaders + "\r\n" + *body;
    // The boundary must begin a line. An empty body needs nothing added, as the blank line after
    // the headers already ends in CR LF.
    if (m.compare(m.size() - 2, 2, "\r\n") != 0) m += "\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: application/octet-stream; name=\"" + fileName + "\"\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=\"" + fileName + "\"\r\n\r\n";
    m += Base64(attachment) + "\r\n";
    m += "--" + boundary + "--\r\n";
  }
  built.message = std::move(m);
  return built;
}

}  // namespace sf
