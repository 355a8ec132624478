/*
 * Holds one item class's groups as an in-memory list, changes it on request and writes it to
 * GroupTable in one go. The constructor fills rows_, the editing calls alter only rows_ and each
 * row's state, and Register turns those states into deletes, updates and inserts. Row arguments
 * are indexes into rows_, and the editing calls do not check them, apart from Move, so callers ask
 * CanDelete, AskDelete and AddRefusal first. Indexes shift after Move, after Delete of a new row
 * and after a Register that drops deleted rows.
 */
#include "entry/group_settings.h"

#include <algorithm>

#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

// A settings class outside 0 to 2 falls back to 0. The title is built from the member, not the
// parameter, so it follows that fallback too.
GroupSettings::GroupSettings(CashBookDb& db, int settingsClass)
    : settingsClass_(settingsClass >= 0 && settingsClass <= 2 ? settingsClass : 0),
      title_(ItemClassTitle(settingsClass_)),
      groupWord_(Label("group")) {
  Statement st = db.Prepare("SELECT Namae, Key, Groupid FROM GroupTable WHERE KamokuBun=?1 ORDER BY GSortNo");
  // ItemClass() is the settings class plus one, so settings class 0 reads the rows with KamokuBun
  // 1.
  st.Bind({ItemClass()});
  while (st.Step()) rows_.push_back({st.Text(0), st.Text(1), RowState::Existing, static_cast<int>(st.Int(2))});
}

// --- texts ----------------------------------------------------------------------------------

std::string GroupSettings::Caption() const { return title_ + groupWord_ + "設定"; }
std::string GroupSettings::FileMenuCaption() const { return groupWord_ + "(&F)"; }
std::string GroupSettings::ExitCaption() const { return groupWord_ + "終了(&X)"; }

std::string GroupSettings::NamePrompt(bool adding) const {
  return std::string(adding ? "新規" : "訂正") + " " + title_ + groupWord_ + "名";
}

std::string GroupSettings::LeaveQuestion() const { return "編集中の" + groupWord_ + "を登録せずに終了しますか"; }

std::string GroupSettings::DeleteCaption(int row) const {
  if (row < 0 || row >= RowCount()) return "削除(&D)";
  // A new row exists only in this list, so deleting it just clears it, while a marked row offers
  // to take the mark back.
  switch (rows_[static_cast<size_t>(row)].state) {
    case RowState::Deleted: return "削除キャンセル(&D)";
    case RowState::New: return "クリア(&D)";
    default: return "削除(&D)";
  }
}

// --- availability -----------------------------------------------------------------------------

bool GroupSettings::CanMove(int row) const { return row >= 1 && row < RowCount() && RowCount() >= 3; }
bool GroupSettings::CanDelete(int row) const { return row >= 1 && row < RowCount(); }

// --- changes ----------------------------------------------------------------------------------

std::string GroupSettings::AddRefusal() const {
  // Rows marked for deletion stay in rows_ until Register and so still count towards the limit.
  if (RowCount() < kMaxGroupRows) return {};
  return groupWord_ + "は98迄しか追加できません";
}

// Does not check the limit itself; AddRefusal has to be asked beforehand. The returned index is
// that of the new last row.
int GroupSettings::Add(std::string name) {
  rows_.push_back({std::move(name), {}, RowState::New, -1});
  return RowCount() - 1;
}

void GroupSettings::Rename(int row, std::string name) {
  GroupRow& r = rows_[static_cast<size_t>(row)];
  r.name = std::move(name);
  // AfterChange keeps New and Deleted, so renaming a row does not cancel its pending deletion.
  r.state = AfterChange(r.state, RowState::Unmarked);
}

bool GroupSettings::SetKey(int row, char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // Anything but a letter is refused before the row is touched, so the old key and state survive.
  if (letter < 'A' || letter > 'Z') return false;
  GroupRow& r = rows_[static_cast<size_t>(row)];
  r.key = std::string(1, letter);
  r.state = AfterChange(r.state, RowState::Unmarked);
  return true;
}

bool GroupSettings::ClearKey(int row) {
  GroupRow& r = rows_[static_cast<size_t>(row)];
  // False means there was no key to clear, and the state is left alone.
  if (r.key.empty()) return false;
  r.key.clear();
  r.state = AfterChange(r.state, RowState::Changed);
  return true;
}

GroupSettings::DeleteAsk GroupSettings::AskDelete(CashBookDb& db, int row) const {
  const GroupRow& r = rows_[static_cast<size_t>(row)];
  // A new group has no number that an item could refer to, and a marked one is only being
  // restored, so neither needs the usage query below.
  switch (r.state) {
    case RowState::New: return {{}, "クリアしますか"};
    case RowState::Deleted: return {{}, "削除のキャンセルをしますか"};
    default: break;
  }
  // Group numbers are counted per class, so the class has to be part of the condition.
  if (CountRows(db, "SELECT * FROM KamokuTable WHERE KamokuBun=?1 and GroupNo=?2", {ItemClass(), r.groupId}) > 0)
    return {"登録データがあるため削除できません", {}};
  return {{}, "削除待ちに設定しますか\n登録時に削除されます"};
}

