/*
 * Shows a table of items against periods in a modal window, where the user can move, filter, save
 * and print it. RunItemsByPeriod computes the table first and moves it into the window, so a
 * failed computation ends in a message and no window. The table holds the figures, the filter
 * state and the spoken texts; the window copies its cells into the grid after each change of
 * period or filter. For a cursor key the grid gives the current cell, the table answers with the
 * next cell and its text, and the window moves there and speaks.
 */
#include "reports/Syukei2PF.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include <QAction>
#include <QMenu>

#include "ledger/ledger_export.h"
#include "reports/plPrevFormPF.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "ui/column_widths.h"
#include "ui/export_question.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr const char* kConfirm = "確認";
constexpr const char* kWidthGrid = "Syusi2";
// The order matters: the first width is column 0, the second is the one width shared by all
// further visible columns. ApplyWidths and ColumnResized rely on this order.
constexpr const char* kWidthKeys = "hinmoku,kingaku";
constexpr int kDefaultWidth = 100;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

bool RunItemsByPeriod(QWidget* parent, CashBookDb& db, const Catalogue& catalogue,
                      const ItemsByPeriodRequest& request) {
  // The optional lets the table be built inside the try and still be moved into the window after
  // it.
  std::optional<ItemsByPeriodTable> table;
  try {
    table.emplace(db, catalogue, SharedLabels(), request);
  } catch (const std::exception& e) {
    ShowMessage(parent, kConfirm, e.what());
    return false;
  }
  TSyukei2F window(db, std::move(*table), parent);
  window.ShowModal();
  return true;
}

TSyukei2F::TSyukei2F(CashBookDb& db, ItemsByPeriodTable table, QWidget* parent)
    : ReportForm(QStringLiteral("Syukei2F"), parent), db_(db), table_(std::move(table)) {
  QMenu* menu = AddReportMenu();
  AddSaveMenu(menu, [this](int tag) { SaveClick(tag); });
  AddPrintItem(menu, QStringLiteral("一覧表印刷(&P)"), [this](int) { PrintClick(); });
  QMenu* shown = AddMenu(QStringLiteral("HyojiSet"), QStringLiteral("品目表示設定"), menu);
  allRows_ = AddCommand(shown, QStringLiteral("AllRows"), QStringLiteral("全て表示"), 1, &TSyukei2F::FilterClick);
  amountRows_ = AddCommand(shown, QStringLiteral("AmountRows"), QStringLiteral("金額のあるものだけ表示"), 2,
                           &TSyukei2F::FilterClick);
  allRows_->setCheckable(true);
  amountRows_->setCheckable(true);
  AddCloseItem(menu);

  // A finished drag of a column edge is passed on, so that the amount columns stay equally wide
  // and the widths are stored.
  connect(grid_, &SfGrid::EndColumnSize, this, [this](int col) { ColumnResized(col); });
  grid_->SetAlignmentHook([](int col, int row) -> Qt::Alignment {
    if (row == 0) return Qt::AlignHCenter;
    return col == 0 ? Qt::AlignLeft : Qt::AlignRight;
  });
  // The rows, both filter commands and the grid hooks must exist before this point: GridSet fills
  // the grid and SetFilterChecks uses the two actions.
  GridSet();
  SetFilterChecks();
  FinishReport();
}

bool TSyukei2F::Simple() const { return SharedSettings().simpleReading; }

// --- grid -----------------------------------------------------------------------------------

void TSyukei2F::GridSet() {
  // The cursor is read before the counts change, since a new period or filter can leave fewer rows
  // or columns.
  const int col = grid_->Col(), row = grid_->Row();
  grid_->SetColCount(table_.ColCount());
  grid_->SetHiddenRightColumns(1);
  grid_->SetRowCount(table_.RowCount());
  QStringList titles;
  for (const std::string& h : table_.Headers()) titles << Q(h);
  grid_->SetTitles(titles);
  // Row 0 holds the titles, so the table's rows start at 1 in both the table and the grid.
  for (int r = 1; r < table_.RowCount(); ++r)
    for (int c = 0; c < table_.ColCount(); ++c) grid_->SetCellText(c, r, table_.Cell(c, r));
  ApplyWidths();
  // The old cursor is pulled back into the new table: from row 12 in a table that now has a
  // RowCount of 6, it goes to row 5.
  grid_->SetCurrentCell(std::min(col, table_.TotalColumn()), std::min(row, table_.RowCount() - 1));
  SetCaption(table_.WindowCaption());
}

void TSyukei2F::ApplyWidths() {
  std::vector<int> stored = LoadGridColumnWidths(kWidthGrid, kWidthKeys, SharedSettings().zoom);
  // Missing entries become 0, which the tests below turn into the default width, so nothing stored
  // gives 100 for both.
  stored.resize(2, 0);
  const int limit = grid_->viewport()->width() - 20;
  int item = stored[0] > 0 ? stored[0] : kDefaultWidth;
  if (item > limit) item -= 20;
  grid_->SetColWidth(0, item);
  // The amount width shrinks again for each further column while still too wide.
  int amount = stored[1] > 0 ? stored[1] : kDefaultWidth;
  // With a limit of 380 and a stored width of 430, column 1 gets 410, column 2 gets 390, and
  // column 3 and all after it get 370.
  for (int c = 1; c <= table_.TotalColumn(); ++c) {
    if (amount > limit) amount -= 20;
    grid_->SetColWidth(c, amount);
  }
}

