/*
 * Shows the entries an extraction found in a modal grid window where they can be marked, exported,
 * corrected and deleted. RunExtractionResults opens it only when something was found. list_ holds
 * the entries and their marks and supplies the cell texts and readings, while the window keeps
 * just the current cell in col_ and row_. Keys and menu commands change list_ or ask it for the
 * next position first, then the grid is brought up to date, and the outcome is announced last.
 */
#include "reports/TyusyutuitiranPF.h"

#include <memory>

#include <exception>
#include <filesystem>

#include <QAction>
#include <QMenu>

#include "entry/AddPF.h"
#include "foundation/folders.h"
#include "ledger/ledger_export.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/export_question.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr const char* kConfirm = "確認";
constexpr int kDefaultWidth = 80;

// Asked anew for each reading, so a changed setting applies from the next announcement on.
bool Simple() { return SharedSettings().simpleReading; }

}  // namespace

TTyusyutuitiranF::TTyusyutuitiranF(QWidget* parent, CashBookDb& db, const Catalogue& catalogue,
                                   FoundEntries found)
    : ReportForm(QStringLiteral("TyusyutuitiranF"), parent),
      db_(db),
      catalogue_(catalogue),
      list_(db, std::move(found), catalogue, ExtractionHeaders(SharedLabels())) {
  grid_->SetColCount(kExtractionColumns);
  grid_->SetAlignmentHook([this](int col, int row) -> Qt::Alignment {
    // After a deletion list_ is already shorter while the grid still has its old row count, until
    // ShowGrid sets the new one. A row past the end must not reach list_.Alignment.
    if (row >= list_.RowCount()) return Qt::AlignLeft;
    switch (list_.Alignment(col, row)) {
      case 0: return Qt::AlignLeft;
      case 2: return Qt::AlignRight;
      default: return Qt::AlignHCenter;
    }
  });
  // These widths hold until Opened restores stored ones, and stay when there are none.
  for (int c = 0; c < kExtractionColumns; ++c) grid_->SetColWidth(c, kDefaultWidth);
  grid_->SetWidthStore(kExtractionWidthEntry, kExtractionWidthKeys);
  connect(grid_, &SfGrid::CurrentCellChanged, this, [this](int col, int row) {
    // The first cells of the total row are merged, so the grid may report the merged area's base
    // cell instead of the column the user is on. If col_ is 2 there and the grid reports column 0,
    // the two count as the same place and col_ stays 2.
    if (grid_->BaseCell(col_, row_) != std::make_pair(col, row)) {
      col_ = col;
      row_ = row;
    }
  });

  QMenu* file = AddMenu(QStringLiteral("TyusyutuClick"), QStringLiteral("抽出(&F)"));
  QMenu* saveMenu = AddMenu(QStringLiteral("SaveClick"), QStringLiteral("ファイル保存(&F)"), file);
  // The submenu's own action is kept, so enabling or disabling it covers the three file formats at
  // once.
  save_ = saveMenu->menuAction();
  AddCommand(saveMenu, QStringLiteral("textSave"), QStringLiteral("Textファイル(&T)"), 2, &TTyusyutuitiranF::SaveClick);
  AddCommand(saveMenu, QStringLiteral("csvSave"), QStringLiteral("CSVファイル(&C)"), 1, &TTyusyutuitiranF::SaveClick);
  AddCommand(saveMenu, QStringLiteral("htmlSave"), QStringLiteral("HTMLファイル(&H)"), 3, &TTyusyutuitiranF::SaveClick);
  AddCommand(file, QStringLiteral("textfolderopen"), QStringLiteral("書き出し先フォルダを開く"), 0,
             &TTyusyutuitiranF::FolderOpenClick);
  AddCommand(file, QStringLiteral("closeClick"), QStringLiteral("抽出状態解除(&X)"), 10,
             CommandHandler([this](int) { close(); }));
  QMenu* edit = AddMenu(QStringLiteral("EditClick"), QStringLiteral("データ編集(&E)"));
  // This action is not kept because its availability does not depend on the marks. CorrectClick
  // checks the current row itself.
  AddCommand(edit, QStringLiteral("teisei"), QStringLiteral("データ訂正(&U)"), 1, &TTyusyutuitiranF::EditClick,
             QKeySequence(Qt::Key_F3));
  delete_ = AddCommand(edit, QStringLiteral("sakujo"), QStringLiteral("データ削除(&D)"), 2,
                       &TTyusyutuitiranF::EditClick, QKeySequence(Qt::CTRL | Qt::Key_D));
  markAll_ = AddCommand(edit, QStringLiteral("allSelect"), QStringLiteral("データ全選択(&S)"), 3,
                        &TTyusyutuitiranF::EditClick, QKeySequence(Qt::CTRL | Qt::Key_A));
  unmarkAll_ = AddCommand(edit, QStringLiteral("allUnselect"), QStringLiteral("データ全選択解除(&K)"), 4,
                          &TTyusyutuitiranF::EditClick);
  FinishReport();
  // Must come after the menus: UpdateMarks, called from ShowGrid, uses the four stored actions,
  // which are null until then.
  ShowGrid();
}

