// The period dialog's rules: reading a typed day, Enter, the 集計 button, and the
// ledger reading the answer back into the report date range.
#include <gtest/gtest.h>

#include "reports/period_input.h"

using namespace sf;

namespace {

// Short input takes its year from this day. 2011 is not a leap year, which the cases for 29
// February rely on.
constexpr DateNumber kToday = 20110428;
const KikanMessage kDateError{"日付確認", "日付入力エラー"};

// A restriction in force, with both ends included: 2012/3/31 is accepted below and 2012/4/1 is
// refused. Mode 1 switches it on, and a later case uses mode 2 to switch it off.
Restriction AprilToMarch() {
  Restriction r;
  r.start = 20110401;
  r.end = 20120331;
  r.mode = 1;
  return r;
}

// Months and days below ten are padded with a space in this text, as in the long dates of the
// edits.
const std::string kOutside = "制限期間 2011年 4月 1日～2012年 3月31日の 範囲外です";

}  // namespace

TEST(KikanTypedDay, ShortAndFullDatesAndTheirRefusals) {
  struct Case {
    const char* typed;
    DateNumber date;
    // One column serves both results: rows with a date compare it with the caption, and rows with
    // date 0 compare it with the refusal text.
    const char* caption;  // the long date, or the refusal text
  };
  // Three or four digits are month and day of the current year, so "105" is 5 January and "1231"
  // is 31 December. The border between the two refusals is fixed by these rows: "1200" and "1135"
  // are told as days that do not exist, while "100" and "1232" get the general input error.
  const Case cases[] = {
      {"105", 20110105, "2011年 1月 5日"},
      {"0405", 20110405, "2011年 4月 5日"},
      {"101", 20110101, "2011年 1月 1日"},
      {"1231", 20111231, "2011年12月31日"},
      {"2011/4/5", 20110405, "2011年 4月 5日"},
      {"2011年4月5日", 20110405, "2011年 4月 5日"},
      {"2011-04-05", 20110405, "2011年 4月 5日"},
      {"20121110", 20121110, "2012年11月10日"},
      {"2011年 4月 5日", 20110405, "2011年 4月 5日"},  // its own long date again
      {"", 0, "日付入力エラー"},
      {"100", 0, "日付入力エラー"},
      {"1232", 0, "日付入力エラー"},
      {"1300", 0, "日付入力エラー"},
      {"12345", 0, "日付入力エラー"},
      {"abc", 0, "日付入力エラー"},
      {"2011/4", 0, "日付入力エラー"},
      {"2011/2/29", 0, "日付入力エラー"},
      {"1800/1/1", 0, "日付入力エラー"},
      // month and day of this year that name no day: said as such
      {"230", 0, "存在しない日付です（2011年 2月30日はありません）"},
      {"1135", 0, "存在しない日付です（2011年11月35日はありません）"},
      {"1200", 0, "存在しない日付です（2011年12月 0日はありません）"},
      {"199", 0, "存在しない日付です（2011年 1月99日はありません）"},
  };
  for (const Case& c : cases) {
    const TypedDay day = ReadTypedDay(c.typed, kToday);
    EXPECT_EQ(day.date, c.date) << c.typed;
    // A result is either a day with its caption or a refusal, never a mix: the unused side must
    // stay empty.
    if (c.date != 0) {
      EXPECT_EQ(day.caption, c.caption) << c.typed;
      EXPECT_EQ(day.refusal, KikanMessage{}) << c.typed;
    } else {
      EXPECT_EQ(day.caption, "") << c.typed;
      EXPECT_EQ(day.refusal, (KikanMessage{"日付確認", c.caption})) << c.typed;
    }
  }
  // 29 February is a day only in a leap year.
  EXPECT_EQ(ReadTypedDay("229", 20120615).date, 20120229);
  // The same "229" as above, refused because the year now comes from 2011 instead of 2012.
  EXPECT_EQ(ReadTypedDay("229", kToday).refusal.text, "存在しない日付です（2011年 2月29日はありません）");
}

// The ledger reads the long dates back with ParseDateText: every written date
// must come back as itself, one- and two-digit months and days alike.
TEST(KikanTypedDay, LongDatesReadBackAsTheSameDay) {
  // Eight digits are used so that the year does not depend on kToday. The list mixes padded and
  // unpadded months and days, and reaches years far from today in both directions.
  for (DateNumber d : {20110105, 20111231, 20110930, 20121001, 20120229, 18010101, 99991231}) {
    const TypedDay day = ReadTypedDay(std::to_string(d), kToday);
    // A refused day has an empty caption, so reading it back would say nothing. The test stops
    // here instead.
    ASSERT_EQ(day.date, d);
    EXPECT_EQ(ParseDateText(day.caption), d) << day.caption;
  }
}

