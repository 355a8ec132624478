#include "foundation/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"
#include "testsupport/temp_folder.h"

namespace sf {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

TEST(Codepage, Cp932UsesMicrosoftTable) {
  // 0x5C is the backslash and 0x8160 the full-width tilde, as Windows reads them.
  EXPECT_EQ(FromCp932("\x5c\x81\x60"), "\\～");
  EXPECT_EQ(ToCp932("\\～"), "\x5c\x81\x60");
  EXPECT_EQ(ToCp932("ｶﾞ漢a"), "\xb6\xde\x8a\xbf" "a");
  // NEC and IBM extensions survive the round trip.
  EXPECT_EQ(FromCp932(ToCp932("①髙㈱ｱ")), "①髙㈱ｱ");
  EXPECT_EQ(ToCp932(""), "");
  EXPECT_EQ(FromCp932(""), "");
}

TEST(Codepage, Widths) {
  struct Case {
    char32_t cp;
    int width;
  } cases[] = {
      {U'a', 1}, {U'\t', 1}, {U'\uFF61', 1}, {U'\uFF71', 1}, {U'\uFF9F', 1},
      {U'\uFF60', 2}, {U'\uFFA0', 2}, {U'\u3042', 2}, {U'\uFF21', 2}, {U'\u00A5', 2},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisCharWidth(c.cp), c.width) << std::hex << static_cast<unsigned>(c.cp);
  EXPECT_EQ(SjisLength("aｱあ"), 4);
  EXPECT_EQ(SjisLength("ｶﾞｽ代"), 5);
  EXPECT_EQ(SjisLength(""), 0);
}

TEST(Codepage, RefusesWhatShiftJisCannotHold) {
  EXPECT_TRUE(IsCp932Text("漢字①ｱ～\\"));
  EXPECT_FALSE(IsCp932Text("😀"));
  EXPECT_EQ(FirstNonCp932Char("ab😀c"), "😀");
  // The wave dash U+301C and the yen sign have no CP932 form of their own.
  EXPECT_EQ(FirstNonCp932Char("1〜2"), "〜");
  EXPECT_EQ(FirstNonCp932Char("¥100"), "¥");
  EXPECT_EQ(FirstNonCp932Char("普通の文"), "");
  try {
    ToCp932("家計簿😀");
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    EXPECT_NE(std::string(e.what()).find("😀"), std::string::npos) << e.what();
  }
}

TEST(Codepage, RefusesInvalidBytes) {
  for (const char* bad : {"\x81", "a\x80", "\xff", "\x81\x20"}) {
    EXPECT_THROW(FromCp932(bad), EncodingError) << bad;
  }
}

TEST(Codepage, CodePoints) {
  EXPECT_EQ(ToCodePoints("aあ😀"), std::u32string(U"aあ😀"));
  EXPECT_EQ(FromCodePoints(U"aあ😀"), "aあ😀");
  EXPECT_EQ(ToCodePoints("a\xff"), std::u32string(U"a\uFFFD"));
}

TEST(Codepage, LinesRoundTripWithCrLf) {
  TempFolder dir;
  const auto file = dir / "tango.txt";
  WriteCp932Lines(file, {"食費", "", "ｶﾞｿﾘﾝ"});
  EXPECT_EQ(ReadBytes(file), "\x90\x48\x94\xEF\r\n\r\n\xB6\xDE\xBF\xD8\xDD\r\n");
  EXPECT_EQ(ReadCp932Lines(file), (std::vector<std::string>{"食費", "", "ｶﾞｿﾘﾝ"}));
  // LF-only files and a last line without a line end read the same way.
  WriteBytes(file, ToCp932("一\n二\r\n三"));
  EXPECT_EQ(ReadCp932Lines(file), (std::vector<std::string>{"一", "二", "三"}));
  EXPECT_TRUE(ReadCp932Lines(dir / "missing.txt").empty());
  EXPECT_THROW(ReadCp932File(dir / "missing.txt"), FileError);
}

TEST(Codepage, AtomicWriteLeavesNothingBehindOnFailure) {
  TempFolder dir;
  const auto file = dir / "a.txt";
  WriteFileAtomically(file, "first");
  WriteFileAtomically(file, "second");
  EXPECT_EQ(ReadBytes(file), "second");
  try {
    WriteFileAtomically(dir / "no_such_folder" / "b.txt", "x");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("b.txt"), std::string::npos) << e.what();
  }
  // A refused character leaves the old file as it was.
  EXPECT_THROW(WriteCp932File(file, "😀"), EncodingError);
  EXPECT_EQ(ReadBytes(file), "second");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace sf
