// Cash-book names and where their folders are.

#include "storage/DbisamDb_K.h"

#include <string>

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/settings.h"

namespace sf {

// ---------------------------------------------------------------------------
// Names and folders

std::string CashBookNameProblem(std::string_view name) {
  if (name.empty()) return "名前がありません";
  if (name == "." || name == "..") return "この名前は使えません";
  // The limit counts bytes, not characters: in UTF-8, 33 kana of three bytes each make 99 and
  // pass, while 34 make 102 and are refused.
  if (name.size() > 100) return "名前が長すぎます";
  // Unsigned, because the bytes of a multi-byte character are 0x80 and above; as negative signed
  // values they would fall under 0x20 and count as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return "名前に制御文字があります";
    if (c == '/' || c == '\\') return "名前に「/」や「\\」は使えません";
    if (c == ',') return "名前に「,」は使えません";
    if (c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return "名前に使えない文字があります";
  }
  // front() and back() need the non-empty name ensured above. A leading "." passes, a trailing one
  // does not.
  if (name.front() == ' ' || name.back() == ' ' || name.back() == '.')
    return "名前の前後に空白や「.」は使えません";
  std::string bad = FirstNonCp932Char(name);
  if (!bad.empty()) return "「" + bad + "」は使えない文字です";
  return {};
}

std::filesystem::path DataFolder() { return ProgramFolder() / "dat"; }

std::filesystem::path CashBookFolder(std::string_view name) {
  // Going through u8string makes the path read the bytes as UTF-8 instead of the platform's narrow
  // encoding.
  return DataFolder() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string TablePassword() {
  return ReadIniString(HasetIniPath(), kKeyTablePassword.section, kKeyTablePassword.key,
                       kKeyTablePassword.def);
}

}  // namespace sf
