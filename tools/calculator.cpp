/*
 * Evaluates typed arithmetic and turns it into a whole-number amount, with an optional tax step
 * and a rounding rule. Text passes through Tokenize, then Parser, which builds a tree of Node,
 * then Evaluate, which walks the tree; the whole text is parsed before anything is computed.
 * Values are CalcNumber: an exact 128-bit fraction for as long as it fits, a double afterwards,
 * and a value that has become inexact stays so through the arithmetic. Failures travel as
 * CalcError exceptions until Calculate's helper Evaluated turns them into a message. Calculate
 * works on Fixed4, a 64-bit count of ten-thousandths, so the amount is rounded to four decimals
 * before the tax and again after it.
 */
#include "tools/calculator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace sf {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

// The three helpers are [[noreturn]], so a function may end in one of them without a return value,
// as Call, Primary and Evaluate do.
[[noreturn]] void Fail(CalcErrorKind kind, std::string_view text) { throw CalcError(kind, text); }
[[noreturn]] void SyntaxError() { Fail(CalcErrorKind::Syntax, kSyntaxErrorText); }
[[noreturn]] void InputError() { Fail(CalcErrorKind::Input, kInputErrorText); }

// Euclid's algorithm on absolute values. Gcd(0, d) is d, which is why Fraction turns 0/5 into 0/1.
i128 Gcd(i128 a, i128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const i128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Largest r with r*r <= n.
u128 SquareRootFloor(u128 n) {
  // The floating-point root is only an estimate and may be off after rounding; the two loops below
  // move it down or up to the true floor.
  u128 r = static_cast<u128>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The root only when n is a perfect square: 49 gives 7, while 50 has floor 7, 7*7 is not 50, and
// the result is nullopt.
std::optional<i128> ExactSquareRoot(i128 n) {
  if (n < 0) return std::nullopt;
  const u128 r = SquareRootFloor(static_cast<u128>(n));
  if (r * r != static_cast<u128>(n)) return std::nullopt;
  return static_cast<i128>(r);
}

}  // namespace

// --- CalcNumber ----------------------------------------------------------------------

CalcNumber CalcNumber::Fraction(i128 numerator, i128 denominator) {
  // Keeps two rules the rest relies on: the denominator is positive and the fraction is in lowest
  // terms, so 6/-4 is stored as -3/2. The caller must not pass a denominator of zero.
  CalcNumber n;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  const i128 g = Gcd(numerator, denominator);
  n.num_ = g > 1 ? numerator / g : numerator;
  n.den_ = g > 1 ? denominator / g : denominator;
  return n;
}

CalcNumber CalcNumber::Inexact(double value) {
  // Doubles enter a CalcNumber here, so NaN and infinity are turned into errors at once and later
  // steps can count on a finite value. EXP(1000), for instance, ends here as an overflow.
  if (std::isnan(value)) Fail(CalcErrorKind::Arithmetic, kFloatInvalidText);
  if (std::isinf(value)) Fail(CalcErrorKind::Arithmetic, kFloatOverflowText);
  CalcNumber n;
  n.exact_ = false;
  n.value_ = value;
  return n;
}

// An exact fraction is divided in long double and narrowed once, which loses less than converting
// both parts to double first.
double CalcNumber::ToDouble() const {
  if (!exact_) return value_;
  if (den_ == 1) return static_cast<double>(num_);
  return static_cast<double>(static_cast<long double>(num_) / static_cast<long double>(den_));
}

// In lowest terms a fraction is whole exactly when its denominator is 1. An inexact 3.0 counts as
// whole too.
bool CalcNumber::IsWhole() const { return exact_ ? den_ == 1 : std::trunc(value_) == value_; }

namespace {

// --- arithmetic with a fall-back to double when a fraction outgrows 128 bits -------------------

// Components stay well inside 128 bits so that a sum of two products cannot wrap.
bool Fits(i128 v) {
  constexpr i128 kLimit = static_cast<i128>(1) << 120;
  return v < kLimit && v > -kLimit;
}

// nullopt tells the caller to fall back to double; it is not an error.
std::optional<CalcNumber> ExactOf(i128 num, i128 den) {
  if (!Fits(num) || !Fits(den)) return std::nullopt;
  return CalcNumber::Fraction(num, den);
}

// The builtin catches a product that overflows 128 bits; Fits then applies the tighter 2^120
// limit, so that two such products can still be added.
std::optional<i128> Mul(i128 a, i128 b) {
  i128 r;
  if (__builtin_mul_overflow(a, b, &r) || !Fits(r)) return std::nullopt;
  return r;
}

// Cross-multiplies: 0.1 + 0.2 is 1/10 + 1/5, giving (5 + 10) / 50, which Fraction reduces to 3/10
// without binary rounding. When a part does not fit, the sum is taken in double.
CalcNumber Add(const CalcNumber& a, const CalcNumber& b) {
  if (a.Exact() && b.Exact()) {
    auto x = Mul(a.Numerator(), b.Denominator());
    auto y = Mul(b.Numerator(), a.Denominator());
    auto d = Mul(a.Denominator(), b.Denominator());
    if (x && y && d)
      if (auto r = ExactOf(*x + *y, *d)) return *r;
  }
  return CalcNumber::Inexact(a.ToDouble() + b.ToDouble());
}

CalcNumber Negate(const CalcNumber& a) {
  if (a.Exact()) return CalcNumber::Fraction(-a.Numerator(), a.Denominator());
  return CalcNumber::Inexact(-a.ToDouble());
}

CalcNumber Subtract(const CalcNumber& a, const CalcNumber& b) { return Add(a, Negate(b)); }

// Example: 1.08 * 100 is 27/25 * 100/1. g2 = gcd(100, 25) = 25 leaves 4 over 1, so the products
// are 27 * 4 and 1 * 1, giving 108.
CalcNumber Multiply(const CalcNumber& a, const CalcNumber& b) {
  if (a.Exact() && b.Exact()) {
    // Cross-reduce first so that 1.08 * 100 / 108 and the like stay small.
    const i128 g1 = Gcd(a.Numerator(), b.Denominator());
    const i128 g2 = Gcd(b.Numerator(), a.Denominator());
    const i128 an = g1 > 1 ? a.Numerator() / g1 : a.Numerator();
    const i128 bd = g1 > 1 ? b.Denominator() / g1 : b.Denominator();
    const i128 bn = g2 > 1 ? b.Numerator() / g2 : b.Numerator();
    const i128 ad = g2 > 1 ? a.Denominator() / g2 : a.Denominator();
    auto n = Mul(an, bn);
    auto d = Mul(ad, bd);
    if (n && d)
      if (auto r = ExactOf(*n, *d)) return *r;
  }
  return CalcNumber::Inexact(a.ToDouble() * b.ToDouble());
}

// Zero is refused before the reciprocal is built, since Fraction needs a non-zero denominator. A
// negative divisor is fine: Fraction moves the sign to the numerator.
CalcNumber Divide(const CalcNumber& a, const CalcNumber& b) {
  if (b.IsZero()) InputError();
  if (b.Exact()) return Multiply(a, CalcNumber::Fraction(b.Denominator(), b.Numerator()));
  return CalcNumber::Inexact(a.ToDouble() / b.ToDouble());
}

// Returns -1, 0 or 1. Exact fractions are compared by cross-multiplying, which keeps the order
// because denominators are positive.
int Compare(const CalcNumber& a, const CalcNumber& b) {
  if (a.Exact() && b.Exact()) {
    auto x = Mul(a.Numerator(), b.Denominator());
    auto y = Mul(b.Numerator(), a.Denominator());
    if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
  }
  const double x = a.ToDouble(), y = b.ToDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::optional<CalcNumber> ExactPower(const CalcNumber& base, i128 exponent) {
  // Past this the result has far more digits than any fraction here holds.
  if (exponent > 512 || exponent < -512) return std::nullopt;
  // Square-and-multiply over the bits of the exponent. For 3^5 the result takes 3, the square goes
  // 9, 81, and the result becomes 3 * 81 = 243. A negative exponent starts from the reciprocal, so
  // the base must not be zero; Power handles that case first.
  CalcNumber result = CalcNumber::Whole(1);
  CalcNumber square = exponent < 0 ? CalcNumber::Fraction(base.Denominator(), base.Numerator()) : base;
  i128 e = exponent < 0 ? -exponent : exponent;
  while (e > 0) {
    if (e & 1) {
      result = Multiply(result, square);
      if (!result.Exact()) return std::nullopt;
    }
    e >>= 1;
    // The square is advanced only if another bit remains. Otherwise a last, unused square that
    // outgrows the fraction would throw away an exact result.
    if (e > 0) {
      square = Multiply(square, square);
      if (!square.Exact()) return std::nullopt;
    }
  }
  return result;
}

// x^0 = 1 (also 0^0), 0^y = 0 for y > 0; 0^y for y < 0 divides by zero; a
// negative base needs a whole exponent.
CalcNumber Power(const CalcNumber& base, const CalcNumber& exponent) {
  // Must come before the test for a zero base, or 0^0 would give 0.
  if (exponent.IsZero()) return CalcNumber::Whole(1);
  if (base.IsZero()) {
    if (exponent.IsNegative()) InputError();
    return CalcNumber::Whole(0);
  }
  // (-8)^(1/3) stops here as an input error instead of reaching std::pow, which would return NaN.
  if (base.IsNegative() && !exponent.IsWhole()) InputError();
  if (base.Exact() && exponent.Exact() && exponent.Denominator() == 1)
    if (auto r = ExactPower(base, exponent.Numerator())) return *r;
  // Reached for fractional or inexact exponents and when ExactPower gives up. A result too large
  // for a double is raised as an overflow by Inexact.
  return CalcNumber::Inexact(std::pow(base.ToDouble(), exponent.ToDouble()));
}

// Because the fraction is in lowest terms, it has a rational root exactly when both parts are
// perfect squares: 9/4 gives 3/2, while 2 goes through double.
CalcNumber SquareRoot(const CalcNumber& x) {
  if (x.IsNegative()) InputError();
  if (x.Exact()) {
    auto n = ExactSquareRoot(x.Numerator());
    auto d = ExactSquareRoot(x.Denominator());
    if (n && d) return CalcNumber::Fraction(*n, *d);
  }
  return CalcNumber::Inexact(std::sqrt(x.ToDouble()));
}

// --- tokens -----------------------------------------------------------------------------------

enum class TokenKind { Number, Name, Sign, End };

// The forms of a number token, in their order of precedence at equal length.
enum class NumberForm { Octal, Decimal, Binary, Hex };

// A default-constructed token is the End marker that Tokenize appends.
struct Token {
  TokenKind kind = TokenKind::End;
  NumberForm form = NumberForm::Decimal;
  std::string text;  // as written
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  // Setting bit 0x20 maps an upper-case ASCII letter to lower case, so F and f both give 15. The
  // caller must pass a hex digit.
  return (c | 0x20) - 'a' + 10;
}

// Each returns the length of its token form at the start of s (0: none).
std::size_t DecimalLength(std::string_view s) {
  std::size_t i = 0;
  // A number starting with a point needs a digit after it and takes no exponent: of ".5e3" only
  // ".5" is matched.
  if (!s.empty() && s[0] == '.') {
    if (s.size() < 2 || !IsDigit(s[1])) return 0;
    i = 1;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i;
  }
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == 0) return 0;
  // The point belongs to the number only if a digit follows. In "1." the match ends after "1", and
  // the lone point is then a syntax error in Tokenize.
  if (i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1])) {
    i += 2;
    while (i < s.size() && IsDigit(s[i])) ++i;
  }
  // The exponent is taken only when it has at least one digit; for "2e+" the length stays at 1.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

std::size_t OctalLength(std::string_view s) {
  // Needs a leading 0 followed by an octal digit, so a plain "0" is decimal. In "018" this matches
  // only "01" and loses to the longer decimal match, which reads 18.
  if (s.size() < 2 || s[0] != '0' || s[1] < '0' || s[1] > '7') return 0;
  std::size_t i = 1;
  while (i < s.size() && s[i] >= '0' && s[i] <= '7') ++i;
  return i;
}

// Digits and commas ending in b or B; the length includes that letter. Without the letter there is
// no match, and the digits are left to the other forms.
std::size_t BinaryLength(std::string_view s) {
  if (s.empty() || (s[0] != '0' && s[0] != '1')) return 0;
  std::size_t i = 1;
  while (i < s.size() && (s[i] == '0' || s[i] == '1' || s[i] == ',')) ++i;
  // The run may hold a later "b" only at its very end; a shorter run that ends
  // in "b" cannot exist, since "b" is not part of the run.
  if (i < s.size() && (s[i] == 'b' || s[i] == 'B')) return i + 1;
  return 0;
}

// Two spellings: 0x in front, or h behind. A run such as "FFh" is also a valid name of the same
// length; Tokenize prefers the number.
std::size_t HexLength(std::string_view s) {
  if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && IsHexDigit(s[2])) {
    std::size_t i = 2;
    while (i < s.size() && IsHexDigit(s[i])) ++i;
    return i;
  }
  std::size_t i = 0;
  while (i < s.size() && IsHexDigit(s[i])) ++i;
  // Hex digits include "b" but not "h", so the longest run is the only candidate.
  if (i > 0 && i < s.size() && (s[i] == 'h' || s[i] == 'H')) return i + 1;
  return 0;
}

