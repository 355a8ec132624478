// The input dialog's modes, name rules, date answers and password comparison.
#include <gtest/gtest.h>

#include "entry/input_rules.h"

namespace sf {
namespace {

// Follows each request through InputModeOf and LayoutOf. Without a prompt the request itself gives
// the label, except that password shows パスワード; the two name modes take the prompt instead. A
// maxBytes of 0 stands in the modes that have no name to limit.
TEST(InputModes, LayoutPerRequest) {
  struct Case {
    const char* request;
    const char* prompt;
    const char* caption;
    const char* label;
    int maxBytes;
    int width;
    // The last flag tells whether the field starts with the text handed over. It is false for the
    // date jumps, where that text is the date to count from.
    bool ime, digits, password, initial;
  };
  const Case cases[] = {
      {"日にち指定ジャンプ", "", "日にち指定ジャンプ - Saifuna2", "日にち指定ジャンプ", 0, 250, false, false, false, false},
      {"年月日指定ジャンプ", "", "年月日指定ジャンプ - Saifuna2", "年月日指定ジャンプ", 0, 250, false, false, false, false},
      {"項目名", "", "定義設定 項目名 - Saifuna2", "項目名", 8, 250, true, false, false, true},
      {"hinmoku", "出金品目名", "出金品目名 - Saifuna2", "出金品目名", 16, 250, true, false, false, true},
      {"group", "グループ名", "グループ名 - Saifuna2", "グループ名", 16, 250, true, false, false, true},
      {"期首金額設定", "", "期首金額設定 - Saifuna2", "期首金額設定", 0, 180, false, true, false, true},
      {"password", "", "パスワード - Saifuna2", "パスワード", 0, 180, false, false, true, false},
  };
  for (const Case& c : cases) {
    const auto mode = InputModeOf(c.request);
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(mode) << c.request;
    const InputLayout l = LayoutOf(*mode, c.prompt);
    EXPECT_EQ(l.caption, c.caption) << c.request;
    EXPECT_EQ(l.label, c.label) << c.request;
    EXPECT_EQ(l.maxBytes, c.maxBytes) << c.request;
    EXPECT_EQ(l.editWidth, c.width) << c.request;
    EXPECT_EQ(l.inputMethod, c.ime) << c.request;
    EXPECT_EQ(l.digitsOnly, c.digits) << c.request;
    EXPECT_EQ(l.password, c.password) << c.request;
    EXPECT_EQ(l.initialFromResult, c.initial) << c.request;
  }
  // Requests are matched with their case, so only the lower-case password is known.
  EXPECT_FALSE(InputModeOf("Password"));
  EXPECT_FALSE(InputModeOf(""));
}

TEST(InputNames, Rules) {
  const std::string blank = "空欄(何も入力していない状態)及び空白は登録できません";
  const std::string comma = "半角のカンマを取り除いてください";
  struct Case {
    const char* name;
    std::string want;
  } cases[] = {
      {"", blank},
      {"\u3000", blank},         // one ideographic space
      {"  ", blank},             // two half-width blanks
      {" \u3000 ", blank},
      {"食\u3000費", ""},        // a space inside is fine
      {" 食費", ""},
      {"食費,交通費", comma},
      {",", comma},
      {"，", ""},                // the full-width comma is no separator
      {"ｶﾞｽ代", ""},
  };
  // An empty result means that the name is accepted. Blanks are refused only when there is nothing
  // else in the name.
  for (const Case& c : cases) EXPECT_EQ(NameProblem(c.name), c.want) << "[" << c.name << "]";
}

TEST(InputDates, DayOffset) {
  struct Case {
    const char* text;
    const char* passed;
    DateNumber want;
    const char* message;
  } cases[] = {
      {"5", "20110428", 20110503, ""},
      {"-28", "20110428", 20110331, ""},
      {"0", "20110428", 20110428, ""},
      {"abc", "20110428", 20110428, ""},      // nothing left: 0 days
      {"１", "20110428", 20110428, ""},       // full-width digits are not digits
      {"3日後", "20110428", 20110501, ""},
      {"-400", "20110428", 20100324, ""},
      {"1-2", "20110428", 0, "日数は数字で入力してください（前の日へはマイナスを先頭に付けます）"},
      {"99999999999", "20110428", 0, "日付入力エラー"},
      {"5", "", 0, "日付入力エラー"},
      {"5", "20110230", 0, "日付入力エラー"},
  };
  // Characters other than half-width digits and the minus are dropped before counting, so 3日後 is 3
  // days and gives 1 May. Going back 28 days from 28 April gives 31 March. A refusal carries date
  // 0 and a message.
  for (const Case& c : cases) {
    const DateAnswer a = DayOffsetAnswer(c.text, c.passed);
    EXPECT_EQ(a.date, c.want) << c.text << " from " << c.passed;
    EXPECT_EQ(a.message, c.message) << c.text << " from " << c.passed;
  }
}

TEST(InputDates, DateJump) {
  // Short input is month and day in the year of the passed date: 101 is 1 January 2011, and 1232
  // fails because December has no day 32.
  EXPECT_EQ(DateJumpAnswer("101", 20110428).date, 20110101);
  EXPECT_EQ(DateJumpAnswer("20120229", 20110428).date, 20120229);
  for (const char* bad : {"1232", "20110230", "あした", "0"}) {
    const DateAnswer a = DateJumpAnswer(bad, 20110428);
    EXPECT_EQ(a.date, 0) << bad;
    EXPECT_EQ(a.message, "日付入力エラー") << bad;
  }
}

// Blanks of either width are cut off at the ends, but one inside still counts, and so does the
// case.
TEST(InputPassword, ComparedWithoutSurroundingBlanks) {
  EXPECT_TRUE(PasswordMatches("abc", "abc"));
  EXPECT_TRUE(PasswordMatches(" abc\u3000", "abc"));
  EXPECT_FALSE(PasswordMatches("a bc", "abc"));
  EXPECT_FALSE(PasswordMatches("ABC", "abc"));
  EXPECT_FALSE(PasswordMatches("", "abc"));
}

// Judges single characters, not their position: 5-3 can be typed and is refused later by the
// balances window.
TEST(InputBalance, TypedCharacters) {
  for (char32_t c : std::u32string(U"0123456789-")) EXPECT_TRUE(IsBalanceCharacter(c));
  for (char32_t c : std::u32string(U"a+. ,１")) EXPECT_FALSE(IsBalanceCharacter(c));
}

}  // namespace
}  // namespace sf
