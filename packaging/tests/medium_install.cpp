// Installs the medium's Saifuna2 product as tobiraki2's standard installation
// does (every file, every shortcut place whose box the medium shows), then
// prints the installation folder and the shortcut files, one a line.
// Usage: sf_medium_install SETUP_FOLDER
#include <array>
#include <iostream>

#include "setup/install_plan.h"
#include "setup/setup_medium.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace sf::setup;
  if (argc != 2) {
    std::cerr << "usage: sf_medium_install SETUP_FOLDER\n";
    return 2;
  }
  try {
    const fs::path setup = argv[1];
    if (ListProducts(setup) != std::vector<std::string>{"Saifuna2"}) {
      std::cerr << "the medium does not offer exactly the product Saifuna2\n";
      return 1;
    }
    const fs::path product = setup / "Saifuna2";
    ShortcutIni ini = ReadShortcutIni(product);
    if (ini.licence.empty()) {
      std::cerr << "Shortcut.ini has no licence agreement\n";
      return 1;
    }
    const fs::path target = StandardFolder(ini, "Saifuna2");
    InstallFiles({product / std::string(kProgramFolder), target, ReadExcludedFiles(setup, TeigiKey(setup))});
    std::array<bool, 3> ticked{};
    std::array<fs::path, 3> roots;
    for (int p = 0; p < 3; ++p) {
      ticked[p] = ini.places[p].checkBox;
      roots[p] = PlaceFolder(static_cast<Place>(p));
    }
    std::cout << target.string() << "\n";
    for (const fs::path& file : MakeShortcuts(ini, target, ticked, roots)) std::cout << file.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
