#pragma once
// The item settings window THinmokuSetF (form name "HinmokuSetF"): the accounts,
// income items or expense items of one class in a grid, changed there and
// written to KamokuTable only by the register command (entry/item_settings.h
// holds the rules).
//
// Opener's side: RunItemSettings with the settings class (0 accounts, 1 income
// items, 2 expense items). It returns the dialog result text: "変更" when the
// list was registered (the catalogue is then reloaded and the entries' class and
// group columns refreshed), "" when nothing was written.

#include <string>

class QWidget;

namespace sf {

class CashBookDb;
class Catalogue;

std::string RunItemSettings(QWidget* parent, CashBookDb& db, Catalogue& catalogue, int settingsClass);

}  // namespace sf

#include "entry/catalogue_list_form.h"
#include "entry/item_settings.h"

namespace sf {

class THinmokuSetF : public CatalogueListForm<ItemSettings> {
  Q_OBJECT

 public:
  // Reads the settings class from the dialog records.
  THinmokuSetF(CashBookDb& db, Catalogue& catalogue, QWidget* parent = nullptr);

  // Grid columns.
  enum Column { kNo = 0, kName, kGroup, kShown, kKey, kState, kId, kGroupId };

 protected:
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void ShowRow(int index) override;
  ItemSettings::DeleteAsk AskDelete(int index) const override;
  void MoveCon() override;  // S2: the row to another place within its group
  std::string RegisterRefusal() const override;
  std::string NamedReading() const override;    // as at opening: the title, then the row from column 0
  std::string ChangedReading() const override;  // the row from column 0

 private:
  void GroupCon();
  void ChkCon();
  std::string Header(int col) const;
};

}  // namespace sf