// Dragging column 0 changes only that column; dragging another one gives its new width to every
// column from 1 to the total. Both widths are saved in either case, because the entry holds them
// as a pair.
void TSyukei2F::ColumnResized(int col) {
  int amount = grid_->ColWidth(1);
  if (col != 0) {
    amount = grid_->ColWidth(col);
    for (int c = 1; c <= table_.TotalColumn(); ++c) grid_->SetColWidth(c, amount);
  }
  SaveGridColumnWidths(kWidthGrid, kWidthKeys, {grid_->ColWidth(0), amount}, SharedSettings().zoom);
}

// --- opening and readings --------------------------------------------------------------------

void TSyukei2F::Opened() {
  ApplyWidths();  // the grid's width is known once shown
  // The same cell that OpeningText reads, row 1 from column 0, so that speech and cursor agree.
  grid_->SetCurrentCell(0, 1);
}

std::string TSyukei2F::OpeningText() { return table_.PeriodAnnouncement(1, 0, Simple()); }

void TSyukei2F::AnnounceRow(int fromCol, const std::string& prefix) {
  Announce(prefix + table_.PeriodAnnouncement(grid_->Row(), fromCol, Simple()));
}

void TSyukei2F::AfterHelp() { Announce(table_.RowReading(grid_->Row(), 0, Simple())); }

bool TSyukei2F::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::AltModifier) return false;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const int row = grid_->Row(), col = grid_->Col();
  ItemsByPeriodTable::GridStep step;
  switch (key) {
    // The page keys return at once because PageMove refills the grid and speaks by itself; the
    // cursor keys share the move and the announcement after the switch.
    case Qt::Key_PageUp: PageMove(-1); return true;
    case Qt::Key_PageDown: PageMove(1); return true;
    case Qt::Key_Up: step = table_.UpDown(col, row, false, Simple()); break;
    case Qt::Key_Down: step = table_.UpDown(col, row, true, Simple()); break;
    case Qt::Key_Left: step = table_.LeftRight(col, row, false, Simple()); break;
    case Qt::Key_Right: step = table_.LeftRight(col, row, true, Simple()); break;
    // With Ctrl the step starts from row 1 for Home or from the last row for End; without it the
    // row stays.
    case Qt::Key_Home: step = table_.Home(ctrl ? 1 : row); break;
    case Qt::Key_End: step = table_.End(ctrl ? table_.RowCount() - 1 : row); break;
    default: return false;
  }
  grid_->SetCurrentCell(step.col, step.row);
  Announce(step.text);
  return true;
}

// --- commands --------------------------------------------------------------------------------

void TSyukei2F::PageMove(int step) {
  bool kept = true;
  try {
    // A false result is not a failure: the new period is shown, followed by the no-amount notice.
    // The check marks are then set again, as the table's filter may have changed in the move.
    kept = table_.Move(db_, step);
  } catch (const std::exception& e) {
    // The table is as it was.
    ShowMessage(this, kConfirm, e.what());
    AnnounceRow(0);
    return;
  }
  GridSet();
  if (!kept) {
    ShowNotice(this, kConfirm, kNoAmountMessage);
    SetFilterChecks();
  }
  AnnounceRow(0);
}

void TSyukei2F::FilterClick(int tag) {
  // Tag 2 turns the filter on, any other tag turns it off.
  if (!table_.SetFilter(tag == 2)) ShowNotice(this, kConfirm, kNoAmountMessage);
  GridSet();
  // Qt toggles a checkable action when it is clicked, so the marks are set from the table's real
  // state, also when the filter was refused.
  SetFilterChecks();
  AnnounceRow(grid_->Col());
}

void TSyukei2F::SetFilterChecks() {
  allRows_->setChecked(!table_.Filter());
  amountRows_->setChecked(table_.Filter());
}

void TSyukei2F::SaveClick(int tag) {
  const ExportKind kind = ExportKindOfTag(tag);
  std::error_code ec;
  // The overload with an error code returns false instead of throwing, so a missing folder and an
  // unreadable path both end in the message.
  if (!std::filesystem::is_directory(SharedSettings().exportFolder, ec)) {
    ShowMessage(this, kConfirm, kNoExportFolderMessage);
    Announce(table_.RowReading(grid_->Row(), 0, Simple()));
    return;
  }
  // Declared outside the try so that the catch can tell the cases apart: with a file set, the
  // writing failed and the message names it; without one, the question itself failed.
  std::optional<std::filesystem::path> file;
  std::string said;
  try {
    file = AskExportFile(this, kind);
    if (file) {
      if (kind == ExportKind::Html)
        WriteHtmlExportFile(*file, table_.ExportDocumentOf());
      else
        WriteExportFile(*file, kind == ExportKind::Csv ? table_.CsvLines() : table_.TextLines());
      said = kExportDoneText;
    }
  } catch (const std::exception& e) {
    ShowMessage(this, kConfirm, file ? ExportFailedMessage(file->string(), e.what()) : std::string(e.what()));
  }
  // The done text stays empty when no file was chosen or the writing failed; the row is then read
  // alone.
  Announce(said + table_.RowReading(grid_->Row(), 0, Simple()));
}

void TSyukei2F::PrintClick() {
  PrintDocument document;
  if (!table_.PrintDocumentOf(document)) {
    ShowMessage(this, kConfirm, kMonthPrintMessage);
  } else {
    RunPrintPreview(this, document);
  }
  Announce(table_.RowReading(grid_->Row(), 0, Simple()));
}

}  // namespace sf
