/*
 * Works out where a product goes, copies it there and writes its launchers. The folder comes from
 * StandardFolder or CustomFolder, InstallFiles fills it, and MakeShortcuts then writes launchers
 * that point into it. Names read from the medium pass through InsidePath or SubPathOf before they
 * are joined to a folder. Failures that must stop the work are thrown as SetupError, and what was
 * written before the throw stays on disk.
 */
#include "setup/install_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "foundation/ini.h"

namespace sf::setup {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps the bytes of Japanese UTF-8 names, which may be negative as
  // char, within the range tolower accepts.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsDriveName(std::string_view part) {
  return part.size() == 2 && std::isalpha(static_cast<unsigned char>(part[0])) && part[1] == ':';
}

bool IsWindowsDrivePath(std::string_view path) {
  // Only the first two characters count, so C:\App, C:App and a bare C: all qualify.
  return path.size() >= 2 && IsDriveName(path.substr(0, 2));
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      // Empty parts are dropped, so leading, doubled and trailing separators vanish: \App\\Data/
      // gives App and Data.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A path from the medium that must stay below a folder: relative, no "..".
fs::path InsidePath(const std::string& written, std::string_view what) {
  // Rooted paths must be refused before the split, because SplitPath drops leading separators and
  // /etc would come out as the relative path etc.
  if (written.empty() || written[0] == '/' || written[0] == '\\' || IsWindowsDrivePath(written) ||
      written.find('\n') != std::string::npos)
    throw SetupError(std::string(what) + " の " + written + " は使えません（フォルダの外を指しています）");
  fs::path out;
  for (const std::string& part : SplitPath(written)) {
    if (part == "..") throw SetupError(std::string(what) + " の " + written + " は使えません（フォルダの外を指しています）");
    if (part != ".") out /= part;
  }
  // A value such as ./ leaves no parts. Joined to a base it would name the base folder itself, so
  // it is refused too.
  if (out.empty()) throw SetupError(std::string(what) + " の " + written + " は使えません");
  return out;
}

bool IsUnder(const fs::path& path, const fs::path& folder) {
  fs::path p = path.lexically_normal(), f = folder.lexically_normal();
  // Whole path components are compared, so /home/ab is not under /home/a. A folder written with a
  // trailing slash ends in an empty component after normalising, and the second half of the return
  // accepts a mismatch at exactly that one. A path equal to the folder also counts as under it.
  auto [a, b] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return a == f.end() || (std::next(a) == f.end() && a->empty());
}

std::string Message(const fs::path& file, std::string_view what, const std::error_code& ec) {
  return file.string() + " " + std::string(what) + "（" + ec.message() + "）";
}

void CopyOneFile(const fs::path& from, const fs::path& to, InstallResult& result) {
  std::error_code ec;
  // symlink_status looks at the link itself, so an existing link, even a dangling one, is removed
  // and replaced by a real file. Copying straight onto it would write through to the link's
  // target.
  if (fs::exists(fs::symlink_status(to, ec))) {
    if (!fs::remove(to, ec) || ec) throw SetupError(Message(to, "を置き換えられませんでした", ec));
  }
  if (!fs::copy_file(from, to, ec) || ec) throw SetupError(Message(to, "にコピーできませんでした", ec));
  // The copy keeps the medium's write time, as the shell's copy does, so that a
  // later installation from the same medium sees the file as not older.
  auto when = fs::last_write_time(from, ec);
  // Failing to carry the time over is no error: the file is complete and only keeps the time of
  // the copy.
  if (!ec) fs::last_write_time(to, when, ec);
  result.copied.push_back(to);
}

void CopyIfNewer(const fs::path& from, const fs::path& to, InstallResult& result) {
  // Days are compared, not times: a source written at 18:00 does not replace a target written at
  // 09:00 on the same day. A missing target has day -1, which is below any real day, so the file
  // is copied.
  if (FileDay(to) >= FileDay(from)) {
    result.kept.push_back(to);
    return;
  }
  CopyOneFile(from, to, result);
}

std::vector<fs::directory_entry> Entries(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(folder, ec);
  if (ec) throw SetupError(Message(folder, "を読めませんでした", ec));
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) throw SetupError(Message(folder, "を読めませんでした", ec));
    entries.push_back(*it);
  }
  // The listing is complete before a caller changes anything, and sorting fixes the order of
  // copying and of the result lists, since directory_iterator promises none.
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.path() < b.path(); });
  return entries;
}

void MakeFolderOrFail(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false without an error when the folder already exists, so success
  // is judged by the error code and by the folder being there.
  if (ec || !fs::is_directory(folder)) throw SetupError(Message(folder, "を作成できませんでした", ec));
}

