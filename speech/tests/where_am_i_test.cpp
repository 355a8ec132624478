// The one text "where am I" builds from a window's parts.
#include <gtest/gtest.h>

#include "speech/where_am_i.h"

namespace sf {
namespace {

struct TextCase {
  const char* name;
  WhereAmI parts;
  const char* said;
};

// Takes every field by position, in the order WhereAmI declares them. Neighbouring strings such as
// item and view would still compile if swapped.
WhereAmI Parts(std::string book, std::string window, std::string item, std::string view, bool hasRows, int row,
               int rows, std::string column, std::string balance, std::string today) {
  WhereAmI p;
  p.cashBook = std::move(book);
  p.window = std::move(window);
  p.item = std::move(item);
  p.view = std::move(view);
  p.hasRows = hasRows;
  p.row = row;
  p.rows = rows;
  p.column = std::move(column);
  p.balance = std::move(balance);
  p.today = std::move(today);
  return p;
}

TEST(WhereAmIText, PartsInOrderWithEmptyOnesLeftOut) {
  // The row cases follow three branches: row 3 of 5 gives both numbers, row 0 of 7 gives only the
  // total 7行, and 0 of 0 gives 0行. The last case has hasRows false, so its 4 and 9 are ignored,
  // and its half-width and full-width spaces trim to nothing.
  const TextCase cases[] = {
      {"every part, in the fixed order, the readings' trailing spaces trimmed",
       Parts("家計", "出納帳", "現金", "ニッカン表示 2011年 4月 5日 火曜 ", true, 3, 5, "品目", "残高 3,050",
             "2011年 4月 5日 火曜 "),
       "出納ファイル 家計　出納帳　現金　ニッカン表示 2011年 4月 5日 火曜　3行目 / 5行　品目の列　残高 3,050　今日 "
       "2011年 4月 5日 火曜"},
      {"a report: caption and place only", Parts("家計", "入金出金計算書 月間集計", "", "", true, 2, 12, "金額", "", ""),
       "出納ファイル 家計　入金出金計算書 月間集計　2行目 / 12行　金額の列"},
      {"a list with nothing in it", Parts("家計", "口座グループ設定", "", "", true, 0, 0, "グループ名", "", ""),
       "出納ファイル 家計　口座グループ設定　0行　グループ名の列"},
      {"a list with no current line", Parts("", "選択", "", "", true, 0, 7, "", "", ""), "選択　7行"},
      {"no grid, no cash book", Parts("", "期間設定", "", "", false, 0, 0, "", "", ""), "期間設定"},
      {"blank parts say nothing", Parts(" ", "\u3000", "", " ", false, 4, 9, " ", "", " "), ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(WhereAmIText(c.parts), c.said) << c.name;
}

// The name is cut only when the title stands at the end with a dash before it. For "出金品目設定 -
// Saifuna2", removing the title and trimming leaves "出金品目設定 -"; removing the dash and trimming
// again leaves "出金品目設定".
TEST(WhereAmIWindowName, DropsOnlyTheProductAtTheEnd) {
  const struct {
    const char* caption;
    const char* name;
  } cases[] = {
      {"入金出金計算書 月間集計 2011年 4月 1日金曜 ～ 2011年 4月30日土曜  - Saifuna2",
       "入金出金計算書 月間集計 2011年 4月 1日金曜 ～ 2011年 4月30日土曜"},
      {"出金品目設定 - Saifuna2", "出金品目設定"},
      {"カレンダー", "カレンダー"},
      {"Saifuna2", "Saifuna2"},                      // nothing else to name the window
      {"Saifuna2 について", "Saifuna2 について"},    // not at the end
      {"家計Saifuna2", "家計Saifuna2"},              // no dash before it
  };
  for (const auto& c : cases) EXPECT_EQ(WhereAmIWindowName(c.caption), c.name) << c.caption;
}

}  // namespace
}  // namespace sf
