/*
 * Checks the text, fuzzy-matching and number helpers against fixed inputs with known results.
 * Several groups build a table of named cases in which the helpers run while the table is being
 * built, then loop over the finished values; the matching and digit-parsing tables hold inputs
 * instead and make the call inside the loop. Inputs mix ASCII, half-width katakana and double-byte
 * characters, because character counts, Shift-JIS widths and UTF-8 sizes differ for them. Expected
 * errors are checked outside the tables, since a throw while a table is built would end the whole
 * test.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/errors.h"

namespace sf {
namespace {

// got holds a finished result, not a call: before the first case is compared, the helpers of the
// whole table have run.
struct TextCase {
  const char* name;
  std::string got;
  std::string expected;
};

// EXPECT_EQ does not stop at a mismatch, so one run reports each failing case. Failures point at
// this shared loop whichever test called it, and the case name is what tells them apart.
void ExpectAll(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// A missing field and an empty one both come back as "", so it takes the counts further down to
// tell "a,b" from "a,,b".
TEST(CommaLists, Fields) {
  ExpectAll({
      {"second field", Field("a,b,c", 2), "b"},
      {"beyond the last", Field("a,b", 3), ""},
      {"field 0", Field("a,b", 0), ""},
      {"negative field", Field("a,b", -1), ""},
      {"empty middle field", Field("a,,c", 2), ""},
      {"Japanese fields", Field("現金,銀行,カード", 3), "カード"},
      {"other separator", FieldBy("a/b/c", "/", 3), "c"},
      {"multi-character separator", FieldBy("a::b::c", "::", 2), "b"},
      {"double-byte separator", FieldBy("りんご、みかん", "、", 2), "みかん"},
  });
  EXPECT_EQ(FieldCount(""), 0);
  EXPECT_EQ(FieldCount("   "), 0);
  EXPECT_EQ(FieldCount("a"), 1);
  EXPECT_EQ(FieldCount("a,,b"), 3);
  // One separator makes two fields, even when both are empty.
  EXPECT_EQ(FieldCount(","), 2);
  EXPECT_EQ(CountBy("a/b", "/"), 2);
  EXPECT_EQ(CountBy("  ", "/"), 0);
  EXPECT_EQ(FieldIndex("b", "a,b,b"), 2);
  EXPECT_EQ(FieldIndex("x", "a,b"), 0);
  // The blank-list check decides this: splitting "" yields one empty field, which would equal the
  // text and give 1.
  EXPECT_EQ(FieldIndex("", ""), 0);
}

TEST(CommaLists, Sums) {
  EXPECT_EQ(SumFields("1,2,-3"), 0);
  // x holds no digit or minus, so it counts as 0 instead of failing the sum.
  EXPECT_EQ(SumFields("10,x,20"), 30);
  EXPECT_EQ(SumFields("1,000,2"), 3);  // "," always separates
  EXPECT_EQ(SumFields(""), 0);
  EXPECT_EQ(SumFieldRange("1,2,3,4", 2, 3), 5);
  EXPECT_EQ(SumFieldRange("1,2,3,4", 1, 4), 10);
  EXPECT_EQ(SumFieldRange("1,2,3,4", 3, 5), 0);  // b beyond the fields
  EXPECT_EQ(SumFieldRange("1,2,3,4", 3, 2), 0);  // b before a
  // The second field is read as 2-3, and a minus after a digit is an error that ends the whole
  // sum.
  EXPECT_THROW(SumFields("1,2-3"), ConversionError);
}

TEST(Characters, CountingAndCopying) {
  EXPECT_EQ(CharLength("あいうabc"), 6);
  // The voiced mark counts as a character of its own; counting does not join it to its kana as the
  // fuzzy folding does.
  EXPECT_EQ(CharLength("ｶﾞ"), 2);
  // With a count, CharCopy's position counts characters; with count 0 it counts Shift-JIS bytes.
  // In あいうえお byte 3 is therefore the start of い, while byte 2 is the second half of あ and moves on
  // to い as well. In the cut to 9 bytes, four characters use 8 and a fifth would need 10.
  ExpectAll({
      {"characters from position 2", CharCopy("あいうえお", 2, 2), "いう"},
      {"count beyond the end", CharCopy("あいう", 3, 5), "う"},
      {"start beyond the end", CharCopy("あいう", 4, 1), ""},
      {"rest from byte 3", CharCopy("あいうえお", 3, 0), "いうえお"},
      {"rest from inside a character", CharCopy("あいう", 2, 0), "いう"},
      {"rest after ASCII", CharCopy("abcあ", 4, 0), "あ"},
      {"rest after half-width katakana", CharCopy("ｱｲｳ", 3, 0), "ｳ"},
      {"five double-byte to 9 bytes", CutToBytes("あいうえお", 9), "あいうえ"},
      {"half-width katakana are one byte", CutToBytes("ｱｲｳｴｵ", 3), "ｱｲｳ"},
      {"no half character", CutToBytes("aあ", 2), "a"},
      {"cut to nothing", CutToBytes("あ", 1), ""},
      {"last bytes", RightBytes("abcあい", 4), "あい"},
      {"half character at the front is dropped", RightBytes("abcあい", 3), "い"},
      {"last half-width katakana", RightBytes("ｱｲｳ", 2), "ｲｳ"},
      {"more than the text", RightBytes("ab", 5), "ab"},
      {"repeat", Repeat("ab", 3), "ababab"},
      {"repeat none", Repeat("ab", 0), ""},
  });
}

TEST(Characters, FillAndPad) {
  // Text that had to be cut is not padded afterwards: あいうえ is 8 bytes, and cut to 7 it leaves the
  // 6 bytes of あいう.
  ExpectAll({
      {"zero fill", FillLeft(7, "0", 2), "07"},
      {"longer number loses leading digits", FillLeft(123, " ", 2), "23"},
      {"right aligned", FillLeft(5, " ", 4), "   5"},
      {"zero", FillLeft(0, "0", 3), "000"},
      {"double-byte text cut to 7", PadText("あいうえ", 7, 0), "あいう"},
      {"double-byte text centred in 10", PadText("あいうえ", 10, 1), " あいうえ "},
      {"exact width", PadText("あいう", 6, 2), "あいう"},
      {"cut to 5", PadText("あいう", 5, 2), "あい"},
      {"left", PadText("ab", 5, 0), "ab   "},
      {"right", PadText("ab", 5, 2), "   ab"},
      {"centre with odd blanks", PadText("ab", 5, 1), " ab  "},
      {"half-width katakana width", PadText("ｱｲｳ", 4, 2), " ｱｲｳ"},
      {"mixed widths", PadText("aあｱ", 6, 0), "aあｱ  "},
  });
}

// The closing character is looked for only after an opening one was removed. That is why abc"
// keeps its quote, while a lone quote is used up as the opening and leaves nothing.
TEST(Characters, StripEnclosing) {
  ExpectAll({
      {"both ends", StripEnclosing("\"abc\"", "\""), "abc"},
      {"only the start", StripEnclosing("\"abc", "\""), "abc"},
      {"not at the start", StripEnclosing("abc\"", "\""), "abc\""},
      {"double-byte character", StripEnclosing("「abc「", "「"), "abc"},
      {"only the character", StripEnclosing("\"", "\""), ""},
      {"two of them", StripEnclosing("\"\"", "\""), ""},
      {"empty text", StripEnclosing("", "\""), ""},
  });
}

struct MatchCase {
  const char* name;
  const char* pattern;
  const char* text;
  bool expected;
};

// Several cases pair a match with a near miss: a．c finds a.c but not abc, which shows that the
// folded dot was escaped and did not become a wildcard. Unbalanced patterns must answer false
// rather than throw.
TEST(FuzzyMatch, TextMatches) {
  const MatchCase cases[] = {
      {"plain ASCII ignores case", "abc", "xABCx", true},
      {"full-width pattern", "ＡＢＣ", "abc", true},
      {"full-width text", "abc", "ＡＢＣ", true},
      {"full-width digits", "1２3", "123円", true},
      {"half-width katakana with voiced mark", "ガス", "ｶﾞｽ代", true},
      {"half-width pattern", "ｶﾞｽ", "ガス代", true},
      {"hiragana pattern", "がす", "ガス代", true},
      {"semi-voiced half-width", "ぱん", "ﾊﾟﾝ", true},
      {"voiced and unvoiced differ", "かす", "ガス代", false},
      {"long vowel mark", "ｺｰﾋｰ", "コーヒー", true},
      {"full-width space", "電気　代", "電気 代", true},
      {"anchor", "^食", "食費", true},
      {"anchor fails", "^費", "食費", false},
      {"alternation", "電気|ガス", "ガス代", true},
      {"ASCII dot is any character", "a.c", "abc", true},
      {"ASCII star", "ab*c", "ac", true},
      {"full-width parentheses are literal", "（株）", "(株)ABC", true},
      {"full-width parentheses are no group", "（株）", "株式会社", false},
      {"full-width star is literal", "＊", "a*b", true},
      {"full-width star matches no empty", "a＊", "ab", false},
      {"full-width dot is literal", "a．c", "a.c", true},
      {"full-width dot is no wildcard", "a．c", "abc", false},
      {"full-width backslash is literal", "＼", "a\\b", true},
      {"full-width bracket in a class", "[（]", "(", true},
      {"character class with kana", "[ぁ-ん]+代", "ガス代", true},
      {"unbalanced bracket is no match", "[ab", "a", false},
      {"unbalanced parenthesis is no match", "(", "(", false},
      {"empty pattern matches", "", "何でも", true},
  };
  // Neighbouring cases with the same pattern, such as the two for （株）, also exercise the kept
  // compiled pattern; a different pattern replaces it.
  for (const MatchCase& c : cases) EXPECT_EQ(TextMatches(c.pattern, c.text), c.expected) << c.name;
}

TEST(FuzzyMatch, Folding) {
  EXPECT_EQ(FoldFuzzy("ｶﾞｯｺｳ ＡＢＣ がっこう"), "ガッコウ abc ガッコウ");
  // The parentheses become plain ASCII without a backslash, since escaping is meant for patterns.
  EXPECT_EQ(FoldFuzzy("ﾊﾟｰﾃｨｰ（１）"), "パーティー(1)");
}

TEST(Numbers, Digits) {
  EXPECT_TRUE(AllDigits(""));
  EXPECT_TRUE(AllDigits("0123"));
  EXPECT_FALSE(AllDigits("12a"));
  // Full-width digits are several UTF-8 bytes long, and none of those bytes lies between '0' and
  // '9'.
  EXPECT_FALSE(AllDigits("１２"));
  EXPECT_FALSE(AllDigits("-1"));
  ExpectAll({
      {"keep digits", KeepDigits("a-1b2"), "-12"},
      {"keep none", KeepDigits("abc"), "0"},
      {"remove zeros", RemoveZeros("10203"), "123"},
      {"default for empty", DefaultIfEmpty("", "x"), "x"},
      {"text kept", DefaultIfEmpty("a", "x"), "a"},
  });
}

// Characters other than digits and minus are dropped first, so in ¥-1,000円 the minus becomes the
// leading character and counts as the sign.
TEST(Numbers, DigitsToInteger) {
  struct Case {
    const char* text;
    std::int64_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"1,234", 1234},
      {"-500", -500},
      {"¥-1,000円", -1000},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(DigitsToInteger(c.text), c.expected) << c.text;
  // These have a misplaced or lone minus, or a value outside the 64-bit range; the two limits
  // themselves are accepted in the table above.
  for (const char* bad : {"12-3", "-", "--1", "1-", "9223372036854775808", "-9223372036854775809",
                          "99999999999999999999"}) {
    EXPECT_THROW(DigitsToInteger(bad), ConversionError) << bad;
  }
}

// Products such as 825 * 1.08 are written out because their binary error is what is being tested.
// 1080.001 guards the other side: its distance of 0.001 is far above the tolerance of about
// 0.000001 at that size, so it must still round up.
TEST(Numbers, Rounding) {
  struct Case {
    const char* name;
    std::int64_t got;
    std::int64_t expected;
  } cases[] = {
      {"tax on 1000 rounds up to 1080, not 1081", RoundAmount(2, 1000 * 1.08), 1080},
      {"tax on 225 is 243 (computed 243.00000000000003)", RoundAmount(2, 225 * 1.08), 243},
      {"tax on 100 at 10% is 110", RoundAmount(2, 100 * 1.1), 110},
      {"a fraction rounds up", RoundAmount(2, 1080.2), 1081},
      {"whole number stays", RoundAmount(2, 1080), 1080},
      {"tiny real fraction still rounds up", RoundAmount(2, 1080.001), 1081},
      {"truncate", RoundAmount(1, 1080.9), 1080},
      {"truncate just below a whole number", RoundAmount(1, 0.29 * 100), 29},
      {"half up", RoundAmount(3, 1080.5), 1081},
      {"below half", RoundAmount(3, 1080.4999), 1080},
      {"half up of 28.5 computed in binary", RoundAmount(3, 0.285 * 100), 29},
      {"half up of tax", RoundAmount(3, 1000 * 1.08), 1080},
      // Negatives follow the same rules: the whole part is taken toward zero.
      {"negative truncates toward zero", RoundAmount(1, -1.8), -1},
      {"negative half rounded up is the whole part plus one", RoundAmount(2, -2.5), -1},
      {"negative fraction rounded up", RoundAmount(2, -1.2), 0},
      {"negative whole number is not rounded up", RoundAmount(2, -2), -2},
      {"negative half rounds to the larger whole", RoundAmount(3, -2.5), -2},
      {"negative just past half rounds down", RoundAmount(3, -2.6), -3},
      {"negative below half", RoundAmount(3, -2.4), -2},
      {"negative whole number stays under half-up", RoundAmount(3, -2), -2},
      {"negative half computed in binary", RoundAmount(3, -0.285 * 100), -28},
      {"unknown mode", RoundAmount(4, 12.5), 0},
      {"mode 0", RoundAmount(0, 12.5), 0},
      {"ceiling of tax", Ceiling(1000 * 1.08), 1080},
      {"ceiling of 891.0000000000001", Ceiling(825 * 1.08), 891},
      {"ceiling of a fraction", Ceiling(1.2), 2},
      {"ceiling of a whole", Ceiling(5), 5},
      {"ceiling of a negative", Ceiling(-1.2), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(Numbers, NullableFields) {
  EXPECT_EQ(FieldText(std::nullopt, "x"), "x");
  EXPECT_EQ(FieldText(std::string("a"), "x"), "a");
  EXPECT_EQ(FieldInteger(std::nullopt, -1), -1);
  EXPECT_EQ(FieldInteger(std::int64_t{20110405}, -1), 20110405);
  EXPECT_EQ(FieldAmount(std::nullopt, 0), 0);
  // This amount does not fit 32 bits, so the check fails if FieldAmount ever narrows its value as
  // FieldInteger does.
  EXPECT_EQ(FieldAmount(std::int64_t{5000000000}, 0), 5000000000);
}

}  // namespace
}  // namespace sf
