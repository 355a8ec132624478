// The setup program's core on a hand-made installation medium in a scratch folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/codepage.h"
#include "setup/install_plan.h"
#include "setup/setup_medium.h"
#include "setup/tests/hand_made_medium.h"
#include "testsupport/temp_folder.h"

namespace sf::setup {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using test::SetDay;

// setup folder with: Saifuna2 (full product), Other (its own setup program, no
// Program), Stray (no Shortcut.ini), and setupteigi.dat.
struct Medium {
  // Declared first because the paths below are built from it, each from the one before; members
  // are initialised in this order.
  TempFolder root;
  fs::path setup = root / "medium";
  fs::path product = setup / "Saifuna2";
  fs::path program = product / "Program";
  test::EnvChanges env;

  Medium() {
    // Set before any folder is asked for, so that the home, desktop and applications folders all
    // resolve inside the scratch folder and not in the account of whoever runs the tests.
    env.Set("HOME", (root / "home").string());
    env.Set("XDG_DATA_HOME", (root / "home" / ".local" / "share").string());
    env.Set("XDG_DESKTOP_DIR", (root / "home" / "Desktop").string());
    test::WriteHandMadeMedium(setup);
  }
  fs::path Home() const { return root / "home"; }
};

TEST(ShortcutIniTest, ReadsEverySectionAsTheInstallerDoes) {
  Medium m;
  ShortcutIni ini = ReadShortcutIni(m.product);
  // A place section on the first line counts like any other.
  EXPECT_TRUE(ini.places[kDesktop].checkBox);
  EXPECT_FALSE(ini.places[kStartMenu].checkBox);
  EXPECT_TRUE(ini.places[kPrograms].checkBox);
  ASSERT_EQ(ini.places[kDesktop].shortcuts.size(), 1u);  // the unknown section's line is not the desktop's
  EXPECT_EQ(ini.places[kDesktop].shortcuts[0].linkName, "Saifuna2");
  EXPECT_EQ(ini.places[kPrograms].subFolders, (std::vector<std::string>{"Kakeibo", "Saifuna2"}));
  EXPECT_EQ(ini.places[kStartMenu].shortcuts[0].file, "help\\readme.txt");
  // [appph] has only a 1= line. A standard folder needs 0=, while the sub-path is joined from
  // whatever values there are.
  EXPECT_FALSE(ini.hasStandardFolder);
  EXPECT_EQ(ini.defaultSubPath, "Saifuna2");
  EXPECT_TRUE(ini.customAllowed);
  // [END] belongs to the licence text although it stops the reading of other sections. Lines are
  // joined with CR LF, so none follows the last one.
  EXPECT_EQ(ini.licence, "第1条 この出納帳は\r\n無償です。\r\n[END]");
}

TEST(ShortcutIniTest, SectionRulesTable) {
  struct Case {
    const char* text;
    bool custom;
    std::string standard;
    std::string sub;
  };
  // In the first row the 0= value counts twice: alone as the standard folder, and again as the
  // first part of the sub-path, followed by Kakei and Saifuna2. The rows without [AppPh] leave
  // both strings empty.
  const Case cases[] = {
      {"[AppPh]\n0=C:\\Kakei\\Saifuna2\n1=Kakei\n2=Saifuna2\n", false, "C:\\Kakei\\Saifuna2",
       "C:\\Kakei\\Saifuna2\\Kakei\\Saifuna2"},
      {"[カスタム]\nSET=0\n", false, "", ""},
      {"[カスタム]\nOTHER=1\n", false, "", ""},
      // Reading stops at [END]: a section after it has no effect.
      {"[AppPh]\n1=A\n[END]\n[カスタム]\nSET=1\n", false, "", "A"},
      // Another section ends the one before it.
      {"[AppPh]\n1=A\n[kihon上書き]\n2=B\n", false, "", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShortcutIni ini = ParseShortcutIni(c.text);
    EXPECT_EQ(ini.customAllowed, c.custom);
    EXPECT_EQ(ini.standardFolder, c.standard);
    EXPECT_EQ(ini.defaultSubPath, c.sub);
  }
}

TEST(ShortcutIniTest, PlaceForLinksStopsAtFirstEmptyLineAndFindsFirstLine) {
  ShortcutIni ini = ParseShortcutIni(
      "[プログラム]\nChkBox=1\n1=A\nShortCut=One,one\n\nShortCut=Two,two\n[デスクトップ]\nShortCut=D,d\n");
  PlaceSection programs = PlaceForLinks(ini.lines, kPrograms);
  ASSERT_EQ(programs.shortcuts.size(), 1u);
  EXPECT_EQ(programs.shortcuts[0].linkName, "One");
  EXPECT_EQ(programs.subFolders, std::vector<std::string>{"A"});
  // This header follows a ShortCut line directly, with no empty line before it, and is still
  // found.
  EXPECT_EQ(PlaceForLinks(ini.lines, kDesktop).shortcuts.size(), 1u);
  // A header that is nowhere in the text gives an empty section, not an error.
  EXPECT_TRUE(PlaceForLinks(ini.lines, kStartMenu).shortcuts.empty());
  // The first reading takes the whole section, empty line or not.
  EXPECT_EQ(ini.places[kPrograms].shortcuts.size(), 2u);
}

TEST(LauncherTest, ProductsAreFoldersWithShortcutIniInListingOrder) {
  Medium m;
  // Stray is left out because it has no Shortcut.ini, and a missing setup folder counts as one
  // without products.
  EXPECT_EQ(ListProducts(m.setup), (std::vector<std::string>{"Other", "Saifuna2"}));
  EXPECT_TRUE(ListProducts(m.root / "missing").empty());
}

TEST(LauncherTest, ProductWithoutProgramBringsItsOwnSetup) {
  Medium m;
  EXPECT_EQ(ProductSetupProgram(m.setup / "Other"), m.setup / "Other" / "setup.exe");
  // Without the executable bit setup.exe is still the file found by its name, but it may not be
  // run. Stray fails for the other reason: its readme.txt is neither an .exe nor executable.
  fs::permissions(m.setup / "Other" / "setup.exe", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(ProductSetupProgram(m.setup / "Other"), SetupError);
  EXPECT_THROW(ProductSetupProgram(m.setup / "Stray"), SetupError);
}

TEST(ExcludedFilesTest, DeciphersTheListAndRefusesPaths) {
  Medium m;
  // No tobiraki2.ini exists yet, so the shipped key must come back; the file written below then
  // changes the answer.
  EXPECT_EQ(TeigiKey(m.setup), "tavorun");
  EXPECT_EQ(ReadExcludedFiles(m.setup, TeigiKey(m.setup)), (std::vector<std::string>{"secret.dat", "notes.txt"}));
  // Another key from the settings file beside the program.
  WriteBytes(m.setup / "tobiraki2.ini", "[setup]\nTeigiKey=kabuto\n");
  // The two commas enclose an empty field, which is dropped and does not become an empty name.
  WriteBytes(m.setup / "setupteigi.dat", EncipherTeigi("a.txt,,b.txt", "kabuto"));
  EXPECT_EQ(ReadExcludedFiles(m.setup, TeigiKey(m.setup)), (std::vector<std::string>{"a.txt", "b.txt"}));
  // A slash, a backslash and a bare \"..\" each make a name a path. The harmless ok.txt in front
  // shows that one bad name refuses the whole list.
  for (const char* bad : {"../Haset.ini", "sub\\x.txt", ".."}) {
    WriteBytes(m.setup / "setupteigi.dat", EncipherTeigi(std::string("ok.txt,") + bad, "kabuto"));
    EXPECT_THROW(ReadExcludedFiles(m.setup, "kabuto"), SetupError) << bad;
  }
  fs::remove(m.setup / "setupteigi.dat");
  EXPECT_TRUE(ReadExcludedFiles(m.setup, "kabuto").empty());
}

TEST(InstallFolderTest, StandardAndCustomFolders) {
  Medium m;
  fs::path opt = m.Home() / ".local" / "opt";
  struct Case {
    std::string text;
    fs::path expected;  // empty: refused
  };
  // A drive path is mapped below ~/.local/opt: C:\Program Files\Kakeibo becomes opt/Kakeibo. A
  // path starting with ~ or lying in the home folder is used as it stands. Whatever ends up
  // outside is refused, so ~/../../etc fails although it begins in the home folder.
  const Case cases[] = {
      {"[AppPh]\n1=Saifuna2\n", opt / "Saifuna2"},
      {"[AppPh]\n0=C:\\Program Files\\Kakeibo\n", opt / "Kakeibo"},
      {"[AppPh]\n0=D:\\\n", opt / "Saifuna2"},  // a bare drive: the product's name
      {"", opt / "Saifuna2"},
      {"[AppPh]\n0=~/apps/sf\n", m.Home() / "apps" / "sf"},
      {"[AppPh]\n0=" + (m.Home() / "x").string() + "\n", m.Home() / "x"},
      {"[AppPh]\n0=/usr/local/bin\n", {}},
      {"[AppPh]\n0=" + (m.Home() / ".." / "etc").string() + "\n", {}},
      {"[AppPh]\n0=~/../../etc\n", {}},
      {"[AppPh]\n0=C:\\..\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShortcutIni ini = ParseShortcutIni(c.text);
    if (c.expected.empty()) EXPECT_THROW(StandardFolder(ini, "Saifuna2"), SetupError);
    else EXPECT_EQ(StandardFolder(ini, "Saifuna2"), c.expected);
  }
  ShortcutIni ini = ParseShortcutIni("[AppPh]\n1=Kakei\n2=Saifuna2\n");
  // The [AppPh] values go below the chosen folder with their backslash turned into a slash, and
  // the question shows the same form. Neither call needs /mnt/usb to exist.
  EXPECT_EQ(CustomFolder("/mnt/usb", ini), fs::path("/mnt/usb/Kakei/Saifuna2"));
  EXPECT_EQ(CustomCreateQuestion("/mnt/usb", ini), "/mnt/usbにKakei/Saifuna2を作成し、その中にインストールしますか");
  EXPECT_THROW(CustomFolder("/mnt/usb", ParseShortcutIni("[AppPh]\n1=..\n2=etc\n")), SetupError);
  EXPECT_EQ(StandardQuestion("/home/a/sf"), "標準インストール先/home/a/sfにインストールしますか");
}

TEST(InstallFilesTest, FirstInstallCopiesAllButExcludedAndKeepsTimes) {
  Medium m;
  fs::path target = m.Home() / ".local" / "opt" / "Saifuna2";
  InstallResult r = InstallFiles({m.program, target, ReadExcludedFiles(m.setup, kDefaultTeigiKey)});
  EXPECT_FALSE(fs::exists(target / "Secret.DAT"));  // excluded without regard to case
  EXPECT_EQ(ReadBytes(target / "help" / "more" / "deep.txt"), "deep");
  EXPECT_EQ(ReadBytes(target / "dic" / "zip.txt"), "new zip");
  EXPECT_TRUE(r.dicReplaced);
  // The copy keeps the medium's time. The second installation below depends on it: equal times
  // mean the installed file is not older and stays.
  EXPECT_EQ(fs::last_write_time(target / "Hinmoku.data"), fs::last_write_time(m.program / "Hinmoku.data"));
  EXPECT_NE(fs::status(target / "saifuna2").permissions() & fs::perms::owner_exec, fs::perms::none);
  // The settings file came read-only from the medium and is writable installed.
  EXPECT_NE(fs::status(target / "Haset.ini").permissions() & fs::perms::owner_write, fs::perms::none);

  // Installing again from the same medium copies nothing: nothing is older.
  InstallResult again = InstallFiles({m.program, target, {}});
  EXPECT_FALSE(again.dicReplaced);
  // This run gets an empty exclusion list, so Secret.DAT, held back the first time and therefore
  // missing from the target, is the one file copied.
  EXPECT_EQ(again.copied, std::vector<fs::path>{target / "Secret.DAT"});
}

TEST(InstallFilesTest, UpdateKeepsNewerFilesAndReplacesOlderDicWhole) {
  Medium m;
  fs::path target = m.root / "installed";
  test::WriteEarlierInstallation(target);

  InstallResult r = InstallFiles({m.program, target, {"secret.dat"}});
  // The user's file is dated two days ahead and wins over the medium's; readme.txt, three days
  // old, loses.
  EXPECT_EQ(ReadBytes(target / "Hinmoku.data"), "edited by the user");
  EXPECT_EQ(ReadBytes(target / "help" / "readme.txt"), "help v2");
  // help is merged file by file, so a file unknown to the medium survives there, while dic is
  // exchanged as a whole.
  EXPECT_EQ(ReadBytes(target / "help" / "mine.txt"), "user's own");
  EXPECT_TRUE(r.dicReplaced);
  EXPECT_FALSE(fs::exists(target / "dic" / "obsolete.txt"));  // replaced as a whole
  // Read from hizuke in the installed dic/ver.ini, which shows that the new date arrived along
  // with the files.
  EXPECT_EQ(DicVersion(target), 20240401);
}

TEST(InstallFilesTest, DicOfTheSameDateIsLeftAlone) {
  Medium m;
  fs::path target = m.root / "installed";
  WriteBytes(target / "dic" / "ver.ini", ToCp932("[郵便番号]\r\nhizuke=20240401\r\n"));
  WriteBytes(target / "dic" / "zip.txt", "user's zip");
  // By its file time alone this zip.txt would be replaced. It stays because the equal hizuke dates
  // decide for the whole dic folder.
  SetDay(target / "dic" / "zip.txt", -30);
  EXPECT_FALSE(InstallFiles({m.program, target, {}}).dicReplaced);
  EXPECT_EQ(ReadBytes(target / "dic" / "zip.txt"), "user's zip");
}

TEST(InstallFilesTest, CopyFailureStopsWithMessageNamingTheFile) {
  Medium m;
  fs::path target = m.root / "installed";
  // A folder where an older file must be replaced cannot be removed: the copy
  // fails there, after the files listed before it and before those after it.
  WriteBytes(target / "Hinmoku.data" / "blocker", "x");
  // Comes after the blocker is written, since adding an entry renews the folder's own time. Only
  // an older target is replaced, so without this step the copy might never be tried.
  SetDay(target / "Hinmoku.data", -5);
  try {
    InstallFiles({m.program, target, {}});
    FAIL() << "no error";
  } catch (const SetupError& e) {
    EXPECT_NE(std::string(e.what()).find("Hinmoku.data"), std::string::npos) << e.what();
  }
  // Files go in name order: Haset.ini comes before Hinmoku.data and stays installed after the
  // failure, while saifuna2 comes later and is never reached.
  EXPECT_TRUE(fs::exists(target / "Haset.ini"));
  EXPECT_FALSE(fs::exists(target / "saifuna2"));
}

TEST(InstallFilesTest, ReadOnlyTargetIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  Medium m;
  fs::path readOnly = m.root / "readonly";
  fs::create_directories(readOnly);
  // The folder can still be entered and listed, but nothing can be created in it.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(InstallFiles({m.program, readOnly, {}}), SetupError);
  fs::permissions(readOnly, fs::perms::owner_all);
}

// Runs a shell command and returns its output and error text as one string; callers judge by that
// text, not by the exit status. Output longer than the buffer arrives in pieces and is joined.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buf[512];
  while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
  if (pipe) pclose(pipe);
  return out;
}

TEST(ShortcutsTest, DesktopFilesInTickedPlacesStartTheInstalledProgram) {
  Medium m;
  ShortcutIni ini = ReadShortcutIni(m.product);
  // A folder with blanks and shell characters must still start the right program.
  fs::path target = m.Home() / "my apps" / "Sai$funa `2\"";
  // In the order of Place. Start menu and programs share one applications folder, so only their
  // sub-folders keep their launchers apart.
  std::array<fs::path, 3> roots = {DesktopFolder(), ApplicationsFolder(), ApplicationsFolder()};
  EXPECT_EQ(roots[0], m.Home() / "Desktop");
  EXPECT_EQ(roots[1], m.Home() / ".local" / "share" / "applications");
  // Nothing has been installed in target, so launchers are made without the program being there.
  // The ticks are desktop yes, start menu no, programs yes.
  auto files = MakeShortcuts(ini, target, {true, false, true}, roots);
  fs::path menuFile = m.Home() / ".config" / "menus" / "applications-merged" / "tobiraki2-Kakeibo-Saifuna2.menu";
  fs::path directories = m.Home() / ".local" / "share" / "desktop-directories";
  // Launchers come first in the order of the places, then one .directory file for each menu level,
  // then the menu file. Nested levels are joined with a hyphen in the file names.
  ASSERT_EQ(files, (std::vector<fs::path>{m.Home() / "Desktop" / "Saifuna2.desktop",
                                          roots[2] / "Kakeibo" / "Saifuna2" / "Saifuna2 出納帳.desktop",
                                          directories / "Kakeibo.directory", directories / "Kakeibo-Saifuna2.directory",
                                          menuFile}));
  // The sub-menu names the launcher by its desktop-file id, nested as the folders are.
  std::string menu = ReadBytes(menuFile);
  EXPECT_NE(menu.find("<Menu><Name>Applications</Name><Menu><Name>Kakeibo</Name><Directory>Kakeibo.directory</Directory>"
                      "<Menu><Name>Saifuna2</Name><Directory>Kakeibo-Saifuna2.directory</Directory>"
                      "<Include><Filename>Kakeibo-Saifuna2-Saifuna2 出納帳.desktop</Filename></Include>"),
            std::string::npos)
      << menu;
  EXPECT_FALSE(fs::exists(roots[1] / "Saifuna2" / "説明書.desktop"));  // not ticked

  std::string text = ReadBytes(files[0]);
  // Two rounds of escaping meet here. Quoting the argument puts a backslash before $, the
  // backquote and the double quote; the rule for string values then doubles each backslash. So $
  // becomes \$ and is written as \\$.
  EXPECT_NE(text.find("Exec=\"" + (m.Home() / "my apps").string() + "/Sai\\\\$funa \\\\`2\\\\\"/saifuna2\"\n"),
            std::string::npos)
      << text;
  // Path takes the folder unquoted; the argument quoting is for Exec alone.
  EXPECT_NE(text.find("Path=" + target.string() + "\n"), std::string::npos);
  // A shortcut to an installed document opens it rather than trying to run it.
  WriteBytes(target / "help" / "readme.txt", "help v2");
  auto help = MakeShortcuts(ini, target, {false, true, false}, roots);
  // The start menu's sub-folder adds no .directory or menu file to the result, unlike the programs
  // place above.
  ASSERT_EQ(help, std::vector<fs::path>{roots[1] / "Saifuna2" / "説明書.desktop"});
  EXPECT_NE(ReadBytes(help[0]).find("Exec=xdg-open \"" + (m.Home() / "my apps").string() +
                                    "/Sai\\\\$funa \\\\`2\\\\\"/help/readme.txt\"\n"),
            std::string::npos)
      << ReadBytes(help[0]);
  files.push_back(help[0]);
#ifdef DESKTOP_FILE_VALIDATE
  for (const fs::path& f : files) {
    // The menu file is XML, which the validator does not read; the .directory files are checked
    // like the launchers.
    if (f.extension() == ".menu") continue;
    std::string out = RunCommand(std::string(DESKTOP_FILE_VALIDATE) + " '" + f.string() + "'");
    // The validator prints nothing for a valid file, so any text at all is a failure and is shown.
    EXPECT_EQ(out, "") << f;
  }
#else
  // Reached after all the checks above have run; only the validation is left out.
  GTEST_SKIP() << "desktop-file-validate is not installed";
#endif
}

TEST(ShortcutsTest, PathsLeavingTheirFoldersAreRefused) {
  Medium m;
  // One broken rule in each row: a program file that climbs out, is absolute or names a drive; a
  // sub-folder that climbs out or is absolute; a link name containing a path.
  const char* bad[] = {
      "[デスクトップ]\nShortCut=x,..\\..\\bin\\sh\n",
      "[デスクトップ]\nShortCut=x,/bin/sh\n",
      "[デスクトップ]\nShortCut=x,C:\\Windows\\cmd.exe\n",
      "[デスクトップ]\n1=..\nShortCut=x,saifuna2\n",
      "[デスクトップ]\n1=/etc\nShortCut=x,saifuna2\n",
      "[デスクトップ]\nShortCut=../../x,saifuna2\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::array<fs::path, 3> roots = {m.root / "desk", m.root / "apps", m.root / "apps"};
    EXPECT_THROW(MakeShortcuts(ParseShortcutIni(text), m.root / "t", {true, true, true}, roots), SetupError);
    // The refusal has to come before anything is written: not even the desktop folder may have
    // been created.
    EXPECT_FALSE(fs::exists(m.root / "desk"));
  }
}

}  // namespace
}  // namespace sf::setup
