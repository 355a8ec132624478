/*
 * Implements list, width, matching and number helpers on UTF-8 text. List functions go through
 * SplitBy; cutting goes through CharSpans, which pairs the UTF-8 position of a character with its
 * Shift-JIS width, so that widths decide where to cut and UTF-8 offsets do the cutting. Matching
 * folds pattern and text by the same width and kana steps, keeps the compiled pattern in a
 * per-thread cache and searches the text with it. Amounts are snapped to a nearby whole number
 * before rounding and range-checked before they become integers. Apart from that cache, nothing is
 * remembered between calls.
 */
#include "foundation/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "foundation/codepage.h"
#include "foundation/errors.h"

namespace sf {

namespace {

bool IsOnlySpaces(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The fields are views into list, which must outlive them. There is one more field than
// separators, so even "" gives one empty field; callers that want 0 for a blank list test for it
// first.
std::vector<std::string_view> SplitBy(std::string_view list, std::string_view sep) {
  std::vector<std::string_view> fields;
  // An empty separator would be found at pos again and again without moving it on, and the loop
  // below would not end.
  if (sep.empty()) {
    fields.push_back(list);
    return fields;
  }
  size_t pos = 0;
  while (true) {
    size_t at = list.find(sep, pos);
    if (at == std::string_view::npos) {
      fields.push_back(list.substr(pos));
      break;
    }
    fields.push_back(list.substr(pos, at - pos));
    pos = at + sep.size();
  }
  return fields;
}

// Byte offsets of the characters of a UTF-8 text with their Shift-JIS widths.
struct CharSpan {
  // offset and size count UTF-8 bytes, width counts Shift-JIS bytes: あ has size 3 and width 2.
  size_t offset;
  size_t size;
  int width;
};

std::vector<CharSpan> CharSpans(std::string_view text) {
  std::vector<CharSpan> spans;
  spans.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t len = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < len;) {
    int32_t start = i;
    UChar32 c;
    // Moves i past one character, or past an ill-formed sequence with c negative, so the loop
    // advances on broken input too.
    U8_NEXT(s, i, len, c);
    // Broken bytes are measured as U+FFFD but keep their own offset and size, so copying passes
    // them through unchanged.
    spans.push_back({static_cast<size_t>(start), static_cast<size_t>(i - start),
                     SjisCharWidth(c < 0 ? 0xFFFD : static_cast<char32_t>(c))});
  }
  return spans;
}

}  // namespace

// ---- comma lists -----------------------------------------------------------

std::string Field(std::string_view list, int n) { return FieldBy(list, ",", n); }

int FieldCount(std::string_view list) { return CountBy(list, ","); }

int FieldIndex(std::string_view text, std::string_view list) {
  if (IsOnlySpaces(list)) return 0;
  std::vector<std::string_view> fields = SplitBy(list, ",");
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == text) return static_cast<int>(i) + 1;
  return 0;
}

std::int64_t SumFields(std::string_view list) {
  if (IsOnlySpaces(list)) return 0;
  std::int64_t sum = 0;
  for (std::string_view f : SplitBy(list, ",")) sum += DigitsToInteger(f);
  return sum;
}

std::int64_t SumFieldRange(std::string_view list, int a, int b) {
  int count = FieldCount(list);
  // A b past the end gives 0 instead of a shortened sum, whereas an a below 1 is moved up to 1:
  // for "1,2,3", fields 0 to 2 give 3 and fields 2 to 4 give 0. The check also keeps the index
  // below inside fields.
  if (b > count || b < a) return 0;
  std::vector<std::string_view> fields = SplitBy(list, ",");
  std::int64_t sum = 0;
  for (int i = a < 1 ? 1 : a; i <= b; ++i) sum += DigitsToInteger(fields[static_cast<size_t>(i - 1)]);
  return sum;
}

std::string FieldBy(std::string_view list, std::string_view separator, int n) {
  if (n < 1) return {};
  std::vector<std::string_view> fields = SplitBy(list, separator);
  if (static_cast<size_t>(n) > fields.size()) return {};
  return std::string(fields[static_cast<size_t>(n - 1)]);
}

// A blank list counts 0, although FieldBy would still return its spaces as field 1.
int CountBy(std::string_view list, std::string_view separator) {
  if (IsOnlySpaces(list)) return 0;
  return static_cast<int>(SplitBy(list, separator).size());
}

// ---- characters and widths ---------------------------------------------------

int CharLength(std::string_view text) { return static_cast<int>(CharSpans(text).size()); }

