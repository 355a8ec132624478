/*
 * Edits the items of one class as an in-memory list and registers them in KamokuTable, and
 * supplies the row-state, title and name rules for such lists. The constructor takes groups and
 * items from the catalogue and works out unused ids from the table. Edits touch only rows_ and the
 * row states until Register writes everything inside one journaled write and replaces the list
 * with what was written. Changing an item's group sets groupChanged_, which blocks reordering
 * until a registration succeeds. Row arguments are mostly used unchecked, so callers must pass
 * valid indexes.
 */
#include "entry/item_settings.h"

#include <algorithm>
#include <map>
#include <optional>

#include "entry/input_rules.h"
#include "foundation/codepage.h"
#include "foundation/product.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

std::string_view RowStateText(RowState state) {
  switch (state) {
    case RowState::Existing: return "既存";
    case RowState::New: return "新規";
    case RowState::Changed: return "変更";
    case RowState::Deleted: return "削除";
    case RowState::Unmarked: return "訂正";
  }
  return "";
}

// New and Deleted outlast any edit, since Register and Delete still need to know that a row is not
// stored yet or is due to go.
RowState AfterChange(RowState state, RowState changed) {
  return state == RowState::New || state == RowState::Deleted ? state : changed;
}

// Settings classes 0, 1 and 2 map to item classes 1, 2 and 3; any other value is treated as 0.
ClassRange ClassRangeOf(int settingsClass) {
  switch (settingsClass) {
    case 1: return {2, 1000, 1001, 2000, 1001};
    case 2: return {3, 2000, 2001, 3000, 2001};
    default: return {1, 0, 1, 1000, 2};
  }
}

std::string ItemClassTitle(int settingsClass) {
  switch (settingsClass) {
    case 1: return Label("kari") + Label("hinmoku");
    case 2: return Label("kasi") + Label("hinmoku");
    default: return Label("kouza");
  }
}

// Returns the first problem found, or an empty text when the name is acceptable.
std::string MasterNameProblem(std::string_view name, int maxBytes) {
  std::string problem = NameProblem(name);
  if (!problem.empty()) return problem;
  // Checked before the length, because a Shift-JIS byte count means little for a character that
  // has no Shift-JIS form.
  const std::string refused = FirstNonCp932Char(name);
  if (!refused.empty()) return "「" + refused + "」はShift-JISで表せない文字のため登録できません";
  // The limit is in bytes, so 16 is reported as 8 full-width or 16 half-width characters.
  if (SjisLength(name) > maxBytes)
    return "名前は全角" + std::to_string(maxBytes / 2) + "文字(半角" + std::to_string(maxBytes) +
           "文字)までにしてください";
  return {};
}

// Finds the gaps between used ids from range.listed upwards. With listed at 1001 and ids 1001,
// 1002 and 1005 it returns 1003 and 1004. Ids above the highest used one are not included, so no
// ids give no gaps; Register counts on from the highest id once the gaps run out.
std::vector<int> FreeIdsOf(const ClassRange& range, std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  std::vector<int> free;
  int expected = range.listed;
  for (int id : ids) {
    // Skips ids below the listed part and repeats of an id already passed.
    if (id < expected) continue;
    for (; expected < id; ++expected) free.push_back(expected);
    expected = id + 1;
  }
  return free;
}

// --- opening --------------------------------------------------------------------------------

