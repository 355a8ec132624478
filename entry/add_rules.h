#pragma once
// The rules of the entry dialog TADDF: its two modes, which groups and items it
// offers for the other side of an entry, access-key stepping, the checks at
// registration and the write into SiwakeTable. Also the texts it speaks and asks.
// No toolkit here; the window keeps its widgets in step with EntryChoices and
// asks PrepareEntry / WriteEntry when the user registers.
//
// An entry always has the ledger's account on one side. A deposit (kind index 0)
// puts the account on the debit side (Kariid) and the chosen item on the credit
// side (Kasiid); a withdrawal (kind index 1) the other way round. The chosen item
// is an income item for a deposit, an expense item for a withdrawal, or another
// account (a transfer) when the cash book has more than one account.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "storage/entries.h"

namespace sf {

class CashBookDb;
class Catalogue;

enum class EntryMode { Add, Correct };

inline constexpr std::string_view kAddRequest = "追加";
inline constexpr std::string_view kCorrectRequest = "訂正";
// The dialog result text after an entry was written.
inline constexpr std::string_view kEntryChangedResult = "変更";

// nullopt for a request that names no mode.
std::optional<EntryMode> EntryModeOf(std::string_view request);
// The mode word followed by one blank ("追加 ", "訂正 "): the prefix of the
// captions and the control announcements.
std::string ModePrefix(EntryMode mode);

// Description: at most this many Shift-JIS bytes are typed and stored.
inline constexpr int kDescriptionBytes = 100;
// Amount: the edit takes at most this many characters.
inline constexpr int kAmountCharacters = 13;

// The user-renamable words of the dialog (the label definitions).
struct EntryWords {
  std::string kari = "入金";     // kind 0, prefix of the income groups
  std::string kasi = "出金";     // kind 1, prefix of the expense groups
  std::string group = "グループ";
  std::string hinmoku = "品目";
  std::string tekiyo = "摘要";
};
// The words from the process-wide label definitions.
EntryWords SharedEntryWords();
// The caption of the control with the Tag (1 kind, 2 group, 3 item, 4
// description, 5 amount); "" for any other Tag.
std::string ControlLabel(const EntryWords& words, int tag);

// --- the lists -------------------------------------------------------------------

// The account groups are offered only in a cash book holding more than one
// account (counted in KamokuTable, hidden accounts too).
bool HasSeveralAccounts(CashBookDb& db);

struct EntryGroupChoice {
  int bun = 0;      // class: 2 income, 3 expense, 1 account
  int groupNo = 0;
  std::string text;  // prefix + "･" + group name, e.g. 入金･給与, 口座･銀行
  std::string key;   // the group's access key ("" for none)
  // Offered only for the entry's own item, which the kind does not offer (a
  // refund written by another tool: cash ← an expense item). It lists that
  // item alone, so that correcting the amount keeps the entry's sides.
  bool ownOnly = false;
};

struct EntryItemChoice {
  int id = 0;
  int bun = 0;
  std::string name;
  int groupNo = 0;
  std::string key;
};

// The group and item lists of the dialog and what is selected in them.
// Invariants: the ledger's account is never offered; a hidden item is offered
// only when it is the entry's own item (the one being corrected), and a group
// only when it offers at least one item; under the kind it was opened with, the
// entry's own item is always offered (in an ownOnly group after the others when
// that kind has no place for it) and selected until the user chooses another;
// a selected index is -1 only when its list is empty.
class EntryChoices {
 public:
  // ownItemId: the other side of the entry being corrected (0 when adding).
  // kindIndex: 0 deposit, 1 withdrawal. severalAccounts: HasSeveralAccounts.
  EntryChoices(const Catalogue& catalogue, EntryMode mode, int accountId, int ownItemId,
               int kindIndex, bool severalAccounts, EntryWords words = {});

  int KindIndex() const { return kind_; }
  // Another kind: the groups are built afresh for it (the entry's own group is
  // selected when it is among them, else the first).
  void SetKind(int kindIndex);
  // Selects the group and builds its items (the entry's own item selected when
  // it is among them, else the first).
  void SelectGroup(int index);
  void SelectItem(int index);
  // Access-key stepping for the key letter (A to Z, 0 to 9): the next entry
  // after the selected one bearing that key, wrapping round, the selected one
  // tested last. True when the selection moved (a new group rebuilds the items).
  bool StepGroupKey(std::string_view letter);
  bool StepItemKey(std::string_view letter);