std::string CharCopy(std::string_view text, int from, int count) {
  std::vector<CharSpan> spans = CharSpans(text);
  if (from < 1) from = 1;
  if (count == 0) {
    // The rest from a Shift-JIS byte position; a position inside a double-byte
    // character starts at the next whole character.
    int bytePos = 1;
    // For abcあ and from 4, bytePos runs through 1, 2 and 3 and reaches 4 at あ. For あいう and from 2
    // it goes from 1 to 3, so >= is needed to stop at い.
    for (const CharSpan& sp : spans) {
      if (bytePos >= from) return std::string(text.substr(sp.offset));
      bytePos += sp.width;
    }
    return {};
  }
  if (count < 0) return {};
  size_t first = static_cast<size_t>(from - 1);
  if (first >= spans.size()) return {};
  size_t last = std::min(spans.size(), first + static_cast<size_t>(count));
  size_t begin = spans[first].offset;
  size_t end = spans[last - 1].offset + spans[last - 1].size;
  return std::string(text.substr(begin, end - begin));
}

std::string CutToBytes(std::string_view text, int n) {
  int used = 0;
  size_t end = 0;
  for (const CharSpan& sp : CharSpans(text)) {
    // Stops at the first character that does not fit, even if a narrower one follows, so the
    // result stays an unbroken start of the text.
    if (used + sp.width > n) break;
    used += sp.width;
    end = sp.offset + sp.size;
  }
  return std::string(text.substr(0, end));
}

std::string RightBytes(std::string_view text, int n) {
  if (n <= 0) return {};
  std::vector<CharSpan> spans = CharSpans(text);
  int used = 0;
  size_t begin = text.size();
  for (size_t i = spans.size(); i-- > 0;) {
    if (used + spans[i].width > n) break;
    used += spans[i].width;
    begin = spans[i].offset;
  }
  return std::string(text.substr(begin));
}

std::string Repeat(std::string_view text, int n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(text.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Puts width copies of fill in front and lets RightBytes cut the surplus: 7 in width 2 becomes
// 007, then 07. A minus sign stays beside its digits, so -5 filled with 0 to width 4 gives 00-5.
std::string FillLeft(std::int64_t number, std::string_view fill, int width) {
  return RightBytes(Repeat(fill, width) + std::to_string(number), width);
}

std::string PadText(std::string_view text, int width, int alignment) {
  if (width <= 0) return {};
  int length = SjisLength(text);
  if (length >= width) return CutToBytes(text, width);
  int r = width - length;
  switch (alignment) {
    case 1: {
      // An odd blank goes after the text: of 3 blanks, 1 stands before and 2 after.
      int before = r / 2;
      return std::string(static_cast<size_t>(before), ' ') + std::string(text) +
             std::string(static_cast<size_t>(r - before), ' ');
    }
    case 2:
      return std::string(static_cast<size_t>(r), ' ') + std::string(text);
    default:
      return std::string(text) + std::string(static_cast<size_t>(r), ' ');
  }
}

std::string StripEnclosing(std::string_view text, std::string_view ch) {
  if (ch.empty() || text.substr(0, ch.size()) != ch) return std::string(text);
  std::string_view rest = text.substr(ch.size());
  // The opening ch is already gone from rest, so text that is a single ch leaves nothing here to
  // compare.
  if (rest.size() >= ch.size() && rest.substr(rest.size() - ch.size()) == ch)
    rest.remove_suffix(ch.size());
  return std::string(rest);
}

// ---- fuzzy regular expressions -----------------------------------------------

namespace {

// ICU owns the returned instance, which is shared and must not be deleted.
const icu::Normalizer2& Nfkc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status) || n == nullptr) throw EncodingError("ICU の正規化を使えません");
  return *n;
}

// Covers more than the real regex signs, since a backslash before ASCII punctuation simply makes
// it literal. Letters and digits must stay out: an escaped d or b would gain a special meaning.
bool IsRegexSyntaxChar(UChar32 c) {
  return c < 0x80 && !u_isalnum(c) && c != ' ' && c != '_';
}

// Hiragana to katakana, including the iteration marks.
UChar32 ToKatakana(UChar32 c) {
  // The two kana blocks run in parallel: が at U+304C becomes ガ at U+30AC.
  if (c >= 0x3041 && c <= 0x3096) return c + 0x60;
  if (c == 0x309D || c == 0x309E) return c + 0x60;
  return c;
}

// Folds one run of non-ASCII characters: NFKC (widths, half-width katakana with
// their voiced marks), then hiragana to katakana. With escapeSyntax every ASCII
// regex character that the run produced is escaped, so that a full-width "（"
// stays a literal parenthesis in a pattern.
void FoldRun(const icu::UnicodeString& run, bool escapeSyntax, bool caseFold,
             icu::UnicodeString& out) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString folded = Nfkc().normalize(run, status);
  if (U_FAILURE(status)) folded = run;
  if (caseFold) folded.foldCase();
  for (int32_t i = 0; i < folded.length();) {
    UChar32 c = folded.char32At(i);
    i += U16_LENGTH(c);
    c = ToKatakana(c);
    if (escapeSyntax && IsRegexSyntaxChar(c)) out.append(static_cast<UChar>('\\'));
    out.append(c);
  }
}