std::size_t NameLength(std::string_view s) {
  if (s.empty() || !IsLetter(s[0])) return 0;
  std::size_t i = 1;
  while (i < s.size() && (IsLetter(s[i]) || IsDigit(s[i]) || s[i] == '_')) ++i;
  return i;
}

// Reads the literal as a fraction where it can: "1.08" gives digits 108 and power -2, so 108/100,
// reduced to 27/25. Long or extreme literals go through strtod.
CalcNumber DecimalValue(std::string_view t) {
  // Mantissa digits, the digits after the point and the exponent.
  std::string digits;
  long long fractionDigits = 0;
  bool afterPoint = false;
  std::size_t i = 0;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      afterPoint = true;
      continue;
    }
    digits += t[i];
    if (afterPoint) ++fractionDigits;
  }
  long long exponent = 0;
  bool exponentHuge = false;
  if (i < t.size()) {
    std::size_t j = i + 1;
    bool negative = false;
    // The index steps over either sign, and the flag is set only for a minus. The token form
    // guarantees a digit after it.
    if (t[j] == '+' || t[j] == '-') negative = t[j++] == '-';
    for (; j < t.size(); ++j) {
      exponent = exponent * 10 + (t[j] - '0');
      // Capped at each digit, so an exponent of any length cannot overflow the counter. The flag
      // sends the literal to strtod.
      if (exponent > 100000) exponentHuge = true, exponent = 100000;
    }
    if (negative) exponent = -exponent;
  }
  // Leading zeros carry nothing.
  const std::size_t first = digits.find_first_not_of('0');
  // Tested before the exponent is looked at, so 0e999999 is an exact zero.
  if (first == std::string::npos) return CalcNumber::Whole(0);
  const std::string significant = digits.substr(first);
  const long long power = exponent - fractionDigits;
  // Thirty digits stay below 10^30, under 2^100, and the power of ten is at most 10^29, so neither
  // loop below can wrap. Their product can still exceed the limit, which Mul checks.
  if (!exponentHuge && significant.size() <= 30 && power > -30 && power < 30) {
    i128 m = 0;
    for (char c : significant) m = m * 10 + (c - '0');
    i128 p = 1;
    for (long long k = 0; k < (power < 0 ? -power : power); ++k) p *= 10;
    if (power < 0) return CalcNumber::Fraction(m, p);
    if (auto r = Mul(m, p)) return CalcNumber::Fraction(*r, 1);
  }
  return CalcNumber::Inexact(std::strtod(std::string(t).c_str(), nullptr));
}

