/*
 * Reads what the installation medium says about its products: which folders are products, what
 * each Shortcut.ini asks for, which program a product brings itself and which files must not be
 * copied. ReadShortcutIni decodes the file and ParseShortcutIni walks it once, keeping the raw
 * lines so that PlaceForLinks can read a place again under its own rules. Both use ReadPlaceLine
 * for the single lines. Unusable settings are reported as SetupError, while ListProducts just
 * returns what it could read.
 */
#include "setup/setup_medium.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "online/ids_file.h"

namespace sf::setup {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  const char* blanks = " \t\r\n";
  size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(blanks);
  return std::string(s.substr(b, e - b + 1));
}

std::string ValueOf(std::string_view line) {
  // The first equals sign splits the line, so a=b=c has the value b=c. A line without one has an
  // empty value.
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? "" : Trim(line.substr(eq + 1));
}

bool IsSubFolderLine(std::string_view line) {
  // Matches 1= to 9= in the first column only; 10= fails because its second character is 0.
  return line.size() >= 2 && line[0] >= '1' && line[0] <= '9' && line[1] == '=';
}

// Reads one line of a place section into the section (other lines are skipped).
void ReadPlaceLine(const std::string& line, PlaceSection& place) {
  // The order of the tests decides mixed lines: 1=ShortCut is a sub-folder of that name, not a
  // shortcut. Sub-folders are nested in the order of their lines, and the digit itself is not
  // kept.
  if (line.find("ChkBox") != std::string::npos) {
    place.checkBox = ValueOf(line) == "1";
  } else if (IsSubFolderLine(line)) {
    place.subFolders.push_back(Trim(std::string_view(line).substr(2)));
  } else if (line.find("ShortCut") != std::string::npos) {
    std::string value = ValueOf(line);
    place.shortcuts.push_back({Trim(Field(value, 1)), Trim(Field(value, 2))});
  }
}

int PlaceOfHeader(std::string_view line) {
  std::string lower = Lower(Trim(line));
  // The position in kPlaceHeaders doubles as the Place value, so the order of that table and of
  // the enum must agree.
  for (size_t i = 0; i < kPlaceHeaders.size(); ++i)
    if (lower == Lower(kPlaceHeaders[i])) return static_cast<int>(i);
  return -1;
}

bool IsExecutable(const fs::path& file) {
  std::error_code ec;
  auto perms = fs::status(file, ec).permissions();
  return !ec && (perms & fs::perms::owner_exec) != fs::perms::none;
}

}  // namespace

ShortcutIni ParseShortcutIni(std::string_view text) {
  ShortcutIni ini;
  ini.lines = SplitLines(text);
  enum { kNone, kPlace, kAppPh, kCustom, kLicence } section = kNone;
  int place = -1;
  std::vector<std::string> subPath;
  for (size_t i = 0; i < ini.lines.size(); ++i) {
    const std::string& line = ini.lines[i];
    std::string trimmed = Trim(line);
    // Nothing after this marker is read, so an agreement has to start before it. Once the
    // agreement has begun, the marker is ordinary text.
    if (Lower(trimmed) == "[end]") break;
    if (!trimmed.empty() && trimmed[0] == '[') {
      std::string lower = Lower(trimmed);
      place = PlaceOfHeader(trimmed);
      if (place >= 0) section = kPlace;
      else if (lower == "[appph]") section = kAppPh;
      else if (lower == Lower("[カスタム]")) section = kCustom;
      else if (lower == "[lisence]") {
        // The agreement runs to the end of the file, its closing line included.
        std::string licence;
        for (size_t j = i + 1; j < ini.lines.size(); ++j) {
          if (j > i + 1) licence += "\r\n";
          licence += ini.lines[j];
        }
        ini.licence = licence;
        break;
      } else section = kNone;
      continue;
    }
    switch (section) {
      case kPlace: ReadPlaceLine(line, ini.places[place]); break;
      case kAppPh: {
        size_t eq = line.find('=');
        if (eq == std::string::npos) break;
        std::string value = ValueOf(line);
        // The value under key 0 is the standard folder and also the first piece of the default
        // sub-path. With 0=C:\Foo and 1=Bar the sub-path becomes C:\Foo\Bar, from which SubPathOf
        // later drops the drive. Pieces are joined in file order, whatever their keys.
        if (Trim(std::string_view(line).substr(0, eq)) == "0") {
          ini.hasStandardFolder = true;
          ini.standardFolder = value;
        }
        subPath.push_back(value);
        break;
      }
      case kCustom: {
        size_t eq = line.find('=');
        if (eq != std::string::npos && Lower(Trim(std::string_view(line).substr(0, eq))) == "set" &&
            ValueOf(line) == "1")
          ini.customAllowed = true;
        break;
      }
      default: break;
    }
  }
  for (size_t i = 0; i < subPath.size(); ++i) {
    if (i) ini.defaultSubPath += "\\";
    ini.defaultSubPath += subPath[i];
  }
  return ini;
}

