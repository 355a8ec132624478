#pragma once
// TTyusyutuitiranF (form name "TyusyutuitiranF"): the extraction results, modal
// and maximised, one row per entry found and a total row (reports/extraction_list.h).
// Menus: 抽出(&F) with ファイル保存(&F) > Textファイル(&T) (Tag 2) / CSVファイル(&C)
// (Tag 1), 書き出し先フォルダを開く, 抽出状態解除(&X); データ編集(&E) with
// データ訂正(&U) F3 (Tag 1), データ削除(&D) Ctrl+D (Tag 2), データ全選択(&S) Ctrl+A
// (Tag 3), データ全選択解除(&K) (Tag 4). Space marks a row; every move is read.
// Deleting the marked entries is one transaction: a failure deletes none.

#include <string>
#include <vector>

#include "reports/extraction_list.h"
#include "reports/extraction_results.h"
#include "reports/report_form.h"

class QAction;

namespace sf {

class TTyusyutuitiranF : public ReportForm {
  Q_OBJECT

 public:
  TTyusyutuitiranF(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, FoundEntries found);

  const ExtractionList& List() const { return list_; }
  int Row() const { return row_; }
  int Col() const { return col_; }

 protected:
  std::string OpeningText() override;
  void Opened() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;

 private:
  void ShowGrid();
  void UpdateMarks();  // column 0 and the menu availability
  void MoveTo(int col, int row);
  std::string HereReading() const;
  void SaveClick(int tag);  // 1 CSV, 2 text, 3 HTML
  void FolderOpenClick();
  void EditClick(int tag);  // 1 correct, 2 delete, 3 mark all, 4 unmark all
  void CorrectClick();
  void DeleteClick();

  CashBookDb& db_;
  const Catalogue& catalogue_;
  ExtractionList list_;
  int row_ = 1;
  int col_ = 0;
  QAction* save_ = nullptr;
  QAction* delete_ = nullptr;
  QAction* markAll_ = nullptr;
  QAction* unmarkAll_ = nullptr;
};

}  // namespace sf
