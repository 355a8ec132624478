/*
 * Lists the accounts with their opening balances and lets the user change them one at a time
 * before writing them together. Until registration the grid itself is the working copy: EditCon
 * puts the new amount into the visible cell and marks the row in a hidden state column. TourokuCon
 * later collects the marked rows, with the account id from another hidden column, and passes them
 * to WriteOpeningBalances.
 */
#include "entry/KisyuKingakuSetPF.h"

#include <QAction>
#include <QMenu>

#include "entry/InputPF.h"
#include "entry/opening_balances.h"
#include "speech/speech_service.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

TKisyuKingakuSetF::TKisyuKingakuSetF(CashBookDb& db, Catalogue& catalogue, QWidget* parent)
    : MasterListForm(QString::fromUtf8(kBalanceFormName.data(), static_cast<qsizetype>(kBalanceFormName.size())),
                     parent),
      db_(db),
      catalogue_(catalogue) {
  SetCaption(BalanceWindowCaption());
  const std::vector<std::string> titles = BalanceTitles();
  const std::vector<GridColumn> readings = BalanceReadingColumns();
  using Align = MasterColumn::Align;
  // The order must match the kBalance column constants, by which cells are filled and read back.
  // The two untitled columns carry the account id and the changed mark that TourokuCon relies on.
  SetColumns({{"no", titles[kBalanceNoCol], readings[kBalanceNoCol], Align::Right},
              {"kouza", titles[kBalanceNameCol], readings[kBalanceNameCol]},
              {"kisyu", titles[kBalanceAmountCol], readings[kBalanceAmountCol], Align::Right},
              {"kamokuid", "", GridColumn{}, Align::Left, true},
              {"jyotai", "", GridColumn{}, Align::Left, true}},
             std::string(kBalanceGridName));

  QMenu* file = AddMenu("FileMenu", "ファイル(&F)");
  BindKey(Qt::Key_F3, AddCommand(file, "teiseig", "訂正           F3", 1, &TKisyuKingakuSetF::EditCon));
  QAction* touroku = AddCommand(file, "tourokug", "登録           F5", 2, &TKisyuKingakuSetF::TourokuCon);
  BindKey(Qt::Key_F5, touroku);
  SetRegisterCommand(touroku);
  AddCommand(file, "syuryog", "終了(&X)", 10, [this](int) { close(); });

  const std::vector<BalanceRow> rows = BalanceRows(catalogue_);
  // Grid rows count from 1 and the vector from 0, so grid row 1 shows rows[0]. The vector is
  // captured by reference and lives only as long as this constructor runs.
  FillItemRows(static_cast<int>(rows.size()), [&rows](int col, int row) {
    return BalanceCell(rows[static_cast<size_t>(row - 1)], row, col);
  });
  FinishList();
}

std::string TKisyuKingakuSetF::ReadingAgain() const { return RowReading(Row(), 0, BalanceRowPrefix()); }

std::string TKisyuKingakuSetF::OpeningText() { return ReadingAgain(); }

// Gives the opener the update text only after a registration; otherwise the result is empty.
std::string TKisyuKingakuSetF::ClosingResult() const {
  return Registered() ? std::string(kBalanceResult) : std::string();
}

bool TKisyuKingakuSetF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  StopSpeech();  // every key first silences the second reader
  return MasterListForm::WMKEYDOWN(key, modifiers);
}

// Starts the input dialog with the digits of the current cell and parses what comes back. Esc
// gives no answer and changes nothing, but the row is read again on every path past the empty-list
// check.
void TKisyuKingakuSetF::EditCon() {
  if (ItemRows() == 0) return;
  const int row = Row();
  const std::optional<std::string> answer =
      RunInputDialog(this, kOpeningBalanceRequest, BalanceDigits(CellText(kBalanceAmountCol, row)));
  if (answer) {
    const BalanceInput input = ParseBalanceInput(*answer);
    if (input.value) {
      SetCell(kBalanceAmountCol, row, AmountText(*input.value, true));
      // The mark is set without comparing old and new amounts, so entering the same balance again
      // also makes the row one to be written.
      SetCell(kBalanceStateCol, row, kBalanceChangedState);
      SetUnsaved(true);
    } else {
      ShowMessage(this, "確認", input.message);  // the cell and the state stay
    }
  }
  Announce(ReadingAgain());
}

void TKisyuKingakuSetF::TourokuCon() {
  // The function collects the rows when RegisterList calls it, so the amounts are taken from the
  // grid at that moment.
  RegisterList(kBalanceRegisterCaption, kBalanceRegisterQuestion, [this] {
    std::vector<std::pair<int, Amount>> changed;
    for (int row = 1; row <= ItemRows(); ++row) {
      // With three accounts and just the second one edited, the list holds a single pair.
      if (CellText(kBalanceStateCol, row) != kBalanceChangedState) continue;
      // The cell was made from a parsed amount; read back the same way.
      const BalanceInput input = ParseBalanceInput(CellText(kBalanceAmountCol, row));
      // The id cell must hold a number, because std::stoi throws on other text.
      changed.emplace_back(std::stoi(CellText(kBalanceIdCol, row)), input.value.value_or(0));
    }
    WriteOpeningBalances(db_, catalogue_, changed);  // all or nothing
    return std::string();
  });
}

std::string RunOpeningBalances(QWidget* parent, CashBookDb& db, Catalogue& catalogue) {
  // Emptied before the window opens, so that an older dialog's text is not returned as this one's.
  Dialog().result.clear();
  TKisyuKingakuSetF window(db, catalogue, parent);
  window.ShowModal();
  return Dialog().result;
}

}  // namespace sf