ItemSettings::ItemSettings(CashBookDb& db, const Catalogue& catalogue, int settingsClass)
    : settingsClass_(settingsClass >= 0 && settingsClass <= 2 ? settingsClass : 0),
      range_(ClassRangeOf(settingsClass_)),
      title_(ItemClassTitle(settingsClass_)) {
  // groupIds_ and groupNames_ are parallel: the same index must mean the same group in both.
  for (const GruopType& g : catalogue.Groups(range_.itemClass)) {
    groupIds_.push_back(g.groupId);
    groupNames_.push_back(g.name);
  }
  for (const KamokuType& k : catalogue.Items()) {
    // Both the id range and the class must fit; an item below range_.listed exists but is not
    // shown for editing.
    if (k.id < range_.listed || k.id > range_.high || k.bun != range_.itemClass) continue;
    if (static_cast<int>(rows_.size()) >= kMaxItemRows) break;
    rows_.push_back({k.name, k.group, k.groupName, k.shown, k.key, RowState::Existing, k.id});
  }
  // Read from the table and not from rows_, which leaves out unlisted items and those past the row
  // limit; their ids would otherwise look free.
  std::vector<int> ids;
  Statement st = db.Prepare("SELECT Kamokuid FROM KamokuTable WHERE KamokuBun=?1 ORDER BY Kamokuid");
  st.Bind({range_.itemClass});
  while (st.Step()) ids.push_back(static_cast<int>(st.Int(0)));
  freeIds_ = FreeIdsOf(range_, std::move(ids));
}

// --- texts ----------------------------------------------------------------------------------

std::string ItemSettings::Caption() const { return title_ + "設定 - " + std::string(kProductTitle); }
std::string ItemSettings::OpeningPrefix() const { return title_ + "設定 "; }
std::string ItemSettings::FileMenuCaption() const { return title_ + "(&F)"; }
std::string ItemSettings::ExitCaption() const { return title_ + "終了(&X)"; }

std::string ItemSettings::NamePrompt(bool adding) const {
  return std::string(adding ? "新規" : "訂正") + " " + title_ + "名";
}

std::string ItemSettings::DeleteCaption(int row) const {
  if (row < 0 || row >= RowCount()) return "削除(&D)";
  switch (rows_[static_cast<size_t>(row)].state) {
    case RowState::Deleted: return "削除解除(&D)";
    case RowState::New: return "クリア(&D)";
    default: return "削除(&D)";
  }
}

// --- changes --------------------------------------------------------------------------------

void ItemSettings::MarkChanged(int row) {
  ItemRow& r = rows_[static_cast<size_t>(row)];
  r.state = AfterChange(r.state, RowState::Changed);
}

std::string ItemSettings::AddRefusal() const {
  // Rows waiting for deletion still occupy a place until they are registered.
  if (RowCount() < kMaxItemRows) return {};
  return title_ + "は" + std::to_string(kMaxItemRows) + "迄しか追加できません";
}

int ItemSettings::Add(std::string name) {
  ItemRow r;
  r.name = std::move(name);
  // A new item starts in the first group of the class, or in group 0 named 登録なし when the class has
  // no groups.
  r.group = groupIds_.empty() ? 0 : groupIds_.front();
  r.groupName = groupNames_.empty() ? std::string("登録なし") : groupNames_.front();
  r.shown = true;
  r.state = RowState::New;
  rows_.push_back(std::move(r));
  return RowCount() - 1;
}

void ItemSettings::Rename(int row, std::string name) {
  rows_[static_cast<size_t>(row)].name = std::move(name);
  MarkChanged(row);
}

std::string ItemSettings::StepGroup(int row, std::string_view header) {
  // With fewer than two groups there is nothing to step to; the empty text tells the caller that
  // nothing changed.
  if (groupIds_.size() < 2) return {};
  ItemRow& r = rows_[static_cast<size_t>(row)];
  // A group number not in the list counts as before the first.
  const auto at = std::find(groupIds_.begin(), groupIds_.end(), r.group);
  // With groups 0, 3 and 5, an item in 3 goes to 5, one in 5 wraps round to 0, and one in an
  // unknown group 9 also goes to 0.
  size_t next = at == groupIds_.end() ? 0 : static_cast<size_t>(at - groupIds_.begin()) + 1;
  if (next >= groupIds_.size()) next = 0;
  r.group = groupIds_[next];
  r.groupName = groupNames_[next];
  MarkChanged(row);
  // Stays set even if the item is stepped back to its old group; only a successful Register clears
  // it.
  groupChanged_ = true;
  return std::string(header) + " " + r.groupName;
}

