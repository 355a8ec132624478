/*
 * Holds the logic behind adding and correcting a cash book entry, apart from any window.
 * EntryChoices offers groups and, within the selected group, items; a change of kind rebuilds the
 * groups, and a change of group rebuilds the items, so a selection is valid just for the lists it
 * was made on. PrepareEntry turns the chosen item, the amount text and the other input into a
 * record or a problem text, and WriteEntry stores such a record through the undo journal. The
 * remaining functions build the captions, questions and spoken texts.
 */
#include "entry/add_rules.h"

#include <algorithm>

#include "foundation/text.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/undo_journal.h"

namespace sf {

namespace {

// Compares without regard to case for ASCII letters only: 'A' (65) becomes 65 + 32 = 97, 'a'.
// Other bytes must be equal, so multi-byte characters match exactly or not at all. An empty key
// matches nothing, which keeps groups and items without a key out of the search.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

// Kind 0 takes its items from the income class, kind 1 from the expense class.
int PassClass(int kindIndex) { return kindIndex == 1 ? kClassExpense : kClassIncome; }

}  // namespace

std::optional<EntryMode> EntryModeOf(std::string_view request) {
  if (request == kAddRequest) return EntryMode::Add;
  if (request == kCorrectRequest) return EntryMode::Correct;
  return std::nullopt;
}

std::string ModePrefix(EntryMode mode) {
  return std::string(mode == EntryMode::Add ? kAddRequest : kCorrectRequest) + " ";
}

EntryWords SharedEntryWords() {
  EntryWords w;
  w.kari = Label("kari");
  w.kasi = Label("kasi");
  w.group = Label("group");
  w.hinmoku = Label("hinmoku");
  w.tekiyo = Label("tekiyo");
  return w;
}

// Tags 1 and 5 have fixed names; 2 to 4 use the labels the user can redefine. An unknown tag gives
// an empty text.
std::string ControlLabel(const EntryWords& words, int tag) {
  switch (tag) {
    case 1: return "種別";
    case 2: return words.group;
    case 3: return words.hinmoku;
    case 4: return words.tekiyo;
    case 5: return "金額";
    default: return {};
  }
}

// --- the lists -------------------------------------------------------------------

bool HasSeveralAccounts(CashBookDb& db) {
  return CountRows(db, "SELECT * FROM KamokuTable WHERE KamokuBun=1") > 1;
}

// ownKind_ is initialised from kind_, so kind_ must be declared before it in the class. It keeps
// the kind the entry was opened with, which AddOwnGroup later compares with the current one. Any
// kind index other than 1 counts as 0.
EntryChoices::EntryChoices(const Catalogue& catalogue, EntryMode mode, int accountId,
                           int ownItemId, int kindIndex, bool severalAccounts, EntryWords words)
    : catalogue_(catalogue),
      mode_(mode),
      accountId_(accountId),
      ownItemId_(ownItemId),
      kind_(kindIndex == 1 ? 1 : 0),
      ownKind_(kind_),
      severalAccounts_(severalAccounts),
      words_(std::move(words)) {
  GroupDataSet();
}

// The account being edited can never be its own counterpart, even if it is the entry's own item. A
// hidden item is still offered when the entry already uses it, so that correcting another field
// does not force a different item on the user.
bool EntryChoices::Offered(int id, bool shown) const {
  if (id == accountId_) return false;
  return shown || (ownItemId_ != 0 && id == ownItemId_);
}

void EntryChoices::SetKind(int kindIndex) {
  kind_ = kindIndex == 1 ? 1 : 0;
  GroupDataSet();
}

// Builds the groups in passes: first the class of the current kind, then, with several accounts,
// the accounts as targets of a transfer. A group appears only if at least one of its items can be
// offered, so choosing a group from these passes cannot lead to an empty item list. Rebuilding
// also resets the group and item selection.
void EntryChoices::GroupDataSet() {
  groups_.clear();
  struct Pass {
    int bun;
    std::string prefix;
  };
  std::vector<Pass> passes{{PassClass(kind_), kind_ == 1 ? words_.kasi : words_.kari}};
  if (severalAccounts_) passes.push_back({kClassAccount, "口座"});
  for (const Pass& pass : passes) {
    for (const GruopType& g : catalogue_.Groups(pass.bun)) {
      if (g.groupId < 0) continue;
      // Class and number are compared together, because the same group number may occur in more
      // than one class.
      const bool listed = std::any_of(groups_.begin(), groups_.end(), [&](const EntryGroupChoice& c) {
        return c.bun == pass.bun && c.groupNo == g.groupId;
      });
      if (listed) continue;  // a doubled group row offers its items once
      const bool offersItem =
          std::any_of(catalogue_.Items().begin(), catalogue_.Items().end(), [&](const KamokuType& k) {
            return k.bun == pass.bun && k.group == g.groupId && Offered(k.id, k.shown);
          });
      if (!offersItem) continue;
      groups_.push_back({pass.bun, g.groupId, pass.prefix + "･" + g.name, g.key});
    }
  }
  // Has to run before the selection is worked out, since the group it may append is the one to be
  // selected.
  AddOwnGroup();
  // The first group is the default, -1 if there is none. When correcting, the group of the entry's
  // own item takes its place if it is in the list.
  int selected = groups_.empty() ? -1 : 0;
  if (mode_ == EntryMode::Correct && ownItemId_ != 0) {
    const int bun = catalogue_.ItemClass(ownItemId_);
    const int group = catalogue_.ItemGroup(ownItemId_);
    for (size_t i = 0; i < groups_.size(); ++i) {
      if (groups_[i].bun == bun && groups_[i].groupNo == group) {
        selected = static_cast<int>(i);
        break;
      }
    }
  }
  groupIndex_ = selected;
  GroupHinmokuSet();
}

// Makes sure an entry being corrected can keep its item although the passes did not offer the
// item's group. That happens, for example, when the item is an account but there are not several
// accounts, so the account pass was left out. Nothing is added if the item is no longer in the
// catalogue.
void EntryChoices::AddOwnGroup() {
  // Another kind is the user's choice: it offers what that kind offers.
  if (mode_ != EntryMode::Correct || ownItemId_ == 0 || ownItemId_ == accountId_ || kind_ != ownKind_)
    return;
  const KamokuType* own = nullptr;
  for (const KamokuType& k : catalogue_.Items()) {
    if (k.id == ownItemId_) {
      own = &k;
      break;
    }
  }
  if (!own) return;
  for (const EntryGroupChoice& g : groups_)
    if (g.bun == own->bun && g.groupNo == own->group) return;  // offered already
  // Named by the item's own class, so the user hears what the entry really is.
  const std::string prefix = own->bun == kClassAccount ? std::string("口座")
                             : own->bun == kClassExpense ? words_.kasi
                                                         : words_.kari;
  // The group name stored with the item is the fallback for a group that has no row in the
  // catalogue; the access key then stays empty.
  std::string name = own->groupName;
  std::string key;
  for (const GruopType& g : catalogue_.Groups(own->bun)) {
    if (g.groupId == own->group) {
      name = g.name;
      key = g.key;
      break;
    }
  }
  // The last value sets ownOnly: GroupHinmokuSet then lists just the entry's own item here, not
  // its neighbours in a group that is not regularly on offer.
  groups_.push_back({own->bun, own->group, prefix + "･" + name, key, true});
}

// An index out of range is ignored. A valid one rebuilds the items even if the group was selected
// already, so an item chosen before falls back to the default.
void EntryChoices::SelectGroup(int index) {
  if (index < 0 || index >= static_cast<int>(groups_.size())) return;
  groupIndex_ = index;
  GroupHinmokuSet();
}

// Refills the items for the selected group. Without a group, or without a fitting item, the index
// stays -1, which SelectedItem reports as nullptr. Otherwise the entry's own item is selected if
// it is listed, else the first.
void EntryChoices::GroupHinmokuSet() {
  items_.clear();
  itemIndex_ = -1;
  if (groupIndex_ < 0) return;
  const EntryGroupChoice& g = groups_[groupIndex_];
  for (const KamokuType& k : catalogue_.Items()) {
    if (k.bun != g.bun || k.group != g.groupNo || !Offered(k.id, k.shown)) continue;
    if (g.ownOnly && k.id != ownItemId_) continue;
    items_.push_back({k.id, k.bun, k.name, k.group, k.key});
  }
  if (items_.empty()) return;
  itemIndex_ = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (ownItemId_ != 0 && items_[i].id == ownItemId_) {
      itemIndex_ = static_cast<int>(i);
      break;
    }
  }
}

