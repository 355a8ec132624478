// saifuna2_almanac OUTPUT [FIRST LAST]: writes the almanac Calender.txt (CP932,
// CR LF) for the years FIRST..LAST, 1873..2100 by default.
#include <cstdio>
#include <exception>
#include <string>

#include "foundation/codepage.h"
#include "tools/almanac/almanac.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: saifuna2_almanac OUTPUT [FIRST LAST]\n");
    return 2;
  }
  try {
    const int first = argc == 4 ? std::stoi(argv[2]) : 1873;
    const int last = argc == 4 ? std::stoi(argv[3]) : 2100;
    const sf::almanac::Almanac almanac(first, last);
    sf::WriteCp932Lines(argv[1], almanac.CalenderLines());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "saifuna2_almanac: %s\n", e.what());
    return 1;
  }
  return 0;
}
