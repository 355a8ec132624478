/*
 * Decides how the one-line input dialog looks and what it accepts, without keeping any state.
 * InputModeOf turns the request text into a mode, LayoutOf turns the mode into captions and
 * limits, and the remaining functions judge what was typed. The date functions answer with either
 * a date or a message, using 0 as the sign that there is no date.
 */
#include "entry/input_rules.h"


#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "foundation/product.h"

namespace sf {

namespace {

constexpr char32_t kIdeographicSpace = U'\u3000';

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == kIdeographicSpace; }

std::string Captioned(std::string_view head) {
  return std::string(head) + " - " + std::string(kProductTitle);
}

// A day count further than this from the passed date leaves the calendar.
constexpr std::int64_t kMaxDayOffset = 3'000'000;

// Checks only the yyyymmdd range, not the calendar: 20241399 passes here.
bool IsWholeDate(DateNumber n) { return n >= 10000101 && n <= 99991231; }

}  // namespace

// Requests must match exactly; there is no trimming or prefix matching.
std::optional<InputMode> InputModeOf(std::string_view request) {
  if (request == kDayOffsetRequest) return InputMode::DayOffset;
  if (request == kDateJumpRequest) return InputMode::DateJump;
  if (request == kLabelNameRequest) return InputMode::LabelName;
  if (request == kItemNameRequest) return InputMode::ItemName;
  if (request == kGroupNameRequest) return InputMode::GroupName;
  if (request == kOpeningBalanceRequest) return InputMode::OpeningBalance;
  if (request == kPasswordRequest) return InputMode::Password;
  return std::nullopt;
}

// Fields a mode does not set keep the InputLayout defaults, such as no byte limit and a width of
// 250.
InputLayout LayoutOf(InputMode mode, std::string_view prompt) {
  InputLayout l;
  switch (mode) {
    case InputMode::DayOffset:
    case InputMode::DateJump: {
      // The date modes leave initialFromResult off, because their result text carries the ledger's
      // date and not something to edit.
      const std::string_view name = mode == InputMode::DayOffset ? kDayOffsetRequest : kDateJumpRequest;
      l.caption = Captioned(name);
      l.label = name;
      break;
    }
    case InputMode::LabelName:
      l.caption = Captioned("定義設定 " + std::string(kLabelNameRequest));
      l.label = kLabelNameRequest;
      // Eight bytes hold four full-width characters, as each takes two bytes in Shift-JIS.
      l.maxBytes = 8;
      l.inputMethod = true;
      l.initialFromResult = true;
      break;
    case InputMode::ItemName:
    case InputMode::GroupName:
      l.caption = Captioned(prompt);
      l.label = prompt;
      l.maxBytes = 16;
      l.inputMethod = true;
      l.initialFromResult = true;
      break;
    case InputMode::OpeningBalance:
      l.caption = Captioned(kOpeningBalanceRequest);
      l.label = kOpeningBalanceRequest;
      l.editWidth = 180;
      l.digitsOnly = true;
      l.initialFromResult = true;
      break;
    case InputMode::Password:
      l.caption = Captioned("パスワード");
      l.label = "パスワード";
      l.editWidth = 180;
      l.password = true;
      break;
  }
  return l;
}

std::string NameProblem(std::string_view name) {
  const std::u32string cps = ToCodePoints(name);
  // Starting from true makes an empty name fail the same test as one made of blanks.
  bool allBlank = true;
  for (char32_t c : cps) allBlank = allBlank && IsBlank(c);
  if (allBlank) return "空欄(何も入力していない状態)及び空白は登録できません";
  // Only the half-width comma is refused. It separates the entries in the move lists that the
  // settings classes build from names.
  if (name.find(',') != std::string_view::npos) return "半角のカンマを取り除いてください";
  return {};
}

DateAnswer DayOffsetAnswer(std::string_view text, std::string_view passedDate) {
  std::int64_t days = 0;
  try {
    days = DigitsToInteger(text);
  } catch (const ConversionError&) {
    return {0, std::string(kDayOffsetMessage)};
  }
  std::int64_t passed = 0;
  try {
    passed = DigitsToInteger(passedDate);
  } catch (const ConversionError&) {
    // An unreadable passed date becomes 0, which fails the range test below and ends in the date
    // error, not the day-count message.
    passed = 0;
  }
  // Stays 0 until a valid result is found. 20240228 with 2 days gives 20240301, as 2024 is a leap
  // year.
  DateNumber answer = 0;
  if (IsWholeDate(static_cast<DateNumber>(passed)) && passed <= 99991231 &&
      days >= -kMaxDayOffset && days <= kMaxDayOffset) {
    try {
      // The offset limit checked above also guarantees that the day count fits an int.
      answer = AddDays(static_cast<DateNumber>(passed), static_cast<int>(days));
    } catch (const ConversionError&) {
      answer = 0;  // the passed date is no real date
    }
    // A real date can still be pushed out of the four-digit years, for instance by adding a day to
    // 99991231.
    if (!IsWholeDate(answer)) answer = 0;
  }
  if (answer == 0) return {0, std::string(kDateErrorMessage)};
  return {answer, {}};
}

DateAnswer DateJumpAnswer(std::string_view text, DateNumber today) {
  const DateNumber d = ParseTypedDate(text, today);
  if (d == 0) return {0, std::string(kDateErrorMessage)};
  return {d, {}};
}

bool PasswordMatches(std::string_view typed, std::string_view startPassword) {
  std::u32string cps = ToCodePoints(typed);
  // b and e enclose the part to keep, so blanks inside the password still count in the comparison.
  size_t b = 0, e = cps.size();
  while (b < e && IsBlank(cps[b])) ++b;
  while (e > b && IsBlank(cps[e - 1])) --e;
  return FromCodePoints(std::u32string_view(cps).substr(b, e - b)) == startPassword;
}

// Judges one character at a time, so the position and number of minus signs are not checked here.
bool IsBalanceCharacter(char32_t ch) { return (ch >= U'0' && ch <= U'9') || ch == U'-'; }

}  // namespace sf
