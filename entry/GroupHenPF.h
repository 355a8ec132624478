#pragma once
// The group settings window TGroupHenF (form name "GroupHenF"): the groups of
// one item class in a grid, written to GroupTable only by the register command
// (entry/group_settings.h holds the rules).
//
// Opener's side: RunGroupSettings with the settings class (0 accounts, 1 income
// items, 2 expense items). The opener reads no result; after a registration the
// catalogue's groups and items are reloaded.

class QWidget;

namespace sf {

class CashBookDb;
class Catalogue;

void RunGroupSettings(QWidget* parent, CashBookDb& db, Catalogue& catalogue, int settingsClass);

}  // namespace sf

#include "entry/catalogue_list_form.h"
#include "entry/group_settings.h"

namespace sf {

class TGroupHenF : public CatalogueListForm<GroupSettings> {
  Q_OBJECT

 public:
  // Reads the settings class from the dialog records.
  TGroupHenF(CashBookDb& db, Catalogue& catalogue, QWidget* parent = nullptr);

  enum Column { kNo = 0, kName, kKey, kState, kGroupId };

 protected:
  std::string OpeningText() override;
  GridMove ReadingMove(int key, Qt::KeyboardModifiers modifiers) override;
  void ShowRow(int index) override;
  void ShowNoRows() override;  // a class without any group row (a damaged table)
  GroupSettings::DeleteAsk AskDelete(int index) const override;
  bool CanDeleteRow(int index) const override;  // from the second row
  void MoveCon() override;                      // sortg: the group to another place
  void Grid1Click() override;                   // the move command follows too

 private:
  void renaddgClick();
};

}  // namespace sf
