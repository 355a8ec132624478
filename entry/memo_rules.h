#pragma once
// The date memo: one free text per date in MemoTable (Hizuke, titol, MemoStr),
// its title (the first line, as the ledger's day view shows it) and the texts of
// the memo window TMemoF. No toolkit here.
//
// Line breaks: the window works with LF; MemoStr keeps CR LF, as every other
// writer of a cash book does. ReadMemoText and SaveMemo convert both ways.

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/dates.h"

namespace sf {

class CashBookDb;

// titol holds at most this many Shift-JIS bytes.
inline constexpr int kMemoTitleBytes = 128;
// A text file larger than this is not inserted into a memo.
inline constexpr std::uintmax_t kMemoInsertMaxBytes = 1024 * 1024;

inline constexpr std::string_view kMemoSaveQuestion = "メモを登録しますか";
inline constexpr std::string_view kMemoSaveCaption = "登録確認";
inline constexpr std::string_view kMemoDiscardQuestion = "編集中のメモを登録せずにデータ表に戻りますか";
inline constexpr std::string_view kMemoDiscardCaption = "破棄確認";
inline constexpr std::string_view kMemoInsertTooLargeMessage =
    "ファイルが大きすぎます。1MBまでのテキストファイルを選んでください";

// The first line of the text, cut to kMemoTitleBytes without splitting a
// character; empty for an empty text.
std::string MemoTitle(std::string_view text);

// "訂正 " or "閲覧 " + "メモ " + date "年月日" + " " + weekday + "曜".
std::string MemoCaption(bool correcting, DateNumber date);

enum class MemoColumn { Title, Text };
// That column of the date's memo row (the first one, should there be several);
// empty when the date has none.
std::string MemoLookup(CashBookDb& db, DateNumber date, MemoColumn column);
// MemoStr of the date with LF line breaks.
std::string ReadMemoText(CashBookDb& db, DateNumber date);
// Stores the text (LF or CR LF line breaks) as the date's memo: its row is
// updated, or made when the date has none; an emptied memo keeps its row with
// empty texts. Returns the title written. One transaction: on an error nothing
// is written and StorageError reaches the caller.
std::string SaveMemo(CashBookDb& db, DateNumber date, std::string_view text);

// The lines of a text file to insert into a memo, joined with LF. Raises
// FileError (missing, unreadable or larger than kMemoInsertMaxBytes) or
// EncodingError (neither CP932 nor UTF-8), with a message for the user.
std::string MemoInsertText(const std::filesystem::path& file);

}  // namespace sf
