#pragma once
// The extraction criteria (window reports/TyousyutuPF.h): the group and item
// choices with their access keys, what Enter in a date field does, and the
// criteria turned into one statement on SiwakeTable whose user text and numbers
// are bound parameters, followed by the fuzzy description filter.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "reports/extraction_results.h"
#include "storage/DbisamDb_K.h"

namespace sf {

class Catalogue;

inline constexpr std::string_view kTyousyutuFormName = "TyousyutuF";
inline constexpr std::string_view kTyousyutuCaption = "抽出";
inline constexpr std::string_view kExtractFromLabel = "日付　いつから";
inline constexpr std::string_view kExtractUntilLabel = "日付　いつまで";
inline constexpr std::string_view kExtractLowestLabel = "金額 いくらから";
inline constexpr std::string_view kExtractHighestLabel = "金額 いくらまで";
inline constexpr std::string_view kExtractRunCaption = "抽出実行　F5";
inline constexpr std::string_view kExtractCancelCaption = "CANCEL";
inline constexpr std::string_view kExtractAllWord = "全て";
inline constexpr std::string_view kDateErrorText = "日付入力エラー";
inline constexpr std::string_view kDateErrorCaption = "日付確認";
inline constexpr std::string_view kNothingFoundText = "該当データがありませんでした";
inline constexpr std::string_view kNothingFoundCaption = "確認";
inline constexpr std::string_view kAmountErrorCaption = "確認";

struct ExtractionMessage {
  std::string caption;
  std::string text;
};

// One group of the group list (index 1 on; index 0 is 全て).
struct ExtractionGroup {
  int bun = 0;    // class
  int group = 0;  // group number
  std::string name;
  std::string key;   // access key
  std::string text;  // class word, " ", group name
};

// One item of the item list (index 1 on; index 0 is 全て).
struct ExtractionItem {
  int id = 0;
  int bun = 0;
  int group = 0;
  std::string name;
  std::string key;
};

// The words the lists and labels use (the user's labels).
struct ExtractionWords {
  std::string hinmoku, kouza, group, tekiyo, kari, kasi;
};
ExtractionWords SharedExtractionWords();  // from the label definitions
// Label3: hinmoku・kouza・group.
std::string GroupListLabel(const ExtractionWords& words);

// Groups holding at least one item (hidden ones too): income and expense groups
// first, then account groups, each class in group order.
std::vector<ExtractionGroup> ExtractionGroups(const Catalogue& catalogue, const ExtractionWords& words);
// The items of a group in catalogue order.
std::vector<ExtractionItem> ExtractionItems(const Catalogue& catalogue, const ExtractionGroup& group);

// Access-key jumps over a list whose index 0 is 全て and whose entry i (1 on) has
// keys[i - 1]. The group list looks from the entry after the current one, the
// item list from the current one itself (a repeated key stays on a match); both
// wrap to the first, and from 全て or the last entry they start at the first.
// The new index, or current when no key matches.
int StepGroupKey(const std::vector<std::string>& keys, int current, char typed);
int StepItemKey(const std::vector<std::string>& keys, int current, char typed);

// Enter in a date field with text.
struct DateFieldConfirm {
  bool accepted = false;
  std::string text;          // the long date that replaces the typed text
  std::string announcement;  // label, " ", text
  ExtractionMessage refusal;  // when not accepted; the typed text stays
};
DateFieldConfirm ConfirmDateField(std::string_view label, std::string_view typed, DateNumber today);

// What the fields hold when the user runs the extraction.
struct ExtractionCriteria {
  std::string firstDay{};  // as shown
  std::string lastDay{};
  int groupBun = 0;               // 0: 全て
  int groupNo = 0;
  int itemId = 0;                 // 0: 全て
  std::string pattern{};          // description pattern
  std::string lowest{};           // amount fields as typed
  std::string highest{};
};

struct ExtractionStatement {
  std::string where;  // "" or " WHERE ..." on SiwakeTable
  SqlArgs args;
  std::string sql;    // the found entries' ids and dates, in date order
};

// The statement, or the message that stops the run (an unreadable date or an
// amount that reads as no number).
struct ExtractionPlan {
  std::optional<ExtractionStatement> statement;
  ExtractionMessage refusal;
};
ExtractionPlan BuildExtractionStatement(const ExtractionCriteria& criteria);

// An empty pattern keeps every entry; otherwise an empty description is dropped
// and the others are matched with MatchText (width and kana folded). A match
// that ran too long drops the entry and counts in *tooLong.
bool DescriptionPasses(std::string_view pattern, std::string_view description, int* tooLong = nullptr);

// A pattern cut short on this many descriptions is given up on: each costs a
// few hundred milliseconds, and a book full of them would hold the program for
// hours.
inline constexpr int kTooLongGiveUp = 5;
struct PatternTooComplexError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs the statement and filters the descriptions: the entries found, by date.
// Without a pattern only ids and dates are read (an index holds both) and the
// totals are left to a statement; with one, every candidate's description is
// matched and the totals summed on the way. *tooLong: how many descriptions the
// pattern could not be decided on in time; at kTooLongGiveUp the run stops with
// PatternTooComplexError, its message ready to show.
FoundEntries RunExtractionStatement(CashBookDb& db, const ExtractionStatement& statement,
                                    std::string_view pattern, int* tooLong = nullptr);
// What the user is told when tooLong descriptions could not be decided.
std::string TooLongPatternText(int tooLong);

}  // namespace sf