// The first argument names the edit: 1 announces the first day, 2 the last day. Only an accepted
// day in edit 2 asks for the buttons.
TEST(KikanConfirm, EnterReplacesTheTextAndOnlyTheLastDayShowsTheButtons) {
  const KikanConfirm first = ConfirmTypedDay(1, "105", kToday);
  EXPECT_TRUE(first.accepted);
  EXPECT_EQ(first.text, "2011年 1月 5日");
  EXPECT_EQ(first.announcement, "日付　いつから 2011年 1月 5日");
  EXPECT_FALSE(first.showButtons);

  const KikanConfirm last = ConfirmTypedDay(2, "2011/5/31", kToday);
  EXPECT_TRUE(last.accepted);
  EXPECT_EQ(last.announcement, "日付　いつまで 2011年 5月31日");
  EXPECT_TRUE(last.showButtons);

  for (const char* typed : {"", "1300", "2011/13/1"}) {
    const KikanConfirm refused = ConfirmTypedDay(2, typed, kToday);
    EXPECT_FALSE(refused.accepted) << typed;
    EXPECT_FALSE(refused.showButtons) << typed;
    // A refusal carries no replacement text, so accepted has to be looked at before text is put
    // into the edit.
    EXPECT_EQ(refused.text, "") << typed;
    EXPECT_EQ(refused.announcement, "") << typed;
    EXPECT_EQ(refused.refusal, kDateError) << typed;
  }
  EXPECT_EQ(ConfirmTypedDay(1, "230", kToday).refusal.text, "存在しない日付です（2011年 2月30日はありません）");
}

TEST(KikanAccept, BothEditsAreReadAndTheRangeChecked) {
  using O = KikanAccept::Outcome;
  struct Case {
    const char* name;
    const char* text1;
    const char* text2;
    bool restricted;
    O outcome;
    // A readable day is rewritten as a long date even when the other one is refused: "abc" with
    // "430" leaves "abc" and "2011年 4月30日".
    const char* after1;  // the edits afterwards
    const char* after2;
    std::vector<std::string> messages;
    // 0 leaves the focus alone, 1 or 2 is the edit to correct. With two bad edits it is the first.
    int focus;
  };
  const std::string noDay = "存在しない日付です（2011年 2月30日はありません）";
  const std::string order = std::string(kKikanOrderError);
  // The rows fix the order of the checks: both edits are read first, then first day against last
  // day, then the restriction. 2012/3/1 to 2011/3/1 breaks the last two rules and gets only the
  // order message. An empty side is an open end without a restriction, but counts as outside when
  // one is in force.
  const Case cases[] = {
      {"both empty", "", "", false, O::Nothing, "", "", {}, 0},
      {"first day only", "105", "", false, O::Accepted, "2011年 1月 5日", "", {}, 0},
      {"last day only", "", "430", false, O::Accepted, "", "2011年 4月30日", {}, 0},
      {"both days", "401", "2011/4/30", false, O::Accepted, "2011年 4月 1日", "2011年 4月30日", {}, 0},
      {"one day", "428", "428", false, O::Accepted, "2011年 4月28日", "2011年 4月28日", {}, 0},
      {"unreadable first", "abc", "430", false, O::Refused, "abc", "2011年 4月30日", {"日付入力エラー"}, 1},
      {"both unreadable", "1300", "x", false, O::Refused, "1300", "x", {"日付入力エラー", "日付入力エラー"}, 1},
      {"no such last day", "401", "230", false, O::Refused, "2011年 4月 1日", "230", {noDay}, 2},
      {"first after last", "430", "401", false, O::Refused, "2011年 4月30日", "2011年 4月 1日", {order}, 1},
      {"inside the restriction", "401", "2012/3/31", true, O::Accepted, "2011年 4月 1日", "2012年 3月31日", {}, 0},
      {"first day before it", "331", "430", true, O::Refused, "2011年 3月31日", "2011年 4月30日", {kOutside}, 1},
      {"last day after it", "401", "2012/4/1", true, O::Refused, "2011年 4月 1日", "2012年 4月 1日", {kOutside}, 2},
      {"no first day", "", "430", true, O::Refused, "", "2011年 4月30日", {kOutside}, 1},
      {"no last day", "401", "", true, O::Refused, "2011年 4月 1日", "", {kOutside}, 2},
      {"order before restriction", "2012/3/1", "2011/3/1", true, O::Refused, "2012年 3月 1日", "2011年 3月 1日",
       {order}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KikanAccept a = AcceptTypedDays(c.text1, c.text2, kToday, c.restricted ? AprilToMarch() : Restriction{});
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.text1, c.after1);
    EXPECT_EQ(a.text2, c.after2);
    std::vector<std::string> texts;
    for (const KikanMessage& m : a.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, c.messages);
    EXPECT_EQ(a.focusEdit, c.focus);
    // An accepted answer is both texts with a comma between them, and the comma stays when a side
    // is empty: "105" alone gives "2011年 1月 5日,". Other outcomes give an empty result.
    EXPECT_EQ(a.result, c.outcome == O::Accepted ? std::string(c.after1) + "," + c.after2 : "");
  }
  // The restriction's message is the ledger's, with its caption.
  const KikanAccept outside = AcceptTypedDays("331", "430", kToday, AprilToMarch());
  ASSERT_EQ(outside.messages.size(), 1u);
  EXPECT_EQ(outside.messages[0].caption, "確認");
  // A restriction that is off limits nothing, even with its start kept.
  Restriction off = AprilToMarch();
  // The dates below lie before the start and after the end, so either limit would refuse them if
  // it were still applied.
  off.mode = 2;
  EXPECT_EQ(AcceptTypedDays("2010/1/1", "2013/1/1", kToday, off).outcome, O::Accepted);
}

