#pragma once
// The mail to the developer as it goes over SMTP: Japanese text in
// ISO-2022-JP (7 bit), MIME headers, the subject and the sender name as
// encoded words, and the attached archive in base64. Lines end in CR LF;
// libcurl adds the dot-stuffing of the SMTP data phase.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// ISO-2022-JP bytes of UTF-8 text, ending in ASCII mode; half-width katakana
// become full-width, and a few signs with two Unicode forms (〜 and ～ …) go
// as the one JIS X 0208 sign they both stand for. Only JIS X 0208 proper is
// sent: the vendor rows (①, Ⅰ, ㈱ …) have no agreed form in mail. nullopt when a character has no JIS X 0208 form; `refused` then
// holds it.
std::optional<std::string> ToIso2022Jp(std::string_view utf8, std::string* refused = nullptr);
// The header value of a text: itself when plain printable ASCII, else
// "=?ISO-2022-JP?B?...?=" words of at most 75 characters joined by CR LF and
// a blank. Assumes ToIso2022Jp succeeds on it.
std::string EncodedWords(std::string_view utf8);
std::string Base64(std::string_view bytes, size_t lineLength = 76);
// Whether an address can go into a header and an SMTP command as it is: one
// "@" with text on both sides, no blanks, control characters or <>()[],;:"\.
bool PlainMailAddress(std::string_view address);
// "Fri, 18 Dec 2026 16:38:00 +0900" in the local time zone.
std::string MailDate(std::time_t when);

struct MailFields {
  std::string senderName;  // the display name of From
  std::string from;
  std::string to;
  std::string subject;
  std::string body;  // lines separated by LF or CR LF
  std::filesystem::path attachment;  // none when empty
};

struct BuiltMail {
  std::string message;  // empty when refused
  std::string problem;  // why it was refused, for the user
};

// boundaryTag makes the MIME boundary and the Message-ID unique to this mail.
BuiltMail BuildMail(const MailFields& fields, std::time_t when, std::string_view boundaryTag);

}  // namespace sf
