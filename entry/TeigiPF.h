#pragma once
// The label definitions window TTigiF (form name "TigiF", caption "定義設定"):
// every label with its key, default text and user text in a grid; F3 gives the
// current label a user text through the input dialog, F5 writes the
// definitions file and reloads the labels (entry/label_definitions.h holds the
// rules and the file).
//
// Opener's side: RunLabelDefinitions. It returns the dialog result text: "登録"
// after a registration (SharedLabels() then holds the new texts, and the opener
// renews its captions and grid titles), "" when nothing was written. A file that
// cannot be written is reported with the platform's reason and the window
// stays open with its changes.

#include <string>

#include "entry/master_list_form.h"

namespace sf {

class TTigiF : public MasterListForm {
  Q_OBJECT

 public:
  explicit TTigiF(QWidget* parent = nullptr);

 protected:
  std::string OpeningText() override;
  int OpeningRow() const override { return 1; }
  int StretchColumn() const override;  // the user's own words
  std::string AfterHelpReading() override;  // the current row from the current column
  std::string ClosingResult() const override;

 private:
  void EditCon();     // the user text of the current row through the input dialog
  void TourokuCon();  // the definitions file written, the labels reloaded
};

std::string RunLabelDefinitions(QWidget* parent);

}  // namespace sf