// Copies every regular file without looking at its day, at all depths. It deletes nothing: a file
// in the target with no counterpart in the source stays, and entries that are neither folder nor
// regular file are skipped.
void CopyWholeFolder(const fs::path& from, const fs::path& to, InstallResult& result) {
  MakeFolderOrFail(to);
  for (const auto& entry : Entries(from)) {
    fs::path target = to / entry.path().filename();
    if (entry.is_directory()) CopyWholeFolder(entry.path(), target, result);
    else if (entry.is_regular_file()) CopyOneFile(entry.path(), target, result);
  }
}

// Carries the day rule down the tree: a sub-folder present on both sides is merged again, while
// one missing from the target has nothing to compare and is copied whole.
void MergeFolder(const fs::path& from, const fs::path& to, InstallResult& result) {
  for (const auto& entry : Entries(from)) {
    fs::path target = to / entry.path().filename();
    if (entry.is_directory()) {
      if (fs::is_directory(target)) MergeFolder(entry.path(), target, result);
      else CopyWholeFolder(entry.path(), target, result);
    } else if (entry.is_regular_file()) {
      CopyIfNewer(entry.path(), target, result);
    }
  }
}

bool IsExcluded(const std::string& name, const std::vector<std::string>& excluded) {
  std::string lower = Lower(name);
  return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& e) { return Lower(e) == lower; });
}

