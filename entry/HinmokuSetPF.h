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

#include <memory>

#include "entry/item_settings.h"
#include "entry/master_list_form.h"

namespace sf {

class THinmokuSetF : public MasterListForm {
  Q_OBJECT

 public:
  // Reads the settings class from the dialog records.
  THinmokuSetF(CashBookDb& db, Catalogue& catalogue, QWidget* parent = nullptr);
  ~THinmokuSetF() override;

  const ItemSettings& Settings() const { return *settings_; }

  // Grid columns.
  enum Column { kNo = 0, kName, kGroup, kShown, kKey, kState, kId, kGroupId };

 protected:
  std::string OpeningText() override;
  void CurrentCellMoved(int col, int row) override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  void HensyuCon(int tag);
  void NameCon(bool adding);
  void GroupCon();
  void ChkCon();
  void AccessKeyClear();
  void HinmokuSakujyoCon();
  void S2Click();
  void TourokuCon();
  void DataSetHyoji();
  void ShowRow(int index);
  void Grid1Click();
  std::string Header(int col) const;
  int Index() const { return Row() - 1; }  // the current row in the list

  CashBookDb& db_;
  Catalogue& catalogue_;
  std::unique_ptr<ItemSettings> settings_;
};

}  // namespace sf
