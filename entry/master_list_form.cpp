/*
 * Keeps a grid, its count of item rows and the enabled state of the register command in step for a
 * master-data window. Construction makes the grid, the subclass supplies columns and rows, and
 * Opened sets widths and cursor once the window is shown. A key press goes through WMKEYDOWN to
 * ReadingMove, which works on a fresh Description, and then moves the cursor and speaks.
 * RegisterList and the close handlers share registered_ and the command's state, which decide
 * whether the leave question appears and what result the dialog returns.
 */
#include "entry/master_list_form.h"

#include <algorithm>
#include <exception>

#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>
#include <QVBoxLayout>

#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr int kDefaultColumnWidth = 64;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

MasterListForm::MasterListForm(const QString& formName, QWidget* parent) : SfDialog(formName, parent) {
  SetAutoFocusVoicing(false);  // the grid's readings are the window's own
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  grid_ = new SfGrid(this);
  grid_->setObjectName(QStringLiteral("Grid1"));
  column->addWidget(grid_);
  connect(grid_, &SfGrid::CurrentCellChanged, this, [this](int col, int row) { CurrentCellMoved(col, row); });
  // As large as the screen, like the ledger, unless form.ini keeps a place:
  // at the higher zoom levels a small window shows one or two cells.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  setWindowState(Qt::WindowMaximized);
}

int MasterListForm::Row() const { return grid_->Row(); }
int MasterListForm::Col() const { return grid_->Col(); }

// Without a register command the list counts as having no unsaved changes, so closing asks
// nothing.
bool MasterListForm::Unsaved() const { return registerCommand_ && registerCommand_->isEnabled(); }

std::string MasterListForm::CellText(int col, int row) const { return grid_->CellText(col, row); }
void MasterListForm::SetCell(int col, int row, std::string_view text) { grid_->SetCellText(col, row, text); }

void MasterListForm::SetColumns(std::vector<MasterColumn> columns, std::string widthEntry) {
  columns_ = std::move(columns);
  widthEntry_ = std::move(widthEntry);
  int hidden = 0;
  QStringList titles;
  std::string keys;
  for (MasterColumn& c : columns_) {
    // Description copies only the reading part of a column, so the title has to be put into it
    // here.
    c.reading.title = c.title;
    if (c.hidden) ++hidden;
    titles << Q(c.title);
    if (!c.key.empty()) keys += (keys.empty() ? "" : ",") + c.key;
  }
  grid_->SetColCount(static_cast<int>(columns_.size()));
  // The grid is told only how many columns at its right end are hidden, so a hidden column placed
  // before a visible one would hide the wrong one.
  grid_->SetHiddenRightColumns(hidden);
  grid_->SetTitles(titles);
  std::vector<MasterColumn::Align> aligns;
  for (const MasterColumn& c : columns_) aligns.push_back(c.align);
  // The hook holds its own copy of the alignments and so does not depend on columns_ later. Titles
  // in row 0 and columns outside the list are centred.
  grid_->SetAlignmentHook([aligns](int col, int row) -> Qt::Alignment {
    if (row == 0 || col < 0 || col >= static_cast<int>(aligns.size())) return Qt::AlignHCenter;
    switch (aligns[static_cast<size_t>(col)]) {
      case MasterColumn::Align::Centre: return Qt::AlignHCenter;
      case MasterColumn::Align::Right: return Qt::AlignRight;
      case MasterColumn::Align::Left: break;
    }
    return Qt::AlignLeft;
  });
  for (int c = 0; c < grid_->VisibleColCount(); ++c) grid_->SetColWidth(c, kDefaultColumnWidth);
  if (!widthEntry_.empty()) grid_->SetWidthStore(widthEntry_, keys);
}

void MasterListForm::SetRegisterCommand(QAction* item) {
  registerCommand_ = item;
  // A list starts with nothing to register; the command becomes available through SetUnsaved.
  if (registerCommand_) registerCommand_->setEnabled(false);
}

void MasterListForm::SetLeaveQuestion(std::string text, std::string caption) {
  leaveText_ = std::move(text);
  leaveCaption_ = std::move(caption);
}

void MasterListForm::FinishList() {
  const Seti_r& s = SharedSettings();
  ApplyZoom(s.zoom);
  grid_->ApplyZoom(s.zoom);
  FinishBuilding();
  grid_->ApplyColourScheme(s.colourScheme);
}

// --- rows ---------------------------------------------------------------------------------