ShortcutIni ReadShortcutIni(const fs::path& productFolder) {
  fs::path file = productFolder / std::string(kShortcutIni);
  if (!fs::is_regular_file(file))
    throw SetupError(productFolder.filename().string() + " に Shortcut.ini がありません");
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const FileError& e) {
    // Callers such as the menu catch SetupError, so a read failure is turned into one here.
    throw SetupError(e.what());
  }
  std::string text;
  try {
    text = FromCp932(bytes);
  } catch (const EncodingError&) {
    text = bytes;  // a medium written in UTF-8
  }
  return ParseShortcutIni(text);
}

PlaceSection PlaceForLinks(const std::vector<std::string>& lines, Place place) {
  PlaceSection section;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (PlaceOfHeader(lines[i]) != place) continue;
    // Takes the first section with this header and ends it at the first blank line.
    // ParseShortcutIni instead reads on past blank lines to the next header and adds repeated
    // sections together.
    for (size_t j = i + 1; j < lines.size() && !Trim(lines[j]).empty(); ++j) ReadPlaceLine(lines[j], section);
    break;
  }
  return section;
}

std::vector<std::string> ListProducts(const fs::path& setupFolder) {
  std::vector<std::string> products;
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(setupFolder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  // The sorted order becomes the order of the menu buttons.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries)
    if (fs::is_directory(entry, ec) && fs::is_regular_file(entry / std::string(kShortcutIni), ec))
      products.push_back(entry.filename().string());
  return products;
}

fs::path ProductSetupProgram(const fs::path& productFolder) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(productFolder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  fs::path found;
  // A file ending in .exe, in either case, wins over other executables, and among equals the first
  // by name is taken. If that .exe lacks the owner's execute bit the search does not go on to
  // another file but ends in the error below.
  for (const fs::path& f : files)
    if (Lower(f.extension().string()) == ".exe") { found = f; break; }
  if (found.empty())
    for (const fs::path& f : files)
      if (f.filename() != kShortcutIni && IsExecutable(f)) { found = f; break; }
  if (found.empty())
    throw SetupError(productFolder.filename().string() + " にはセットアップするプログラムがありません");
  if (!IsExecutable(found))
    throw SetupError(found.filename().string() + " は実行できるファイルではありません");
  return found;
}

std::string TeigiKey(const fs::path& setupFolder) {
  return ReadIniString(setupFolder / std::string(kSetupSettingsFile), "setup", "TeigiKey", kDefaultTeigiKey);
}

std::vector<std::string> ReadExcludedFiles(const fs::path& setupFolder, std::string_view key) {
  std::vector<std::string> names;
  fs::path file = setupFolder / std::string(kTeigiFile);
  // Without the list nothing is excluded; a list that exists but cannot be read is an error.
  if (!fs::is_regular_file(file)) return names;
  std::string plain;
  try {
    plain = DecipherIds(ReadFileBytes(file), key);
  } catch (const FileError& e) {
    throw SetupError(e.what());
  }
  std::string text;
  try {
    text = FromCp932(plain);
  } catch (const EncodingError&) {
    // Deciphering with a wrong key tends to give bytes that are not valid CP932, so a failed
    // decoding is reported as a key problem.
    throw SetupError("setupteigi.dat を読めません（鍵が違います）");
  }
  int count = FieldCount(text);
  for (int i = 1; i <= count; ++i) {
    std::string name = Trim(Field(text, i));
    if (name.empty()) continue;
    // Entries are compared with bare file names during the copy, so one containing a path could
    // not match anything.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
      throw SetupError("setupteigi.dat の " + name + " はファイル名ではありません");
    names.push_back(name);
  }
  return names;
}

std::string EncipherTeigi(std::string_view utf8List, std::string_view key) {
  // The text is converted to CP932 before enciphering, the reverse of ReadExcludedFiles, which
  // deciphers first and decodes afterwards.
  return EncipherIds(ToCp932(utf8List), key);
}

}  // namespace sf::setup
