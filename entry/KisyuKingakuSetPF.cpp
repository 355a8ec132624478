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
  SetColumns({{"no", titles[kBalanceNoCol], readings[kBalanceNoCol], Align::Right},
              {"kouza", titles[kBalanceNameCol], readings[kBalanceNameCol]},
              {"kisyu", titles[kBalanceAmountCol], readings[kBalanceAmountCol], Align::Right},
              {"kamokuid", "", GridColumn{}, Align::Left, true},
              {"jyotai", "", GridColumn{}, Align::Left, true}},
             std::string(kBalanceGridName));

  QMenu* file = AddMenu("FileMenu", "ファイル(&F)");
  AddCommand(file, "teiseig", "訂正           F3", 1, &TKisyuKingakuSetF::HensyuCon);
  SetRegisterCommand(AddCommand(file, "tourokug", "登録           F5", 2, &TKisyuKingakuSetF::HensyuCon));
  AddCommand(file, "syuryog", "終了(&X)", 10, [this](int) { close(); });

  const std::vector<BalanceRow> rows = BalanceRows(catalogue_);
  SetItemRows(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (int col = 0; col < kBalanceColCount; ++col) SetCell(col, row, BalanceCell(rows[i], row, col));
  }
  SetLeaveQuestion(std::string(kBalanceLeaveQuestion), std::string(kBalanceLeaveCaption));
  FinishList();
}

std::string TKisyuKingakuSetF::CaptionedRow() const { return RowReading(Row(), 0, BalanceRowPrefix()); }

std::string TKisyuKingakuSetF::OpeningText() { return CaptionedRow(); }

std::string TKisyuKingakuSetF::ClosingResult() const {
  return Registered() ? std::string(kBalanceResult) : std::string();
}

bool TKisyuKingakuSetF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  StopSpeech();  // every key first silences the second reader
  switch (key) {
    case Qt::Key_F3:
      HensyuCon(1);
      return true;
    case Qt::Key_F5:
      if (Unsaved()) HensyuCon(2);
      return true;
    default:
      return MasterListForm::WMKEYDOWN(key, modifiers);
  }
}

void TKisyuKingakuSetF::HensyuCon(int tag) {
  switch (tag) {
    case 1: EditCon(); break;
    case 2:
      if (Unsaved()) TourokuCon();
      break;
  }
}

void TKisyuKingakuSetF::EditCon() {
  if (ItemRows() == 0) return;
  const int row = Row();
  const std::optional<std::string> answer =
      RunInputDialog(this, kOpeningBalanceRequest, BalanceDigits(CellText(kBalanceAmountCol, row)));
  if (answer) {
    const BalanceInput input = ParseBalanceInput(*answer);
    if (input.value) {
      SetCell(kBalanceAmountCol, row, AmountText(*input.value, true));
      SetCell(kBalanceStateCol, row, kBalanceChangedState);
      SetUnsaved(true);
    } else {
      ShowMessage(this, "確認", input.message);  // the cell and the state stay
    }
  }
  Announce(CaptionedRow());
}

void TKisyuKingakuSetF::TourokuCon() {
  if (ShowMessage(this, kBalanceRegisterCaption, kBalanceRegisterQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) {
    Announce(CaptionedRow());
    return;
  }
  std::vector<std::pair<int, Amount>> changed;
  for (int row = 1; row <= ItemRows(); ++row) {
    if (CellText(kBalanceStateCol, row) != kBalanceChangedState) continue;
    // The cell was made from a parsed amount; read back the same way.
    const BalanceInput input = ParseBalanceInput(CellText(kBalanceAmountCol, row));
    changed.emplace_back(std::stoi(CellText(kBalanceIdCol, row)), input.value.value_or(0));
  }
  try {
    WriteOpeningBalances(db_, catalogue_, changed);
  } catch (const std::exception& e) {
    // Nothing was written: the window stays open with its changes.
    ShowMessage(this, "確認", e.what());
    Announce(CaptionedRow());
    return;
  }
  CloseRegistered();
}

std::string RunOpeningBalances(QWidget* parent, CashBookDb& db, Catalogue& catalogue) {
  Dialog().result.clear();
  TKisyuKingakuSetF window(db, catalogue, parent);
  window.ShowModal();
  return Dialog().result;
}

}  // namespace sf