// Collects neighbouring non-ASCII characters and folds them together, because a half-width ｶ and
// its mark ﾞ must be normalized side by side to become ガ. ASCII bypasses FoldRun, which keeps
// regex signs typed in a pattern active.
icu::UnicodeString Fold(std::string_view utf8, bool escapeSyntax, bool caseFold) {
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  icu::UnicodeString out;
  icu::UnicodeString run;
  for (int32_t i = 0; i < in.length();) {
    UChar32 c = in.char32At(i);
    i += U16_LENGTH(c);
    if (c < 0x80) {
      if (!run.isEmpty()) {
        FoldRun(run, escapeSyntax, caseFold, out);
        run.remove();
      }
      out.append(caseFold ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c);
    } else {
      run.append(c);
    }
  }
  if (!run.isEmpty()) FoldRun(run, escapeSyntax, caseFold, out);
  return out;
}

// The extraction matches one pattern against many descriptions: keep the last
// compiled pattern.
struct CompiledPattern {
  std::string source;
  std::unique_ptr<icu::RegexPattern> pattern;
  bool compiled = false;  // source has been compiled (valid or not)
  bool valid = false;
  UErrorCode error = U_ZERO_ERROR;  // why it is not
  int offset = -1;
};

}  // namespace

std::string FoldFuzzy(std::string_view text) {
  std::string out;
  Fold(text, false, true).toUTF8String(out);
  return out;
}

namespace {

// The reference points at this thread's single entry, and a later call with another pattern
// overwrites it. Failures are kept too, so a bad pattern tried on many texts is compiled once.
CompiledPattern& Compiled(std::string_view pattern) {
  thread_local CompiledPattern cache;
  // A fresh cache has an empty source; without the flag it would pass for an already compiled
  // empty pattern.
  if (!cache.compiled || cache.source != pattern) {
    cache.source = std::string(pattern);
    cache.compiled = true;
    cache.pattern.reset();
    cache.valid = false;
    cache.error = U_ZERO_ERROR;
    cache.offset = -1;
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    // Letters keep their case here, since lower-casing would turn \D into \d; the flag makes the
    // match ignore case instead.
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        Fold(pattern, true, false), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_SUCCESS(status) && compiled) {
      cache.pattern = std::move(compiled);
      cache.valid = true;
    } else {
      cache.error = status;
      cache.offset = parseError.offset;
    }
  }
  return cache;
}

}  // namespace

MatchOutcome MatchText(std::string_view pattern, std::string_view text) {
  CompiledPattern& cache = Compiled(pattern);
  if (!cache.valid) return MatchOutcome::NoMatch;
  // Must stay alive as a named variable, because the matcher refers to this string and does not
  // copy it.
  icu::UnicodeString input = Fold(text, false, true);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(cache.pattern->matcher(input, status));
  if (U_FAILURE(status) || !matcher) return MatchOutcome::NoMatch;
  matcher->setTimeLimit(kMatchStepLimit, status);
  const bool found = matcher->find(status);
  // A time-out is also a failure status, so it is picked out before the next line would report it
  // as NoMatch.
  if (status == U_REGEX_TIME_OUT) return MatchOutcome::TooLong;
  return U_SUCCESS(status) && found ? MatchOutcome::Match : MatchOutcome::NoMatch;
}

bool TextMatches(std::string_view pattern, std::string_view text) {
  return MatchText(pattern, text) == MatchOutcome::Match;
}

std::string PatternProblem(std::string_view pattern) {
  const CompiledPattern& cache = Compiled(pattern);
  if (cache.valid) return {};
  std::string why;
  switch (cache.error) {
    case U_REGEX_MISMATCHED_PAREN: why = "括弧の数が合いません"; break;
    case U_REGEX_MISSING_CLOSE_BRACKET: why = "[ に対応する ] がありません"; break;
    case U_REGEX_RULE_SYNTAX: why = "書き方が正しくありません"; break;
    case U_REGEX_BAD_ESCAPE_SEQUENCE: why = "\\ の後の文字が使えません"; break;
    case U_REGEX_BAD_INTERVAL:
    case U_REGEX_MAX_LT_MIN: why = "{ } の回数が正しくありません"; break;
    case U_REGEX_INVALID_RANGE: why = "範囲の指定が正しくありません"; break;
    default: why = std::string("正規表現として読めません（") + u_errorName(cache.error) + "）"; break;
  }
  if (cache.offset > 0) why += "（" + std::to_string(cache.offset) + "文字目あたり）";
  return why;
}

