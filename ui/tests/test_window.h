#pragma once
// A small window built on the layer, the way a real window of the program is:
// a grid read aloud with the shared grid-reading rules, a byte-limited edit, a
// password edit, a memo, a button, menus with Tags, a register command (F5) that
// asks first, and a close that asks while there are unsaved changes.

#include <QString>
#include <utility>
#include <vector>

#include "speech/grid_reading.h"
#include "ui/sf_dialog.h"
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
  bool FormCloseQuery() override;

 private:
  void FileClick(int tag);   // 1 save, 2 close
  void ColorClick(int tag);  // the colour scheme, checked in its menu
};

// A dialog filled into the skeleton: a name field and a password field, the
// standard keys with the edit keys, and a memo of what the skeleton called.
class TestDialog : public SfDialog {
  Q_OBJECT

 public:
  explicit TestDialog(int keys, QWidget* parent = nullptr);

  SfEdit* name = nullptr;
  SfEdit* secret = nullptr;
  std::vector<std::string> calls;  // "opened", "cancel", "after help", in order

 protected:
  QWidget* FirstControl() const override { return name; }
  void Opened() override { calls.push_back("opened"); }
  std::string OpeningText() override { return name->EntryText(); }
  void Cancel() override;
  void AfterHelp() override;
};

}  // namespace sf::test