CalcNumber OctalValue(std::string_view t) {
  // At most 22 octal digits fit 64 bits; longer runs go through double.
  i128 v = 0;
  // The value is built in both forms at once. When v leaves the range of Fits it stops growing, so
  // it cannot wrap and the test at the end still fails, which selects d.
  double d = 0;
  for (char c : t) {
    if (Fits(v)) v = v * 8 + (c - '0');
    d = d * 8 + (c - '0');
  }
  return Fits(v) ? CalcNumber::Fraction(v, 1) : CalcNumber::Inexact(d);
}

CalcNumber BinaryValue(std::string_view t) {
  i128 v = 0;
  double d = 0;
  // The last character is the b. Commas only group digits: 1010,0101b is 165.
  for (char c : t.substr(0, t.size() - 1)) {
    if (c == ',') continue;
    if (Fits(v)) v = v * 2 + (c - '0');
    d = d * 2 + (c - '0');
  }
  return Fits(v) ? CalcNumber::Fraction(v, 1) : CalcNumber::Inexact(d);
}

// A 32-bit signed value: up to eight significant hex digits, FFFFFFFF is -1.
CalcNumber HexValueOf(std::string_view t) {
  std::string_view digits = t;
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    digits.remove_prefix(2);
  else
    digits.remove_suffix(1);
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  // Counted after leading zeros are removed, so 000000001h is accepted and nine significant digits
  // are not.
  if (digits.size() > 8) InputError();
  std::uint32_t v = 0;
  // Collected unsigned, so the top bit can be set without signed overflow; the cast to 32 signed
  // bits then gives 80000000h as -2147483648.
  for (char c : digits) v = v * 16 + static_cast<std::uint32_t>(HexValue(c));
  return CalcNumber::Whole(static_cast<std::int32_t>(v));
}

