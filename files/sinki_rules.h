#pragma once
// Creating a cash book from the new-cash-book dialog: the checks on the name the
// user typed, the confirmation text, and the creation itself. No toolkit here.
//
// A cash book is the folder dat/<name> of the program folder; the name is the
// folder's name, so a name that would leave dat/ (separators, "." and "..") or
// break the comma list of cash books (",") is refused before anything is made.

#include <array>
#include <string>
#include <string_view>

#include "storage/DbisamDb_K.h"

namespace sf {

// The dialog request texts of the modes ("新規作成" and "分割": files/book_files.h).
inline constexpr std::string_view kFirstCashBookMode = "初期";

// The dialog's words by mode: the name box's label ("分割後出納ファイル名" in
// mode "分割", else "出納ファイル名"), the three carry-over check boxes of mode
// "新規作成" (from the labels "hinmoku" and "kouza"), the opening announcement
// and what entering the name box says.
std::string SinkiLabelCaption(std::string_view mode);
std::array<std::string, 3> CarryOverCaptions();
std::string SinkiOpeningText(std::string_view mode, std::string_view firstCheckCaption);
std::string SinkiNameBoxText(std::string_view label, std::string_view text);

struct NameRefusal {
  std::string caption;
  std::string message;  // empty: the name may be used
  bool Refused() const { return !message.empty(); }
};

// In this order: empty or only blanks; a name the folder rules refuse; a cash
// book of that name already in dat/.
NameRefusal NewCashBookNameProblem(std::string_view name);

// "出納ファイル名 <name>を新規に作成しますか\n作成後は出納ファイル <name>に切替わります"
std::string NewCashBookQuestion(std::string_view name);

// Makes dat/<name>, opens it (tables, the cash account, the default items and
// the three "登録なし" groups), makes it the current cash book in the shared
// settings and in Haset.ini, and returns the open cash book; all of it under the
// data root's lock (DataRootLock), which a start takes before opening a cash
// book. Raises StorageError / FileError ("同じファイル名があります" when another
// program made dat/<name> since the check); the name must have passed
// NewCashBookNameProblem.
CashBookDb CreateFirstCashBook(const std::string& name);

}  // namespace sf