ItemSettings::DeleteEffect GroupSettings::Delete(int row) {
  GroupRow& r = rows_[static_cast<size_t>(row)];
  switch (r.state) {
    case RowState::New:
      // Later rows move up by one, so an index the caller still holds may now mean another group.
      rows_.erase(rows_.begin() + row);
      return ItemSettings::DeleteEffect::Removed;
    case RowState::Deleted:
      r.state = RowState::Unmarked;
      return ItemSettings::DeleteEffect::Unmarked;
    default:
      r.state = RowState::Deleted;
      return ItemSettings::DeleteEffect::Marked;
  }
}

// With rows 登録なし, A, B, C and row 2 this gives "A の上,B 現在の位置,C の下". The comma separates entries,
// so a name containing one would split in two.
std::string GroupSettings::MoveHanded(int row) const {
  std::string handed;
  for (int i = 1; i < RowCount(); ++i) {
    if (!handed.empty()) handed += ",";
    handed += rows_[static_cast<size_t>(i)].name + (i == row ? " 現在の位置" : i < row ? " の上" : " の下");
  }
  return handed;
}

bool GroupSettings::Move(int row, int position) {
  const int target = position;  // list position 1 is the second row
  if (!CanMove(row) || target < 1 || target >= RowCount() || target == row) return false;
  // Both the moved group and the one whose place it takes change position.
  GroupRow& displaced = rows_[static_cast<size_t>(target)];
  // Marked before the erase below, which can shift the rows and leave this reference pointing at
  // another one.
  displaced.state = AfterChange(displaced.state, RowState::Unmarked);
  GroupRow moving = std::move(rows_[static_cast<size_t>(row)]);
  moving.state = AfterChange(moving.state, RowState::Unmarked);
  rows_.erase(rows_.begin() + row);
  // Inserting at target after the erase is right in both directions: moving A from 1 to 3 in 0, A,
  // B, C leaves 0, B, C, then gives 0, B, C, A.
  rows_.insert(rows_.begin() + target, std::move(moving));
  return true;
}

int GroupSettings::ContinuousAdd() {
  int added = 0;
  while (RowCount() < kContinuousAddRows) {
    // The number is the row's own position: a list of 3 rows gains 新規4 to 新規98 and the result is
    // 95.
    Add("新規" + std::to_string(RowCount() + 1));
    ++added;
  }
  return added;
}

// --- registration -----------------------------------------------------------------------------

std::string GroupSettings::RegisterQuestion() const { return groupWord_ + "を登録しますか"; }

std::string GroupSettings::Register(CashBookDb& db, Catalogue& catalogue) {
  JournaledWrite tx(db, WriteKind::Groups, settingsClass_);
  // A class without any group row gets its group 0 back first.
  const bool noGroups = CountRows(db, "SELECT * FROM GroupTable WHERE KamokuBun=?1", {ItemClass()}) == 0;
  // Read once, before any delete, so a number freed in this pass is not handed out again. With 7
  // as the highest, new groups get 8, 9 and so on.
  int next = noGroups ? 0
                      : static_cast<int>(MaxFieldValue(db, "SELECT KamokuBun, Groupid FROM GroupTable WHERE  KamokuBun=?1",
                                                       "Groupid", {ItemClass()})) +
                            1;
  // Numbers are assigned in a copy, so a pass that fails leaves rows_ with its states and
  // unnumbered new rows for another try.
  std::vector<GroupRow> written = rows_;
  for (size_t i = 0; i < written.size(); ++i) {
    GroupRow& r = written[i];
    // Deleted rows use up a position too, which leaves gaps; only the order of the numbers matters
    // when the list is read back.
    const int sortNo = static_cast<int>(i) + 2;  // grid row + 1
    if (r.state == RowState::Deleted) {
      if (r.groupId < 0) continue;
      // Items may have been put into the group since it was marked. Returning here skips Commit,
      // so earlier changes of this pass are dropped as well.
      if (CountRows(db, "SELECT * FROM KamokuTable WHERE KamokuBun=?1 and GroupNo=?2", {ItemClass(), r.groupId}) > 0)
        return "「" + r.name + "」は登録データがあるため削除できません";
      db.Exec("DELETE FROM GroupTable WHERE KamokuBun=?1 AND Groupid=?2", {ItemClass(), r.groupId});
      continue;
    }
    // A group whose table row has disappeared counts as not existing and is inserted again under a
    // new number.
    const bool exists =
        r.groupId >= 0 &&
        CountRows(db, "SELECT * FROM GroupTable WHERE KamokuBun=?1 AND Groupid=?2", {ItemClass(), r.groupId}) > 0;
    if (exists) {
      // Unchanged rows are written as well, because a move or deletion elsewhere can alter their
      // sort number.
      db.Exec("UPDATE GroupTable SET Namae=?1, Key=?2, GSortNo=?3 WHERE KamokuBun=?4 AND Groupid=?5",
              {r.name, r.key, sortNo, ItemClass(), r.groupId});
      continue;
    }
    r.groupId = next++;
    db.Exec("INSERT INTO GroupTable (KamokuBun, Groupid, Namae, Key, GSortNo) VALUES (?1, ?2, ?3, ?4, ?5)",
            {ItemClass(), r.groupId, r.name, r.key, sortNo});
  }
  tx.Commit();

  written.erase(std::remove_if(written.begin(), written.end(),
                               [](const GroupRow& r) { return r.state == RowState::Deleted; }),
                written.end());
  for (GroupRow& r : written) r.state = RowState::Existing;
  rows_ = std::move(written);
  // Reloaded after the commit; the items follow the groups because they carry their group's name.
  catalogue.LoadGroups(db);
  catalogue.LoadItems(db);
  return {};
}

}  // namespace sf
