/*
 * Reads and writes the program's settings, the grids' column widths and the display labels, all
 * kept in text files beside the program or in a cash book's folder. A setting is looked up first
 * among values whose file could not be written, then in the file, then in the key's default;
 * SaveSetting maintains that list. Numbers out of range fall back to defaults, and the shared
 * record gets font, colour and row height derived from them. Widths and labels are read line by
 * line, and a file that cannot be read then counts as empty.
 */
#include "storage/settings.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <system_error>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "storage/DbisamDb_K.h"

namespace sf {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Files

fs::path HasetIniPath() { return ProgramFolder() / "Haset.ini"; }
fs::path GridSizePath() { return ProgramFolder() / "GridSize.dat"; }
fs::path TeigiPath() { return ProgramFolder() / "Saifunateigi.dat"; }
fs::path FormIniPath() { return ProgramFolder() / "form.ini"; }
fs::path DataSetIniPath(std::string_view cashBook) { return CashBookFolder(cashBook) / "DataSet.ini"; }
fs::path VerIniPath(std::string_view cashBook) { return CashBookFolder(cashBook) / "ver.ini"; }

// ---------------------------------------------------------------------------
// Keys

namespace {

// A carriage return is removed at the end only, where a line with a Windows line ending leaves it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A whole number made of digits only (at most 9 of them); -1 otherwise.
long ParsePlainNumber(std::string_view s) {
  // " 12 " gives 12; "-3", "1.5" and an empty text give -1. Nine digits fit a 32-bit long, so the
  // sum cannot overflow.
  s = TrimBlanks(s);
  if (s.empty() || s.size() > 9) return -1;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

int DefaultNumber(const IniKey& key) {
  long n = ParsePlainNumber(key.def);
  return n < 0 ? 0 : static_cast<int>(n);
}

// Values whose file could not be written, in force until the program ends, and
// the notice of the first such failure of the run.
struct UnsavedSettings {
  struct Value {
    fs::path file;
    std::string section, key, value;
  };
  std::vector<Value> values;
  std::string notice;
  bool told = false;
};

UnsavedSettings& Unsaved() {
  // Created at the first call and kept until the program ends, so all callers share one list.
  static UnsavedSettings u;
  return u;
}

// Paths are compared as written: two spellings of one file count as two files.
bool SameKey(const UnsavedSettings::Value& v, const fs::path& file, const IniKey& key) {
  return v.file == file && v.section == key.section && v.key == key.key;
}

// The pointer leads into the vector and is valid only until a value is added or removed.
UnsavedSettings::Value* FindUnsaved(const fs::path& file, const IniKey& key) {
  for (UnsavedSettings::Value& v : Unsaved().values)
    if (SameKey(v, file, key)) return &v;
  return nullptr;
}

}  // namespace

std::string ReadSetting(const fs::path& file, const IniKey& key) {
  // A kept value wins over the file, which still holds the old one. A kept empty value reads as
  // the key's default.
  if (const UnsavedSettings::Value* v = FindUnsaved(file, key))
    return v->value.empty() ? std::string(key.def) : v->value;
  return ReadIniString(file, key.section, key.key, key.def);
}

void NoteUnsavedSettings(const fs::path& file, std::string_view reason) {
  // The system's own reason (English) goes to standard error only.
  std::fprintf(stderr, "saifuna2: %s\n", std::string(reason).c_str());
  UnsavedSettings& u = Unsaved();
  // Each failure is printed above, but only the first of a run becomes a notice for the user.
  if (u.told || !u.notice.empty()) return;
  std::error_code ec;
  // The error_code form does not throw; if the path cannot be examined, the second wording is
  // used.
  const std::string why = fs::is_directory(file, ec) ? "同じ名前のフォルダがあります"
                                                      : "ディスクがいっぱいか、書き込みが許されていません";
  u.notice = "設定ファイル " + file.filename().string() + " に書き込めません（" + why +
             "）。\n変えた設定は、Saifuna2を終了するまで有効です";
}

std::string TakeUnsavedSettingsNotice() {
  UnsavedSettings& u = Unsaved();
  if (u.told || u.notice.empty()) return {};
  // Once told, no later failure creates another notice until ForgetUnsavedSettings resets the
  // record.
  u.told = true;
  return std::move(u.notice);
}

void ForgetUnsavedSettings() { Unsaved() = UnsavedSettings{}; }

bool SaveSetting(const fs::path& file, const IniKey& key, std::string_view value) {
  try {
    WriteIniString(file, key.section, key.key, value);
  } catch (const std::exception& e) {
    // One value per key is kept: a second failed save replaces the first. The false result tells
    // the caller that the value holds for this run only.
    if (UnsavedSettings::Value* v = FindUnsaved(file, key)) {
      v->value = std::string(value);
    } else {
      Unsaved().values.push_back(
          {file, std::string(key.section), std::string(key.key), std::string(value)});
    }
    NoteUnsavedSettings(file, e.what());
    return false;
  }
  // The file now has the value, so a copy kept from an earlier failure must go, or ReadSetting
  // would go on returning it.
  std::erase_if(Unsaved().values,
                [&](const UnsavedSettings::Value& v) { return SameKey(v, file, key); });
  return true;
}

bool SaveSetting(const fs::path& file, const IniKey& key, std::int64_t value) {
  return SaveSetting(file, key, std::to_string(value));
}

bool SaveSettingYes(const fs::path& file, const IniKey& key, bool yes) {
  return SaveSetting(file, key, yes ? "する" : "しない");
}

int ReadIniRange(const fs::path& file, const IniKey& key, int lo, int hi) {
  std::string v = ReadSetting(file, key);
  long n = ParsePlainNumber(v);
  // For a range of 1 to 8, "12" gives the key's default. Text that is no number arrives as -1,
  // below any range that starts at 0 or higher, and takes the same way.
  if (n < lo || n > hi) return DefaultNumber(key);
  return static_cast<int>(n);
}

bool ReadIniYes(const fs::path& file, const IniKey& key) {
  // Only the exact word counts as yes; any other text, blanks around it included, reads as no.
  return ReadSetting(file, key) == "する";
}

std::int32_t ReadIniDigits(const fs::path& file, const IniKey& key) {
  std::string v = ReadSetting(file, key);
  std::string digits;
  for (char c : v)
    if (c >= '0' && c <= '9') digits += c;
  while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  if (digits.empty() || digits.size() > 9) return 0;
  return static_cast<std::int32_t>(std::stol(digits));
}

void WriteIniValue(const fs::path& file, const IniKey& key, std::string_view value) {
  // Unlike SaveSetting, nothing is caught or kept here: an exception from the write reaches the
  // caller.
  WriteIniString(file, key.section, key.key, value);
}

void WriteIniValue(const fs::path& file, const IniKey& key, std::int64_t value) {
  WriteIniString(file, key.section, key.key, std::to_string(value));
}

void WriteIniYes(const fs::path& file, const IniKey& key, bool yes) {
  WriteIniString(file, key.section, key.key, yes ? "する" : "しない");
}

// ---------------------------------------------------------------------------
// Display tables

ColourPair SchemeColours(int scheme) {
  constexpr std::uint32_t black = 0x000000, white = 0xFFFFFF, yellow = 0xFFFF00, green = 0x008000,
                          blue = 0x0000FF;
  // Scheme 2 has no case of its own; it takes the default, as does any number outside 1 to 8.
  switch (scheme) {
    case 1: return {black, white};
    case 3: return {black, yellow};
    case 4: return {yellow, black};
    case 5: return {black, green};
    case 6: return {green, black};
    case 7: return {blue, yellow};
    case 8: return {yellow, blue};
    default: return {white, black};
  }
}

int ZoomFontSize(int zoom) {
  static constexpr int kSizes[] = {10, 14, 18, 24, 32, 42, 72, 100};
  if (zoom < 1 || zoom > 8) zoom = 1;
  return kSizes[zoom - 1];
}

int ZoomRowHeight(int zoom, int dpi) {
  if (zoom < 1 || zoom > 8) zoom = 1;
  // The font's pixel height is the point size at the screen's resolution, rounded.
  long pixels = std::lround(ZoomFontSize(zoom) * static_cast<double>(dpi) / 72.0);
  // At zoom 1 and 96 dpi, 10 points are 13.33, rounded 13 pixels, times 1.5 is 19.5, so the row is
  // 19 high. At zoom 3, 18 points give 24 pixels, times 1.3 is 31.2, so 31. The tiny addition
  // keeps a product just below a whole number from losing one.
  double factor = zoom <= 2 ? 1.5 : 1.3;
  return static_cast<int>(std::floor(pixels * factor + 1e-9));
}

// ---------------------------------------------------------------------------
// Shared record

Seti_r& SharedSettings() {
  static Seti_r record;
  return record;
}

void ApplyZoom(Seti_r& s, int zoom) {
  // Font size and row height depend on the zoom, so the three are set together here and never
  // disagree.
  if (zoom < 1 || zoom > 8) zoom = 1;
  s.zoom = zoom;
  s.fontSize = ZoomFontSize(zoom);
  s.rowHeight = ZoomRowHeight(zoom);
}

void ApplyColourScheme(Seti_r& s, int scheme) {
  // Checked here too, because the number stored in the record must match the colours.
  if (scheme < 1 || scheme > 8) scheme = 2;
  ColourPair c = SchemeColours(scheme);
  s.colourScheme = scheme;
  s.fontColour = c.font;
  s.backColour = c.background;
}

void ReadHasetSettings(Seti_r& s, const fs::path& haset) {
  s.viewKind = ReadIniRange(haset, kKeyViewKind, 1, 4);
  s.weekStart = ReadIniRange(haset, kKeyWeekStart, 1, 7);
  // Passing through the two Apply functions also corrects a key default outside 1 to 8, which
  // ReadIniRange hands on unchecked.
  ApplyColourScheme(s, ReadIniRange(haset, kKeyColourScheme, 1, 8));
  ApplyZoom(s, ReadIniRange(haset, kKeyZoom, 1, 8));
  s.simpleReading = ReadIniYes(haset, kKeySimpleReading);
  s.myCalendarTitle = ReadIniYes(haset, kKeyMyCalendarTitle);
  s.entryKind = ReadIniRange(haset, kKeyEntryKind, 1, 2);
  s.cashBookName = ReadSetting(haset, kKeyCashBook);
  s.autoBackup = ReadIniYes(haset, kKeyAutoBackup);
  // The default is the documents folder found at run time, so it is passed here in place of the
  // key's fixed one.
  s.exportFolder = ReadIniString(haset, kKeyExportFolder.section, kKeyExportFolder.key,
                                 DocumentsFolder().string());
}

void ReadHasetSettings(Seti_r& s) { ReadHasetSettings(s, HasetIniPath()); }

void ReadCashBookSettings(Seti_r& s, const fs::path& dataSet) {
  s.firstMonth = ReadIniRange(dataSet, kKeyFirstMonth, 1, 12);
}

// ---------------------------------------------------------------------------
// Column widths

namespace {

constexpr int kZoomLevels = 8;

int ClampZoom(int zoom) { return zoom < 1 || zoom > kZoomLevels ? 1 : zoom; }

// The lines of a settings file; a file we cannot read counts as missing.
std::vector<std::string> ReadLinesOrNone(const fs::path& file) {
  try {
    return ReadCp932Lines(file);
  } catch (const std::exception&) {
    return {};
  }
}

std::string LineKey(std::string_view line) {
  size_t eq = line.find('=');
  // A line without an equals sign is a key as a whole, and its value is empty.
  return std::string(TrimBlanks(eq == std::string_view::npos ? line : line.substr(0, eq)));
}

std::string LineValue(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
}

bool IsLine(std::string_view line, std::string_view text) { return TrimBlanks(line) == text; }

std::string RepeatWidth(std::string_view w) {
  std::string out;
  for (int i = 0; i < kZoomLevels; ++i) {
    if (i) out += ',';
    out += w;
  }
  return out;
}

}  // namespace

std::string LoadColumnWidths(const fs::path& file, std::string_view grid, std::string_view keys,
                             int zoom) {
  // A block starts with a line holding the grid's name and ends with [END]. In between stand lines
  // of key=width,width,... with one width per zoom level, so at zoom 2 "kari=90,120" gives 120.
  zoom = ClampZoom(zoom);
  std::vector<std::string> lines = ReadLinesOrNone(file);
  size_t start = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (IsLine(lines[i], grid)) {
      start = i;
      break;
    }
  // An empty result tells the caller that nothing is stored for this grid, unlike a list made of
  // fallback widths.
  if (start == lines.size()) return {};
  std::vector<std::pair<std::string, std::string>> found;
  for (size_t i = start + 1; i < lines.size() && !IsLine(lines[i], "[END]"); ++i) {
    if (TrimBlanks(lines[i]).empty()) continue;
    std::string width(TrimBlanks(Field(LineValue(lines[i]), zoom)));
    // A listed key without a width at this zoom gets 100; a key that is not listed at all gets 64
    // below.
    found.emplace_back(LineKey(lines[i]), width.empty() ? "100" : width);
  }
  std::string result;
  int count = FieldCount(keys);
  // The result follows the order of keys, not of the file: for "hizuke,kari" with only kari stored
  // as 120 it is "64,120".
  for (int k = 1; k <= count; ++k) {
    std::string key(TrimBlanks(Field(keys, k)));
    std::string width = "64";
    for (auto& [name, w] : found)
      if (name == key) {
        width = w;
        break;
      }
    if (k > 1) result += ',';
    result += width;
  }
  return result;
}

std::string LoadColumnWidths(std::string_view grid, std::string_view keys, int zoom) {
  return LoadColumnWidths(GridSizePath(), grid, keys, zoom);
}

void SaveColumnWidths(const fs::path& file, std::string_view grid, std::string_view keys,
                      std::string_view widths, int zoom) {
  zoom = ClampZoom(zoom);
  std::error_code ec;
  // An unreadable file raises here rather than being overwritten.
  std::vector<std::string> lines = fs::exists(file, ec) ? ReadCp932Lines(file) : std::vector<std::string>{};
  int count = FieldCount(keys);
  auto keyAt = [&](int k) { return std::string(TrimBlanks(Field(keys, k))); };
  auto widthAt = [&](int k) { return std::string(TrimBlanks(Field(widths, k))); };

  size_t nameLine = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (IsLine(lines[i], grid)) {
      nameLine = i;
      break;
    }

  if (nameLine == lines.size()) {
    // A new block, preceded by an empty line, each width at every zoom level.
    lines.emplace_back();
    lines.emplace_back(grid);
    for (int k = 1; k <= count; ++k) {
      std::string w = widthAt(k);
      // A column without a width is left out, so LoadColumnWidths later gives it the fallback.
      if (w.empty()) continue;
      lines.push_back(keyAt(k) + "=" + RepeatWidth(w));
    }
    lines.emplace_back("[END]");
  } else {
    for (int k = 1; k <= count; ++k) {
      std::string key = keyAt(k);
      std::string w = widthAt(k);
      if (key.empty() || w.empty()) continue;
      // The search stops at the key's line, at [END] or at the end of the file. The three stops
      // lead to the three branches below: replace, insert before [END], or append.
      size_t i = nameLine + 1;
      for (; i < lines.size() && !IsLine(lines[i], "[END]"); ++i)
        if (!TrimBlanks(lines[i]).empty() && LineKey(lines[i]) == key) break;
      bool found = i < lines.size() && !IsLine(lines[i], "[END]");
      std::string old = found ? LineValue(lines[i]) : std::string();
      std::string value;
      for (int z = 1; z <= kZoomLevels; ++z) {
        // Only the current zoom changes. Saving 120 at zoom 3 over "80,90" gives
        // "80,90,120,64,64,64,64,64".
        std::string field = z == zoom ? w : std::string(TrimBlanks(Field(old, z)));
        if (field.empty()) field = "64";
        if (z > 1) value += ',';
        value += field;
      }
      if (found) {
        size_t eq = lines[i].find('=');
        // The text left of the equals sign is kept as it was, blanks included.
        std::string head = eq == std::string::npos ? lines[i] : lines[i].substr(0, eq);
        lines[i] = head + "=" + value;
      } else if (i < lines.size()) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), key + "=" + value);
      } else {
        // A block cut off before its end line gets one.
        lines.push_back(key + "=" + value);
        lines.emplace_back("[END]");
      }
    }
  }
  // The whole file is written again, so the lines of other grids pass through lines unchanged.
  WriteCp932Lines(file, lines);
}

