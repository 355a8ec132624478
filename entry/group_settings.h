#pragma once
// The rules of the group settings window TGroupHenF: the groups of one item
// class as an editable list, the changes the user makes to it, and its
// registration into GroupTable. No toolkit here; the window shows Rows() in its
// grid and asks these for every change, text and question.
//
// Invariants:
// - The first row (normally the group 0 "登録なし") may be renamed and given a
//   key but is never moved or deleted.
// - Nothing reaches the cash book before Register(), which writes the whole list
//   in one transaction: on any failure nothing is written and the list keeps
//   every change. Group numbers are never reused: a new group gets a number
//   above the highest in use.
// - A group that an item still uses is never deleted: marking it is refused,
//   and registration checks again.

#include <string>
#include <string_view>
#include <vector>

#include "entry/item_settings.h"

namespace sf {

class CashBookDb;
class Catalogue;

inline constexpr int kMaxGroupRows = 99;       // the first group and 98 more
inline constexpr int kContinuousAddRows = 98;  // what continuous add fills up to

struct GroupRow {
  std::string name;
  std::string key;  // "" or one upper-case letter
  RowState state = RowState::Existing;
  int groupId = -1;  // Groupid; -1 while not in GroupTable
};

class GroupSettings {
 public:
  // The class's rows of GroupTable in GSortNo order.
  GroupSettings(CashBookDb& db, int settingsClass);

  int SettingsClass() const { return settingsClass_; }
  int ItemClass() const { return settingsClass_ + 1; }
  const std::vector<GroupRow>& Rows() const { return rows_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // --- texts ----------------------------------------------------------------------
  std::string Caption() const;          // 入金品目グループ設定
  std::string FileMenuCaption() const;  // グループ(&F)
  std::string ExitCaption() const;      // グループ終了(&X)
  std::string NamePrompt(bool adding) const;  // 新規 入金品目グループ名
  std::string LeaveQuestion() const;    // 編集中のグループを登録せずに終了しますか
  std::string DeleteCaption(int row) const;

  // --- availability (row: index into Rows()) ------------------------------------------
  bool CanMove(int row) const;    // from the second row, with three rows or more
  bool CanDelete(int row) const;  // from the second row

  // --- changes --------------------------------------------------------------------------
  std::string AddRefusal() const;
  int Add(std::string name);
  void Rename(int row, std::string name);
  bool SetKey(int row, char letter);
  bool ClearKey(int row);

  struct DeleteAsk {
    std::string refusal;   // caption "確認"
    std::string question;  // caption "確認", Yes/No
  };
  DeleteAsk AskDelete(CashBookDb& db, int row) const;
  ItemSettings::DeleteEffect Delete(int row);

  // The entries for the selection list: every row from the second on.
  std::string MoveHanded(int row) const;
  // The selection list's answer: the chosen entry's position from 1; the row
  // goes to the row after the first that many places down. False when nothing
  // moved.
  bool Move(int row, int position);

  std::string ContinuousAddQuestion() const { return "98迄追加します"; }
  // Fills the list with new rows "新規" + row number up to 98 rows; how many.
  int ContinuousAdd();

  // --- registration -------------------------------------------------------------------
  std::string RegisterQuestion() const;  // caption "登録確認"
  // Writes the list; "" when done, else why nothing was written. Raises
  // StorageError when the cash book fails, nothing written then either. After
  // success the catalogue's groups and items are reloaded.
  std::string Register(CashBookDb& db, Catalogue& catalogue);

 private:
  int settingsClass_ = 0;
  std::string title_;
  std::string groupWord_;
  std::vector<GroupRow> rows_;
};

}  // namespace sf