// Flips the display mark and returns the column header with the word for the new state.
std::string ItemSettings::ToggleShown(int row, std::string_view header) {
  ItemRow& r = rows_[static_cast<size_t>(row)];
  r.shown = !r.shown;
  MarkChanged(row);
  return std::string(header) + " " + CheckWord(r.shown);
}

bool ItemSettings::SetKey(int row, char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // Refused letters leave the key and the state as they were.
  if (letter < 'A' || letter > 'Z') return false;
  rows_[static_cast<size_t>(row)].key = std::string(1, letter);
  MarkChanged(row);
  return true;
}

bool ItemSettings::ClearKey(int row) {
  ItemRow& r = rows_[static_cast<size_t>(row)];
  if (r.key.empty()) return false;
  r.key.clear();
  MarkChanged(row);
  return true;
}

// --- delete ---------------------------------------------------------------------------------

ItemSettings::DeleteAsk ItemSettings::AskDelete(CashBookDb& db, const Catalogue& catalogue, int row) const {
  // Delete itself checks nothing, so this has to be asked first. The refusals are tested before
  // the row state, entries ahead of the opening balance.
  const ItemRow& r = rows_[static_cast<size_t>(row)];
  // A new row has no id; id 0 has neither entries nor an opening balance.
  const bool used = r.id != 0 && db.QueryInt("SELECT EXISTS(SELECT 1 FROM SiwakeTable WHERE Kariid=?1) OR "
                                             "EXISTS(SELECT 1 FROM SiwakeTable WHERE Kasiid=?1)",
                                             {r.id})
                                     .value_or(0) != 0;
  if (used)
    return {"この" + title_ + "の登録データがあるため" + title_ + "を削除できません \nこの" + r.name +
                "のデータを削除してからやり直してください",
            {}};
  if (r.id != 0 && catalogue.ItemOpeningBalance(r.id) != 0)
    return {"この" + title_ + "は期首金額が設定しているため" + title_ +
                "を削除できません \nこの期首金額を訂正してからやり直してください",
            {}};
  switch (r.state) {
    case RowState::New: return {{}, r.name + " をクリアしますか"};
    case RowState::Deleted: return {{}, r.name + " の削除待ちを解除しますか"};
    default: return {{}, r.name + " を削除しますか"};
  }
}

ItemSettings::DeleteEffect ItemSettings::Delete(int row) {
  ItemRow& r = rows_[static_cast<size_t>(row)];
  switch (r.state) {
    case RowState::New:
      // The row was never stored, so it can vanish at once; the rows after it move up by one.
      rows_.erase(rows_.begin() + row);
      return DeleteEffect::Removed;
    case RowState::Deleted:
      // The state before the mark is not remembered, so a restored row becomes Unmarked even if it
      // was Existing. Register updates it either way.
      r.state = RowState::Unmarked;
      return DeleteEffect::Unmarked;
    default:
      r.state = RowState::Deleted;
      return DeleteEffect::Marked;
  }
}

// --- move -----------------------------------------------------------------------------------

ItemSettings::MoveAsk ItemSettings::AskMove(int row) const {
  const int group = rows_[static_cast<size_t>(row)].group;
  // Order matters only within a group, so only rows of the same group count, including those
  // marked for deletion.
  const auto members = std::count_if(rows_.begin(), rows_.end(), [group](const ItemRow& r) { return r.group == group; });
  if (members < 2) return {"２つ以上ないと並び替えが出来ません", {}};
  if (groupChanged_)
    return {"グループを変更した場合は並び替えが出来ません\n一度登録してから､並び替えをしてください", {}};
  std::string handed;
  // For A, B and C in the group with B chosen this builds "A の上,B 現在の位置,C の下", leaving out rows of
  // other groups.
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[static_cast<size_t>(i)].group != group) continue;
    if (!handed.empty()) handed += ",";
    handed += rows_[static_cast<size_t>(i)].name + (i == row ? " 現在の位置" : i < row ? " の上" : " の下");
  }
  return {{}, handed};
}

