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

#include <memory>

#include "entry/group_settings.h"
#include "entry/master_list_form.h"

namespace sf {

class TGroupHenF : public MasterListForm {
  Q_OBJECT

 public:
  // Reads the settings class from the dialog records.
  TGroupHenF(CashBookDb& db, Catalogue& catalogue, QWidget* parent = nullptr);
  ~TGroupHenF() override;

  const GroupSettings& Settings() const { return *settings_; }

  enum Column { kNo = 0, kName, kKey, kState, kGroupId };

 protected:
  std::string OpeningText() override;
  void CurrentCellMoved(int col, int row) override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  GridMove ReadingMove(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  void HensyuCon(int tag);
  void NameCon(bool adding);
  void AccessKeyClear();
  void SakujyoCon();
  void sortgClick();
  void TourokuCon();
  void renaddgClick();
  void DataHyoji();
  void ShowRow(int index);
  void Grid1Click();
  int Index() const { return Row() - 1; }

  CashBookDb& db_;
  Catalogue& catalogue_;
  std::unique_ptr<GroupSettings> settings_;
};

}  // namespace sf