void TTyusyutuitiranF::ShowGrid() {
  // ShowGrid also runs after a deletion, when the total row has moved up. The old merged cells are
  // split first, or they would remain on what is now another row.
  grid_->SplitAllCells();
  // The cells are made when shown or read: many entries found cost no more to
  // show than a few (set before the rows, which then hold no text of their own).
  grid_->SetCellSource([this](int col, int row) { return QString::fromStdString(list_.Cell(col, row)); });
  grid_->SetRowCount(list_.RowCount());
  QStringList titles;
  // Row 0 of the list holds the column titles, so the entries start at row 1.
  for (int c = 0; c < kExtractionColumns; ++c) titles << QString::fromStdString(list_.Cell(c, 0));
  grid_->SetTitles(titles);
  grid_->MergeCells(0, list_.TotalRow(), 4, 1);
  grid_->ApplyZoom(SharedSettings().zoom);
  SetCaption(list_.Caption());
  UpdateMarks();
  MoveTo(0, 1);
}

// Call this after every change of the marks. With 5 entries and none marked, only marking all is
// enabled; with 2 marked, all four actions are; with 5 marked, marking all is disabled.
void TTyusyutuitiranF::UpdateMarks() {
  grid_->CellsChanged();
  const int marks = list_.MarkCount();
  save_->setEnabled(marks > 0);
  delete_->setEnabled(marks > 0);
  unmarkAll_->setEnabled(marks > 0);
  markAll_->setEnabled(marks < list_.Count());
}

// col_ and row_ are set before the grid moves, so that the CurrentCellChanged handler finds them
// equal to the new cell and leaves them alone.
void TTyusyutuitiranF::MoveTo(int col, int row) {
  col_ = col;
  row_ = row;
  grid_->SetCurrentCell(col, row);
}

std::string TTyusyutuitiranF::HereReading() const { return list_.RowReading(row_, col_, Simple()); }

std::string TTyusyutuitiranF::OpeningText() { return list_.OpeningText(Simple()); }

void TTyusyutuitiranF::Opened() {
  // Stored widths are compared with the grid's width, known once it is shown.
  if (grid_->RestoreColumnWidths()) {
    // A restored width of 0 or less would leave a column that cannot be seen, so it gets the
    // default of 80.
    for (int c = 0; c < kExtractionColumns; ++c)
      if (grid_->ColWidth(c) <= 0) grid_->SetColWidth(c, kDefaultWidth);
  }
  MoveTo(col_, row_);
}

bool TTyusyutuitiranF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl and Alt combinations are left alone so that shortcuts such as Ctrl+A and Ctrl+D still
  // reach their menu commands.
  if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) return false;
  GridMove move;
  switch (key) {
    case Qt::Key_Space: {
      // An empty answer means there is nothing to announce or refresh; the key still counts as
      // handled.
      const std::string said = list_.ToggleMark(row_);
      if (!said.empty()) {
        UpdateMarks();
        Announce(said);
      }
      return true;
    }
    case Qt::Key_Up: move = list_.UpDown(row_, col_, false, Simple()); break;
    case Qt::Key_Down: move = list_.UpDown(row_, col_, true, Simple()); break;
    case Qt::Key_Left: move = list_.LeftRight(row_, col_, false, Simple()); break;
    case Qt::Key_Right: move = list_.LeftRight(row_, col_, true, Simple()); break;
    default: return false;
  }
  MoveTo(move.newCol, move.newRow);
  Announce(move.text);
  return true;
}

