#pragma once
// A small window built on the layer, the way a real window of the program is:
// a grid read aloud with the shared grid-reading rules, a byte-limited edit, a
// password edit, a memo, a button, menus with Tags, a register command (F5) that
// asks first, and a close that asks while there are unsaved changes.

#include <QString>
#include <utility>
#include <vector>

#include "speech/grid_reading.h"
#include "ui/sf_edit.h"
#include "ui/sf_form.h"
#include "ui/sf_grid.h"

class QPushButton;

namespace sf::test {

class TestWindow : public SfForm {
  Q_OBJECT

 public:
  explicit TestWindow(QWidget* parent = nullptr);

  SfGrid* grid = nullptr;
  SfEdit* tekiyou = nullptr;
  SfEdit* password = nullptr;
  SfMemo* memo = nullptr;
  QPushButton* button = nullptr;

  std::vector<std::pair<QString, int>> menuClicks;
  std::vector<int> keysSeen;  // every key WMKEYDOWN saw
  int rowAtKeyDown = -1;      // grid row when the last key reached the hook
  bool swallowDown = false;   // the hook marks Down handled
  bool dirty = false;

  GridDescription Description() const;

 protected:
  void FormActivate() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void MenuClick(const QString& handler, int tag, QAction* item) override;
  bool FormCloseQuery() override;
};

}  // namespace sf::test
