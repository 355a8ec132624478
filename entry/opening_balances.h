#pragma once
// The opening balances window TKisyuKingakuSetF without any widget: which
// accounts it lists, the cells and readings of its grid, what an accepted input
// becomes, and the registration. The window only shows, asks and moves.
//
// Rows: every account of the catalogue (ids 1 to 999: cash and the bank
// accounts, hidden ones included), in catalogue order. A row's balance cell is
// AmountText with zero shown; its state is "" or "変更" once edited.
//
// The input dialog lets only digits and "-" be typed, but a paste or an odd
// typing can still hand back "-", "5-3" or nothing at all: ParseBalanceInput
// refuses those (and more than 13 digits) with a message, and the window then
// changes nothing. Negative balances are allowed.
//
// Registration writes only the changed rows, in one transaction with bound
// parameters: all of them or none, then reloads the catalogue.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "speech/grid_reading.h"

namespace sf {

class CashBookDb;
class Catalogue;

inline constexpr std::string_view kBalanceFormName = "KisyuKingakuSetF";
inline constexpr std::string_view kBalanceTitle = "期首金額設定";
inline constexpr std::string_view kBalanceHeader = "期首金額";
inline constexpr std::string_view kBalanceGridName = "kisyukingakuset";  // GridSize.dat
inline constexpr std::string_view kBalanceKeys = "no,kouza,kisyu,kamokuid,jyotai";
inline constexpr std::string_view kBalanceChangedState = "変更";
inline constexpr std::string_view kBalanceRegisterQuestion = "期首金額を登録しますか";
inline constexpr std::string_view kBalanceRegisterCaption = "登録確認";
inline constexpr std::string_view kBalanceResult = "更新";  // dialog result text after registering
inline constexpr std::string_view kBalanceEmptyMessage = "期首金額が入力されていません";
inline constexpr std::string_view kBalanceNotNumberMessage =
    "期首金額が数字として読めません。マイナスは数字の前に1つだけ付けられます";
inline constexpr std::string_view kBalanceTooLongMessage = "期首金額は13桁までで入力してください";
inline constexpr int kMaxBalanceDigits = 13;

// The grid columns: 0 row number, 1 account name, 2 balance (shown); 3 id and
// 4 state (hidden, width 0).
enum BalanceColumn { kBalanceNoCol = 0, kBalanceNameCol, kBalanceAmountCol, kBalanceIdCol, kBalanceStateCol };
inline constexpr int kBalanceColCount = 5;
inline constexpr int kBalanceShownCols = 3;

// "期首金額設定 - Saifuna2"
std::string BalanceWindowCaption();

struct BalanceRow {
  int id = 0;
  std::string name;
  Amount balance = 0;
  bool changed = false;
};

// The accounts of the catalogue, in its order.
std::vector<BalanceRow> BalanceRows(const Catalogue& catalogue);
// The cell texts of a row by column (the hidden id and state included).
std::string BalanceCell(const BalanceRow& row, int rowNumber, int col);
// The titles of columns 0 to 2: label of "no", label of "kouza", "期首金額".
std::vector<std::string> BalanceTitles();

// How the shown columns 0 to 2 are read: column 0 the row number alone; the
// name and balance " " + title + "　" + cell + " " in a row reading, title + " "
// + cell alone.
std::vector<GridColumn> BalanceReadingColumns();
// The same as a whole grid: rowCount counts the title row; cellText gives the
// grid's cells.
GridDescription BalanceGridDescription(int rowCount, std::function<std::string(int col, int row)> cellText);
// What stands before a row read at the opening, after an edit and after a
// refused registration: the window caption and a blank, which keeps "Saifuna2"
// and the row number apart ("Saifuna2 3", not "Saifuna23").
std::string BalanceRowPrefix();
std::string BalanceCaptionedRow(const GridDescription& grid, int row, int fromCol);

// The cell reduced to its digits and minus signs, "0" when none is left: what
// the input dialog is offered.
std::string BalanceDigits(std::string_view cell);

// An accepted input of the input dialog, reduced to digits and minus signs.
struct BalanceInput {
  std::optional<Amount> value;  // set when it is a number
  std::string message;          // else why not (caption "確認")
};
BalanceInput ParseBalanceInput(std::string_view text);

// Writes the changed balances (id, balance) in one transaction, then reloads
// the catalogue. On any failure nothing is written, the catalogue is as it was
// and the StorageError goes to the caller.
void WriteOpeningBalances(CashBookDb& db, Catalogue& catalogue,
                          const std::vector<std::pair<int, Amount>>& changed);

}  // namespace sf
