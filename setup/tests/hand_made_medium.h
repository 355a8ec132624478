#pragma once
// The installation medium the setup tests install from, written into a scratch
// folder: Saifuna2 (a full product: an excluded file, a read-only settings file,
// a dic folder of 2024-04-01, a help folder with a sub-folder), Other (no
// Program: its own setup program, which notes where it was started in
// $HOME/other-setup-started), Stray (no Shortcut.ini) and setupteigi.dat
// excluding secret.dat and notes.txt under the shipped key.
// An earlier installation beside it keeps a newer Hinmoku.data of the user's
// and an older dic folder.

#include <filesystem>

namespace sf::test {

void WriteHandMadeMedium(const std::filesystem::path& setupFolder);
void WriteEarlierInstallation(const std::filesystem::path& installFolder);

// Moves a file's modification time by whole days from now.
void SetDay(const std::filesystem::path& file, int daysFromNow);

}  // namespace sf::test