void MasterListForm::SetItemRows(int count) {
  itemRows_ = std::max(count, 0);
  // One row is added for the titles, and an empty list keeps a blank data row: 0 items give 2 grid
  // rows, 5 items give 6.
  grid_->SetRowCount(std::max(itemRows_, 1) + 1);
  grid_->ClearNormalCells();
}

void MasterListForm::FillItemRows(int count, const std::function<std::string(int col, int row)>& cell) {
  SetItemRows(count);
  for (int row = 1; row <= count; ++row)
    for (int col = 0; col < grid_->ColCount(); ++col) grid_->SetCellText(col, row, cell(col, row));
}

int MasterListForm::AppendItemRow() {
  ++itemRows_;
  // Going from 0 to 1 item needs no new grid row, since the blank one is reused. Going from 1 to 2
  // raises the grid to 3 rows.
  if (itemRows_ > 1) grid_->SetRowCount(itemRows_ + 1);  // new rows take the zoom's height
  for (int c = 0; c < grid_->ColCount(); ++c) grid_->SetCell(c, itemRows_, QString());
  return itemRows_;
}

// Closes the gap by copying later rows up, then drops the last one. Removing row 2 of 4 copies row
// 3 to 2 and row 4 to 3, then leaves 4 grid rows with the titles. Hidden columns are copied too,
// so ids stay with their items. Row numbers outside the items are ignored.
void MasterListForm::RemoveItemRow(int row) {
  if (row < 1 || row > itemRows_) return;
  const int col = grid_->Col();
  const int cursorRow = grid_->Row();
  for (int r = row; r < itemRows_; ++r)
    for (int c = 0; c < grid_->ColCount(); ++c) grid_->SetCell(c, r, grid_->Cell(c, r + 1));
  --itemRows_;
  if (itemRows_ == 0) {
    // The last remaining item is blanked instead of removed, because the grid must keep one data
    // row.
    for (int c = 0; c < grid_->ColCount(); ++c) grid_->SetCell(c, 1, QString());
  } else {
    grid_->SetRowCount(itemRows_ + 1);
  }
  // Column and row were noted before the grid shrank. The row is limited to the new last one: with
  // the cursor on row 4 of 4, a removal leaves it on row 3.
  grid_->SetCurrentCell(col, std::min(cursorRow, std::max(itemRows_, 1)));
}

void MasterListForm::MoveItemRow(int from, int to) {
  if (from < 1 || from > itemRows_ || to < 1 || to > itemRows_ || from == to) return;
  const int cols = grid_->ColCount();
  std::vector<QString> moving;
  for (int c = 0; c < cols; ++c) moving.push_back(grid_->Cell(c, from));
  // Rows shift towards the gap, starting at from, so each is copied before it is overwritten.
  // Moving 2 to 4 puts row 3 in 2 and row 4 in 3, then the saved cells in 4; moving 4 to 2 runs
  // the other way.
  const int step = to > from ? 1 : -1;
  for (int r = from; r != to; r += step)
    for (int c = 0; c < cols; ++c) grid_->SetCell(c, r, grid_->Cell(c, r + step));
  for (int c = 0; c < cols; ++c) grid_->SetCell(c, to, moving[static_cast<size_t>(c)]);
}

void MasterListForm::SetCursor(int col, int row) { grid_->SetCurrentCell(col, row); }

// --- state ----------------------------------------------------------------------------------

void MasterListForm::SetUnsaved(bool on) {
  if (registerCommand_) registerCommand_->setEnabled(on);
}

void MasterListForm::CloseRegistered() {
  // Both states must be set before close(): FormCloseQuery skips the question only when nothing is
  // unsaved, and FormClose takes its result from registered_.
  registered_ = true;
  SetUnsaved(false);
  close();
}

void MasterListForm::RegisterList(std::string_view caption, std::string_view question,
                                  const std::function<std::string()>& write) {
  if (!Unsaved()) return;
  if (ShowMessage(this, caption, question, MsgButtons::YesNo) != MsgAnswer::Yes) {
    Announce(ReadingAgain());
    return;
  }
  std::string problem;
  // A problem returned by write and the message of a thrown exception are told in the same box.
  try {
    problem = write();
  } catch (const std::exception& e) {
    problem = e.what();
  }
  if (!problem.empty()) {
    // Nothing was written: the list and the register command stay as they were.
    ShowMessage(this, "確認", problem);
    Announce(ReadingAgain());
    return;
  }
  CloseRegistered();
}

// --- reading --------------------------------------------------------------------------------

