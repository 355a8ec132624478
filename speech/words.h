#pragma once
// The shared words every window speaks with. The texts are exact: half-width
// katakana, full-width spaces and trailing half-width spaces change how the
// readers pronounce a word and where they pause, so never trim or "fix" them.

#include <string>
#include <string_view>

namespace sf {

inline constexpr std::string_view kEditEntryWord = "の　文字入力 ";      // focus enters a text field
inline constexpr std::string_view kPasswordEntryWord = "の　文字入力";    // ... a password field
inline constexpr std::string_view kListEntryWord = "の　選択 ";          // ... a combo box or list
inline constexpr std::string_view kButtonEntryWord = "の　確認";         // ... a button
inline constexpr std::string_view kCheckBoxEntryWord = "の　切り替え ";  // ... a check box
inline constexpr std::string_view kCheckedWord = "ﾁｪｯｸ ";
inline constexpr std::string_view kNotCheckedWord = "ﾁｪｯｸ ﾅｼ ";
inline constexpr std::string_view kBlankReaderWord = "くうらん ";  // blank cell, second reader active
inline constexpr std::string_view kBlankPlainWord = " 空欄 ";      // blank cell otherwise
inline constexpr std::string_view kAccessKeyWord = " アクセスキー ";
inline constexpr std::string_view kNoAccessKeyWord = " アクセスキー なし";
inline constexpr std::string_view kUpperEdgeWord = "ｳｴﾊｼ ";    // Up at the first data row
inline constexpr std::string_view kLowerEdgeWord = "ｼﾀﾊｼ ";    // Down at the last row
inline constexpr std::string_view kLeftEdgeWord = "ﾋﾀﾞﾘﾊｼ ";   // Left at the first column, Home
inline constexpr std::string_view kRightEdgeWord = "ﾐｷﾞﾊｼ ";   // Right at the last column, End
// Every grid's edge announcement begins with one of these (the edge sound cue
// is found by them).
inline constexpr std::string_view kEdgeWords[] = {kUpperEdgeWord, kLowerEdgeWord, kLeftEdgeWord, kRightEdgeWord};
inline constexpr std::string_view kLineStartWord = "行頭 ";
inline constexpr std::string_view kLineEndWord = "行末 ";
inline constexpr std::string_view kRangeClearWord = "範囲\u3000クリア ";  // Esc cleared a selection
// The edit commands (Ctrl+Z, X, C, V, A and the edit menus), said once done.
inline constexpr std::string_view kUndoWord = "元に戻す ";
inline constexpr std::string_view kCutWord = "切り取り";
inline constexpr std::string_view kCopyWord = "コピー";
inline constexpr std::string_view kPasteWord = "貼り付け";
inline constexpr std::string_view kSelectAllWord = "全て選択";
inline constexpr std::string_view kCheckMark = "●";  // the cell text of a marked row
// The carried-over label spoken in hiragana while the second reader is available.
inline constexpr std::string_view kCarriedOverReading = "くりこしざんだか ";

// "Where am I" (speech/where_am_i.h): the words around its parts.
inline constexpr std::string_view kWhereAmICashBookWord = "出納ファイル ";
inline constexpr std::string_view kWhereAmIRowWord = "行目 / ";
inline constexpr std::string_view kWhereAmIRowsWord = "行";
inline constexpr std::string_view kWhereAmINoRowsWord = "0行";  // "行なし" would be read くだりなし
inline constexpr std::string_view kWhereAmIColumnWord = "の列";
inline constexpr std::string_view kWhereAmITodayWord = "今日 ";
// Between two parts: a full-width space, the pause the readings use.
inline constexpr std::string_view kWhereAmIJoiner = "\u3000";
// The menu item every window with menus carries, naming the key.
inline constexpr std::string_view kWhereAmICaption = "現在位置(&W)        Ctrl+Shift+W";

// "ﾁｪｯｸ " for the cell text "●" or a true flag, "ﾁｪｯｸ ﾅｼ " otherwise.
std::string CheckWord(std::string_view cellText);
std::string CheckWord(bool checked);
// Keeps a string literal from choosing the bool overload.
inline std::string CheckWord(const char* cellText) { return CheckWord(std::string_view(cellText)); }
// The text itself when not empty; else the blank word for whether the second
// reader is active now.
std::string BlankWord(std::string_view cellText);
// " アクセスキー " + key + " ", or " アクセスキー なし" for no key.
std::string AccessKeyWord(std::string_view key);
// title + " " + value; empty when the value is empty (a row reading skips it).
std::string CellWord(std::string_view title, std::string_view value);

// What is announced when the focus enters a control.
std::string EditEntryText(std::string_view label, std::string_view text);
std::string PasswordEntryText(std::string_view label);  // nothing of the content
std::string ListEntryText(std::string_view label, std::string_view chosen);
// Buttons and check boxes are voiced only as VoicesControls() says (otherwise the
// screen reader voices them itself): empty then.
std::string ButtonEntryText(std::string_view caption);
std::string CheckBoxEntryText(std::string_view caption, bool checked);

}  // namespace sf
