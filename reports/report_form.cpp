/*
 * Builds the shell that a report window fills in: a grid over the whole client area, helpers that
 * add the shared menu items, and the last steps before showing. A window derived from it adds its
 * menus and sets up the grid's columns first, then calls FinishReport. Menu handlers run through
 * RunCommand, which turns a thrown error into a message.
 */
#include "reports/report_form.h"

#include <exception>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "storage/settings.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf {

ReportForm::ReportForm(const QString& formName, QWidget* parent) : SfDialog(formName, parent) {
  SetAutoFocusVoicing(false);  // the grid's readings are the window's own
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  grid_ = new SfGrid(this);
  grid_->setObjectName(QStringLiteral("Grid1"));
  // Amounts, dates and names to read: no composition in a report.
  grid_->setAttribute(Qt::WA_InputMethodEnabled, false);
  column->addWidget(grid_);
}

QMenu* ReportForm::AddReportMenu() { return AddMenu(QStringLiteral("SyukeiClick"), QStringLiteral("集計(&F)")); }

ReportForm::SaveItems ReportForm::AddSaveMenu(QMenu* menu, CommandHandler save) {
  QMenu* saveMenu = AddMenu(QStringLiteral("SaveClick"), QStringLiteral("ファイル保存(&F)"), menu);
  SaveItems items;
  // save is used three times and so is passed on as it is; the Tag tells the handler which item
  // was chosen.
  items.text = AddCommand(saveMenu, QStringLiteral("textSave"), QStringLiteral("Textファイル(&T)"), 2, save);
  items.csv = AddCommand(saveMenu, QStringLiteral("csvSave"), QStringLiteral("CSVファイル(&C)"), 1, save);
  items.html = AddCommand(saveMenu, QStringLiteral("htmlSave"), QStringLiteral("HTMLファイル(&H)"), 3, save);
  return items;
}

QAction* ReportForm::AddPrintItem(QMenu* menu, const QString& caption, CommandHandler print) {
  return AddCommand(menu, QStringLiteral("printClick"), caption, 3, std::move(print),
                    QKeySequence(Qt::CTRL | Qt::Key_P));
}

QAction* ReportForm::AddCloseItem(QMenu* menu) {
  return AddCommand(menu, QStringLiteral("closeClick"), QStringLiteral("集計終了(&X)"), 10,
                    CommandHandler([this](int) { close(); }));
}

QWidget* ReportForm::FirstControl() const { return grid_; }

void ReportForm::RunCommand(const CommandHandler& handler, int tag, QAction*) {
  try {
    // Only exceptions derived from std::exception are caught, and what() is shown unchanged, so
    // its text must be fit for the user.
    handler(tag);
  } catch (const std::exception& e) {
    ShowMessage(this, "確認", e.what());
  }
}

void ReportForm::FinishReport() {
  const Seti_r& s = SharedSettings();
  ApplyZoom(s.zoom);
  grid_->ApplyZoom(s.zoom);
  FinishBuilding();
  grid_->ApplyColourScheme(s.colourScheme);
  // Wide tables need the whole screen unless form.ini keeps a place.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  // Maximizing is asked for even when there is no primary screen to take a geometry from.
  setWindowState(Qt::WindowMaximized);
}

}  // namespace sf