GridDescription MasterListForm::Description() const {
  GridDescription d;
  // With the hidden columns last, leaving them out keeps the column numbers of the description
  // equal to those of the grid.
  for (const MasterColumn& c : columns_)
    if (!c.hidden) d.columns.push_back(c.reading);
  // The title row is counted, so an empty list gives 1 row with data starting at row 1, which
  // means no data row. The blank grid row is left out here.
  d.rowCount = itemRows_ + 1;
  d.firstDataRow = 1;
  d.emptyText = emptyText_;
  d.simpleReading = SharedSettings().simpleReading;
  // The description reads cells through this pointer when asked, so it must not be used after the
  // grid is gone.
  const SfGrid* g = grid_;
  d.cellText = [g](int col, int row) { return g->CellText(col, row); };
  return d;
}

std::string MasterListForm::RowReading(int row, int fromCol, std::string_view prefix) const {
  return std::string(prefix) + ReadRow(Description(), row, fromCol);
}

GridMove MasterListForm::ReadingMove(int key, Qt::KeyboardModifiers modifiers) {
  const GridDescription d = Description();
  // Ctrl changes only Home and End, which then go to the first or last item row; the arrow keys
  // ignore it.
  const bool ctrl = modifiers & Qt::ControlModifier;
  const int row = grid_->Row();
  const int col = grid_->Col();
  switch (key) {
    case Qt::Key_Up: return GridUpDown(d, row, col, false);
    case Qt::Key_Down: return GridUpDown(d, row, col, true);
    case Qt::Key_Left: return GridLeftRight(d, row, col, false);
    case Qt::Key_Right: return GridLeftRight(d, row, col, true);
    case Qt::Key_Home: return GridHome(d, ctrl ? 1 : row);
    case Qt::Key_End: return GridEnd(d, ctrl ? std::max(itemRows_, 1) : row);
    default: return GridMove{};
  }
}

std::string MasterListForm::AfterHelpReading() { return RowReading(grid_->Row(), 0); }

std::string MasterListForm::ReadingAgain() const { return RowReading(grid_->Row(), grid_->Col()); }

// --- SfDialog -------------------------------------------------------------------------------

QWidget* MasterListForm::FirstControl() const { return grid_; }

void MasterListForm::Opened() {
  // Stored widths are compared with the grid's width, known once it is shown;
  // without them, widths that fit the texts in the zoom's font.
  grid_->SetStretchColumn(StretchColumn());
  if (!grid_->RestoreColumnWidths()) grid_->FitColumnWidths();
  grid_->SetCurrentCell(0, OpeningRow());
  ListOpened();
}

int MasterListForm::OpeningRow() const { return std::max(itemRows_, 1); }

WhereAmI MasterListForm::WhereAmIParts() const {
  WhereAmI parts = SfDialog::WhereAmIParts();
  if (parts.hasRows && itemRows_ == 0) parts.row = parts.rows = 0;
  return parts;
}

bool MasterListForm::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Returning false leaves the key unhandled here, as when another control has the focus or Alt is
  // held.
  if (!grid_->hasFocus()) return false;
  if (modifiers & Qt::AltModifier) return false;
  // The move is worked out from the old cursor position, so this must come before SetCurrentCell.
  const GridMove move = ReadingMove(key, modifiers);
  if (move.newRow == 0) return false;
  grid_->SetCurrentCell(move.newCol, move.newRow);
  Announce(move.text);
  return true;
}

bool MasterListForm::FormCloseQuery() {
  // The question comes up only while the register command is enabled; any answer but Yes keeps the
  // window open.
  if (!Unsaved()) return true;
  return ShowMessage(this, leaveCaption_, leaveText_, MsgButtons::YesNo) == MsgAnswer::Yes;
}

void MasterListForm::FormClose() { Dialog().result = ClosingResult(); }

void MasterListForm::Cancel() {
  // The result is emptied before closing; if the close goes through, FormClose sets it from
  // ClosingResult.
  Dialog().result.clear();
  close();
}

void MasterListForm::AfterHelp() { Announce(AfterHelpReading()); }

void MasterListForm::Guarded(const std::function<void()>& action) {
  // Only exceptions derived from std::exception are caught; others pass on to the caller.
  try {
    action();
  } catch (const std::exception& e) {
    ShowMessage(this, "確認", e.what());
  }
}

void MasterListForm::CloseInputMethod() {
  if (QInputMethod* im = QGuiApplication::inputMethod()) {
    // An unfinished composition is dropped before the input method is hidden.
    im->reset();
    im->hide();
  }
}

void MasterListForm::RunCommand(const CommandHandler& handler, int tag, QAction*) {
  // Capturing the handler by reference is enough, since Guarded runs the action before it returns.
  Guarded([&handler, tag] { handler(tag); });
}

}  // namespace sf
