#pragma once
// Where a product goes and how it is put there: the installation folder
// (standard or custom), the copy of the medium's Program folder with the dic
// version rule and copy-if-newer, and the shortcuts as freedesktop .desktop
// files. Everything written stays inside the installation folder and the
// shortcut places; anything else is refused with a SetupError.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/setup_medium.h"

namespace sf::setup {

// The user's home ($HOME).
std::filesystem::path HomeFolder();
// Desktop: $XDG_DESKTOP_DIR, else `xdg-user-dir DESKTOP`, else ~/Desktop.
std::filesystem::path DesktopFolder();
// The applications menu: $XDG_DATA_HOME/applications (~/.local/share/applications).
std::filesystem::path ApplicationsFolder();
// The folder of a shortcut place before its sub-folders.
std::filesystem::path PlaceFolder(Place place);

// The default sub-path as a relative Linux path: "\" and "/" both separate,
// drive names ("C:") are dropped; SetupError for ".." or a rooted path.
std::filesystem::path SubPathOf(const std::string& windowsPath);

// The standard installation folder. A Windows drive path ([AppPh] 0, or "C:\"
// + sub-path) becomes ~/.local/opt/<its last folder, or the product name>;
// "~/x" is x under the home; a relative path goes under ~/.local/opt; any other
// absolute path must lie under the home.
std::filesystem::path StandardFolder(const ShortcutIni& ini, const std::string& productName);
// chosen/<sub-path>.
std::filesystem::path CustomFolder(const std::filesystem::path& chosen, const ShortcutIni& ini);

// The questions of the installer window, with the folder as the user knows it.
std::string StandardQuestion(const std::filesystem::path& folder);
std::string CustomCreateQuestion(const std::filesystem::path& chosen, const ShortcutIni& ini);
std::string CustomQuestion(const std::filesystem::path& folder);
inline constexpr const char* kInstallDone = "インストールが完了しました";

// The day of a file's last write as a date number; -1 when it is missing.
std::int32_t FileDay(const std::filesystem::path& file);
// The dic version of a folder (dic/ver.ini [郵便番号] hizuke); -1 when missing.
std::int64_t DicVersion(const std::filesystem::path& folder);

struct InstallRequest {
  std::filesystem::path source;  // product folder/Program
  std::filesystem::path target;  // installation folder
  std::vector<std::string> excluded;
};

// What the copy did, for the tests and the completion message.
struct InstallResult {
  std::vector<std::filesystem::path> copied;  // target paths written
  std::vector<std::filesystem::path> kept;    // target files left because they were not older
  bool dicReplaced = false;
};

// Copies the product. The first failure stops it with a SetupError naming the file.
InstallResult InstallFiles(const InstallRequest& request);

// One .desktop file for a ShortCut line.
std::string DesktopEntryText(const std::string& name, const std::filesystem::path& program,
                             const std::filesystem::path& workFolder);

// A sub-menu of the applications menu (one level per sub-folder) holding the
// given desktop-file ids: a .directory file per level and one merged .menu file.
std::vector<std::filesystem::path> WriteSubMenu(const std::vector<std::string>& subFolders,
                                                const std::vector<std::string>& desktopIds);

// Makes the shortcuts of every ticked place; returns the files written.
// The programs place also gets its sub-menu (WriteSubMenu). placeRoots gives the place folders (PlaceFolder() for a real installation).
std::vector<std::filesystem::path> MakeShortcuts(const ShortcutIni& ini, const std::filesystem::path& target,
                                                 const std::array<bool, 3>& ticked,
                                                 const std::array<std::filesystem::path, 3>& placeRoots);

}  // namespace sf::setup
