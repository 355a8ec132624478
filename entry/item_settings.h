#pragma once
// The rules of the item settings window THinmokuSetF: the items of one class
// (accounts, income items or expense items) as an editable list, the changes the
// user makes to it, and its registration into KamokuTable. No toolkit here; the
// window shows Rows() in its grid and asks these for every change, text and
// question.
//
// Invariants:
// - Nothing reaches the cash book before Register(); Register() writes the whole
//   list, the ids of new items and the entries' refreshed sides in one
//   transaction: on any failure nothing is written and the list keeps every
//   change (free ids included), so the user may try again.
// - Every id of the list lies in the class's range (ClassRange); a table holding
//   an id of the class outside it, or an id of the range under another class,
//   is refused at registration, naming the item, before anything is written.
// - A row keeps the state "新規" through any change and "削除" through any
//   change but an unmarking; other rows become "変更" when changed.

#include <string>
#include <string_view>
#include <vector>

namespace sf {

class CashBookDb;
class Catalogue;
class PassProgress;

// The state column of the master-data lists.
enum class RowState { Existing, New, Changed, Deleted, Unmarked };
// "既存", "新規", "変更", "削除", "訂正".
std::string_view RowStateText(RowState state);
// The state after a change that marks the row `changed`: a new or deleted row
// keeps its state.
RowState AfterChange(RowState state, RowState changed);

inline constexpr int kMaxItemRows = 998;
inline constexpr std::string_view kShownMark = "●";

// The ids a class may use. low..high: every id of the class; listed: the lowest
// id shown in the list (cash, id 1, is an account but never listed).
struct ClassRange {
  int itemClass = 1;  // KamokuBun
  int base = 0;       // 0, 1000, 2000
  int low = 1;
  int high = 1000;
  int listed = 2;
};
// settingsClass: 0 accounts, 1 income items, 2 expense items (others: accounts).
ClassRange ClassRangeOf(int settingsClass);
// 口座 / 入金品目 / 出金品目 from the label definitions.
std::string ItemClassTitle(int settingsClass);

// A name the user typed for an item or a group: "" when it may be registered,
// else the message (caption "確認"). Beyond the input dialog's own rules (empty,
// blank, half-width comma) it refuses more than maxBytes Shift-JIS bytes and
// characters Shift-JIS cannot hold.
inline constexpr int kMaxNameBytes = 16;
std::string MasterNameProblem(std::string_view name, int maxBytes = kMaxNameBytes);

struct ItemRow {
  std::string name;
  int group = 0;  // GroupNo
  std::string groupName;
  bool shown = true;
  std::string key;  // "" or one upper-case letter
  RowState state = RowState::Existing;
  int id = 0;  // 0: not in KamokuTable yet
};

class ItemSettings {
 public:
  // The catalogue's items of the class in its order, the class's groups in
  // their order, and the free ids of KamokuTable.
  ItemSettings(CashBookDb& db, const Catalogue& catalogue, int settingsClass);

  int SettingsClass() const { return settingsClass_; }
  const ClassRange& Range() const { return range_; }
  const std::string& Title() const { return title_; }
  const std::vector<ItemRow>& Rows() const { return rows_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<int>& GroupIds() const { return groupIds_; }
  const std::vector<int>& FreeIds() const { return freeIds_; }
  bool GroupChanged() const { return groupChanged_; }

  // --- texts ----------------------------------------------------------------------
  std::string Caption() const;         // 入金品目設定 - Saifuna2
  std::string OpeningPrefix() const;   // 入金品目設定 (followed by a row reading)
  std::string FileMenuCaption() const; // 入金品目(&F)
  std::string ExitCaption() const;     // 入金品目終了(&X)
  std::string NamePrompt(bool adding) const;  // 新規 入金品目名 / 訂正 入金品目名
  // The delete command's caption for a row: 削除解除(&D), クリア(&D) or 削除(&D).
  std::string DeleteCaption(int row) const;

  // --- changes (row: index into Rows()) ------------------------------------------
  // "" when another item may be added, else the refusal.
  std::string AddRefusal() const;
  // A new last row in the class's first group; its index.
  int Add(std::string name);
  void Rename(int row, std::string name);
  // Space on the group column: the next group of the class; the announcement,
  // "" when the class has only one group (nothing changes).
  std::string StepGroup(int row, std::string_view header);
  // Space on the shown column; the announcement.
  std::string ToggleShown(int row, std::string_view header);
  // A letter A-Z (either case) on the key column; false for any other character.
  bool SetKey(int row, char letter);
  // Clears the key; false when the row had none.
  bool ClearKey(int row);

  // Delete command: a refusal (caption "確認"), or the question (caption
  // "削除確認") whose Yes runs Delete.
  struct DeleteAsk {
    std::string refusal;
    std::string question;
  };
  DeleteAsk AskDelete(CashBookDb& db, const Catalogue& catalogue, int row) const;
  enum class DeleteEffect { Removed, Unmarked, Marked };
  DeleteEffect Delete(int row);

  // Move command: a refusal (caption "確認"), or the entries for the selection
  // list joined with ",".
  struct MoveAsk {
    std::string refusal;
    std::string handed;
  };
  MoveAsk AskMove(int row) const;
  // The selection list's answer: the chosen entry's position minus the current
  // one. The row goes to the chosen entry's place; false when nothing moved.
  bool Move(int row, int offset);

  // --- registration ----------------------------------------------------------------
  // "" when the list may be registered, else the refusal (caption "確認").
  std::string RegisterRefusal() const;
  std::string RegisterQuestion() const;  // caption "登録確認"
  // Writes the list; "" when done, else why nothing was written (ids out of
  // range). Raises StorageError when the cash book fails; nothing is written
  // then either. After success the catalogue's items are reloaded and every row
  // is "既存" with its id. progress hears the rewrite of the entries of the
  // items whose group changed (nullptr: nobody listens).
  std::string Register(CashBookDb& db, Catalogue& catalogue, PassProgress* progress = nullptr);
  // The items whose entries the last successful Register refreshed.
  const std::vector<int>& RefreshedItems() const { return refreshed_; }

 private:
  void MarkChanged(int row);

  int settingsClass_ = 0;
  ClassRange range_;
  std::string title_;
  std::vector<ItemRow> rows_;
  std::vector<int> groupIds_;
  std::vector<std::string> groupNames_;
  std::vector<int> freeIds_;
  bool groupChanged_ = false;
  std::vector<int> refreshed_;
};

// The free ids of a class: the ids not in use from the class's first listed id
// up to its highest id in use, in increasing order (ids: those in use, any order).
std::vector<int> FreeIdsOf(const ClassRange& range, std::vector<int> ids);

}  // namespace sf
