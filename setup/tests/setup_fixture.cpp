// Writes what a scripted run of tobiraki2 starts from:
//   tobiraki2_fixture medium SETUP_FOLDER      the hand-made medium
//   tobiraki2_fixture installed INSTALL_FOLDER an earlier installation
#include <cstdio>
#include <exception>
#include <string_view>

#include "setup/tests/hand_made_medium.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tobiraki2_fixture medium|installed FOLDER\n");
    return 2;
  }
  try {
    const std::string_view what = argv[1];
    if (what == "medium") sf::test::WriteHandMadeMedium(argv[2]);
    else if (what == "installed") sf::test::WriteEarlierInstallation(argv[2]);
    else {
      std::fprintf(stderr, "tobiraki2_fixture: unknown command %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tobiraki2_fixture: %s\n", e.what());
    return 1;
  }
  return 0;
}
