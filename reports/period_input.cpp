/*
 * Turns what is typed for a first and last day into dates, texts and refusals, and reads the
 * finished answer back. Each typed text goes through ReadTypedDay, whether one edit is confirmed
 * or both are accepted together. Acceptance then checks the pair with RangeRefusal and joins the
 * two texts with a comma. ReadKikanResult splits that answer and applies the same range check
 * again. Nothing is kept between calls: today's date and the restriction come in as arguments.
 */
#include "reports/period_input.h"

#include "foundation/errors.h"

namespace sf {

namespace {

KikanMessage DateError() { return {std::string(kKikanDateCaption), std::string(kKikanDateError)}; }

// The short form ParseTypedDate reads as a month and day of this year: digits
// only, at most four, above 100 and below 1232. 0 when the text is not one.
int ShortMonthDay(std::string_view text) {
  // At most four digits, so n cannot overflow below.
  if (text.empty() || text.size() > 4) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  // Leading zeros do not matter: "0230" and "230" both give 230.
  return n > 100 && n < 1232 ? n : 0;
}

std::string_view LabelOf(int edit) { return edit == 2 ? kKikanUntilLabel : kKikanFromLabel; }

}  // namespace

// Takes the day apart by decimal places: 20110230 gives year 2011, month 02, day 30.
std::string NoSuchDayText(DateNumber impossible) {
  const int year = impossible / 10000;
  const int month = impossible / 100 % 100;
  const int day = impossible % 100;
  return "存在しない日付です（" + std::to_string(year) + "年" + Pad2(month) + "月" + Pad2(day) +
         "日はありません）";
}

TypedDay ReadTypedDay(std::string_view text, DateNumber today) {
  TypedDay day;
  const DateNumber d = ParseTypedDate(text, today);
  if (d != 0) {
    try {
      // The caption comes before the date because DateCaption may throw; date is then still 0,
      // which callers read as refused.
      day.caption = DateCaption(d, "年月日");
      day.date = d;
      return day;
    } catch (const ConversionError&) {
      // falls through to the refusal: a date that cannot be written is no date
    }
  }
  if (const int monthDay = ShortMonthDay(text); monthDay != 0) {
    // The year of today goes in front: with today 20110405, "230" becomes 20110000 + 230 =
    // 20110230.
    day.refusal = {std::string(kKikanDateCaption),
                   NoSuchDayText(static_cast<DateNumber>((today / 10000) * 10000 + monthDay))};
  } else {
    day.refusal = DateError();
  }
  return day;
}

KikanConfirm ConfirmTypedDay(int edit, std::string_view text, DateNumber today) {
  KikanConfirm confirm;
  TypedDay day = ReadTypedDay(text, today);
  if (day.date == 0) {
    confirm.refusal = std::move(day.refusal);
    return confirm;
  }
  confirm.accepted = true;
  confirm.text = day.caption;
  confirm.announcement = std::string(LabelOf(edit)) + " " + day.caption;
  confirm.showButtons = edit == 2;
  return confirm;
}

std::optional<KikanMessage> RangeRefusal(DateNumber first, DateNumber last, const Restriction& restriction) {
  // An empty side is 0 and has no order, so only two given days are compared.
  if (first != 0 && last != 0 && first > last)
    return KikanMessage{std::string(kKikanDateCaption), std::string(kKikanOrderError)};
  if (restriction.IsOn()) {
    Period ignored;
    if (!PeriodAllowed(first, last, restriction, ignored))
      return KikanMessage{"確認", HanigaiMsgText(restriction)};
  }
  return std::nullopt;
}

KikanAccept AcceptTypedDays(std::string_view text1, std::string_view text2, DateNumber today,
                            const Restriction& restriction) {
  KikanAccept accept;
  accept.text1 = text1;
  accept.text2 = text2;
  DateNumber dates[2] = {0, 0};
  std::string* texts[2] = {&accept.text1, &accept.text2};
  for (int i = 0; i < 2; ++i) {
    // An empty side keeps date 0 and is no error by itself.
    if (texts[i]->empty()) continue;
    TypedDay day = ReadTypedDay(*texts[i], today);
    if (day.date == 0) {
      accept.messages.push_back(std::move(day.refusal));
      // The focus goes to the first unreadable edit, though both may add a message.
      if (accept.focusEdit == 0) accept.focusEdit = i + 1;
      continue;
    }
    dates[i] = day.date;
    *texts[i] = day.caption;
  }
  if (accept.focusEdit != 0) {
    accept.outcome = KikanAccept::Outcome::Refused;
    return accept;
  }
  if (dates[0] == 0 && dates[1] == 0) return accept;  // both empty: nothing happens
  if (auto refusal = RangeRefusal(dates[0], dates[1], restriction)) {
    accept.messages.push_back(std::move(*refusal));
    accept.outcome = KikanAccept::Outcome::Refused;
    // The side to correct: the first day, unless only the last one lies outside.
    const bool reversed = dates[0] != 0 && dates[1] != 0 && dates[0] > dates[1];
    // With a restriction of 20110401 to 20110430, a refused 20110405 to 20110510 puts the focus in
    // edit 2. An empty first side is 0, so it counts as outside and gives edit 1.
    const bool firstInside = dates[0] >= restriction.start && dates[0] <= restriction.end;
    accept.focusEdit = !reversed && restriction.IsOn() && firstInside ? 2 : 1;
    return accept;
  }
  accept.outcome = KikanAccept::Outcome::Accepted;
  accept.result = accept.text1 + "," + accept.text2;
  return accept;
}

KikanRange ReadKikanResult(std::string_view result, const Restriction& restriction) {
  KikanRange range;
  const size_t comma = result.find(',');
  if (comma == std::string_view::npos) {
    range.refusal = DateError();
    return range;
  }
  const std::string_view part1 = result.substr(0, comma);
  const std::string_view part2 = result.substr(comma + 1);
  range.first = ParseDateText(part1);
  range.last = ParseDateText(part2);
  // A date of 0 means either empty or unreadable, so the text itself must tell them apart.
  if ((!part1.empty() && range.first == 0) || (!part2.empty() && range.last == 0) ||
      (range.first == 0 && range.last == 0)) {
    range.refusal = DateError();
    return range;
  }
  range.refusal = RangeRefusal(range.first, range.last, restriction);
  return range;
}

}  // namespace sf