// A number's value is found only when the expression is computed, so that an
// out-of-range literal never hides a syntax error later in the text.
CalcNumber NumberValue(NumberForm form, std::string_view t) {
  switch (form) {
    case NumberForm::Octal: return OctalValue(t);
    case NumberForm::Binary: return BinaryValue(t);
    case NumberForm::Hex: return HexValueOf(t);
    case NumberForm::Decimal: break;
  }
  return DecimalValue(t);
}

constexpr std::size_t kMaxTokens = 4096;

// Takes the longest match at each position and skips spaces. The list ends with an End token,
// which Parser needs in order to stop.
std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::string_view rest = text.substr(pos);
    // Candidates in order of precedence at equal length.
    const std::size_t octal = OctalLength(rest), decimal = DecimalLength(rest),
                      binary = BinaryLength(rest), hex = HexLength(rest), name = NameLength(rest);
    std::size_t best = 0;
    int which = -1;
    // The first four entries must stay in the order of NumberForm, because the winning index is
    // cast to that enum; index 4 is the name.
    const std::size_t lengths[] = {octal, decimal, binary, hex, name};
    // Strictly greater, so the earlier form wins a tie: "012" matches octal and decimal with
    // length 3 and is read as octal, giving 10.
    for (int k = 0; k < 5; ++k)
      if (lengths[k] > best) best = lengths[k], which = k;
    Token token;
    if (which < 0) {
      const char c = text[pos];
      if (std::string_view("+-*/^(),").find(c) == std::string_view::npos) SyntaxError();
      token.kind = TokenKind::Sign;
      token.text = std::string(1, c);
      best = 1;
    } else {
      token.kind = which == 4 ? TokenKind::Name : TokenKind::Number;
      if (which < 4) token.form = static_cast<NumberForm>(which);
      token.text = std::string(rest.substr(0, best));
    }
    tokens.push_back(std::move(token));
    // Parsing and computing recurse once per level; a pasted text of thousands
    // of parentheses must not exhaust the stack.
    if (tokens.size() > kMaxTokens) InputError();
    pos += best;
  }
  tokens.push_back(Token{});
  return tokens;
}

