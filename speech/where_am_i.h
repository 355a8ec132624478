#pragma once
// "Where am I": what Ctrl+Shift+W says in every window (and the menu item that
// names the key). The window gathers the parts, this builds the one text, so
// every window says them in the same order and with the same words:
//
//   出納ファイル 家計　出納帳　現金　ニッカン表示 2011年 4月 5日 火曜　3行目 / 5行　品目の列
//   　残高 3,050　今日 2011年 4月 5日 火曜
//
// An empty part is left out. Asking changes nothing: the window only reads
// where its cursor stands.

#include <string>
#include <string_view>

#include "speech/words.h"

namespace sf {

struct WhereAmI {
  std::string cashBook;  // the open cash book's name ("" when none)
  std::string window;    // the window: its caption, or the name the window goes by
  std::string item;      // the item or account shown
  std::string view;      // the view and the period, as the window says them
  // With a grid or list (hasRows): the cursor's row among its data rows (1 the
  // first; 0 for none current) and their number (0: the list holds nothing).
  bool hasRows = false;
  int row = 0;
  int rows = 0;
  std::string column;    // the label of the cursor's column
  std::string balance;   // the running balance at the cursor's row, with its label
  std::string today;     // the day the program takes for today, as the ledger says dates
};

std::string WhereAmIText(const WhereAmI& parts);

// A caption as the window part: without the product's name at its end
// ("… - Saifuna2"), which the cash book part already makes plain.
std::string WhereAmIWindowName(std::string_view caption);

}  // namespace sf
