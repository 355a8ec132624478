#pragma once
// The simple calculator's arithmetic: the expression evaluator, the consumption
// tax text and the three rounding rules. No toolkit here; the window
// (KANIDENTAKUPF.h) only shows what Calculate answers.
//
// Exactness: numbers are exact fractions as long as only + - * / and whole
// powers are used, so 1000*1.08 is 1080 and never 1080.0000000000002; only the
// trigonometric, exponential and logarithmic functions, roots that are not
// exact, fractional powers and values too large for the fractions fall back to
// binary floating point. The calculator itself works in fixed point with four
// decimals (Fixed4) and gives whole yen.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sf {

// --- Evaluator errors ------------------------------------------------------------

inline constexpr std::string_view kSyntaxErrorText = "syntax error";
// Division by zero, an unknown name or function, a wrong argument count or an
// argument out of range.
inline constexpr std::string_view kInputErrorText = "計算式の 入力エラー";
// A floating-point failure of a function or operation (the logarithm of 0,
// EXP(1000), 1e300*1e300).
inline constexpr std::string_view kFloatOverflowText = "浮動小数点演算のオーバーフロー";
inline constexpr std::string_view kFloatInvalidText = "浮動小数点演算が不正です";
inline constexpr std::string_view kFloatZeroDivideText = "浮動小数点数の 0 による除算";

enum class CalcErrorKind { Syntax, Input, Arithmetic };

class CalcError : public std::runtime_error {
 public:
  CalcError(CalcErrorKind kind, std::string_view text)
      : std::runtime_error(std::string(text)), kind_(kind) {}
  CalcErrorKind Kind() const { return kind_; }

 private:
  CalcErrorKind kind_;
};

// --- Values --------------------------------------------------------------------------

// A number of the evaluator: an exact fraction (numerator / denominator, the
// denominator positive and the fraction in lowest terms) or, once exactness was
// lost, a finite double.
class CalcNumber {
 public:
  CalcNumber() = default;
  static CalcNumber Whole(std::int64_t n) { return Fraction(n, 1); }
  // Reduces; denominator must not be 0.
  static CalcNumber Fraction(__int128 numerator, __int128 denominator);
  // A finite double (raises CalcError Arithmetic for an infinity or NaN).
  static CalcNumber Inexact(double value);

  bool Exact() const { return exact_; }
  __int128 Numerator() const { return num_; }
  __int128 Denominator() const { return den_; }
  double ToDouble() const;
  bool IsZero() const { return exact_ ? num_ == 0 : value_ == 0.0; }
  bool IsNegative() const { return exact_ ? num_ < 0 : value_ < 0.0; }
  bool IsWhole() const;

 private:
  bool exact_ = true;
  __int128 num_ = 0;
  __int128 den_ = 1;
  double value_ = 0.0;
};

// --- The expression language -----------------------------------------------------------

// Tokens: decimal (1, 1.5, .5, 1e3, 2.5E-2), octal (017 is 15; 019 is the
// decimal 19), binary (1,01b is 5), hexadecimal (0x1F, FFh; a 32-bit signed
// value, FFFFFFFFh is -1), identifiers, + - * / ^ ( ) ",". Spaces separate
// tokens; any other character is an error. The longest token wins; at equal
// length a number beats an identifier (ABCh is 2748, ABChx a name) and an octal
// number beats a decimal one.
// Grammar from loosest: + - (left), * / (left), ^ (right: 2^3^2 is 512), unary
// + - (tighter than ^: -2^2 is 4), primaries: numbers, (expr), the named value
// PI, and function calls NAME(expr, ...). Names ignore letter case.
// The whole text is parsed before anything is computed, so a text that is not
// an expression always raises the syntax error, whatever else is wrong in it.
// A text of more than 4096 tokens raises the input error.
// Raises CalcError.
CalcNumber EvaluateExpression(std::string_view text);

// --- Fixed point with four decimals ----------------------------------------------------------

// value × 10000 (the platform's currency type: ±922,337,203,685,477.5807).
struct Fixed4 {
  std::int64_t scaled = 0;
  friend bool operator==(Fixed4, Fixed4) = default;
};

// Rounded half away from zero to four decimals; nullopt beyond the Fixed4 range.
std::optional<Fixed4> ToFixed4(const CalcNumber& value);
// General number format: no thousands separators, no trailing zeros, "0." before
// a fraction below one ("1080", "98.72", "-0.5").
std::string Fixed4Text(Fixed4 value);

// --- Rounding -----------------------------------------------------------------------------

// 1 切捨て: the whole part (toward zero); 2 切り上げ: the whole part plus 1 when
// there is a fraction (1080 stays 1080, 1080.2 gives 1081, -2.5 gives -1);
// 3 四捨五入: value + 0.5 rounded down (2.5 gives 3, -2.5 gives -2, -2.6 gives -3).
// Any other rule counts as 1. The same rules as the foundation's RoundAmount, but exact.
enum class RoundingRule { Truncate = 1, RoundUp = 2, HalfUp = 3 };
RoundingRule RoundingRuleOf(int value);
std::int64_t RoundFixed4(RoundingRule rule, Fixed4 value);

// --- The calculator ---------------------------------------------------------------------------

// The result box holds at most this, what the entry dialog's 13-digit amount takes.
inline constexpr std::int64_t kMaxCalculatorResult = 9'999'999'999'999;

inline constexpr std::string_view kCalcErrorCaption = "エラー確認";
// A tax rate with a decimal point ("1.05", ".05").
inline constexpr std::string_view kTaxPointErrorText = "計算式のエラー";
// A tax rate of three or more digits ("108").
inline constexpr std::string_view kTaxLengthErrorText =
    "消費税は 8 や 10 のように2桁までの数字か、*1.08 や /1.08 の形で入力してください";
inline constexpr std::string_view kRangeErrorText = "計算結果が金額の範囲（13桁）を超えています";

// What one computation gives: the whole result, or the message to show
// (caption kCalcErrorCaption) while the result box keeps its old content.
struct Calculation {
  std::optional<std::int64_t> result;
  std::string error;
};

// The result of an expression box and a tax box under a rounding rule:
// 1. A = the expression (empty or blank: 0) in four decimals;
// 2. the tax text: empty: A stays; a text with a character other than digits
//    and "." (after a leading "*" or "/"): ignored, A stays ("5%");
//    "*1.08" / "/1.08": A's text followed by the tax text, evaluated;
//    "8", "10": A × (1 + rate / 100); "1.05", ".05": kTaxPointErrorText;
//    three or more digits: kTaxLengthErrorText;
// 3. A rounded by the rule, within ±kMaxCalculatorResult (else kRangeErrorText).
Calculation Calculate(std::string_view expression, std::string_view tax, RoundingRule rule);

// What the calculator remembers while its entry dialog is open: both boxes as
// they were when a result was handed back. The entry dialog owns it (a new
// dialog starts with an empty one); the calculator fills its boxes from it and
// computes at once.
struct CalculatorMemory {
  bool held = false;
  std::string expression;
  std::string tax;
};

}  // namespace sf