TEST(KikanResult, TheLedgerReadsTheAnswerIntoTheReportRange) {
  struct Case {
    const char* name;
    const char* result;
    bool restricted;
    DateNumber first;
    DateNumber last;
    std::optional<KikanMessage> refusal;
  };
  const KikanMessage order{"日付確認", std::string(kKikanOrderError)};
  const KikanMessage outside{"確認", kOutside};
  // A missing first day becomes 0, which is below every date number and so means "from the first
  // entry". A missing last day also becomes 0, which lets no entry through. Under a restriction
  // the same 0 falls before 20110401 and is refused.
  const Case cases[] = {
      {"both days", "2011年 4月 1日,2011年 4月30日", false, 20110401, 20110430, std::nullopt},
      {"no first day: from the first entry", ",2011年 4月30日", false, 0, 20110430, std::nullopt},
      {"no last day: no entry", "2011年 4月 1日,", false, 20110401, 0, std::nullopt},
      {"short dates read too", "2011/4/1,20110430", false, 20110401, 20110430, std::nullopt},
      {"only the first comma splits", "2011年 4月 1日,2011,4,30", false, 20110401, 20110430, std::nullopt},
      {"no comma", "2011年 4月 1日", false, 0, 0, kDateError},
      {"both empty", ",", false, 0, 0, kDateError},
      {"first part no date", "あ,2011年 4月30日", false, 0, 20110430, kDateError},
      {"last part no date", "2011年 4月 1日,2011年 2月30日", false, 20110401, 0, kDateError},
      {"first after last", "2011年 4月30日,2011年 4月 1日", false, 20110430, 20110401, order},
      {"inside the restriction", "2011年 4月 1日,2012年 3月31日", true, 20110401, 20120331, std::nullopt},
      {"outside the restriction", "2011年 3月31日,2011年 4月30日", true, 20110331, 20110430, outside},
      {"open start under the restriction", ",2011年 4月30日", true, 0, 20110430, outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KikanRange r = ReadKikanResult(c.result, c.restricted ? AprilToMarch() : Restriction{});
    // The days are compared on refused rows too. ReadKikanResult keeps what it could read, for
    // example 0 and 20110430 when only the first part is no date, so the refusal has to be checked
    // before the range is used.
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.last, c.last);
    EXPECT_EQ(r.refusal, c.refusal);
  }
}

// What the dialog answers, the ledger reads as the days that were typed.
TEST(KikanResult, TheDialogsAnswerComesBackAsTheTypedDays) {
  // One short day with a two-digit month and one full leap day go through the whole path: typed
  // text, long dates joined by a comma, and date numbers again.
  const KikanAccept a = AcceptTypedDays("1001", "2012/2/29", kToday, Restriction{});
  ASSERT_EQ(a.outcome, KikanAccept::Outcome::Accepted);
  const KikanRange r = ReadKikanResult(a.result, Restriction{});
  EXPECT_EQ(r.first, 20111001);
  EXPECT_EQ(r.last, 20120229);
  EXPECT_FALSE(r.refusal);
}
