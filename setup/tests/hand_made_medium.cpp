/*
 * Lays out real files for the setup tests to read and install: a medium with its products, and an
 * installation that is already there. Texts with Japanese in them pass through ToCp932, and the
 * exclusion list is enciphered by the setup code itself, so reading it back tests both directions.
 * Nothing is cleared beforehand.
 */
#include "setup/tests/hand_made_medium.h"

#include <chrono>

#include "foundation/codepage.h"
#include "setup/setup_medium.h"
#include "testsupport/temp_folder.h"

namespace sf::test {

namespace fs = std::filesystem;

namespace {

// Holds a section on the very first line, an unknown section with a ShortCut line of its own, and
// a header and key in lower case.
const char* kSaifunaIni =
    "[デスクトップ]\r\n"
    "ChkBox=1\r\n"
    "ShortCut=Saifuna2,saifuna2\r\n"
    "\r\n"
    "[kihonname]\r\n"
    "ShortCut=NotALink,nothing\r\n"
    "\r\n"
    "[スタートメニュー]\r\n"
    "ChkBox=0\r\n"
    "1=Saifuna2\r\n"
    "ShortCut=説明書,help\\readme.txt\r\n"
    "\r\n"
    "[プログラム]\r\n"
    "ChkBox=1\r\n"
    "1=Kakeibo\r\n"
    "2=Saifuna2\r\n"
    "ShortCut=Saifuna2 出納帳,saifuna2\r\n"
    "\r\n"
    "[appph]\r\n"
    "1=Saifuna2\r\n"
    "\r\n"
    "[カスタム]\r\n"
    "set=1\r\n"
    "\r\n"
    "[lisence]\r\n"
    "第1条 この出納帳は\r\n"
    "無償です。\r\n"
    "[END]\r\n";

}  // namespace

void SetDay(const fs::path& file, int daysFromNow) {
  // Counted from the moment of the call, not from the file's present time: -3 sets it to 72 hours
  // ago.
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::hours(24 * daysFromNow));
}

void WriteHandMadeMedium(const fs::path& setup) {
  const fs::path product = setup / "Saifuna2";
  const fs::path program = product / "Program";
  WriteBytes(product / "Shortcut.ini", ToCp932(kSaifunaIni));
  WriteBytes(program / "saifuna2", "#!/bin/sh\n");
  fs::permissions(program / "saifuna2", fs::perms::owner_all);
  WriteBytes(program / "Haset.ini", "[設定]\r\n");
  // Must follow the writing, since an ordinary user cannot open a read-only file to fill it.
  fs::permissions(program / "Haset.ini", fs::perms::owner_read);
  WriteBytes(program / "Secret.DAT", "not for users");
  WriteBytes(program / "Hinmoku.data", "items v2");
  WriteBytes(program / "dic" / "ver.ini", ToCp932("[郵便番号]\r\nhizuke=20240401\r\n"));
  WriteBytes(program / "dic" / "zip.txt", "new zip");
  WriteBytes(program / "help" / "readme.txt", "help v2");
  WriteBytes(program / "help" / "more" / "deep.txt", "deep");
  WriteBytes(setup / "Other" / "Shortcut.ini", "[lisence]\r\nother\r\n");
  WriteBytes(setup / "Other" / "setup.exe", "#!/bin/sh\npwd > \"$HOME/other-setup-started\"\n");
  fs::permissions(setup / "Other" / "setup.exe", fs::perms::owner_all);
  WriteBytes(setup / "Stray" / "readme.txt", "no product");
  // Lower case against Secret.DAT above, and a blank after the comma, so case and trimming both
  // count.
  WriteBytes(setup / "setupteigi.dat", setup::EncipherTeigi("secret.dat, notes.txt", setup::kDefaultTeigiKey));
}

void WriteEarlierInstallation(const fs::path& target) {
  WriteBytes(target / "Hinmoku.data", "edited by the user");
  SetDay(target / "Hinmoku.data", 2);  // newer than the medium's: stays
  WriteBytes(target / "help" / "readme.txt", "help v1");
  SetDay(target / "help" / "readme.txt", -3);  // older: replaced inside the kept folder
  WriteBytes(target / "help" / "mine.txt", "user's own");
  // 20230101 is below the medium's 20240401, which makes this dic the older one.
  WriteBytes(target / "dic" / "ver.ini", ToCp932("[郵便番号]\r\nhizuke=20230101\r\n"));
  WriteBytes(target / "dic" / "obsolete.txt", "old");  // gone with the older dic
}

}  // namespace sf::test
