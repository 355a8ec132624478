#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/errors.h"

namespace sf {
namespace {

TEST(DateNumbers, ConvertBothWays) {
  EXPECT_EQ(DateToDateNumber(DateNumberToDate(20111005)), 20111005);
  EXPECT_EQ(DateNumberToDate(1234567), ZeroDate());
  EXPECT_EQ(DateToDateNumber(ZeroDate()), 18991230);
}

TEST(DateNumbers, ImpossibleDateRaisesNamingTheNumber) {
  try {
    DateNumberToDate(20110230);
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "20110230 は正しい日付ではありません");
  }
  EXPECT_THROW(DateNumberToDate(20111301), ConversionError);
  EXPECT_THROW(DateNumberToDate(20110100), ConversionError);
}

TEST(DateNumbers, Today) {
  setenv("SAIFUNA2_TODAY", "20120229", 1);
  EXPECT_EQ(Today(), 20120229);
  setenv("SAIFUNA2_TODAY", "20110230", 1);
  EXPECT_NE(Today(), 20110230);
  unsetenv("SAIFUNA2_TODAY");
  EXPECT_NO_THROW(DateNumberToDate(Today()));
}

}  // namespace
}  // namespace sf