void SaveColumnWidths(std::string_view grid, std::string_view keys, std::string_view widths,
                      int zoom) {
  SaveColumnWidths(GridSizePath(), grid, keys, widths, zoom);
}

// ---------------------------------------------------------------------------
// Labels

const std::vector<teigiType>& DefaultLabels() {
  // The order matters: LabelDefinitions::Load replaces these entries by position, not by key.
  static const std::vector<teigiType> labels = {
      {"idno", "ID", ""},       {"hizuke", "日付", ""},   {"hinmoku", "品目", ""},
      {"tekiyo", "摘要", ""},   {"kari", "入金", ""},     {"kasi", "出金", ""},
      {"sagaku", "差額", ""},   {"zan", "残高", ""},      {"bunrui", "分類", ""},
      {"group", "グループ", ""}, {"kouza", "口座", ""},    {"no", "No", ""},
      {"hyoji", "表示", ""},    {"key", "key", ""},       {"kingaku", "金額", ""},
  };
  return labels;
}

LabelDefinitions::LabelDefinitions() : entries_(DefaultLabels()) {}

void LabelDefinitions::Load(const fs::path& file) {
  // Starting from the built-in list means that a second Load keeps nothing of the first, and that
  // a short or missing file leaves the rest built in.
  entries_ = DefaultLabels();
  std::vector<std::string> lines = ReadLinesOrNone(file);
  if (lines.size() <= 1) return;
  size_t entry = 0;
  // The first line is skipped, and lines beyond the number of built-in labels are ignored.
  for (size_t i = 1; i < lines.size() && entry < entries_.size(); ++i) {
    if (IsLine(lines[i], "[定義終わり]")) break;
    std::string_view line = lines[i];
    size_t eq = line.find('=');
    std::string_view rest = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
    // After the equals sign come key, default label and user label: "5=kari,入金,収入" makes Label
    // return 収入 for kari.
    std::string key(TrimBlanks(Field(rest, 1)));
    // A line without a key keeps the built-in label of its position.
    if (!key.empty()) {
      teigiType t{key, std::string(TrimBlanks(Field(rest, 2))), std::string(TrimBlanks(Field(rest, 3)))};
      if (t.defaultLabel.empty())
        for (const teigiType& d : DefaultLabels())
          if (d.key == key) t.defaultLabel = d.defaultLabel;
      entries_[entry] = std::move(t);
    }
    // Counted for a line without a key too, so the lines after it keep their positions.
    ++entry;
  }
}

std::string LabelDefinitions::Label(std::string_view key) const {
  // The user's label wins when it is not empty; an unknown key gives an empty string.
  for (const teigiType& t : entries_)
    if (t.key == key) return t.userLabel.empty() ? t.defaultLabel : t.userLabel;
  return {};
}

LabelDefinitions& SharedLabels() {
  // Holds the built-in labels until LoadLabels runs, so Label can be called before that.
  static LabelDefinitions labels;
  return labels;
}

void LoadLabels() { SharedLabels().Load(TeigiPath()); }

std::string Label(std::string_view key) { return SharedLabels().Label(key); }

}  // namespace sf