// --- syntax tree ---------------------------------------------------------------------------------

struct Node {
  // Call has one child per argument, possibly none; Unary has one; Binary has two, left then
  // right.
  enum Kind { Number, Name, Call, Unary, Binary } kind = Number;
  NumberForm form = NumberForm::Decimal;
  std::string text;  // Number, Name, Call: as written
  char op = 0;       // Unary, Binary
  std::vector<std::unique_ptr<Node>> children;
};
using NodePtr = std::unique_ptr<Node>;

// Recursive descent with one method per level, loosest first: Expression, Term, PowerExpr, Signed,
// Primary. Each method leaves pos_ on the first token it did not use. The End token is never
// stepped over, so Peek stays inside the list.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  NodePtr Whole() {
    NodePtr e = Expression();
    // Tokens left after a complete expression are an error, as in "2 3" or "(1))".
    if (Peek().kind != TokenKind::End) SyntaxError();
    return e;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  bool IsSign(char c) const { return Peek().kind == TokenKind::Sign && Peek().text[0] == c; }
  void Expect(char c) {
    if (!IsSign(c)) SyntaxError();
    ++pos_;
  }
  static NodePtr MakeBinary(char op, NodePtr a, NodePtr b) {
    auto n = std::make_unique<Node>();
    n->kind = Node::Binary;
    n->op = op;
    n->children.push_back(std::move(a));
    n->children.push_back(std::move(b));
    return n;
  }

  // The loop groups from the left: 8-3-2 becomes (8-3)-2 = 3. Term does the same for * and /.
  NodePtr Expression() {
    NodePtr left = Term();
    while (IsSign('+') || IsSign('-')) {
      const char op = tokens_[pos_++].text[0];
      left = MakeBinary(op, std::move(left), Term());
    }
    return left;
  }

  NodePtr Term() {
    NodePtr left = PowerExpr();
    while (IsSign('*') || IsSign('/')) {
      const char op = tokens_[pos_++].text[0];
      left = MakeBinary(op, std::move(left), PowerExpr());
    }
    return left;
  }

  // Recursing on the right side groups from the right: 2^3^2 is 2^(3^2) = 512. The operands come
  // from Signed, so a sign binds tighter than the power: -2^2 is (-2)^2 = 4, and 2^-1 is allowed.
  NodePtr PowerExpr() {
    NodePtr base = Signed();
    if (IsSign('^')) {
      ++pos_;
      return MakeBinary('^', std::move(base), PowerExpr());
    }
    return base;
  }

  NodePtr Signed() {
    if (IsSign('+') || IsSign('-')) {
      auto n = std::make_unique<Node>();
      n->kind = Node::Unary;
      n->op = tokens_[pos_++].text[0];
      n->children.push_back(Signed());
      return n;
    }
    return Primary();
  }

  NodePtr Primary() {
    // The reference stays valid while pos_ moves, since the token list is not changed during
    // parsing.
    const Token& t = Peek();
    auto n = std::make_unique<Node>();
    switch (t.kind) {
      case TokenKind::Number:
        n->kind = Node::Number;
        n->form = t.form;
        n->text = t.text;
        ++pos_;
        return n;
      case TokenKind::Name:
        n->text = t.text;
        ++pos_;
        // A name without a parenthesis is a constant, one with it a call. Whether the name exists
        // is decided only in Evaluate, so an unknown name is an input error, not a syntax error.
        if (!IsSign('(')) {
          n->kind = Node::Name;
          return n;
        }
        ++pos_;
        n->kind = Node::Call;
        if (IsSign(')')) {
          ++pos_;
          return n;
        }
        n->children.push_back(Expression());
        while (IsSign(',')) {
          ++pos_;
          n->children.push_back(Expression());
        }
        Expect(')');
        return n;
      case TokenKind::Sign:
        // Parentheses leave no node of their own; the inner tree is returned. A comma is accepted
        // only between call arguments, so "(1,2)" fails at Expect.
        if (t.text[0] == '(') {
          ++pos_;
          NodePtr inner = Expression();
          Expect(')');
          return inner;
        }
        SyntaxError();
      case TokenKind::End:
        break;
    }
    SyntaxError();
  }

  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// --- evaluation ----------------------------------------------------------------------------------

