/*
 * Builds the Japanese questions and announcements of the ledger's edit commands and carries out
 * their deletes, pastes and cuts on an open cash book. The text functions keep no state and only
 * join counts, dates and labels. Each write opens a JournaledWrite, changes the entries, sets the
 * count and then commits, so an exception on the way leaves before Commit is reached. A cut runs
 * the same deletion as a plain delete and fills the clipboard last.
 */
#include "ledger/ledger_edit.h"

#include "storage/DbisamDb_K.h"
#include "storage/entries.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

std::string CutQuestion(int marks) {
  return "選択された " + std::to_string(marks) + "件のデータを 切り取りますか";
}

std::string DeleteQuestion(int marks) {
  return "選択された " + std::to_string(marks) + "件のデータを 削除しますか\n" +
         "※削除されたデータは　元に戻せなくなります";
}

std::string PasteQuestion(int count) { return std::to_string(count) + "件のデータを貼り付けますか"; }

std::string PasteQuestion(int count, DateNumber date) {
  return std::to_string(count) + "件のデータを" + DateCaption(date, "年月日") + "に貼り付けますか";
}

std::string EditFailedMessage(std::string_view databaseMessage) {
  return "データを書き込めませんでした。出納帳は元のままです。\n" + std::string(databaseMessage);
}

std::string WordFileNotOpenedMessage(const std::string& file) {
  return "単語ファイルを開くプログラムを起動できません\n" + file;
}

std::string CopiedText(int count) { return std::to_string(count) + "件のコピー"; }
std::string CutText(int count) { return std::to_string(count) + "件の 切り取り"; }
std::string DeletedPrefix(int count) { return std::to_string(count) + "件の　削除 "; }
std::string PastedPrefix(int count) { return std::to_string(count) + "件の　貼り付け "; }

std::string WriteWords(const UndoStep& step) {
  const std::string k = Label("kouza"), h = Label("hinmoku"), g = Label("group");
  // The settings classes as the settings menu names them.
  const std::string items[] = {k, Label("kari") + h, Label("kasi") + h};
  // The range check keeps the array index valid for every kind of step, as this line runs even
  // when the kind has no settings class. Detail 1 picks the "kari" items; 3 or -1 falls back to
  // the accounts.
  const std::string& classWord = items[step.detail >= 0 && step.detail <= 2 ? step.detail : 0];
  const std::string counted = std::to_string(step.count) + "件の";
  switch (step.kind) {
    case WriteKind::Add: return "データ追加";
    case WriteKind::Correct: return "データ訂正";
    case WriteKind::Delete: return counted + "削除";
    case WriteKind::Cut: return counted + "切り取り";
    case WriteKind::Paste: return counted + "貼り付け";
    case WriteKind::Memo: return "メモの編集";
    case WriteKind::Items: return classWord + "設定";
    case WriteKind::Groups: return classWord + g + "設定";
    case WriteKind::OpeningBalances: return "期首金額設定";
    case WriteKind::StartPassword: return "起動パスワード設定";
    case WriteKind::Unknown: break;
  }
  // Reached by Unknown and by any kind value without a case above, so the undo and redo texts
  // always have a noun to build on.
  return "変更";
}

std::string UndoneText(const UndoStep& step) { return WriteWords(step) + "を元に戻しました"; }
std::string RedoneText(const UndoStep& step) { return WriteWords(step) + "をやり直しました"; }

int DeleteEntries(CashBookDb& db, const std::vector<std::int32_t>& ids) {
  JournaledWrite t(db, WriteKind::Delete);
  int deleted = 0;
  for (std::int32_t id : ids)
    if (DeleteEntry(db, id)) ++deleted;
  // Counts real deletions, not requests: for three ids of which one is already gone, the journal
  // and the caller both get 2.
  t.SetCount(deleted);
  t.Commit();
  return deleted;
}

std::vector<std::int64_t> PasteEntries(CashBookDb& db, const std::vector<ItiranType>& rows,
                                       DateNumber date, DateNumber today) {
  JournaledWrite t(db, WriteKind::Paste);
  t.SetCount(static_cast<int>(rows.size()));
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const ItiranType& row : rows) {
    // The row's entryId is left out because InsertEntry supplies a new id. A field not assigned
    // here keeps SiwakeRecord's default, so a new entry field must be added to this list to
    // survive a paste.
    SiwakeRecord r;
    r.date = date;
    r.kariBun = row.kariBun;
    r.kariSub = row.kariSub;
    r.kariId = row.kariId;
    r.kasiBun = row.kasiBun;
    r.kasiSub = row.kasiSub;
    r.kasiId = row.kasiId;
    r.amount = row.amount;
    r.description = row.description;
    r.registered = today;
    r.changed = today;
    ids.push_back(InsertEntry(db, r));
  }
  t.Commit();
  return ids;
}

int CutEntries(CashBookDb& db, EntryClipboard& clipboard, std::vector<ItiranType> rows,
               const std::string& cashBook) {
  std::vector<std::int32_t> ids;
  ids.reserve(rows.size());
  for (const ItiranType& row : rows) ids.push_back(row.entryId);
  // One step for the journal: the deletion inside joins the cut.
  JournaledWrite t(db, WriteKind::Cut);
  const int deleted = DeleteEntries(db, ids);  // raises before the clipboard changes
  t.SetCount(deleted);
  t.Commit();
  // Must stay after Commit, which can still raise, and after the ids are collected, since the move
  // empties rows. All rows go in, even if fewer were deleted: with 3 rows and one entry already
  // gone, it returns 2 but the clipboard holds 3.
  clipboard.Fill(std::move(rows), cashBook);
  return deleted;
}

}  // namespace sf