void EntryChoices::SelectItem(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) itemIndex_ = index;
}

// Moves to the next group with this access key. False means nothing moved: either no group has the
// key, or the search came round to the selected group. In that case the items and their selection
// stay untouched.
bool EntryChoices::StepGroupKey(std::string_view letter) {
  std::vector<std::string> keys;
  for (const EntryGroupChoice& g : groups_) keys.push_back(g.key);
  const int found = NextAccessKeyIndex(keys, groupIndex_, letter);
  if (found < 0 || found == groupIndex_) return false;
  SelectGroup(found);
  return true;
}

bool EntryChoices::StepItemKey(std::string_view letter) {
  std::vector<std::string> keys;
  for (const EntryItemChoice& k : items_) keys.push_back(k.key);
  const int found = NextAccessKeyIndex(keys, itemIndex_, letter);
  if (found < 0 || found == itemIndex_) return false;
  itemIndex_ = found;
  return true;
}

// The pointer leads into items_, so it is good only until the kind or the group changes and the
// list is refilled.
const EntryItemChoice* EntryChoices::SelectedItem() const {
  return itemIndex_ >= 0 ? &items_[itemIndex_] : nullptr;
}

std::string EntryChoices::GroupText() const {
  return groupIndex_ >= 0 ? groups_[groupIndex_].text : std::string();
}

