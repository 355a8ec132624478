#pragma once
// Comma lists, character-aware cutting and padding by Shift-JIS width, digit
// filters and amount rounding. Positions are 1-based, as the callers count them.
// All texts are UTF-8; every "byte" here is a Shift-JIS byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// Comma lists: fields numbered from 1.
std::string Field(std::string_view list, int n);          // "" for n 0 or too few fields
int FieldCount(std::string_view list);                    // 0 for "" or only spaces
int FieldIndex(std::string_view text, std::string_view list);  // 0 when none
std::int64_t SumFields(std::string_view list);
std::int64_t SumFieldRange(std::string_view list, int a, int b);
std::string FieldBy(std::string_view list, std::string_view separator, int n);
int CountBy(std::string_view list, std::string_view separator);

int CharLength(std::string_view text);
// count characters from character position from (1-based); count 0: the rest of
// the text from Shift-JIS byte position from.
std::string CharCopy(std::string_view text, int from, int count);
// Longest run of whole characters from the start that fits n bytes.
std::string CutToBytes(std::string_view text, int n);
// The last n bytes (a character cut in half at the front is dropped).
std::string RightBytes(std::string_view text, int n);
std::string Repeat(std::string_view text, int n);
// FillLeft(7, "0", 2) = "07"; FillLeft(123, " ", 2) = "23".
std::string FillLeft(std::int64_t number, std::string_view fill, int width);
// alignment 0 left, 1 centre, 2 right; width in bytes; longer texts are cut
// without splitting a double-byte character.
std::string PadText(std::string_view text, int width, int alignment);
std::string StripEnclosing(std::string_view text, std::string_view ch);

// Regular expression search (ICU syntax, which covers the AWK forms . * + ? []
// ^ $ | ()) with fuzzy characters. Pattern and text are folded alike before
// matching:
//  - width: NFKC compatibility folding, so full-width letters, digits and signs
//    become ASCII ("ＡＢ１" -> "AB1", the ideographic space -> " ") and half-width
//    katakana become full-width, joining their voiced marks ("ｶﾞｽ" -> "ガス");
//  - kana: hiragana become katakana ("がす" -> "ガス"); voiced and unvoiced kana
//    stay different;
//  - letter case: ignored.
// In the pattern, an ASCII regex sign that comes from a non-ASCII character is
// escaped, so "（株）" or "＊" match literally; ASCII signs keep their regex
// meaning. An invalid pattern matches nothing; an empty one matches everything.
// The last compiled pattern is kept per thread, so one pattern over many texts
// compiles once.
bool TextMatches(std::string_view pattern, std::string_view text);
// The same, telling a match that ran past kMatchStepLimit (a pattern whose
// backtracking would take exponential time) from one that failed.
enum class MatchOutcome { NoMatch, Match, TooLong };
inline constexpr int kMatchStepLimit = 200;  // the engine's steps: about a few hundred milliseconds
MatchOutcome MatchText(std::string_view pattern, std::string_view text);
// "" when pattern compiles as a regular expression (after the folding), else
// what is wrong with it and where, for the user.
std::string PatternProblem(std::string_view pattern);
// The folding TextMatches applies to a text, with letters lower-cased (exposed
// for tests and callers that prefilter).
std::string FoldFuzzy(std::string_view text);

bool AllDigits(std::string_view text);
// Characters in "0123456789-" read as an integer; 0 when none. Raises
// ConversionError for a minus sign inside the digits or an overflow.
std::int64_t DigitsToInteger(std::string_view text);
std::string KeepDigits(std::string_view text);  // "0" when none
std::string RemoveZeros(std::string_view text);
std::string DefaultIfEmpty(std::string_view text, std::string_view def);

// Amounts computed in binary floating point carry tiny errors (225 * 1.08 is
// 243.00000000000003): a distance below one part in 10^9 from a whole number
// counts as that whole number before rounding.
// The smallest whole number not below x (1080.2 -> 1081, 1080 -> 1080, -1.2 -> -1).
std::int64_t Ceiling(double x);
// mode 1 切捨て: the whole part (toward zero); 2 切り上げ: the whole part plus 1
// when there is a fraction (1080 stays 1080, 1080.2 gives 1081, -2.5 gives -1);
// 3 四捨五入: x + 0.5 rounded down (2.5 gives 3, -2.5 gives -2, -2.6 gives -3);
// any other mode 0. ConversionError when the result has no 64-bit form.
std::int64_t RoundAmount(int mode, double x);

// A nullable table field as text, integer or amount.
std::string FieldText(const std::optional<std::string>& value, std::string_view def);
std::int32_t FieldInteger(const std::optional<std::int64_t>& value, std::int32_t def);
std::int64_t FieldAmount(const std::optional<std::int64_t>& value, std::int64_t def);

}  // namespace sf