  const std::vector<EntryGroupChoice>& Groups() const { return groups_; }
  const std::vector<EntryItemChoice>& Items() const { return items_; }
  int GroupIndex() const { return groupIndex_; }
  int ItemIndex() const { return itemIndex_; }
  const EntryItemChoice* SelectedItem() const;
  std::string GroupText() const;  // "" when none is selected
  std::string ItemText() const;

 private:
  void GroupDataSet();
  void GroupHinmokuSet();
  void AddOwnGroup();
  bool Offered(int id, bool shown) const;

  const Catalogue& catalogue_;
  EntryMode mode_;
  int accountId_;
  int ownItemId_;
  int kind_;
  int ownKind_;  // the kind the entry was opened with
  bool severalAccounts_;
  EntryWords words_;
  std::vector<EntryGroupChoice> groups_;
  std::vector<EntryItemChoice> items_;
  int groupIndex_ = -1;
  int itemIndex_ = -1;
};

// The index of the next key in keys equal to letter (ASCII case ignored), after
// selected and wrapping round, selected itself last; -1 when none bears it.
int NextAccessKeyIndex(const std::vector<std::string>& keys, int selected, std::string_view letter);

// --- registration ----------------------------------------------------------------

// The description as stored: whole characters from the start while they fit
// into 100 bytes (a double-byte character is never split).
std::string CutDescription(std::string_view text);

// The amount edit's text read as whole yen. Empty is 0. Accepted: half-width
// digits, optionally grouped by "," in threes (as the ledger shows amounts).
// Refused with a message (caption "確認"): a minus sign, anything else.
struct AmountReading {
  Amount value = 0;
  std::string problem;  // empty when value holds the amount
};
AmountReading ReadAmount(std::string_view text);

// The amount edit takes typed half-width digits only, at most 13 of them. A
// key (or an input method's commit) whose text is not all digits is refused
// with kDigitsOnlyWord, a digit that would make the amount longer than 13
// characters with kAmountFullWord; "" lets it in. kept: the characters that
// stay in the edit when the typed text lands (its text without the selection).
inline constexpr std::string_view kDigitsOnlyWord = "数字のみ";
inline constexpr std::string_view kAmountFullWord = "13桁まで";
std::string AmountKeyRefusal(std::string_view typed, int kept);

// What the dialog holds when the user registers.
struct EntryRequest {
  std::int64_t entryId = 0;  // 0: a new entry
  int accountId = 0;
  DateNumber date = 0;
  int kindIndex = 0;
  std::optional<EntryItemChoice> item;  // nullopt: the kind offers nothing
  std::string description;              // as typed (cut here)
  std::string amountText;
};

// The row to write, or the reason it cannot be written (caption "確認"); nothing
// is written when problem is set.
struct PreparedEntry {
  SiwakeRecord record;
  std::string problem;
};
PreparedEntry PrepareEntry(const Catalogue& catalogue, const EntryRequest& request,
                           DateNumber today, const EntryWords& words = {});

// Changes the entry record.id when it still exists, else inserts the record as a
// new entry (a corrected entry deleted meanwhile comes back). The check and the
// write run in one transaction. Returns the id_No written and sets record.id to
// it. A refusal of the database raises StorageError and writes nothing.
std::int64_t WriteEntry(CashBookDb& db, SiwakeRecord& record);

// --- texts -----------------------------------------------------------------------

// account name + " " + prefix + label, e.g. 現金 追加 種別.
std::string EntryCaption(std::string_view accountName, EntryMode mode, std::string_view label);
// prefix + label + "の　選択 " + text, e.g. 追加 種別の　選択 入金.
std::string EntryListAnnouncement(EntryMode mode, std::string_view label, std::string_view text);
// prefix + label + "の　文字入力 " + text, e.g. 訂正 摘要の　文字入力 電気代.
std::string EntryEditAnnouncement(EntryMode mode, std::string_view label, std::string_view text);

struct Question {
  std::string caption;
  std::string text;
};
// 登録確認 / 追加中のデータを登録しますか, 更新確認 / 訂正中のデータを更新しますか.
Question RegisterQuestion(EntryMode mode);
inline constexpr std::string_view kDiscardCaption = "破棄確認";
inline constexpr std::string_view kDiscardQuestion = "編集中のデータを登録せずにデータ表に戻りますか";
// The word list checked before it opens (caption "確認").
inline constexpr std::string_view kEntryNoWordFileMessage = "単語ファイルがありません";
inline constexpr std::string_view kEntryEmptyWordFileMessage = "単語ファイルにデータがありません";
// The caption of a failed write's message box.
inline constexpr std::string_view kWriteFailedCaption = "エラー";
// What a failed write says: the database's own message after this.
std::string WriteFailedMessage(std::string_view databaseMessage);

}  // namespace sf
