#pragma once
// Settings files: where they live, the keys the ledger and the storage layer
// read, the shared settings record, the column-width store GridSize.dat and the
// label definitions. A missing or malformed file always reads as the defaults;
// writing happens at the moment a setting changes, through WriteIniString.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

// --- Files ------------------------------------------------------------------

std::filesystem::path HasetIniPath();      // program folder
std::filesystem::path GridSizePath();      // program folder
std::filesystem::path TeigiPath();         // program folder, "Saifunateigi.dat"
std::filesystem::path FormIniPath();       // program folder
std::filesystem::path DataSetIniPath(std::string_view cashBook);  // cash-book folder
std::filesystem::path VerIniPath(std::string_view cashBook);      // cash-book folder

// --- Keys -------------------------------------------------------------------

// One ini key with its section and the default that an absent or empty value
// reads as.
struct IniKey {
  std::string_view section;
  std::string_view key;
  std::string_view def;
};

// Haset.ini
inline constexpr IniKey kKeyViewKind{"表示設定", "タイプ設定", "1"};        // 1..4
inline constexpr IniKey kKeyWeekStart{"表示設定", "曜日設定", "1"};         // 1..7, 1 Sunday
inline constexpr IniKey kKeyColourScheme{"表示設定", "色設定", "2"};        // 1..8
inline constexpr IniKey kKeyZoom{"表示設定", "拡大設定", "1"};              // 1..8
inline constexpr IniKey kKeySimpleReading{"データ表読み", "簡易読み", "する"};
inline constexpr IniKey kKeyMyCalendarTitle{"カレンダー", "マイカレンダー", "する"};
inline constexpr IniKey kKeyEntryKind{"環境設定", "入出金設定", "1"};       // 1 deposit, 2 withdrawal
inline constexpr IniKey kKeyCashBook{"データ設定", "フォルダ設定", ""};
inline constexpr IniKey kKeyAutoBackup{"自動バックアップ", "AutoBackUp", "する"};
inline constexpr IniKey kKeyExportFolder{"テキスト書出", "パス設定", ""};  // default: documents
// The key of the cash-book files; an installation setting, never shown or logged.
inline constexpr IniKey kKeyTablePassword{"データ設定", "テーブルパスワード", "tarnobu"};
// DataSet.ini
inline constexpr IniKey kKeyRestrictionStart{"環境設定", "開始", "0"};      // digits only
inline constexpr IniKey kKeyRestrictionMode{"環境設定", "期間制限設定", "2"};  // 1 on, 2 off
inline constexpr IniKey kKeyFirstMonth{"環境設定", "集計月設定", "1"};      // 1..12
// ver.ini
inline constexpr IniKey kKeyDataVersion{"データバージョン", "設定", "0"};    // digits only

// The value as a whole number in lo..hi; def for a missing, empty, non-numeric or
// out-of-range value.
int ReadIniRange(const std::filesystem::path& file, const IniKey& key, int lo, int hi);
// True for "する", false for any other value ("しない"); the default when absent.
bool ReadIniYes(const std::filesystem::path& file, const IniKey& key);
// Only the digits of the value count ("2011/04/01" reads 20110401); 0 when it has
// none or they do not fit a date number.
std::int32_t ReadIniDigits(const std::filesystem::path& file, const IniKey& key);
// The value of a key as the program sees it: a value kept after a failed
// SaveSetting, else the file's (the default when absent or empty).
std::string ReadSetting(const std::filesystem::path& file, const IniKey& key);
// Writes the value (a number as decimal text, a flag as "する"/"しない"); raises
// FileError / EncodingError as WriteIniString does.
void WriteIniValue(const std::filesystem::path& file, const IniKey& key, std::string_view value);
void WriteIniValue(const std::filesystem::path& file, const IniKey& key, std::int64_t value);
void WriteIniYes(const std::filesystem::path& file, const IniKey& key, bool yes);

// Saving a setting the user just changed. A file that cannot be written (full
// disk, read-only folder, a folder in the file's place) never ends a command:
// the value is kept in memory and every reader above sees it until the program
// ends (or a later save of the key succeeds). False when only kept in memory.
bool SaveSetting(const std::filesystem::path& file, const IniKey& key, std::string_view value);
bool SaveSetting(const std::filesystem::path& file, const IniKey& key, std::int64_t value);
bool SaveSettingYes(const std::filesystem::path& file, const IniKey& key, bool yes);
// Notes a settings file that could not be written by other means (column widths,
// window places); reason is the error's text.
void NoteUnsavedSettings(const std::filesystem::path& file, std::string_view reason);
// The message that tells the user, once a run, that settings could not be
// saved; "" when nothing failed or it has been taken before.
std::string TakeUnsavedSettingsNotice();
// For tests: forgets the kept values and whether the notice was taken.
void ForgetUnsavedSettings();