// The offset counts places within the group, not rows of the list: -1 means the previous member,
// however many rows of other groups lie between.
bool ItemSettings::Move(int row, int offset) {
  if (offset == 0) return false;
  const int group = rows_[static_cast<size_t>(row)].group;
  std::vector<int> members;
  // Becomes the row's place among the members, which hold list indexes. For groups 0, 1, 0, 0 and
  // row 0 the members are 0, 2, 3; an offset of 2 chooses the last one, so target is 3.
  int current = -1;
  for (int i = 0; i < RowCount(); ++i) {
    if (rows_[static_cast<size_t>(i)].group != group) continue;
    if (i == row) current = static_cast<int>(members.size());
    members.push_back(i);
  }
  const int chosen = current + offset;
  // A step beyond either end of the group is refused, not cut down to the nearest place.
  if (current < 0 || chosen < 0 || chosen >= static_cast<int>(members.size())) return false;
  const int target = members[static_cast<size_t>(chosen)];
  ItemRow moving = std::move(rows_[static_cast<size_t>(row)]);
  rows_.erase(rows_.begin() + row);
  // After the erase, target is still the right final index: the chosen member slides up when
  // moving down, and is pushed down when moving up.
  rows_.insert(rows_.begin() + target, std::move(moving));
  for (ItemRow& r : rows_) r.state = AfterChange(r.state, RowState::Changed);
  return true;
}

// --- registration ---------------------------------------------------------------------------

std::string ItemSettings::RegisterRefusal() const {
  // Needed because all_of is true for an empty list, which would then be refused.
  if (rows_.empty()) return {};
  const bool accounts = range_.itemClass == kClassAccount;
  const bool allCount = std::all_of(rows_.begin(), rows_.end(), [accounts](const ItemRow& r) {
    if (accounts)
      return !r.shown && (r.state == RowState::Existing || r.state == RowState::New || r.state == RowState::Changed);
    return !r.shown || r.state == RowState::Deleted;
  });
  return allCount ? "全てを表示チェックなしには出来ません" : std::string();
}

std::string ItemSettings::RegisterQuestion() const {
  return title_ + "を登録しますか\n登録した後は現金のデータ一覧に戻ります";
}

namespace {

std::string RangeText(const ClassRange& range) {
  return "(" + std::to_string(range.low) + "～" + std::to_string(range.high) + ")";
}

// An id of the class outside its range, or an id of the range under another
// class: the refusal naming the item, "" when the table is sound.
std::string RangeProblem(CashBookDb& db, const ClassRange& range, const std::string& title) {
  // IS NOT, unlike <>, also catches rows whose KamokuBun is null. The lowest offending id is the
  // one reported.
  Statement st = db.Prepare(
      "SELECT Kamokuid, KamokuName, KamokuBun FROM KamokuTable WHERE "
      "(KamokuBun=?1 AND (Kamokuid<?2 OR Kamokuid>?3)) OR "
      "(KamokuBun IS NOT ?1 AND Kamokuid BETWEEN ?2 AND ?3) ORDER BY Kamokuid LIMIT 1",
      false);
  st.Bind({range.itemClass, range.low, range.high});
  if (!st.Step()) return {};
  const std::string item = "「" + st.Text(1) + "」(番号 " + std::to_string(st.Int(0)) + ")";
  // The class tells which half of the condition matched: an item of this class lies outside the
  // range, otherwise another class occupies an id inside it.
  if (st.Int(2) == range.itemClass)
    return item + "は" + title + "の番号の範囲" + RangeText(range) + "の外にあるため登録できません";
  return item + "は" + title + "の番号の範囲" + RangeText(range) + "にある別の分類の項目のため登録できません";
}

}  // namespace

