#pragma once
// TInportF (form name "InportF", caption "Saifuna１の出納ファイル取り込み"): the
// exports of the previous generation found in the export folder, one row each
// with a mark "●" (all marked at first). Space toggles the mark of the row;
// 取り込み asks, imports every marked row as a new cash book
// (files/import_v1.h), tells what could not be read, says that the program ends,
// and closes with the dialog result text "変更"; キャンセル and Esc close with
// an empty result.

#include <filesystem>
#include <string>
#include <vector>

#include "files/import_v1.h"
#include "speech/grid_reading.h"
#include "ui/sf_dialog.h"

class QPushButton;

namespace sf {

class SfGrid;

class TInportF : public SfDialog {
  Q_OBJECT

 public:
  explicit TInportF(QWidget* parent = nullptr, std::filesystem::path exportFolder = ImportFolder());

  SfGrid* Grid1() const { return grid_; }
  QPushButton* Button1() const { return import_; }
  QPushButton* Button2() const { return cancel_; }
  const std::vector<std::string>& DataNames() const { return names_; }
  // What the last import did (empty before one).
  const ImportOutcome& Outcome() const { return outcome_; }

 protected:
  QWidget* FirstControl() const override;
  void Opened() override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;
  void FocusMovedTo(QWidget* now) override;
  void Cancel() override;

 private:
  GridDescription Description() const;
  std::string RowReading(int row, int fromCol) const;
  void ToggleMark();
  void ImportClick();

  std::filesystem::path exportFolder_;
  std::vector<std::string> names_;
  ImportOutcome outcome_;
  SfGrid* grid_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace sf
