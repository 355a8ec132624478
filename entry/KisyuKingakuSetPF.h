#pragma once
// The opening balances window TKisyuKingakuSetF (form name "KisyuKingakuSetF",
// caption "期首金額設定 - Saifuna2"): every account with its opening balance in
// a grid; F3 changes the current balance through the input dialog, F5 writes
// the changed ones (entry/opening_balances.h holds the rules).
//
// Opener's side: RunOpeningBalances. It returns the dialog result text: "更新"
// after a registration (the catalogue is then reloaded, so every balance the
// opener computes from now on includes the new opening balances), "" when
// nothing was written. A refused input or a failed registration keeps the
// window open with every change the user made.

#include <string>

#include "entry/master_list_form.h"

namespace sf {

class CashBookDb;
class Catalogue;

class TKisyuKingakuSetF : public MasterListForm {
  Q_OBJECT

 public:
  TKisyuKingakuSetF(CashBookDb& db, Catalogue& catalogue, QWidget* parent = nullptr);

 protected:
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  std::string ClosingResult() const override;
  std::string ReadingAgain() const override;  // the window caption, then the row from column 0

 private:
  void EditCon();     // the current balance through the input dialog
  void TourokuCon();  // the changed balances written

  CashBookDb& db_;
  Catalogue& catalogue_;
};

std::string RunOpeningBalances(QWidget* parent, CashBookDb& db, Catalogue& catalogue);

}  // namespace sf
