#pragma once
// The rules of the one-line input dialog (TInputF): its modes, what each accepts
// and the texts it refuses with. No toolkit here; the window only asks.
//
// The opener chooses the mode by the dialog request text, hands the initial text
// (for the two date modes: the ledger's date number) in the dialog result text
// and, for item and group names, the label in the dialog prompt.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/dates.h"

namespace sf {

enum class InputMode {
  DayOffset,       // "日にち指定ジャンプ": a number of days from the passed date
  DateJump,        // "年月日指定ジャンプ": a typed date
  LabelName,       // "項目名": a label of the label definitions
  ItemName,        // "hinmoku"
  GroupName,       // "group"
  OpeningBalance,  // "期首金額設定": digits and minus signs
  Password,        // "password": the open cash book's start password
};

inline constexpr std::string_view kDayOffsetRequest = "日にち指定ジャンプ";
inline constexpr std::string_view kDateJumpRequest = "年月日指定ジャンプ";
inline constexpr std::string_view kLabelNameRequest = "項目名";
inline constexpr std::string_view kItemNameRequest = "hinmoku";
inline constexpr std::string_view kGroupNameRequest = "group";
inline constexpr std::string_view kOpeningBalanceRequest = "期首金額設定";
inline constexpr std::string_view kPasswordRequest = "password";

// nullopt for a request that names no mode.
std::optional<InputMode> InputModeOf(std::string_view request);

struct InputLayout {
  std::string caption;
  std::string label;
  int maxBytes = 0;        // Shift-JIS bytes; 0 no limit
  int editWidth = 250;     // pixels
  bool inputMethod = false;  // opened for names only
  bool digitsOnly = false;   // typed characters limited to "0123456789-"
  bool password = false;     // shown as "*", never spoken
  bool initialFromResult = false;  // the edit starts with the dialog result text
};

// prompt: the dialog prompt (the label of the item and group modes).
InputLayout LayoutOf(InputMode mode, std::string_view prompt);

// --- checks ---------------------------------------------------------------------

// The name rules of the three name modes: "" when the name may be registered,
// else the message (caption "確認").
std::string NameProblem(std::string_view name);

// The outcome of Enter in a date mode: a date number, or a message to show
// (caption kDateMessageCaption) with the dialog staying open.
struct DateAnswer {
  DateNumber date = 0;
  std::string message;  // empty when date is set
};
inline constexpr std::string_view kDateMessageCaption = "日付確認";
inline constexpr std::string_view kDateErrorMessage = "日付入力エラー";
inline constexpr std::string_view kDayOffsetMessage =
    "日数は数字で入力してください（前の日へはマイナスを先頭に付けます）";

// Digits and minus signs of the text read as a number of days (0 when none)
// added to the passed date (the date number text the opener handed over).
DateAnswer DayOffsetAnswer(std::string_view text, std::string_view passedDate);
// ParseTypedDate of the text.
DateAnswer DateJumpAnswer(std::string_view text, DateNumber today);

// The typed password with leading and trailing blanks (half-width and
// ideographic) removed equals the start password.
bool PasswordMatches(std::string_view typed, std::string_view startPassword);
inline constexpr std::string_view kPasswordMatchedResult = "パスワードが一致しました ";
inline constexpr std::string_view kPasswordWrongMessage = "パスワードが違います";

// True for the characters the opening-balance mode lets the user type.
bool IsBalanceCharacter(char32_t ch);

}  // namespace sf
