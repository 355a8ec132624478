#pragma once
// What the report windows (the statement, items by period, the totals) share:
// one grid "Grid1" filling the window, whose readings are the window's own; the
// items of its menu 集計(&F): ファイル保存 (Text Tag 2, CSV Tag 1, HTML Tag 3),
// the print item (Ctrl+P) and 集計終了, each window putting them in its own
// order among its own items; and the finishing touches: the ledger's zoom and
// colours, the whole screen unless form.ini keeps a place.

#include "ui/sf_dialog.h"

class QAction;
class QMenu;

namespace sf {

class SfGrid;

class ReportForm : public SfDialog {
  Q_OBJECT

 public:
  ReportForm(const QString& formName, QWidget* parent);
  SfGrid* Grid1() const { return grid_; }

 protected:
  QWidget* FirstControl() const override;  // the grid
  // A command that fails (a cash book that cannot be read, a file that cannot
  // be written) is told; what is shown stays.
  void RunCommand(const CommandHandler& handler, int tag, QAction* item) override;
  QMenu* AddReportMenu();  // 集計(&F)
  struct SaveItems {
    QAction* text = nullptr;
    QAction* csv = nullptr;
    QAction* html = nullptr;
  };
  // ファイル保存(&F): save runs with the Tag, 1 CSV, 2 text or 3 HTML (ExportKindOfTag).
  SaveItems AddSaveMenu(QMenu* menu, CommandHandler save);
  QAction* AddPrintItem(QMenu* menu, const QString& caption, CommandHandler print);
  QAction* AddCloseItem(QMenu* menu);
  // After the grid's columns are set: zoom, FinishBuilding, colours, place.
  void FinishReport();

  SfGrid* grid_ = nullptr;
};

}  // namespace sf
