#pragma once
// The installation medium as tobiraki2 sees it: the product folders beside the
// program, each product's Shortcut.ini, and the enciphered list of files that
// are never installed (setupteigi.dat). Toolkit-free; the windows only show
// what is read here.

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf::setup {

// A problem the user must hear about: a medium that would write outside the
// installation folder or the shortcut places, a copy that failed. The message
// is the user's text; the installation stops where it was.
struct SetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kShortcutIni = "Shortcut.ini";
inline constexpr std::string_view kProgramFolder = "Program";
inline constexpr std::string_view kTeigiFile = "setupteigi.dat";
// The shipped key of setupteigi.dat; tobiraki2.ini beside the program may name another.
inline constexpr std::string_view kDefaultTeigiKey = "tavorun";
inline constexpr std::string_view kSetupSettingsFile = "tobiraki2.ini";

// The three shortcut places, in the order of the check boxes.
enum Place { kDesktop = 0, kStartMenu = 1, kPrograms = 2 };
inline constexpr std::array<std::string_view, 3> kPlaceHeaders = {"[デスクトップ]", "[スタートメニュー]",
                                                                  "[プログラム]"};

struct ShortcutLine {
  std::string linkName;
  std::string file;  // relative to the installation folder, as written ("\" separators)
};

struct PlaceSection {
  bool checkBox = false;                // ChkBox=1: the place's check box is shown
  std::vector<std::string> subFolders;  // nested below the place, in line order
  std::vector<ShortcutLine> shortcuts;
};

struct ShortcutIni {
  std::vector<std::string> lines;  // the whole file, for the place sections read again when linking
  bool hasStandardFolder = false;
  std::string standardFolder;  // [AppPh] 0, as written
  std::string defaultSubPath;  // every [AppPh] value joined with "\"
  bool customAllowed = false;  // [カスタム] SET=1
  std::array<PlaceSection, 3> places;
  std::string licence;  // from after [lisence] to the end, joined with CR LF
};

// Splits a Shortcut.ini text (already UTF-8) as the installer reads it.
ShortcutIni ParseShortcutIni(std::string_view text);
// Reads productFolder/Shortcut.ini (CP932 on the medium; UTF-8 is taken too).
// A missing file raises SetupError.
ShortcutIni ReadShortcutIni(const std::filesystem::path& productFolder);
// The place section as it is read when the shortcuts are made: from its header
// line anywhere in the file to the first empty line.
PlaceSection PlaceForLinks(const std::vector<std::string>& lines, Place place);

// Names of the sub-folders of the setup folder holding a Shortcut.ini, in
// listing order (by name, so every run shows the same menu).
std::vector<std::string> ListProducts(const std::filesystem::path& setupFolder);

// The product's own setup program when the product has no Program folder: the
// first "*.exe" of the product folder, else its first file with the executable
// bit. SetupError when there is none or the file found may not be run.
std::filesystem::path ProductSetupProgram(const std::filesystem::path& productFolder);

// The key for setupteigi.dat: tobiraki2.ini [setup] TeigiKey, else the shipped one.
std::string TeigiKey(const std::filesystem::path& setupFolder);
// The excluded file names (trimmed, empty fields dropped); none when the file is
// missing or empty. A name that is a path (separators, "..") raises SetupError.
std::vector<std::string> ReadExcludedFiles(const std::filesystem::path& setupFolder, std::string_view key);
// The file's bytes for a list of names, as the medium's maker writes it.
std::string EncipherTeigi(std::string_view utf8List, std::string_view key);

}  // namespace sf::setup
