#include "foundation/codepage.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"

namespace sf {
namespace {

TEST(Codepage, Cp932RoundTripUsesMicrosoftTable) {
  // 0x5C is the backslash and 0x8160 the full-width tilde, as Windows reads them.
  EXPECT_EQ(FromCp932("\x5c\x81\x60"), "\\～");
  EXPECT_EQ(ToCp932("\\～"), "\x5c\x81\x60");
  EXPECT_EQ(ToCp932("ｶﾞ漢a"), "\xb6\xde\x8a\xbf" "a");
  EXPECT_EQ(FromCp932(ToCp932("①髙ｱ")), "①髙ｱ");
}

}  // namespace
}  // namespace sf