std::string Upper(std::string_view s) {
  std::string u(s);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Both bounds are inclusive; a wrong argument count is an input error.
void Arguments(const std::vector<CalcNumber>& a, std::size_t least, std::size_t most) {
  if (a.size() < least || a.size() > most) InputError();
}

CalcNumber Real(double (*f)(double), const CalcNumber& x) { return CalcNumber::Inexact(f(x.ToDouble())); }

CalcNumber Logarithm(double (*f)(double), const CalcNumber& x) {
  // Zero is caught first to get its own message; the infinity from the logarithm would otherwise
  // be reported as an overflow. A negative argument gives NaN, which Inexact reports as invalid.
  if (x.IsZero()) Fail(CalcErrorKind::Arithmetic, kFloatZeroDivideText);
  return Real(f, x);
}

CalcNumber Sum(const std::vector<CalcNumber>& a) {
  CalcNumber s = CalcNumber::Whole(0);
  for (const CalcNumber& x : a) s = Add(s, x);
  return s;
}

// Function names are matched without regard to case. The arguments are already computed, so an
// error in one of them is reported before an unknown name or a wrong count. SUM is the one
// function here that accepts an empty list, giving 0.
CalcNumber Call(const std::string& written, const std::vector<CalcNumber>& a) {
  constexpr std::size_t kAny = static_cast<std::size_t>(-1);
  const std::string name = Upper(written);
  const auto count = CalcNumber::Whole(static_cast<std::int64_t>(a.size()));
  if (name == "SUM") return Sum(a);
  if (name == "AVERAGE") {
    Arguments(a, 1, kAny);
    return Divide(Sum(a), count);
  }
  if (name == "STDEV") {
    // Sample standard deviation as sqrt((n*Σx² - (Σx)²) / (n*(n-1))), which stays in fractions as
    // long as the inputs do. For 1, 2, 3 that is (3*14 - 36) / 6 = 1. Two values are required, or
    // the divisor would be 0.
    Arguments(a, 2, kAny);
    CalcNumber squares = CalcNumber::Whole(0);
    for (const CalcNumber& x : a) squares = Add(squares, Multiply(x, x));
    const CalcNumber sum = Sum(a);
    const CalcNumber top = Subtract(Multiply(count, squares), Multiply(sum, sum));
    const CalcNumber bottom = Multiply(count, Subtract(count, CalcNumber::Whole(1)));
    CalcNumber variance = Divide(top, bottom);
    // In floating point a spread of equal values can come out a hair below 0.
    if (!variance.Exact() && variance.IsNegative()) variance = CalcNumber::Whole(0);
    return SquareRoot(variance);
  }
  if (name == "MAX" || name == "MIN") {
    Arguments(a, 1, kAny);
    // The value Compare must return for x to replace the best so far; on a tie the earlier
    // argument stays.
    const int wanted = name == "MAX" ? 1 : -1;
    CalcNumber best = a[0];
    for (const CalcNumber& x : a)
      if (Compare(x, best) == wanted) best = x;
    return best;
  }
  // The lambdas select the double overload, as the std functions are overloaded and have no single
  // address.
  static const std::pair<const char*, double (*)(double)> kPlain[] = {
      {"SIN", [](double x) { return std::sin(x); }},   {"COS", [](double x) { return std::cos(x); }},
      {"TAN", [](double x) { return std::tan(x); }},   {"ATAN", [](double x) { return std::atan(x); }},
      {"EXP", [](double x) { return std::exp(x); }},   {"SINH", [](double x) { return std::sinh(x); }},
      {"COSH", [](double x) { return std::cosh(x); }}, {"TANH", [](double x) { return std::tanh(x); }},
  };
  for (const auto& [fname, f] : kPlain) {
    if (name == fname) {
      Arguments(a, 1, 1);
      return Real(f, a[0]);
    }
  }
  if (name == "ABS") {
    Arguments(a, 1, 1);
    return a[0].IsNegative() ? Negate(a[0]) : a[0];
  }
  if (name == "ASIN" || name == "ACOS") {
    Arguments(a, 1, 1);
    const double x = a[0].ToDouble();
    // Checked here so that a value outside -1..1 is an input error rather than the NaN error from
    // Inexact.
    if (x < -1.0 || x > 1.0) InputError();
    return CalcNumber::Inexact(name == "ASIN" ? std::asin(x) : std::acos(x));
  }
  if (name == "ATAN2") {
    Arguments(a, 2, 2);
    // The arguments are x, then y, the reverse of std::atan2: ATAN2(1, 2) is the angle of the
    // point x = 1, y = 2.
    return CalcNumber::Inexact(std::atan2(a[1].ToDouble(), a[0].ToDouble()));
  }
  if (name == "LOG") {
    Arguments(a, 1, 1);
    return Logarithm([](double x) { return std::log(x); }, a[0]);
  }
  if (name == "LOG10") {
    Arguments(a, 1, 1);
    return Logarithm([](double x) { return std::log10(x); }, a[0]);
  }
  if (name == "SQRT") {
    Arguments(a, 1, 1);
    return SquareRoot(a[0]);
  }
  InputError();
}

// Works from the leaves up, operands and arguments from left to right, so with several failing
// parts the leftmost one is reported.
CalcNumber Evaluate(const Node& n) {
  switch (n.kind) {
    case Node::Number:
      return NumberValue(n.form, n.text);
    case Node::Name:
      if (Upper(n.text) == "PI") return CalcNumber::Inexact(3.14159265358979323846);
      InputError();
    case Node::Call: {
      std::vector<CalcNumber> args;
      for (const auto& c : n.children) args.push_back(Evaluate(*c));
      return Call(n.text, args);
    }
    case Node::Unary: {
      CalcNumber v = Evaluate(*n.children[0]);
      return n.op == '-' ? Negate(v) : v;
    }
    case Node::Binary: {
      const CalcNumber a = Evaluate(*n.children[0]);
      const CalcNumber b = Evaluate(*n.children[1]);
      switch (n.op) {
        case '+': return Add(a, b);
        case '-': return Subtract(a, b);
        case '*': return Multiply(a, b);
        case '/': return Divide(a, b);
        // Parser builds only five binary operators, so the remaining one is ^.
        default: return Power(a, b);
      }
    }
  }
  SyntaxError();
}

}  // namespace

