#pragma once
// The rules of the period dialog TKikanF (form name "KikanF", caption "期間設定"):
// how a typed first or last day is read, what Enter and the 集計 button do with
// it, and how the ledger reads the dialog's answer back. No toolkit here; the
// window only asks.
//
// The answer (dialog result text) is the text of the first edit, ",", the text
// of the second; each side is empty or a long date ("2011年 4月 5日"), which
// ParseDateText reads back. Empty: the user cancelled.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "storage/balances.h"

namespace sf {

inline constexpr std::string_view kKikanFormName = "KikanF";
inline constexpr std::string_view kKikanCaption = "期間設定";
inline constexpr std::string_view kKikanFromLabel = "日付　いつから";
inline constexpr std::string_view kKikanUntilLabel = "日付　いつまで";
inline constexpr std::string_view kKikanAcceptCaption = "集計";
inline constexpr std::string_view kKikanCancelCaption = "CANCEL";

inline constexpr std::string_view kKikanDateCaption = "日付確認";
inline constexpr std::string_view kKikanDateError = "日付入力エラー";
inline constexpr std::string_view kKikanOrderError =
    "いつからの日付が、いつまでの日付より後になっています（日付を入れ替えてください）";

// A message box to show: caption and text.
struct KikanMessage {
  std::string caption;
  std::string text;
  bool operator==(const KikanMessage&) const = default;
};

// One edit's text read as a date.
struct TypedDay {
  DateNumber date = 0;      // 0 when refused
  std::string caption;      // DateCaption(date, "年月日"), what the edit then shows
  KikanMessage refusal;     // set when date is 0
};

// ParseTypedDate of the text on today's date. A month and day of this year that
// names no real day (230, 1135) is refused with its own message saying so, the
// rest with "日付入力エラー" (both with caption "日付確認").
TypedDay ReadTypedDay(std::string_view text, DateNumber today);
// The message for a month and day (100 < n < 1232) of today's year that is no day.
std::string NoSuchDayText(DateNumber impossible);

// Enter in an edit (edit 1: いつから, edit 2: いつまで).
struct KikanConfirm {
  bool accepted = false;
  std::string text;          // the edit's new text when accepted
  std::string announcement;  // label, " ", the new text
  bool showButtons = false;  // a valid last day shows 集計 and CANCEL
  KikanMessage refusal;      // when not accepted; the edit keeps its text
};
KikanConfirm ConfirmTypedDay(int edit, std::string_view text, DateNumber today);

// The 集計 button on both edits.
struct KikanAccept {
  enum class Outcome { Nothing, Refused, Accepted };
  Outcome outcome = Outcome::Nothing;
  std::string text1, text2;      // the edits' texts afterwards (readable ones as long dates)
  std::vector<KikanMessage> messages;  // in the order they are shown
  int focusEdit = 0;             // refused: the edit to put the focus in (1 or 2)
  std::string result;            // accepted: text1 + "," + text2
};
// Each non-empty edit is read in turn, a readable one takes its long date, an
// unreadable one gives its message; the dialog stays open while any was
// unreadable. Both empty: nothing happens. Beyond that the range itself must
// pass RangeRefusal (first after last, outside the restriction), so that a
// wrong range is put right in the dialog instead of being lost with it.
KikanAccept AcceptTypedDays(std::string_view text1, std::string_view text2, DateNumber today,
                            const Restriction& restriction);

// A first and last day that cannot make a statement: first day after the last
// (both given), or, with the restriction on, an end outside it (the ledger's
// "制限期間 ... の 範囲外です", caption "確認"). 0 stands for an empty side: the
// statement then runs from the first entry (first 0) or shows no entry (last 0).
std::optional<KikanMessage> RangeRefusal(DateNumber first, DateNumber last,
                                         const Restriction& restriction);

// --- the ledger's side ----------------------------------------------------------

// The dialog's answer read as the report date range: the part before the first
// comma and the part after it, each through ParseDateText (an empty part gives 0).
struct KikanRange {
  DateNumber first = 0;
  DateNumber last = 0;
  std::optional<KikanMessage> refusal;  // set: show it and open no statement
};
// Refused: an answer without a comma, a non-empty part that is no date, both
// parts empty, and whatever RangeRefusal refuses.
KikanRange ReadKikanResult(std::string_view result, const Restriction& restriction);

}  // namespace sf