// Returns an empty string when the tool is missing or prints nothing, and DesktopFolder then falls
// back to the home folder. The line end must go, or it would become part of the path.
std::string RunXdgUserDir() {
  FILE* pipe = popen("xdg-user-dir DESKTOP 2>/dev/null", "r");
  if (!pipe) return "";
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A value of a .desktop string key: backslash, and line breaks, escaped.
std::string DesktopString(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// One Exec argument, always quoted; then written as a string value.
std::string ExecArgument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    // Two layers of escaping apply. The quoting rules of Exec put a backslash before the dollar
    // sign, giving \$, and DesktopString then doubles that backslash, giving \\$. A reader of the
    // file undoes them in reverse order. A percent sign is doubled because a single one starts a
    // field code.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return DesktopString(quoted);
}

std::string XmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

void WriteTextFile(const fs::path& file, const std::string& text) {
  MakeFolderOrFail(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the test flushes the buffer, so a full disk shows up in the stream state
  // instead of passing unnoticed.
  out.close();
  if (!out) throw SetupError(file.string() + " を書けませんでした");
}

fs::path ConfigHome() {
  // An empty or relative value is ignored and the default under the home is used; DataHome follows
  // the same rule.
  if (const char* dir = std::getenv("XDG_CONFIG_HOME"); dir && *dir && dir[0] == '/') return fs::path(dir);
  return HomeFolder() / ".config";
}

fs::path DataHome() {
  if (const char* dir = std::getenv("XDG_DATA_HOME"); dir && *dir && dir[0] == '/') return fs::path(dir);
  return HomeFolder() / ".local" / "share";
}

}  // namespace

std::vector<fs::path> WriteSubMenu(const std::vector<std::string>& subFolders, const std::vector<std::string>& desktopIds) {
  std::vector<fs::path> written;
  if (subFolders.empty()) return written;
  std::string id, menus, closing;
  for (const std::string& sub : subFolders) {
    // The id grows with each level while the menu elements nest. For sub-folders A and B the ids
    // are A and A-B, menus opens A and then B inside it, and closing collects two end tags. The
    // include block therefore lands in the innermost menu.
    id += (id.empty() ? "" : "-") + sub;
    fs::path directory = DataHome() / "desktop-directories" / (id + ".directory");
    WriteTextFile(directory, "[Desktop Entry]\nType=Directory\nName=" + DesktopString(sub) + "\n");
    written.push_back(directory);
    menus += "<Menu><Name>" + XmlText(sub) + "</Name><Directory>" + XmlText(id) + ".directory</Directory>";
    closing += "</Menu>";
  }
  std::string include = "<Include>";
  for (const std::string& desktopId : desktopIds) include += "<Filename>" + XmlText(desktopId) + "</Filename>";
  include += "</Include>";
  fs::path menu = ConfigHome() / "menus" / "applications-merged" / ("tobiraki2-" + id + ".menu");
  // The file name depends only on the sub-folder names, and writing truncates, so a repeated
  // installation with the same sub-folders replaces its menu file instead of adding another.
  WriteTextFile(menu,
                "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                "<Menu><Name>Applications</Name>" + menus + include + closing + "</Menu>\n");
  written.push_back(menu);
  return written;
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw SetupError("ホームフォルダが分かりません");
  return fs::path(home);
}

fs::path DesktopFolder() {
  if (const char* dir = std::getenv("XDG_DESKTOP_DIR"); dir && *dir) return fs::path(dir);
  std::string fromTool = RunXdgUserDir();
  if (!fromTool.empty()) return fs::path(fromTool);
  return HomeFolder() / "Desktop";
}

fs::path ApplicationsFolder() {
  return DataHome() / "applications";
}

fs::path PlaceFolder(Place place) {
  return place == kDesktop ? DesktopFolder() : ApplicationsFolder();
}

fs::path SubPathOf(const std::string& windowsPath) {
  fs::path out;
  for (const std::string& part : SplitPath(windowsPath)) {
    // Drive names are dropped wherever they occur, so C:\App\Data gives App/Data. An empty input
    // gives an empty path, which callers take as no sub-path.
    if (IsDriveName(part)) continue;
    if (part == "..") throw SetupError("インストール先の " + windowsPath + " は使えません（フォルダの外を指しています）");
    if (part != ".") out /= part;
  }
  if (!windowsPath.empty() && windowsPath[0] == '/')
    throw SetupError("インストール先の " + windowsPath + " は使えません（フォルダの外を指しています）");
  return out;
}

fs::path StandardFolder(const ShortcutIni& ini, const std::string& productName) {
  fs::path home = HomeFolder();
  fs::path opt = home / ".local" / "opt";
  std::string written = ini.hasStandardFolder ? ini.standardFolder : "C:\\" + ini.defaultSubPath;
  if (IsWindowsDrivePath(written)) {
    auto parts = SplitPath(written.substr(2));
    std::string last = parts.empty() ? productName : parts.back();
    return opt / InsidePath(last, "[AppPh]");
  }
  if (written.rfind("~/", 0) == 0) return home / InsidePath(written.substr(2), "[AppPh]");
  if (!written.empty() && written[0] == '/') {
    // Normalising first resolves any ".." before the test, so a path that climbs out of the home
    // is judged by where it really leads. The home folder itself is refused as well.
    fs::path folder = fs::path(written).lexically_normal();
    if (!IsUnder(folder, home) || folder == home)
      throw SetupError("インストール先の " + written + " はホームフォルダの外です");
    return folder;
  }
  return opt / InsidePath(written.empty() ? productName : written, "[AppPh]");
}

fs::path CustomFolder(const fs::path& chosen, const ShortcutIni& ini) {
  // With an empty sub-path the join only adds a trailing separator, so the result is still the
  // chosen folder.
  return chosen / SubPathOf(ini.defaultSubPath);
}

std::string StandardQuestion(const fs::path& folder) {
  return "標準インストール先" + folder.string() + "にインストールしますか";
}

std::string CustomCreateQuestion(const fs::path& chosen, const ShortcutIni& ini) {
  return chosen.string() + "に" + SubPathOf(ini.defaultSubPath).string() + "を作成し、その中にインストールしますか";
}

std::string CustomQuestion(const fs::path& folder) {
  return "インストール先を" + folder.string() + "に決定しますか";
}

std::int32_t FileDay(const fs::path& file) {
  struct stat st {};
  // Any failure of stat counts as missing. The -1 sorts below every real day, which CopyIfNewer
  // relies on.
  if (::stat(file.c_str(), &st) != 0) return -1;
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  // Builds the number so that later days compare greater: tm_year 100, tm_mon 0 and tm_mday 5 give
  // 20000000 + 100 + 5 = 20000105. The day is taken in local time.
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::int64_t DicVersion(const fs::path& folder) {
  fs::path ini = folder / "dic" / "ver.ini";
  if (!fs::is_regular_file(ini)) return -1;
  return ReadIniInteger(ini, "郵便番号", "hizuke", -1);
}

InstallResult InstallFiles(const InstallRequest& request) {
  InstallResult result;
  const fs::path& source = request.source;
  const fs::path& target = request.target;
  if (!fs::is_directory(source)) throw SetupError(source.string() + " がありません");
  MakeFolderOrFail(target);
  for (const auto& entry : Entries(source)) {
    std::string name = entry.path().filename().string();
    fs::path into = target / name;
    if (entry.is_directory()) {
      if (name == "dic") {
        // Only a strictly higher version replaces the dic folder. Equal versions, including -1 on
        // both sides, leave the target as it is.
        if (DicVersion(target) < DicVersion(source)) {
          std::error_code ec;
          // The old folder goes first because CopyWholeFolder deletes nothing, and files that the
          // new version no longer has would otherwise remain beside it.
          fs::remove_all(into, ec);
          if (ec) throw SetupError(Message(into, "を削除できませんでした", ec));
          CopyWholeFolder(entry.path(), into, result);
          result.dicReplaced = true;
        }
      } else if (fs::is_directory(into)) {
        MergeFolder(entry.path(), into, result);
      } else {
        CopyWholeFolder(entry.path(), into, result);
      }
    } else if (entry.is_regular_file() && !IsExcluded(name, request.excluded)) {
      // The exclusion list applies only to files directly in the source folder; the folder
      // branches above copy without consulting it.
      CopyIfNewer(entry.path(), into, result);
    }
  }
  // Settings and data files must stay writable for the installed program.
  for (const auto& entry : Entries(target)) {
    std::string ext = Lower(entry.path().extension().string());
    if (entry.is_regular_file() && (ext == ".ini" || ext == ".dat" || ext == ".txt")) {
      std::error_code ec;
      // copy_file takes over the source's permissions, so a file from a read-only medium may
      // arrive without the write bit. The loop covers the top level of the target, including files
      // that were there before.
      fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
  }
  return result;
}

std::string DesktopEntryText(const std::string& name, const fs::path& program, const fs::path& workFolder) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.4\n";
  text += "Name=" + DesktopString(name) + "\n";
  // A shortcut to a document (a help text, say) opens it with the desktop's
  // program for it, as a shortcut to a document does on the medium's home system.
  const bool document = fs::is_regular_file(program) && ::access(program.c_str(), X_OK) != 0;
  // A target that is missing or not a regular file is not treated as a document and gets a plain
  // Exec line.
  text += "Exec=" + std::string(document ? "xdg-open " : "") + ExecArgument(program.string()) + "\n";
  text += "Path=" + DesktopString(workFolder.string()) + "\n";
  text += "Terminal=false\n";
  text += "Categories=Office;Finance;\n";
  return text;
}

std::vector<fs::path> MakeShortcuts(const ShortcutIni& ini, const fs::path& target, const std::array<bool, 3>& ticked,
                                    const std::array<fs::path, 3>& placeRoots) {
  std::vector<fs::path> written;
  for (int p = 0; p < 3; ++p) {
    if (!ticked[p]) continue;
    // The links are read afresh from the raw lines by PlaceForLinks, whose idea of where a section
    // ends differs from that behind ini.places.
    PlaceSection section = PlaceForLinks(ini.lines, static_cast<Place>(p));
    if (!section.shortcuts.empty() && !placeRoots[p].is_absolute())
      throw SetupError("ショートカットを作る場所が分かりません");
    fs::path folder = placeRoots[p];
    std::vector<std::string> subs, desktopIds;
    std::string idPrefix;
    for (const std::string& sub : section.subFolders) {
      fs::path part = InsidePath(sub, kPlaceHeaders[p]);
      // For sub-folders A and B\C the folder becomes root/A/B/C, subs holds A, B, C and idPrefix
      // is "A-B-C-". The desktop-file id of a launcher is its path below the applications folder
      // with dashes for slashes, so these ids must follow the same folders or the menu would not
      // find the launchers.
      folder /= part;
      for (const auto& piece : part) {
        subs.push_back(piece.string());
        idPrefix += piece.string() + "-";
      }
    }
    for (const ShortcutLine& link : section.shortcuts) {
      fs::path program = target / InsidePath(link.file, "ShortCut");
      // The link name becomes a file name, so a separator in it would place the launcher in
      // another folder.
      if (link.linkName.empty() || link.linkName.find('/') != std::string::npos || link.linkName == "." ||
          link.linkName == "..")
        throw SetupError("ShortCut の名前 " + link.linkName + " は使えません");
      // Created inside the loop, so a place with sub-folders but no shortcuts leaves no empty
      // folders behind.
      MakeFolderOrFail(folder);
      fs::path file = folder / (link.linkName + ".desktop");
      {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << DesktopEntryText(link.linkName, program, target);
        out.close();
        if (!out) throw SetupError(file.string() + " を書けませんでした");
      }
      // Desktops start a launcher on the desktop only when it is executable.
      std::error_code ec;
      fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::add, ec);
      written.push_back(file);
      desktopIds.push_back(idPrefix + link.linkName + ".desktop");
    }
    // The programs place is a sub-menu of the applications menu: a menu file
    // merged into it names the folder's launchers.
    if (p == kPrograms && !section.shortcuts.empty())
      for (const fs::path& f : WriteSubMenu(subs, desktopIds)) written.push_back(f);
  }
  return written;
}

}  // namespace sf::setup
