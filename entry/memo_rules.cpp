/*
 * Moves the memo text of a date between MemoTable and its callers, and builds the title and
 * captions that go with it. Reading picks the row through MemoLookup and then turns its line
 * breaks into LF; saving turns them into CR LF, takes the title from that converted text and
 * updates or inserts the row within one journaled write. Text from a file takes a separate path
 * that touches no database.
 */
#include "entry/memo_rules.h"

#include "entry/text_files.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "storage/DbisamDb_K.h"
#include "storage/undo_journal.h"

namespace sf {

namespace {

std::string WithLineBreaks(std::string_view text, std::string_view lineBreak) {
  std::string out;
  // The extra sixteenth is room for LF growing into CR LF; a text with more breaks than that
  // merely reallocates.
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // Steps over the LF of a CR LF pair, so "a\r\nb" gives one break and not two; a lone CR
      // still gives one.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += lineBreak;
    } else if (c == '\n') {
      out += lineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string MemoTitle(std::string_view text) {
  const size_t end = text.find_first_of("\r\n");
  // Without a line break, end is npos and substr takes the whole text.
  return CutToBytes(text.substr(0, end), kMemoTitleBytes);
}

std::string MemoCaption(bool correcting, DateNumber date) {
  return std::string(correcting ? "訂正 " : "閲覧 ") + "メモ " + DateCaption(date, "年月日") + " " +
         WeekdayName(date) + "曜";
}

std::string MemoLookup(CashBookDb& db, DateNumber date, MemoColumn column) {
  const char* sql = column == MemoColumn::Title
                        ? "SELECT titol FROM MemoTable WHERE Hizuke=?1 ORDER BY id_No LIMIT 1"
                        : "SELECT MemoStr FROM MemoTable WHERE Hizuke=?1 ORDER BY id_No LIMIT 1";
  return db.QueryText(sql, {date}).value_or("");
}

std::string ReadMemoText(CashBookDb& db, DateNumber date) {
  return WithLineBreaks(MemoLookup(db, date, MemoColumn::Text), "\n");
}

std::string SaveMemo(CashBookDb& db, DateNumber date, std::string_view text) {
  const std::string stored = WithLineBreaks(text, "\r\n");
  const std::string title = MemoTitle(stored);
  JournaledWrite transaction(db, WriteKind::Memo);
  // Same order as in MemoLookup, so when a date has several rows the one rewritten is the one that
  // is read back.
  const auto id = db.QueryInt("SELECT id_No FROM MemoTable WHERE Hizuke=?1 ORDER BY id_No LIMIT 1", {date});
  if (id) {
    db.Exec("UPDATE MemoTable SET titol=?1, MemoStr=?2 WHERE id_No=?3", {title, stored, *id});
  } else {
    db.Exec("INSERT INTO MemoTable (Hizuke, titol, MemoStr) VALUES (?1, ?2, ?3)", {date, title, stored});
  }
  transaction.Commit();
  return title;
}

std::string MemoInsertText(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // When the size cannot be determined, the decision is left to ReadUserTextFile below.
  if (!ec && size > kMemoInsertMaxBytes) throw FileError(std::string(kMemoInsertTooLargeMessage));
  std::string text;
  try {
    text = ReadUserTextFile(file);
  } catch (const EncodingError&) {
    throw EncodingError("ファイル " + file.filename().string() +
                        " の文字を読み取れません。シフトJISかUTF-8のテキストファイルを選んでください");
  }
  std::string joined;
  // A flag, because joined is still empty after an empty first line: the lines "" and "a" must
  // give "\na".
  bool first = true;
  for (const std::string& line : SplitLines(text)) {
    if (!first) joined += '\n';
    joined += line;
    first = false;
  }
  return joined;
}

}  // namespace sf
