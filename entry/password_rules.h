#pragma once
// The start password of a cash book: the KamokuName of its cash-book row
// (KamokuTable, Kamokuid 0), empty for none, at most 30 Shift-JIS bytes, kept
// without leading and trailing blanks. The settings window TPasswordF sets,
// changes and removes it; the start-up check compares what the user types with
// it (PasswordMatches in input_rules.h, which trims the same blanks).

#include <string>
#include <string_view>

namespace sf {

class CashBookDb;

inline constexpr int kMaxPasswordBytes = 30;

inline constexpr std::string_view kPasswordCaption = "起動パスワード";
inline constexpr std::string_view kNewPasswordLabel = "新規パスワード";
inline constexpr std::string_view kCurrentPasswordLabel = "更新パスワード";
inline constexpr std::string_view kRemoveButtonCaption = "パスワードの解除";
inline constexpr std::string_view kSetQuestion = "新規パスワードを設定しますか";
inline constexpr std::string_view kRemoveQuestion = "パスワードを解除しますか";
inline constexpr std::string_view kPasswordSetResult = "パスワード設定 ";
inline constexpr std::string_view kPasswordRemovedResult = "パスワード解除 ";
inline constexpr std::string_view kPasswordTooLongMessage =
    "パスワードは半角30文字（全角15文字）以内で入力してください";
inline constexpr std::string_view kPasswordBlankMessage = "空白だけのパスワードは設定できません";

// The text without leading and trailing blanks (half-width, tab, ideographic).
std::string TrimPassword(std::string_view typed);
// "" when the typed text (not empty: Enter on an empty edit does nothing) may
// become the new password, else the message to show (caption "確認").
std::string NewPasswordProblem(std::string_view typed);

// The password of the open cash book ("" for none or no cash-book row).
std::string CurrentStartPassword(CashBookDb& db);
// Writes the password (already trimmed; empty removes it) into the cash-book
// row, making the row when the cash book has none. StorageError on failure,
// with nothing written.
void WriteStartPassword(CashBookDb& db, std::string_view password);

}  // namespace sf
