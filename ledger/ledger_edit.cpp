#include "ledger/ledger_edit.h"

#include "storage/DbisamDb_K.h"
#include "storage/entries.h"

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

int DeleteEntries(CashBookDb& db, const std::vector<std::int32_t>& ids) {
  Transaction t(db);
  int deleted = 0;
  for (std::int32_t id : ids)
    if (DeleteEntry(db, id)) ++deleted;
  t.Commit();
  return deleted;
}

std::vector<std::int64_t> PasteEntries(CashBookDb& db, const std::vector<ItiranType>& rows,
                                       DateNumber date, DateNumber today) {
  Transaction t(db);
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const ItiranType& row : rows) {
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
  const int deleted = DeleteEntries(db, ids);  // raises before the clipboard changes
  clipboard.Fill(std::move(rows), cashBook);
  return deleted;
}

}  // namespace sf
