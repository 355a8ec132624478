#pragma once
// The rules of the selection list dialog TSELECTF: which use a dialog request
// names, the lines, caption and opening announcement of each use, and what Enter
// on a line asks and answers. No toolkit here; the window only shows and asks.
//
// Uses (dialog request -> what the caller hands over in the dialog result text):
//   "単語リスト"            nothing; the lines come from tango.txt in the data root
//   "ソート"                an item move: the entries joined with ","; one of them
//                           holds "現在の位置" and marks where the item is now
//   "grouupsort" + class    a group move, handed over the same way
//   "データコピー"          a paste target: first and last date number, ","
// Answers (the dialog result text; empty: nothing chosen, or the item stays):
//   word list   the chosen line
//   item move   chosen index - current index, as text (negative: upwards)
//   group move  the chosen line's position counted from 1
//   paste       the chosen date as a date number text

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"

namespace sf {

enum class SelectUse { WordList, ItemMove, GroupMove, PasteDate };

inline constexpr std::string_view kWordListRequest = "単語リスト";
inline constexpr std::string_view kItemMoveRequest = "ソート";
inline constexpr std::string_view kGroupMoveRequest = "grouupsort";  // followed by the item class
inline constexpr std::string_view kPasteDateRequest = "データコピー";

inline constexpr std::string_view kWordFileName = "tango.txt";
inline constexpr std::string_view kCurrentPlaceWord = "現在の位置";
inline constexpr std::string_view kNoWordFileMessage = "単語ファイルがありません";
inline constexpr std::string_view kNoWordsMessage = "単語データがありません";
inline constexpr std::string_view kUnreadableWordFileMessage =
    "単語ファイルの文字を読み取れません。シフトJISかUTF-8で保存してください";
// A paste range longer than this is taken as garbled and offers no date (a year
// view holds at most 366 days).
inline constexpr int kMaxPasteDays = 3660;

// nullopt for a request that names no use.
std::optional<SelectUse> SelectUseOf(std::string_view request);

// The word list: one word or phrase a line; lines holding only blanks are left
// out (an empty word is no choice). problem: the message to show (caption "確認")
// when the file is missing, unreadable or holds no word; the words are then empty.
struct WordFile {
  std::vector<std::string> words;
  std::string problem;
};
WordFile ReadWordFile(const std::filesystem::path& file);
// The same for text already read (UTF-8).
std::vector<std::string> WordsOf(std::string_view text);

struct SelectList {
  SelectUse use = SelectUse::WordList;
  std::string caption;
  std::vector<std::string> lines;
  int selected = -1;          // the line chosen at opening; -1 when there is none
  int current = -1;           // the moves: index of the line marked "現在の位置"
  DateNumber firstDate = 0;   // paste: the date of the first line
  std::string announcement;   // the opening announcement
  std::string message;        // word list: shown before it (caption "確認")
};

// handed: the dialog result text as the caller left it; wordFile: tango.txt.
SelectList MakeSelectList(SelectUse use, std::string_view handed, const std::filesystem::path& wordFile);
// The word list from words already read (a caller that checked the file first
// does not read it twice).
SelectList MakeWordSelectList(WordFile words);

// Enter on a line. With a question the dialog asks it (caption "確認", Yes/No):
// Yes answers `result` (possibly empty: the item stays) and closes, No keeps the
// dialog open. Without a question it answers `result` at once.
struct SelectChoice {
  std::string question;
  std::string result;
};
// nullopt when the index names no line (nothing is selected).
std::optional<SelectChoice> ChoiceOf(const SelectList& list, int chosen);

}  // namespace sf
