// The calculator's expression language, tax text and rounding.
#include "tools/calculator.h"

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/text.h"

namespace sf {
namespace {

// The name becomes the end of the test's own name through the lambda at the foot of the table.
// GoogleTest wants these names unique within the suite and made of letters, digits and
// underscores, so a new row needs a fresh name of that form.
struct ValueCase {
  const char* name;
  const char* text;
  double value;
};

// GoogleTest prints a parameter through this operator; without it a failing row would be shown as
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.name; }

class ExpressionValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ExpressionValue, Computes) {
  const ValueCase& c = GetParam();
  const double got = EvaluateExpression(c.text).ToDouble();
  // The tolerance is relative for values beyond 1 and absolute below: 1700 may be off by 1.7e-9, 0
  // and 0.5 by 1e-12. An absolute limit alone would be too strict for large values, a relative one
  // would demand an exact 0.
  EXPECT_NEAR(got, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
}

// The expected angles are worked out from this constant and not from the calculator's own PI, so a
// wrong PI in the language cannot agree with itself.
constexpr double kPi = 3.14159265358979323846;

// Where several number forms fit, the longest match wins: in "0178" the octal run 017 would leave
// the 8 over, so the text is decimal 178, and "1e5h" is hex 1E5 = 256 + 224 + 5 = 485, not 1e5
// followed by a name. Commas inside a binary number are dropped, so SUM(1,01b) has the single
// argument 101b = 5. Signs bind before the power, hence -2^2 = (-2)^2 = 4. STDEV divides by n - 1:
// the mean is 5, the squared deviations add up to 32, and 32/7 is the variance. ATAN2 takes x
// first, so (0,1) points straight up.
INSTANTIATE_TEST_SUITE_P(
    Language, ExpressionValue,
    ::testing::Values(
        // precedence and associativity
        ValueCase{"ProductBeforeSum", "1+2*3", 7}, ValueCase{"ParenthesesAndPower", "(1+2)*3^2", 27},
        ValueCase{"PowerIsRightAssociative", "2^3^2", 512}, ValueCase{"MinusIsLeftAssociative", "10-4-3", 3},
        ValueCase{"DivisionIsLeftAssociative", "64/4/2", 8},
        ValueCase{"UnaryMinusBindsTighterThanPower", "-2^2", 4}, ValueCase{"MinusThreeSquared", "-3^2", 9},
        ValueCase{"NegativeExponent", "2^-1", 0.5}, ValueCase{"SignAfterOperator", "2*-3", -6},
        ValueCase{"RepeatedSigns", "--3", 3}, ValueCase{"UnaryPlus", "+5", 5},
        ValueCase{"SpacesSeparate", " 1 +  2 ", 3}, ValueCase{"NestedParentheses", "((2))", 2},
        ValueCase{"PowerOfNegativeBaseWholeExponent", "(-2)^3", -8}, ValueCase{"ZeroToTheZero", "0^0", 1},
        ValueCase{"ZeroToAPositivePower", "0^2.5", 0}, ValueCase{"FractionalPower", "4^0.5", 2},
        // number forms and the longest match
        ValueCase{"Octal", "017", 15}, ValueCase{"OctalRunEndsAtANine", "019", 19},
        ValueCase{"LongerDecimalBeatsOctal", "0178", 178}, ValueCase{"Binary", "101b", 5},
        ValueCase{"BinaryWithCommas", "1,01b", 5}, ValueCase{"HexWithH", "FFh", 255},
        ValueCase{"HexWithPrefix", "0x1F", 31}, ValueCase{"HexBeginningWithALetter", "ABCh", 2748},
        ValueCase{"HexIsSigned32Bit", "FFFFFFFFh", -1}, ValueCase{"HexBeatsDecimalExponent", "1e5h", 485},
        ValueCase{"HexBeatsOctal", "017h", 23}, ValueCase{"HexLooksLikeAName", "Eh", 14},
        ValueCase{"Exponent", "1e3", 1000}, ValueCase{"SignedExponent", "2.5E-2", 0.025},
        ValueCase{"PlusExponent", "1.5e+1", 15}, ValueCase{"LeadingPoint", ".5", 0.5},
        ValueCase{"DecimalExponentBeatsOctal", "017e2", 1700},
        // a binary number swallows the comma of an argument list
        ValueCase{"BinaryInsideArguments", "SUM(1,01b)", 5},
        // named values and functions, any letter case
        ValueCase{"PiLowerCase", "pi", kPi}, ValueCase{"PiMixedCase", "Pi*2", 2 * kPi},
        ValueCase{"SumOfNothing", "SUM()", 0}, ValueCase{"Sum", "sum(1,2,3)", 6},
        ValueCase{"Average", "AVERAGE(1,2)", 1.5},
        ValueCase{"SampleStandardDeviation", "STDEV(2,4,4,4,5,5,7,9)", std::sqrt(32.0 / 7.0)},
        ValueCase{"Max", "MAX(3,-1,7)", 7}, ValueCase{"Min", "MIN(3,-1,7)", -1},
        ValueCase{"Abs", "ABS(-4)", 4}, ValueCase{"ExactSquareRoot", "SQRT(16/9)", 4.0 / 3.0},
        ValueCase{"SquareRoot", "SQRT(2)", std::sqrt(2.0)}, ValueCase{"Sine", "SIN(PI/2)", 1},
        ValueCase{"Cosine", "COS(0)", 1}, ValueCase{"Tangent", "TAN(PI/4)", 1},
        ValueCase{"ArcSine", "ASIN(1)", kPi / 2}, ValueCase{"ArcCosine", "ACOS(-1)", kPi},
        ValueCase{"ArcTangent", "ATAN(1)", kPi / 4},
        ValueCase{"ArcTangentXThenY", "ATAN2(0,1)", kPi / 2}, ValueCase{"ArcTangentOnXAxis", "ATAN2(1,0)", 0},
        ValueCase{"Exp", "EXP(1)", std::exp(1.0)}, ValueCase{"Log", "LOG(EXP(2))", 2},
        ValueCase{"Log10", "LOG10(1000)", 3}, ValueCase{"Sinh", "SINH(1)", std::sinh(1.0)},
        ValueCase{"Cosh", "COSH(0)", 1}, ValueCase{"Tanh", "TANH(0)", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Kind and message are checked separately, because several arithmetic errors share one kind and
// differ only in their text.
struct ErrorCase {
  const char* name;
  const char* text;
  CalcErrorKind kind;
  std::string_view message;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.name; }

class ExpressionError : public ::testing::TestWithParam<ErrorCase> {};

// Passes only when a CalcError arrives with the right kind and text. FAIL() returns from the test
// once a value has come back, and an exception of another type is not caught here, so GoogleTest
// reports it as a failure.
TEST_P(ExpressionError, Raises) {
  const ErrorCase& c = GetParam();
  try {
    // The conversion to double stands inside the try on purpose: the error may come from the
    // evaluation or from the conversion, and both count for the row.
    const double v = EvaluateExpression(c.text).ToDouble();
    FAIL() << c.text << " gave " << v;
  } catch (const CalcError& e) {
    EXPECT_EQ(e.Kind(), c.kind) << c.text;
    EXPECT_EQ(std::string(e.what()), c.message) << c.text;
  }
}

constexpr auto kSyntax = CalcErrorKind::Syntax;
constexpr auto kInput = CalcErrorKind::Input;
// Used for the rows whose message depends on the case: zero divide, invalid operation or overflow.
// The syntax and input rows have one text each.
constexpr auto kFloat = CalcErrorKind::Arithmetic;

// Syntax errors come before all others: "1/0+", "FOO(1" and "100000000h+" each hold a second
// mistake and still report syntax, so the text has to be parsed to its end before a value error
// may be raised. Dividing by zero is an input error, while LOG(0) is an arithmetic one. "ABChx" is
// read as one unknown name, since it is longer than the hex number ABCh. 100000000h is 2^32, the
// first value that needs more than 32 bits. (-8)^(1/3) is refused although -2 is a real cube root,
// because the exponent is not whole.
INSTANTIATE_TEST_SUITE_P(
    Language, ExpressionError,
    ::testing::Values(
        ErrorCase{"EndsInAnOperator", "1+", kSyntax, kSyntaxErrorText},
        ErrorCase{"Empty", "", kSyntax, kSyntaxErrorText},
        ErrorCase{"UnclosedParenthesis", "(1", kSyntax, kSyntaxErrorText},
        ErrorCase{"StrayClosingParenthesis", "1)", kSyntax, kSyntaxErrorText},
        ErrorCase{"NoImplicitProduct", "2(3)", kSyntax, kSyntaxErrorText},
        ErrorCase{"TwoNumbers", "1 2", kSyntax, kSyntaxErrorText},
        ErrorCase{"PointWithoutFraction", "1.", kSyntax, kSyntaxErrorText},
        ErrorCase{"PointFormHasNoExponent", ".5e3", kSyntax, kSyntaxErrorText},
        ErrorCase{"Percent", "5%", kSyntax, kSyntaxErrorText},
        ErrorCase{"Tab", "1\t+1", kSyntax, kSyntaxErrorText},
        ErrorCase{"FullWidthDigit", "１", kSyntax, kSyntaxErrorText},
        ErrorCase{"CommaOutsideACall", "1,0", kSyntax, kSyntaxErrorText},
        ErrorCase{"EmptyArgument", "SUM(1,)", kSyntax, kSyntaxErrorText},
        ErrorCase{"SyntaxBeforeUnknownFunction", "FOO(1", kSyntax, kSyntaxErrorText},
        ErrorCase{"SyntaxBeforeDivisionByZero", "1/0+", kSyntax, kSyntaxErrorText},
        ErrorCase{"SyntaxBeforeHugeHex", "100000000h+", kSyntax, kSyntaxErrorText},
        ErrorCase{"DivisionByZero", "1/0", kInput, kInputErrorText},
        ErrorCase{"DivisionByComputedZero", "1/(2-2)", kInput, kInputErrorText},
        ErrorCase{"RootOfNegative", "SQRT(-1)", kInput, kInputErrorText},
        ErrorCase{"ArcSineOutOfRange", "ASIN(2)", kInput, kInputErrorText},
        ErrorCase{"ArcCosineOutOfRange", "ACOS(-1.5)", kInput, kInputErrorText},
        ErrorCase{"UnknownName", "FOO", kInput, kInputErrorText},
        ErrorCase{"LongerNameBeatsHex", "ABChx", kInput, kInputErrorText},
        ErrorCase{"UnknownFunction", "FOO(1)", kInput, kInputErrorText},
        ErrorCase{"PiIsNoFunction", "PI()", kInput, kInputErrorText},
        ErrorCase{"FunctionNameAlone", "SUM", kInput, kInputErrorText},
        ErrorCase{"TooManyArguments", "ABS(1,2)", kInput, kInputErrorText},
        ErrorCase{"AverageOfNothing", "AVERAGE()", kInput, kInputErrorText},
        ErrorCase{"DeviationOfOne", "STDEV(1)", kInput, kInputErrorText},
        ErrorCase{"ArcTangent2NeedsTwo", "ATAN2(1)", kInput, kInputErrorText},
        ErrorCase{"ZeroToANegativePower", "0^-1", kInput, kInputErrorText},
        ErrorCase{"NegativeBaseFractionalExponent", "(-8)^(1/3)", kInput, kInputErrorText},
        ErrorCase{"HexBeyond32Bits", "100000000h", kInput, kInputErrorText},
        ErrorCase{"LogOfZero", "LOG(0)", kFloat, kFloatZeroDivideText},
        ErrorCase{"LogOfNegative", "LOG(-1)", kFloat, kFloatInvalidText},
        ErrorCase{"ExpOverflow", "EXP(1000)", kFloat, kFloatOverflowText},
        ErrorCase{"PowerOverflow", "10^400", kFloat, kFloatOverflowText},
        ErrorCase{"LiteralOverflow", "1e400", kFloat, kFloatOverflowText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpressionLength, LongTextsAreComputedAndHugeOnesRefused) {
  std::string sum = "1";
  // Starts at 1 because the string already holds the first "1": 1999 additions make 2000 terms.
  for (int i = 1; i < 2000; ++i) sum += "+1";
  EXPECT_EQ(EvaluateExpression(sum).ToDouble(), 2000);
  // 1000 levels of nesting must still be computed, so a limit on depth or length has to lie above
  // these 2001 tokens.
  const std::string deep = std::string(1000, '(') + "7" + std::string(1000, ')');
  EXPECT_EQ(EvaluateExpression(deep).ToDouble(), 7);
  const std::string huge = std::string(50000, '(') + "7" + std::string(50000, ')');
  try {
    // The value is thrown away; only the refusal matters. The text is well formed, so the error
    // has to be of the Input kind and not Syntax, and it must come as a CalcError instead of
    // exhausting the stack.
    EvaluateExpression(huge);
    FAIL() << "a text of 100001 tokens was computed";
  } catch (const CalcError& e) {
    EXPECT_EQ(e.Kind(), CalcErrorKind::Input);
  }
}

// Decimal fractions stay exact through + - * / and whole powers.
TEST(CalculatorExactness, DecimalFractionsDoNotDrift) {
  // The second column is the value cut to four decimals, with halves going away from zero: 0.00005
  // becomes 0.0001 and -0.00005 becomes -0.0001. "1/3*3" gives 1 only if the third is kept as a
  // fraction; a decimal 0.3333 would come back as 0.9999.
  struct {
    const char* text;
    const char* fixed;
  } cases[] = {
      {"1000*1.08", "1080"}, {"225*1.08", "243"},  {"0.1+0.2", "0.3"},  {"1/3*3", "1"},
      {"1000/1.08*1.08", "1000"}, {"1234*0.08", "98.72"}, {"2/3", "0.6667"}, {"-2/3", "-0.6667"},
      {"0.00005", "0.0001"},  {"-0.00005", "-0.0001"}, {"1.1^2", "1.21"},  {"PI", "3.1416"},
      {"-0.5", "-0.5"},       {"0", "0"},
  };
  for (const auto& c : cases) {
    const CalcNumber v = EvaluateExpression(c.text);
    const auto fixed = ToFixed4(v);
    // An assertion that ends the test, because the next line dereferences the value; an empty one
    // must not get that far.
    ASSERT_TRUE(fixed) << c.text;
    EXPECT_EQ(Fixed4Text(*fixed), c.fixed) << c.text;
  }
  // A whole power, a product or a quotient of decimals stays exact, but an irrational root cannot,
  // and Exact() has to tell the two apart.
  EXPECT_TRUE(EvaluateExpression("1000*1.08").Exact());
  EXPECT_FALSE(EvaluateExpression("SQRT(2)").Exact());
}

TEST(CalculatorExactness, Fixed4HoldsTheCurrencyRange) {
  // Fixed4 counts ten-thousandths in 64 bits, so its largest value is 9223372036854775807 / 10000
  // = 922337203685477.5807. The whole number ending in 477 fits and the next one does not; out of
  // range gives an empty result, not an exception.
  EXPECT_TRUE(ToFixed4(EvaluateExpression("922337203685477")));
  EXPECT_FALSE(ToFixed4(EvaluateExpression("922337203685478")));
  EXPECT_FALSE(ToFixed4(EvaluateExpression("2^200")));
  EXPECT_FALSE(ToFixed4(EvaluateExpression("-1e300")));
}

// The rules are the foundation's RoundAmount, computed without binary error.
TEST(CalculatorRounding, AgreesWithTheFoundation) {
  // The values lie on both sides of a half and of zero, with 0.0001 as the smallest step Fixed4
  // can hold. None has more than four decimals, so the conversion to Fixed4 loses nothing and both
  // functions round the same number.
  const char* values[] = {"1080",   "1080.2", "-1.2", "2.5",  "-2.5", "-2.6",   "-2.4", "-2",
                          "0.4999", "-0.5",   "98.72", "0",   "0.0001", "-0.0001"};
  for (int rule = 1; rule <= 3; ++rule) {
    for (const char* text : values) {
      const Fixed4 f = *ToFixed4(EvaluateExpression(text));
      EXPECT_EQ(RoundFixed4(RoundingRuleOf(rule), f), RoundAmount(rule, std::stod(text)))
          << "rule " << rule << " value " << text;
    }
  }
  // Rule numbers outside 1 to 3 fall back to truncation, so a damaged setting still gives a usable
  // rule.
  EXPECT_EQ(RoundingRuleOf(0), RoundingRule::Truncate);
  EXPECT_EQ(RoundingRuleOf(7), RoundingRule::Truncate);
}

struct CalcCase {
  const char* name;
  const char* expression;
  // Digits alone are a percentage to add: "8" turns 1000 into 1080. A text beginning with * or /
  // is applied to the whole amount, so "/1.08" turns 1000 into 925.92... Other texts such as "5%",
  // "-5" or "abc" leave the amount as it is.
  const char* tax;
  // results under rules 1, 2, 3; or the message (all rules)
  std::int64_t truncated, roundedUp, halfUp;
  // Left empty, the row expects a result. When it is set, the three numbers before it are not
  // compared and stand as zeros.
  std::string_view error = {};
};

std::ostream& operator<<(std::ostream& os, const CalcCase& c) { return os << c.name; }

class Calculator : public ::testing::TestWithParam<CalcCase> {};

TEST_P(Calculator, UnderEachRule) {
  const CalcCase& c = GetParam();
  // Rule 1 drops the fraction. Rule 2 goes one above the truncated value if there is a fraction,
  // so -2.6 gives -2 + 1 = -1. Rule 3 sends halves upwards: -2.5 gives -2 and -2.6 gives -3. Whole
  // numbers are left alone by all three.
  const std::int64_t expected[] = {c.truncated, c.roundedUp, c.halfUp};
  for (int rule = 1; rule <= 3; ++rule) {
    const Calculation got = Calculate(c.expression, c.tax, RoundingRuleOf(rule));
    if (c.error.empty()) {
      ASSERT_TRUE(got.result) << "rule " << rule << ": " << got.error;
      EXPECT_EQ(*got.result, expected[rule - 1]) << "rule " << rule;
      EXPECT_EQ(got.error, "");
    } else {
      // Result and error exclude each other: a failure leaves the result empty, and a success
      // leaves the error text empty.
      EXPECT_FALSE(got.result) << "rule " << rule;
      EXPECT_EQ(got.error, c.error) << "rule " << rule;
    }
  }
}

// The amount is brought to four decimals before the rule applies, so 1080.00004 is whole and does
// not round up to 1081. A result may have thirteen digits at most. The expression must also fit
// Fixed4 before the tax text is used: 1e15 with "/1000" would end at 1e12, well within thirteen
// digits, but is already out of range. An error in the expression is reported before the tax text
// counts.
INSTANTIATE_TEST_SUITE_P(
    TaxAndRounding, Calculator,
    ::testing::Values(
        CalcCase{"EightPercentOnAWholeAmount", "1000", "8", 1080, 1080, 1080},
        CalcCase{"TenPercent", "1000", "10", 1100, 1100, 1100},
        CalcCase{"RateWithLeadingZero", "1000", "08", 1080, 1080, 1080},
        CalcCase{"ZeroRate", "1000", "0", 1000, 1000, 1000},
        CalcCase{"TaxWithAFraction", "1234", "8", 1332, 1333, 1333},
        CalcCase{"ClassicBinaryDrift", "225", "8", 243, 243, 243},
        CalcCase{"ExpressionFraction", "1234*0.08", "", 98, 99, 99},
        CalcCase{"MultiplyingTaxText", "1000", "*1.05", 1050, 1050, 1050},
        CalcCase{"DividingTaxText", "1000", "/1.08", 925, 926, 926},
        CalcCase{"TaxTextAfterAFraction", "0.5", "*3", 1, 2, 2},
        CalcCase{"TaxTextAfterANegative", "-0.5", "*3", -1, 0, -1},
        CalcCase{"PercentSignIgnored", "1000", "5%", 1000, 1000, 1000},
        CalcCase{"MinusRateIgnored", "1000", "-5", 1000, 1000, 1000},
        CalcCase{"LettersIgnored", "1000", "abc", 1000, 1000, 1000},
        CalcCase{"EmptyExpressionIsZero", "", "", 0, 0, 0},
        CalcCase{"BlankExpressionIsZero", "   ", "8", 0, 0, 0},
        CalcCase{"HalfOfOne", "2^-1", "", 0, 1, 1},
        CalcCase{"NegativeHalf", "-2.5", "", -2, -1, -2},
        CalcCase{"NegativeBeyondHalf", "-2.6", "", -2, -1, -3},
        CalcCase{"NegativeBelowHalf", "100-102.4", "", -2, -1, -2},
        CalcCase{"NegativeWholeNumberStays", "-2", "", -2, -2, -2},
        CalcCase{"NegativeTax", "-1000", "8", -1080, -1080, -1080},
        CalcCase{"NegativeTaxWithAFraction", "-1234", "8", -1332, -1331, -1333},
        CalcCase{"WholeNumberIsNotRoundedUp", "1080", "", 1080, 1080, 1080},
        CalcCase{"SmallFractionRoundsUp", "1080.2", "", 1080, 1081, 1080},
        CalcCase{"FourDecimalsFirst", "1080.00004", "", 1080, 1080, 1080},
        CalcCase{"LargestResult", "9999999999999", "", 9999999999999, 9999999999999, 9999999999999},
        CalcCase{"RateWithAPoint", "1000", "1.05", 0, 0, 0, kTaxPointErrorText},
        CalcCase{"RateStartingWithAPoint", "1000", ".05", 0, 0, 0, kTaxPointErrorText},
        CalcCase{"ThreeDigitRate", "1000", "108", 0, 0, 0, kTaxLengthErrorText},
        CalcCase{"TaxTextWithoutANumber", "1000", "*", 0, 0, 0, kSyntaxErrorText},
        CalcCase{"TaxTextDividesByZero", "1000", "/0", 0, 0, 0, kInputErrorText},
        CalcCase{"BadExpressionBeforeTax", "1+", "8", 0, 0, 0, kSyntaxErrorText},
        CalcCase{"ExpressionInputError", "SQRT(-1)", "", 0, 0, 0, kInputErrorText},
        CalcCase{"TaxPushesPastThirteenDigits", "9999999999999", "8", 0, 0, 0, kRangeErrorText},
        CalcCase{"FourteenDigits", "10000000000000", "", 0, 0, 0, kRangeErrorText},
        CalcCase{"BeyondTheCurrencyType", "1e15", "/1000", 0, 0, 0, kRangeErrorText},
        CalcCase{"HugePower", "2^200", "", 0, 0, 0, kRangeErrorText},
        CalcCase{"NegativeBeyondRange", "-10000000000000", "", 0, 0, 0, kRangeErrorText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calculator, RoundingPastTheLimitIsAnError) {
  // The limit is tested on the rounded amount: 9999999999999.9 truncates to thirteen digits and
  // passes, but rounding it up gives 10000000000000, which has fourteen.
  EXPECT_EQ(*Calculate("9999999999999.9", "", RoundingRule::Truncate).result, 9999999999999);
  EXPECT_EQ(Calculate("9999999999999.9", "", RoundingRule::RoundUp).error, kRangeErrorText);
  EXPECT_EQ(Calculate("9999999999999.5", "", RoundingRule::HalfUp).error, kRangeErrorText);
}

TEST(Calculator, GeneralNumberText) {
  // The number in braces is the raw count of ten-thousandths: 10800000 / 10000 = 1080. Trailing
  // zeros and a bare point are not written.
  EXPECT_EQ(Fixed4Text(Fixed4{10800000}), "1080");
  EXPECT_EQ(Fixed4Text(Fixed4{987200}), "98.72");
  EXPECT_EQ(Fixed4Text(Fixed4{-5000}), "-0.5");
  EXPECT_EQ(Fixed4Text(Fixed4{1}), "0.0001");
  // The lowest 64-bit value has no positive counterpart, so the text cannot be made by simply
  // negating it as a signed number.
  EXPECT_EQ(Fixed4Text(Fixed4{INT64_MIN}), "-922337203685477.5808");
}

}  // namespace
}  // namespace sf