std::string EntryChoices::ItemText() const {
  return itemIndex_ >= 0 ? items_[itemIndex_].name : std::string();
}

// Searches forward from the entry after the selected one and wraps round, so pressing the same key
// repeatedly visits all matches. With keys a, b, a and index 0 selected, "a" finds 2, and from 2
// it finds (2 + 1) % 3 = 0. The selected entry is tried last, so a sole match returns its own
// index. With nothing selected, from is -1 and the search starts at 0.
int NextAccessKeyIndex(const std::vector<std::string>& keys, int selected, std::string_view letter) {
  const int n = static_cast<int>(keys.size());
  if (n == 0 || letter.empty()) return -1;
  const int from = selected < 0 || selected >= n ? -1 : selected;
  for (int step = 1; step <= n; ++step) {
    const int i = ((from + step) % n + n) % n;
    if (SameKey(keys[i], letter)) return i;
  }
  return -1;
}

// --- registration ----------------------------------------------------------------

std::string CutDescription(std::string_view text) { return CutToBytes(text, kDescriptionBytes); }

// An empty text is not a problem and gives the default reading. Otherwise either value or problem
// is filled, and callers must look at problem first.
AmountReading ReadAmount(std::string_view text) {
  AmountReading r;
  if (text.empty()) return r;
  // Looks for the ASCII hyphen, the minus sign and the full-width form before the digits are read.
  // All three would be refused below anyway, but with a message that does not explain how to enter
  // an outgoing amount.
  if (text.find('-') != std::string_view::npos || text.find("−") != std::string_view::npos ||
      text.find("－") != std::string_view::npos) {
    r.problem = "金額にマイナスは入力できません。出金は種別で「出金」を選んで、金額は数字だけで入力してください";
    return r;
  }
  const std::string shown(text);
  const std::string refused = "金額「" + shown + "」は数字として読めません。半角の数字だけで入力してください";
  // Digits, or digits grouped by commas in threes ("1,500" as the ledger shows it).
  std::string digits;
  int sinceComma = -1;  // digits since the last comma; -1 before any comma
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (sinceComma >= 0) ++sinceComma;
      if (sinceComma > 3) return {0, refused};
    } else if (c == ',') {
      // A comma needs digits before it, and exactly three since the previous comma. The next check
      // limits the leading group to three digits: "1,500" passes, "1500,000" does not.
      if (digits.empty() || (sinceComma >= 0 && sinceComma != 3)) return {0, refused};
      if (sinceComma < 0 && digits.size() > 3) return {0, refused};
      sinceComma = 0;
    } else {
      return {0, refused};
    }
  }
  // The last group must be complete too: "1,50" ends with sinceComma at 2 and is refused.
  if (sinceComma >= 0 && sinceComma != 3) return {0, refused};
  // Eighteen digits always fit into 64 bits, so stoll cannot overflow. It cannot meet an empty
  // string either, as a text without any digit has been refused by now.
  if (digits.size() > 18) return {0, refused};  // beyond any amount the field can hold
  r.value = std::stoll(digits);
  return r;
}

