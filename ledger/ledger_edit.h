#pragma once
// The ledger's edit commands without any widget: the entry clipboard, the
// questions and announcements of cut, copy, paste and delete, and their writes.
//
// Paste, delete and cut each write in one transaction: either every entry is
// inserted or deleted, or (on any error) none is and the error is raised as a
// StorageError. A cut changes the entry clipboard only when its deletion went
// through, so a failed cut leaves both the cash book and the clipboard as they
// were.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "ledger/ledger_query.h"
#include "storage/undo_journal.h"

namespace sf {

class CashBookDb;

// Copies of ledger rows taken by copy or cut, in ledger order. It lives as long
// as the ledger window and holds the entries of one cash book: once another
// cash book is open it counts as empty (its sides would name that book's
// items). It is not the system clipboard. A paste leaves it as it is, so the
// same entries can be pasted again.
class EntryClipboard {
 public:
  void Fill(std::vector<ItiranType> rows, std::string cashBook) {
    rows_ = std::move(rows);
    cashBook_ = std::move(cashBook);
  }
  void Clear() {
    rows_.clear();
    cashBook_.clear();
  }
  // The entries it holds for the cash book open now.
  int CountFor(const std::string& cashBook) const {
    return cashBook == cashBook_ ? static_cast<int>(rows_.size()) : 0;
  }
  int Count() const { return static_cast<int>(rows_.size()); }
  const std::vector<ItiranType>& Rows() const { return rows_; }

 private:
  std::vector<ItiranType> rows_;
  std::string cashBook_;
};

// --- Questions and announcements --------------------------------------------------

inline constexpr std::string_view kCutCaption = "切り取り確認";
inline constexpr std::string_view kDeleteCaption = "削除確認";
inline constexpr std::string_view kPasteCaption = "確認";
inline constexpr std::string_view kAddOnlyInDayView = "週間、月間、年間表示の時は追加が出来ません";
inline constexpr std::string_view kEditFailedCaption = "エラー";
// A paste, cut or delete the database refused: nothing was written.
std::string EditFailedMessage(std::string_view databaseMessage);
// 単語編集 when the desktop has no program to open the word file with.
std::string WordFileNotOpenedMessage(const std::string& file);

// "選択された 2件のデータを 切り取りますか"
std::string CutQuestion(int marks);
// The delete question: two lines, the second a warning that it cannot be undone.
std::string DeleteQuestion(int marks);
// Day view: "2件のデータを貼り付けますか".
std::string PasteQuestion(int count);
// Other views, with the date chosen from the period's list.
std::string PasteQuestion(int count, DateNumber date);
std::string CopiedText(int count);     // "2件のコピー"
std::string CutText(int count);        // "2件の 切り取り"
std::string DeletedPrefix(int count);  // "2件の　削除 ", read before the row under the cursor
std::string PastedPrefix(int count);   // "2件の　貼り付け ", likewise

// Undo (Ctrl+Z) and redo (Ctrl+Y) of the cash book's writes.
inline constexpr std::string_view kNothingToUndo = "元に戻す操作はありません";
inline constexpr std::string_view kNothingToRedo = "やり直す操作はありません";
// What a write was, in the labels of 定義設定: "3件の削除", "データ訂正",
// "入金品目設定", "口座グループ設定", "期首金額設定".
std::string WriteWords(const UndoStep& step);
std::string UndoneText(const UndoStep& step);  // "3件の削除を元に戻しました"
std::string RedoneText(const UndoStep& step);  // "3件の削除をやり直しました"

// --- Writes -------------------------------------------------------------------------

// Deletes the entries in one transaction. Returns how many were deleted (an id
// that is no longer there counts for nothing).
int DeleteEntries(CashBookDb& db, const std::vector<std::int32_t>& ids);

// Inserts a copy of each row in one transaction, in order: the same two sides
// (class, group and id of each), amount and description, dated `date`,
// registered and changed `today`. Returns the new entries' ids.
std::vector<std::int64_t> PasteEntries(CashBookDb& db, const std::vector<ItiranType>& rows,
                                       DateNumber date, DateNumber today);

// Cut: deletes the rows' entries in one transaction and, once that went
// through, puts the rows into the clipboard. Returns the number deleted.
int CutEntries(CashBookDb& db, EntryClipboard& clipboard, std::vector<ItiranType> rows,
               const std::string& cashBook);

}  // namespace sf