void TTyusyutuitiranF::SaveClick(int tag) {
  // file tells the failures apart. If it is still empty, asking for the name failed and the bare
  // error is shown; if it is set, writing failed and the message names the file. After a cancel or
  // a failure said stays empty, so only the caption and the position are announced.
  const ExportKind kind = ExportKindOfTag(tag);
  std::optional<std::filesystem::path> file;
  std::string said;
  try {
    file = AskExportFile(this, kind);
    if (file) {
      if (kind == ExportKind::Html)
        WriteHtmlExportFile(*file, list_.ExportDocumentOf());
      else
        WriteExportFile(*file, list_.ExportLines(kind));
      said = kExportDoneText;
    }
  } catch (const std::exception& e) {
    ShowMessage(this, kConfirm, file ? ExportFailedMessage(file->string(), e.what()) : std::string(e.what()));
  }
  Announce(said + Caption() + " " + HereReading());
}

void TTyusyutuitiranF::FolderOpenClick() {
  const std::string folder = SharedSettings().exportFolder;
  // With an error code the check does not throw, and a folder that cannot be examined counts as
  // missing.
  std::error_code ec;
  // A folder that is not there is not handed to the opener.
  if (!std::filesystem::is_directory(folder, ec)) ShowMessage(this, kConfirm, kExportFolderMissingMessage);
  else if (!ShellOpen(folder)) ShowMessage(this, kConfirm, ExportFolderNotOpenedMessage(folder));
  Announce(HereReading());
}

void TTyusyutuitiranF::EditClick(int tag) {
  switch (tag) {
    case 1: CorrectClick(); break;
    case 2: DeleteClick(); break;
    case 3:
    case 4: {
      const std::string said = list_.MarkAll(tag == 3);
      UpdateMarks();
      Announce(said);
      break;
    }
  }
}

void TTyusyutuitiranF::CorrectClick() {
  if (!list_.IsResultRow(row_)) {
    Announce(HereReading());
    return;
  }
  const int col = col_;
  // RunEntryDialog gets no entry as an argument: request and entry travel in the shared dialog
  // record, and ApplyCorrection takes the entry from there afterwards. The same col serves the
  // hand-over and the result.
  DialogRecords& d = Dialog();
  d.request = "訂正";
  d.entry = list_.CorrectionHandOver(row_, col);
  if (RunEntryDialog(this, db_, catalogue_)) {
    list_.ApplyCorrection(row_, col, d.entry);
    grid_->CellsChanged();
  }
  MoveTo(col_, row_);
  Announce(HereReading());
}

void TTyusyutuitiranF::DeleteClick() {
  if (list_.MarkCount() == 0) return;
  if (ShowMessage(this, kConfirm, kExtractionDeleteQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) {
    Announce(HereReading());
    return;
  }
  int left = 0;
  try {
    left = list_.DeleteMarked();
  } catch (const std::exception& e) {
    // Nothing was deleted: the list stays as it is.
    ShowMessage(this, kConfirm, e.what());
    Announce(HereReading());
    return;
  }
  // With no entries left the window closes, in keeping with RunExtractionResults, which does not
  // open it for an empty result.
  if (left == 0) {
    close();
    return;
  }
  // ShowGrid puts the user back on the first entry, so row 1 is what gets announced.
  ShowGrid();
  Announce(list_.RowReading(1, 0, Simple()));
}

void TTyusyutuitiranF::AfterHelp() { Announce(list_.RowReading(row_, 0, Simple())); }

void RunExtractionResults(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, FoundEntries found) {
  if (found.empty()) return;
  TTyusyutuitiranF window(parent, db, catalogue, std::move(found));
  window.ShowModal();
}

}  // namespace sf