// --- Display tables -----------------------------------------------------------

// RGB as 0xRRGGBB.
struct ColourPair {
  std::uint32_t font;
  std::uint32_t background;
};
// Scheme 1..8 (any other value gives scheme 2).
ColourPair SchemeColours(int scheme);
// Zoom level 1..8 (any other value gives level 1).
int ZoomFontSize(int zoom);  // points
// Row height in pixels: the font's pixel height times 1.5 at levels 1 and 2,
// times 1.3 from level 3 on (19, 28, 31, 41, 55, 72, 124, 172 at 96 dpi).
int ZoomRowHeight(int zoom, int dpi = 96);

// --- The shared settings record -----------------------------------------------

struct Seti_r {
  int programVersion = 1061;
  std::string cashBookName;    // データ設定 / フォルダ設定
  std::string startPassword;   // of the open cash book; empty for none
  int currentItem = 1;         // ledger's item id (1 cash)
  int classIndex = 0;          // 0 accounts, 1 income items, 2 expense items
  int viewKind = 1;            // 1 day, 2 week, 3 month, 4 year
  int weekStart = 1;           // 1 Sunday .. 7 Saturday
  int firstMonth = 1;          // first month of the year, 1..12 (DataSet.ini)
  int zoom = 1;                // 1..8
  int fontSize = 10;           // points, from the zoom level
  int rowHeight = 19;          // pixels, from the zoom level
  int colourScheme = 2;        // 1..8
  std::uint32_t fontColour = 0xFFFFFF;
  std::uint32_t backColour = 0x000000;
  bool simpleReading = true;
  bool myCalendarTitle = true;
  int entryKind = 1;           // default entry kind: 1 deposit, 2 withdrawal
  std::string exportFolder;
  bool autoBackup = true;
};

// The one process-wide record every window reads; the window that owns a setting
// writes it here and into its file.
Seti_r& SharedSettings();

void ApplyZoom(Seti_r& s, int zoom);
void ApplyColourScheme(Seti_r& s, int scheme);
// Reads every Haset.ini value of the record (view kind, week start, colours,
// zoom, reading, calendar, entry kind, cash-book name, backup, export folder).
void ReadHasetSettings(Seti_r& s, const std::filesystem::path& haset);
void ReadHasetSettings(Seti_r& s);
// First month of the year from the cash book's DataSet.ini.
void ReadCashBookSettings(Seti_r& s, const std::filesystem::path& dataSet);

// --- Column widths (GridSize.dat) ---------------------------------------------

// The widths, comma-separated, of the keys of grid at zoom level 1..8; "" when the
// file has no block for the grid (the caller keeps its own widths). A key without
// a line gives "64"; a line without a width for the zoom level gives "100".
std::string LoadColumnWidths(const std::filesystem::path& file, std::string_view grid,
                             std::string_view keys, int zoom);
std::string LoadColumnWidths(std::string_view grid, std::string_view keys, int zoom);
// Stores the widths of the keys at the zoom level, keeping every other level and
// every other block: a new block gets each width at all eight levels; a key line
// missing from a block is added before its "[END]".
void SaveColumnWidths(const std::filesystem::path& file, std::string_view grid,
                      std::string_view keys, std::string_view widths, int zoom);
void SaveColumnWidths(std::string_view grid, std::string_view keys, std::string_view widths,
                      int zoom);

// --- Labels (Saifunateigi.dat) ---------------------------------------------------

struct teigiType {
  std::string key;
  std::string defaultLabel;
  std::string userLabel;
};

inline constexpr int kLabelCount = 15;
// The built-in keys and labels, in file order.
const std::vector<teigiType>& DefaultLabels();

class LabelDefinitions {
 public:
  LabelDefinitions();  // the built-in labels
  // Reads the definitions file; a missing file, a file of one line or less and
  // malformed lines leave the built-in label of their position.
  void Load(const std::filesystem::path& file);
  // The user label when not empty, else the default label; "" for an unknown key.
  std::string Label(std::string_view key) const;
  const std::vector<teigiType>& Entries() const { return entries_; }

 private:
  std::vector<teigiType> entries_;
};

// The process-wide label list, loaded at start-up and after the label window
// writes the file.
LabelDefinitions& SharedLabels();
void LoadLabels();                        // from TeigiPath() into SharedLabels()
std::string Label(std::string_view key);  // from SharedLabels()

}  // namespace sf