// Judges typed characters before they enter the amount field; an empty result lets them in. kept
// is the length that counts against the limit together with the new characters. Commas are refused
// here although ReadAmount accepts them.
std::string AmountKeyRefusal(std::string_view typed, int kept) {
  if (typed.empty()) return {};
  for (const char c : typed)
    if (c < '0' || c > '9') return std::string(kDigitsOnlyWord);
  if (kept + static_cast<int>(typed.size()) > kAmountCharacters) return std::string(kAmountFullWord);
  return {};
}

// If problem is set, the record has not been filled in and must not be written. A missing item is
// reported before the amount is looked at.
PreparedEntry PrepareEntry(const Catalogue& catalogue, const EntryRequest& request,
                           DateNumber today, const EntryWords& words) {
  PreparedEntry p;
  if (!request.item) {
    const std::string& kind = request.kindIndex == 1 ? words.kasi : words.kari;
    p.problem = kind + "で選べる" + words.hinmoku + "がないため登録できません。" + words.hinmoku +
                "の設定で、表示する" + words.hinmoku + "を選んでください";
    return p;
  }
  const AmountReading amount = ReadAmount(request.amountText);
  if (!amount.problem.empty()) {
    p.problem = amount.problem;
    return p;
  }
  SiwakeRecord& r = p.record;
  r.id = request.entryId;
  r.date = request.date;
  r.amount = amount.value;
  r.description = CutDescription(request.description);
  r.registered = today;
  r.changed = today;
  // Accounts are catalogue items as well, so the account's group is looked up the same way as any
  // item's.
  const std::int32_t accountGroup = catalogue.ItemGroup(request.accountId);
  const EntryItemChoice& item = *request.item;
  // The kind decides the sides. For kind 1 the chosen item goes into the kari fields and the
  // account into the kasi fields; for kind 0 they change places. The item's own class is stored,
  // so a transfer carries the account class on both sides.
  if (request.kindIndex == 1) {
    r.kariBun = item.bun, r.kariSub = item.groupNo, r.kariId = item.id;
    r.kasiBun = kClassAccount, r.kasiSub = accountGroup, r.kasiId = request.accountId;
  } else {
    r.kariBun = kClassAccount, r.kariSub = accountGroup, r.kariId = request.accountId;
    r.kasiBun = item.bun, r.kasiSub = item.groupNo, r.kasiId = item.id;
  }
  return p;
}

// Looks the id up in the table instead of relying on it being non-zero: a record whose row has
// gone is added as new and receives a new id, also in the caller's record. The lookup comes first
// because the journal must be told at its start whether this is an addition or a correction.
std::int64_t WriteEntry(CashBookDb& db, SiwakeRecord& record) {
  const bool exists =
      record.id != 0 &&
      CountRows(db, "SELECT id_No FROM SiwakeTable WHERE id_No=?1", {static_cast<long long>(record.id)}) > 0;
  JournaledWrite tx(db, exists ? WriteKind::Correct : WriteKind::Add);
  tx.SetCount(1);
  if (exists) {
    UpdateEntry(db, record);
  } else {
    record.id = InsertEntry(db, record);
  }
  // The write is completed only here, after the row has been updated or inserted within the
  // journaled write.
  tx.Commit();
  return record.id;
}

// --- texts -----------------------------------------------------------------------

std::string EntryCaption(std::string_view accountName, EntryMode mode, std::string_view label) {
  return std::string(accountName) + " " + ModePrefix(mode) + std::string(label);
}

std::string EntryListAnnouncement(EntryMode mode, std::string_view label, std::string_view text) {
  return ModePrefix(mode) + std::string(label) + std::string(kListEntryWord) + std::string(text);
}

std::string EntryEditAnnouncement(EntryMode mode, std::string_view label, std::string_view text) {
  return ModePrefix(mode) + std::string(label) + std::string(kEditEntryWord) + std::string(text);
}

// Title and question share one verb, so they always agree: adding asks under "登録確認", correcting
// under "更新確認".
Question RegisterQuestion(EntryMode mode) {
  const std::string verb = mode == EntryMode::Add ? "登録" : "更新";
  const std::string word(mode == EntryMode::Add ? kAddRequest : kCorrectRequest);
  return {verb + "確認", word + "中のデータを" + verb + "しますか"};
}

std::string WriteFailedMessage(std::string_view databaseMessage) {
  return "データを書き込めませんでした。入力した内容はそのまま残っています。\n" +
         std::string(databaseMessage);
}

}  // namespace sf