// Throws CalcError on failure. Empty text is a syntax error, which is why Calculate tests for a
// blank expression first.
CalcNumber EvaluateExpression(std::string_view text) {
  Parser parser(Tokenize(text));
  const NodePtr tree = parser.Whole();
  return Evaluate(*tree);
}

// --- Fixed4 --------------------------------------------------------------------------------------

namespace {

// Steps per unit in a Fixed4: 1.5 is held as 15000.
constexpr std::int64_t kScale = 10000;

std::optional<Fixed4> Narrow(i128 scaled) {
  if (scaled > INT64_MAX || scaled < INT64_MIN) return std::nullopt;
  return Fixed4{static_cast<std::int64_t>(scaled)};
}

// numerator / denominator × 10000, half away from zero; nullopt when it does
// not fit (denominator > 0).
std::optional<i128> ScaledQuotient(i128 num, i128 den) {
  // The sign is set aside and the division done on magnitudes, so rounding is symmetric. For 2/3
  // the four digits are 6666 with remainder 2; twice 2 is at least 3, so the result is 6667.
  const bool negative = num < 0;
  const u128 n = negative ? static_cast<u128>(-num) : static_cast<u128>(num);
  const u128 d = static_cast<u128>(den);
  const u128 whole = n / d;
  const u128 rest = n % d;
  // Also keeps whole * kScale below from wrapping.
  if (whole > static_cast<u128>(INT64_MAX)) return std::nullopt;
  // rest < d < 2^120, so rest*10000 can wrap; go digit by digit instead.
  u128 fraction = 0, r = rest;
  for (int k = 0; k < 4; ++k) {
    r *= 10;  // r < d < 2^120: no wrap
    fraction = fraction * 10 + r / d;
    r %= d;
  }
  // Adding the fraction before rounding lets a carry reach the whole part: 0.99995 gives 9999,
  // then 10000, which is 1.0000.
  u128 scaled = whole * kScale + fraction;
  if (r * 2 >= d) ++scaled;  // half away from zero
  const i128 s = static_cast<i128>(scaled);
  return negative ? -s : s;
}

}  // namespace

std::optional<Fixed4> ToFixed4(const CalcNumber& value) {
  if (value.Exact()) {
    auto s = ScaledQuotient(value.Numerator(), value.Denominator());
    if (!s) return std::nullopt;
    return Narrow(*s);
  }
  const double x = value.ToDouble();
  // Just inside the 64-bit range divided by 10000. The negated comparison would also reject NaN.
  if (!(std::fabs(x) < 922337203685477.0)) return std::nullopt;
  // The decimal expansion of the double, correctly rounded to four places.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", x);
  i128 scaled = 0;
  bool negative = false;
  // Reads the digits back as one integer and skips the decimal point: "-12.3457" becomes -123457.
  for (const char* p = buffer; *p; ++p) {
    if (*p == '-') negative = true;
    else if (IsDigit(*p)) scaled = scaled * 10 + (*p - '0');
  }
  return Narrow(negative ? -scaled : scaled);
}