// ---- numbers -------------------------------------------------------------------

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Filters first and judges afterwards, so the sign is the first kept character wherever it stood
// in the text. A decimal point is dropped like other characters: 1.5 reads as 15.
std::int64_t DigitsToInteger(std::string_view text) {
  std::string kept;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-') kept += c;
  if (kept.empty()) return 0;
  bool negative = kept[0] == '-';
  std::string_view digits = std::string_view(kept).substr(negative ? 1 : 0);
  if (digits.empty() || digits.find('-') != std::string_view::npos)
    throw ConversionError("「" + std::string(text) + "」は正しい数値ではありません");
  // Accumulate negatively so that the smallest 64-bit value is reachable.
  std::int64_t value = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (char c : digits) {
    int d = c - '0';
    // Tested before multiplying, since signed overflow is undefined. With value at
    // -922337203685477580, d = 8 gives exactly that limit and passes, reaching the minimum; d = 9
    // gives a limit ending in 579 and throws.
    if (value < (kMin + d) / 10)
      throw ConversionError("「" + std::string(text) + "」は大きすぎる数値です");
    value = value * 10 - d;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so 9223372036854775808 without a sign is refused
    // here.
    if (value == kMin) throw ConversionError("「" + std::string(text) + "」は大きすぎる数値です");
    value = -value;
  }
  return value;
}

// Unlike DigitsToInteger, this does not check where a minus stands: 1-2 comes back as it is.
std::string KeepDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '-') out += c;
  return out.empty() ? "0" : out;
}

std::string RemoveZeros(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '0') out += c;
  return out;
}

std::string DefaultIfEmpty(std::string_view text, std::string_view def) {
  return std::string(text.empty() ? def : text);
}

namespace {

// Amounts come from decimal arithmetic done in binary (1000 * 1.08 is
// 1080.0000000000002): a distance to the nearest whole number below one part
// in 10^9 counts as none.
double SnapToWhole(double x) {
  double nearest = std::nearbyint(x);
  // Grows with the amount, about 0.00000108 at 1080, but does not drop below 1e-9, because a
  // purely relative limit would shrink to nothing near zero.
  double tolerance = 1e-9 * std::max(1.0, std::fabs(x));
  return std::fabs(x - nearest) <= tolerance ? nearest : x;
}

std::int64_t ToInt64(double x) {
  if (!std::isfinite(x)) throw ConversionError("計算結果が数値になりません");
  // The bound is 2 to the power 63. It is refused at the top, where the largest integer is one
  // less, and allowed at the bottom, where it is the minimum. Casting a value outside the range
  // would be undefined.
  if (x >= 9.2233720368547758e18 || x < -9.2233720368547758e18)
    throw ConversionError("計算結果が大きすぎます");
  return static_cast<std::int64_t>(x);
}

}  // namespace

std::int64_t Ceiling(double x) { return ToInt64(std::ceil(SnapToWhole(x))); }

std::int64_t RoundAmount(int mode, double x) {
  // The whole part is taken toward zero. Round-up adds one to it whenever there
  // is a fraction, so negatives move toward plus as well (-2.5 gives -1); half-up
  // rounds x + 0.5 down, which keeps whole numbers whole (-2 stays -2, -2.5 gives -2).
  const double snapped = SnapToWhole(x);
  switch (mode) {
    case 1:
      return ToInt64(std::trunc(snapped));
    case 2: {
      const double whole = std::trunc(snapped);
      return ToInt64(whole == snapped ? whole : whole + 1);
    }
    case 3:
      // The snap has to follow the addition: 0.285 * 100 lies just under 28.5, so the sum lies
      // just under 29 and is snapped to 29. Snapping x alone would leave 28.
      return ToInt64(std::floor(SnapToWhole(x + 0.5)));
    default:
      // An unknown mode gives 0 even for NaN or infinity, which the three modes refuse with an
      // error.
      return 0;
  }
}

// ---- table fields -------------------------------------------------------------

std::string FieldText(const std::optional<std::string>& value, std::string_view def) {
  // A value that is present but empty is kept; def replaces a missing one.
  return value ? *value : std::string(def);
}

std::int32_t FieldInteger(const std::optional<std::int64_t>& value, std::int32_t def) {
  // Narrows to 32 bits, so the stored value has to fit, as a date number like 20110405 does.
  return value ? static_cast<std::int32_t>(*value) : def;
}

std::int64_t FieldAmount(const std::optional<std::int64_t>& value, std::int64_t def) {
  return value ? *value : def;
}

}  // namespace sf