std::string ItemSettings::Register(CashBookDb& db, Catalogue& catalogue, PassProgress* progress) {
  JournaledWrite tx(db, WriteKind::Items, settingsClass_);
  // Runs before the first write, so no ids are given out while the class's numbering is
  // inconsistent.
  if (std::string problem = RangeProblem(db, range_, title_); !problem.empty()) return problem;

  // Ids are taken from copies: a failed pass leaves the lists as they were.
  std::vector<int> free = freeIds_;
  // Counts the gaps used in this pass; freeIds_ itself is shortened only after the commit.
  size_t nextFree = 0;
  int nextId = static_cast<int>(
                   MaxFieldValue(db, "SELECT * FROM KamokuTable WHERE KamokuBun=?1", "Kamokuid", {range_.itemClass})) +
               1;
  // Keeps new ids out of the unlisted part: a highest id of 1000 with listed at 1001 gives 1001.
  nextId = std::max(nextId, range_.listed);

  std::vector<ItemRow> written = rows_;
  std::vector<int> refresh;
  std::map<int, int> counters;  // items numbered so far, per group number
  // A group's counter starts at 0 and is raised before use, so items in groups 0, 1, 0 get sort
  // numbers 1, 1, 2.
  auto nextSort = [&counters](int group) { return ++counters[group]; };
  for (ItemRow& r : written) {
    // Handled before nextSort, so a deleted item leaves no gap in its group's numbering.
    if (r.state == RowState::Deleted) {
      if (r.id != 0) db.Exec("DELETE FROM KamokuTable WHERE Kamokuid=?1", {r.id});
      continue;
    }
    // COALESCE turns a null group into 0, so a stored item is not mistaken for an absent one.
    // Without a value the item goes on to the insert below and gets a new id.
    const std::optional<std::int64_t> stored =
        r.id != 0 ? db.QueryInt("SELECT COALESCE(GroupNo,0) FROM KamokuTable WHERE Kamokuid=?1", {r.id})
                  : std::nullopt;
    const int sortNo = nextSort(r.group);
    if (stored) {
      // KisyuKingaku is not in the list, so an update leaves the opening balance alone.
      db.Exec("UPDATE KamokuTable SET SortNo=?1, KamokuName=?2, GroupNo=?3, Key=?4, HyoujiChk=?5 WHERE Kamokuid=?6",
              {sortNo, r.name, r.group, r.key, r.shown, r.id});
      // Compared with the group in the table, not with the row state, so an item stepped away and
      // back needs no refresh.
      if (*stored != r.group) refresh.push_back(r.id);
      continue;
    }
    // Gaps are filled first, and only then does numbering continue above the highest id.
    if (nextFree < free.size()) {
      r.id = free[nextFree++];
    } else {
      r.id = nextId++;
    }
    // Earlier rows of this pass may already be written, but the return comes before Commit, and
    // rows_ still holds the user's edits.
    if (r.id > range_.high)
      return "「" + r.name + "」に付ける番号が" + title_ + "の範囲" + RangeText(range_) +
             "に残っていないため登録できません";
    db.Exec(
        "INSERT INTO KamokuTable (Kamokuid, KamokuBun, SortNo, KamokuName, GroupNo, Key, HyoujiChk, KisyuKingaku) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
        {r.id, range_.itemClass, sortNo, r.name, r.group, r.key, r.shown});
    // Entries left behind by an item of the same id take the new item's sides.
    refresh.push_back(r.id);
  }
  // Done before Commit, so the refreshed entries belong to the same write as the items they depend
  // on.
  RefreshEntrySides(db, refresh, progress);
  tx.Commit();

  // Written: the list now mirrors the table.
  written.erase(std::remove_if(written.begin(), written.end(),
                               [](const ItemRow& r) { return r.state == RowState::Deleted; }),
                written.end());
  for (ItemRow& r : written) r.state = RowState::Existing;
  rows_ = std::move(written);
  // Drops exactly the gaps used up, so the next Register on this object does not give them out
  // twice.
  freeIds_.erase(freeIds_.begin(), freeIds_.begin() + static_cast<std::ptrdiff_t>(nextFree));
  groupChanged_ = false;
  refreshed_ = std::move(refresh);
  // Comes after the commit, so the catalogue picks up the registered items with their new ids and
  // order.
  catalogue.LoadItems(db);
  return {};
}

}  // namespace sf