std::string Fixed4Text(Fixed4 value) {
  const bool negative = value.scaled < 0;
  // Negated in 128 bits because the smallest 64-bit value has no positive counterpart in 64 bits.
  const u128 magnitude = negative ? static_cast<u128>(-static_cast<i128>(value.scaled))
                                  : static_cast<u128>(value.scaled);
  std::string text = std::to_string(static_cast<std::uint64_t>(magnitude / kScale));
  std::uint64_t fraction = static_cast<std::uint64_t>(magnitude % kScale);
  if (fraction != 0) {
    // Adding 10000 and dropping the leading 1 keeps inner zeros: for 1.05 the fraction 500 becomes
    // 10500, then "0500", then "05". A zero fraction never gets here, so some digit always
    // remains.
    std::string digits = std::to_string(fraction + kScale).substr(1);  // four digits
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

// --- rounding --------------------------------------------------------------------------------------

RoundingRule RoundingRuleOf(int value) {
  // Any value other than 2 and 3 means truncation.
  if (value == 2) return RoundingRule::RoundUp;
  if (value == 3) return RoundingRule::HalfUp;
  return RoundingRule::Truncate;
}

std::int64_t RoundFixed4(RoundingRule rule, Fixed4 value) {
  const std::int64_t whole = value.scaled / kScale;  // toward zero
  const std::int64_t fraction = value.scaled % kScale;  // the sign of the value
  switch (rule) {
    case RoundingRule::RoundUp:
      return fraction != 0 ? whole + 1 : whole;
    // A half goes towards positive infinity, also below zero: -1.5 has floor -2 and fraction 5000,
    // giving -1, while -1.5001 has fraction 4999 and gives -2.
    case RoundingRule::HalfUp: {
      // value + 0.5 rounded down: from the floor and a fraction in 0..kScale-1.
      const std::int64_t floor = fraction < 0 ? whole - 1 : whole;
      const std::int64_t up = fraction < 0 ? fraction + kScale : fraction;
      return up >= kScale / 2 ? floor + 1 : floor;
    }
    case RoundingRule::Truncate:
      break;
  }
  return whole;
}

// --- the calculator ------------------------------------------------------------------------------------

namespace {

// True for empty text as well; only the space character counts as blank.
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Evaluates into four decimals; the message on failure.
std::optional<Fixed4> Evaluated(std::string_view text, std::string& error) {
  // Either failure, a CalcError or a value outside the range of Fixed4, leaves a message in error
  // and returns nullopt, so the caller needs only one test.
  try {
    auto fixed = ToFixed4(EvaluateExpression(text));
    if (!fixed) error = kRangeErrorText;
    return fixed;
  } catch (const CalcError& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace

// On failure the function returns early with error set and result not assigned. The rounding rule
// is applied once, at the end, after the tax.
Calculation Calculate(std::string_view expression, std::string_view tax, RoundingRule rule) {
  Calculation out;
  Fixed4 a;
  if (!Blank(expression)) {
    auto v = Evaluated(expression, out.error);
    if (!v) return out;
    a = *v;
  }
  if (!tax.empty()) {
    const char first = tax[0];
    // Two kinds of tax text: an operation such as "*1.08", or a bare percentage such as "8". Text
    // holding other characters is passed over and leaves the amount as it is.
    const bool operation = first == '*' || first == '/';
    const std::string_view tested = operation ? tax.substr(1) : tax;
    if (tested.find_first_not_of("0123456789.") == std::string_view::npos) {
      if (operation) {
        // The amount is written out as text and the operation appended, so 100 with "*1.08"
        // evaluates "100*1.08". A negative amount keeps its sign, since a sign binds tighter than
        // the operator. A lone "*" comes back as a syntax error.
        auto v = Evaluated(Fixed4Text(a) + std::string(tax), out.error);
        if (!v) return out;
        a = *v;
      } else if (tax.find('.') != std::string_view::npos) {
        // "1.05" would be 105 %; ".05" would be glued onto the amount as its fraction.
        out.error = kTaxPointErrorText;
        return out;
      } else if (tax.size() > 2) {
        out.error = kTaxLengthErrorText;
        return out;
      } else {
        // At most two digits are left here, so the rate is 0..99 and the conversion cannot fail.
        const std::int64_t rate = std::stoll(std::string(tax));
        const i128 factor = kScale + rate * 100;  // 1 + rate / 100, in four decimals
        // Both factors carry a scale of 10000, hence the divisor of 10000 squared. For 100 at 5 %
        // this is 1000000 * 10500 / 10^8 = 105, returned as 1050000. The product needs 128 bits
        // for large amounts.
        auto s = ScaledQuotient(static_cast<i128>(a.scaled) * factor, static_cast<i128>(kScale) * kScale);
        auto fixed = s ? Narrow(*s) : std::nullopt;
        if (!fixed) {
          out.error = kRangeErrorText;
          return out;
        }
        a = *fixed;
      }
    }
  }
  const std::int64_t result = RoundFixed4(rule, a);
  // The limit is symmetric and applies to the rounded result, not to the amounts before it.
  if (result > kMaxCalculatorResult || result < -kMaxCalculatorResult) {
    out.error = kRangeErrorText;
    return out;
  }
  out.result = result;
  return out;
}

}  // namespace sf
