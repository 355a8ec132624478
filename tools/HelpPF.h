#pragma once
// The help viewer THelpF: the contents grid (main and sub-section names) on the
// left, the chosen section's text in a read-only memo on the right.
// Keys: the arrows move through the contents and show the section; Enter goes to
// the text, Esc in the text back to the contents, Esc in the contents closes.

#include "tools/help_text.h"
#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"
#include "ui/sf_grid.h"

namespace sf {

class THelpF : public SfDialog {
  Q_OBJECT

 public:
  explicit THelpF(HelpBook book, QWidget* parent = nullptr);

  SfGrid* Grid1() const { return grid_; }
  SfMemo* Memo1() const { return memo_; }
  const HelpBook& Book() const { return book_; }

 protected:
  QWidget* FirstControl() const override { return grid_; }
  std::string OpeningText() override { return HelpOpeningText(book_); }
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  int HelpRow() const { return grid_->Row() - 1; }  // grid row 0 holds the titles
  void GridSelectCell(int col, int row);

  HelpBook book_;
  SfGrid* grid_ = nullptr;
  SfMemo* memo_ = nullptr;
};

// What every F1 handler calls: shows the viewer modally when sf2help.txt is in
// the program folder, else the message "ヘルプファイル(sf2help)がありません"
// (caption "確認"). A help file that cannot be read is reported the same way,
// with the reason. True when the viewer was shown.
bool OpenHelp(QWidget* parent);

}  // namespace sf
