/*
 * Shows the help text in a modal viewer, with a contents grid beside a read-only memo. OpenHelp
 * checks that the file exists, reads it into a HelpBook and moves that into the dialog, which
 * fills the grid from it once. After that, cell changes in the grid replace the memo's text, while
 * the key handler does the speaking and moves the focus between the two controls. Grid rows run
 * one ahead of book rows because row 0 holds the titles, so each access to the book subtracts one.
 */
#include "tools/HelpPF.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollBar>

#include "storage/settings.h"
#include "ui/display.h"
#include "ui/message_box.h"

namespace sf {

THelpF::THelpF(HelpBook book, QWidget* parent)
    : SfDialog(QStringLiteral("HelpF"), parent), book_(std::move(book)) {
  SetAutoFocusVoicing(false);  // every announcement here is the viewer's own
  SetStandardKeys(kEscCloses);  // F1 in the help opens nothing
  SetRemembersPlace(false);    // always opened maximized
  SetCaption("ヘルプ");

  auto* layout = new QHBoxLayout(this);
  grid_ = new SfGrid(this);
  grid_->setObjectName(QStringLiteral("Grid1"));
  grid_->setAccessibleName(QStringLiteral("ヘルプ目次"));
  grid_->SetColCount(2);
  grid_->SetTitles({QStringLiteral("大目次"), QStringLiteral("小目次")});
  grid_->SetRowCount(book_.RowCount() + 1);
  for (int r = 0; r < book_.RowCount(); ++r) {
    grid_->SetCellText(0, r + 1, book_.MainName(r));
    grid_->SetCellText(1, r + 1, book_.SubName(r));
  }
  layout->addWidget(grid_);

  memo_ = new SfMemo(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->SetLabel(QStringLiteral("ヘルプ本文"));
  memo_->setReadOnly(true);
  memo_->setAttribute(Qt::WA_InputMethodEnabled, false);
  layout->addWidget(memo_, 1);

  const Seti_r& s = SharedSettings();
  FinishBuilding();
  ApplyZoom(s.zoom);
  memo_->setFont(ZoomFont(s.zoom));  // the text as large as its contents
  // The contents as wide as their longest heading at this zoom level, leaving
  // the text at least two fifths of the screen.
  grid_->FitColumnWidths(grid_->RowCount());
  // The columns alone are not the whole grid: the frame on both sides and the scroll bar take room
  // too. The columns must be fitted before their widths are added up here.
  int width = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid_->VisibleColCount(); ++c) width += grid_->ColWidth(c);
  // On a screen 1920 wide the grid gets at most 1152. Without a primary screen the width stays
  // uncapped.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    width = std::min(width, screen->availableGeometry().width() * 3 / 5);
  grid_->setFixedWidth(width);

  // The first entry is selected before the signal is connected, so the handler does not run for it
  // and the next line sets the opening text itself.
  grid_->SetCurrentCell(0, 1);
  memo_->setPlainText(QString::fromStdString(book_.FirstText()));
  connect(grid_, &SfGrid::CurrentCellChanged, this, &THelpF::GridSelectCell);
  setWindowState(windowState() | Qt::WindowMaximized);
}

void THelpF::GridSelectCell(int col, int row) {
  memo_->setPlainText(QString::fromStdString(book_.CellText(row - 1, col)));
}


// True means the key is used up here; false lets the focused control act on it as well.
// Announcements for the arrows are made before the grid moves, so the target row is worked out
// from the old one.
bool THelpF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  if (memo_->hasFocus()) {
    if (key != Qt::Key_Escape) return false;  // the memo speaks its own caret
    grid_->setFocus();
    Announce(HelpGridEntryText(book_, HelpRow(), grid_->Col()));
    return true;
  }
  if (!grid_->hasFocus()) return false;
  const int row = HelpRow();
  const int col = grid_->Col();
  // An empty book gives -1, and then both Up and Down take the edge branch.
  const int last = book_.RowCount() - 1;
  switch (key) {
    case Qt::Key_Return:
      memo_->setFocus();
      Announce(memo_->toPlainText().toStdString());
      return true;
    case Qt::Key_Up:
      Announce(row <= 0 ? HelpRowEdgeText(book_, row, col, false)
                        : HelpRowChangeText(book_, row, row - 1, col));
      return false;  // the grid moves its cursor itself
    case Qt::Key_Down:
      Announce(row >= last ? HelpRowEdgeText(book_, row, col, true)
                           : HelpRowChangeText(book_, row, row + 1, col));
      return false;
    case Qt::Key_Left:
      Announce(HelpColumnMoveText(book_, row, col, false));
      return false;
    case Qt::Key_Right:
      Announce(HelpColumnMoveText(book_, row, col, true));
      return false;
    case Qt::Key_Home:
      Announce(HelpColumnMoveText(book_, row, 0, false));
      return false;
    case Qt::Key_End:
      Announce(HelpColumnMoveText(book_, row, 1, true));
      return false;
    default:
      return false;
  }
}

bool OpenHelp(QWidget* parent) {
  const std::filesystem::path file = HelpFilePath();
  // With the error code this overload does not throw; a path that cannot be examined counts as
  // missing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    ShowMessage(parent, "確認", HelpMissingMessage());
    return false;
  }
  HelpBook book;
  try {
    book = ReadHelpFile(file);
  } catch (const std::exception& e) {
    ShowMessage(parent, "確認", "ヘルプファイル(" + std::string(kHelpBaseName) +
                                    ")を読めません\n" + e.what());
    return false;
  }
  // The book is moved, so the dialog owns the only filled copy. ShowModal returns once the viewer
  // is closed, and the result is true however it was closed.
  THelpF help(std::move(book), parent);
  help.ShowModal();
  return true;
}

}  // namespace sf
