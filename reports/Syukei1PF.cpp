/*
 * Shows an income and expense statement for one period in a grid, with keys to move about, a
 * choice of amounts, export and print preview. Each change of period or filter runs through
 * Compute, which builds the statement, stores it in statement_ and refills the grid; reading,
 * export and printing then work from statement_ and not from the grid. row_ and col_ hold the
 * cursor that the key moves start from. Prepare has to succeed before the window is shown, as
 * RunStatement does it.
 */
#include "reports/Syukei1PF.h"

#include <exception>

#include <QAction>
#include <QMenu>

#include "ledger/ledger_export.h"
#include "reports/plPrevFormPF.h"
#include "storage/settings.h"
#include "ui/export_question.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr const char* kConfirm = "確認";
constexpr const char* kWidthEntry = "syusikeisansyo";
constexpr const char* kWidthKeys = "syu,group,grokei,hinmoku,kingaku,c";
constexpr int kDefaultWidth = 80;
// A period that would leave the calendar (before year 1000, after 9999).
constexpr const char* kNoStatementText = "この期間は集計できません";

}  // namespace

TSyukei1F::TSyukei1F(QWidget* parent, CashBookDb& db, const Catalogue& catalogue,
                     const LabelDefinitions& labels, int kind, DateNumber first, DateNumber last)
    : ReportForm(QStringLiteral("Syukei1F"), parent),
      db_(db),
      catalogue_(catalogue),
      labels_(labels),
      kind_(kind),
      first_(first),
      last_(last),
      title_(StatementTitle(labels, kind)) {
  grid_->SetColCount(kStatementColumns);
  grid_->SetHiddenRightColumns(1);
  // The hook reads statement_ when it is called, so the alignment follows each newly computed
  // statement without being set again.
  grid_->SetAlignmentHook([this](int col, int row) -> Qt::Alignment {
    switch (StatementCellAlignment(statement_, col, row)) {
      case 0: return Qt::AlignLeft;
      case 2: return Qt::AlignRight;
      default: return Qt::AlignHCenter;
    }
  });
  // The last column is hidden, which is why the width loops stop one short of kStatementColumns.
  for (int c = 0; c < kStatementColumns - 1; ++c) grid_->SetColWidth(c, kDefaultWidth);
  grid_->SetWidthStore(kWidthEntry, kWidthKeys);
  // A mouse click moves the cursor too; the keys' moves set row_ and col_ first.
  connect(grid_, &SfGrid::CurrentCellChanged, this, [this](int col, int row) {
    // When the grid reports the base cell of the place already held in col_ and row_, the two are
    // kept. Overwriting them would lose the exact row inside a merged cell, and the next Up or
    // Down would start from the wrong place.
    if (grid_->BaseCell(col_, row_) != std::make_pair(col, row)) {
      col_ = col;
      row_ = row;
    }
  });

  QMenu* menu = AddReportMenu();
  QMenu* amounts = AddMenu(QStringLiteral("KingakuClick"), QStringLiteral("集計時金額"), menu);
  // The tags 1 and 2 reach KingakuClick, where 2 turns the amount filter on.
  allItems_ = AddCommand(amounts, QStringLiteral("allItem"), QStringLiteral("全て表示"), 1, &TSyukei1F::KingakuClick);
  amountItems_ = AddCommand(amounts, QStringLiteral("amountItem"), QStringLiteral("金額のある分だけ表示"), 2,
                            &TSyukei1F::KingakuClick);
  allItems_->setCheckable(true);
  amountItems_->setCheckable(true);
  allItems_->setChecked(true);
  AddSaveMenu(menu, [this](int tag) { SaveClick(tag); });
  AddPrintItem(menu, QStringLiteral("集計印刷(&P)"), [this](int) { PrintClick(); });
  AddCloseItem(menu);
  FinishReport();
}

// Returns an empty text on success and otherwise the message to show. A free period is computed
// from the given days as they are; the other kinds take both ends from StatementMove with 0 steps,
// so there first_ alone picks the period.
std::string TSyukei1F::Prepare() {
  if (std::string problem = StatementRangeProblem(kind_, first_, last_); !problem.empty()) return problem;
  if (kind_ == kStatementPeriod) return Compute(first_, last_);
  const std::optional<Period> p = StatementMove(kind_, first_, 0);
  if (!p) return kNoStatementText;
  return Compute(p->start, p->end);
}

// Nothing shown changes unless the whole statement was made.
std::string TSyukei1F::Compute(DateNumber first, DateNumber last) {
  try {
    // Both calls may throw, and statement_ is assigned only after the second has returned. The
    // dates, caption and grid follow below the try block, so a failure leaves the old statement in
    // place with its matching period.
    const StatementFigures figures = ComputeStatementFigures(db_, catalogue_, first, last);
    statement_ = BuildStatementGrid(figures, catalogue_, labels_, amountFilter_);
  } catch (const std::exception& e) {
    return e.what();
  }
  first_ = first;
  last_ = last;
  periodText_ = StatementPeriodText(kind_, first_, last_);
  SetCaption(StatementCaption(title_, periodText_, kind_));
  ShowGrid();
  return "";
}

void TSyukei1F::ShowGrid() {
  // Old merges are split before the row count changes, and new ones are made only after the texts
  // are in, so no merge of the previous statement survives into this one.
  grid_->SplitAllCells();
  grid_->SetRowCount(statement_.RowCount());
  grid_->ClearAll();
  for (int r = 0; r < statement_.RowCount(); ++r)
    for (int c = 0; c < kStatementColumns; ++c) grid_->SetCellText(c, r, statement_.Cell(c, r));
  for (const GridMerge& m : statement_.merges) grid_->MergeCells(m.col, m.row, m.colSpan, m.rowSpan);
  grid_->ApplyZoom(SharedSettings().zoom);
  MoveTo(0, 1);
}

// The members are set before SetCurrentCell, so that the CurrentCellChanged handler already finds
// the new position when it compares.
void TSyukei1F::MoveTo(int col, int row) {
  col_ = col;
  row_ = row;
  grid_->SetCurrentCell(col, row);
}

std::string TSyukei1F::HereReading() const { return StatementRowReading(statement_, row_, col_); }

std::string TSyukei1F::OpeningText() { return StatementOpeningText(statement_, Caption()); }

void TSyukei1F::Opened() {
  // Stored widths are compared with the grid's width, known once it is shown.
  if (grid_->RestoreColumnWidths()) {
    // A restored width of zero or less would make a column vanish, so it falls back to the
    // default.
    for (int c = 0; c < kStatementColumns - 1; ++c)
      if (grid_->ColWidth(c) <= 0) grid_->SetColWidth(c, kDefaultWidth);
  }
  MoveTo(col_, row_);
}

// Returns true for the keys handled here and false for the rest, including each key pressed with
// Alt. Ctrl matters only for Home and End: from row 7, Home stays in row 7, while Ctrl+Home goes
// to row 1 and Ctrl+End to the last row.
bool TSyukei1F::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::AltModifier) return false;
  const bool ctrl = modifiers & Qt::ControlModifier;
  GridMove move;
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      PeriodMove(key == Qt::Key_PageUp ? -1 : 1);
      return true;
    case Qt::Key_Up: move = StatementUpDown(statement_, row_, col_, false); break;
    case Qt::Key_Down: move = StatementUpDown(statement_, row_, col_, true); break;
    case Qt::Key_Left: move = StatementLeftRight(statement_, row_, col_, false); break;
    case Qt::Key_Right: move = StatementLeftRight(statement_, row_, col_, true); break;
    case Qt::Key_Home: move = StatementHome(statement_, ctrl ? 1 : row_); break;
    case Qt::Key_End: move = StatementEnd(statement_, ctrl ? statement_.LastRow() : row_); break;
    default: return false;
  }
  MoveTo(move.newCol, move.newRow);
  Announce(move.text);
  return true;
}

void TSyukei1F::PeriodMove(int steps) {
  if (kind_ == kStatementPeriod) {
    ShowMessage(this, kConfirm, kNoMoveInPeriodText);
    Announce(HereReading());
    return;
  }
  // Steps count from the period on display, -1 for Page Up and 1 for Page Down. Compute changes
  // first_ only on success, so after a failed move the next one starts from the same period.
  const std::optional<Period> p = StatementMove(kind_, first_, steps);
  const std::string problem = p ? Compute(p->start, p->end) : std::string(kNoStatementText);
  if (!problem.empty()) {
    ShowMessage(this, kConfirm, problem);
    Announce(HereReading());
    return;
  }
  Announce(StatementOpeningText(statement_, Caption()));
}

void TSyukei1F::KingakuClick(int tag) {
  const bool filter = tag == 2;
  const bool before = amountFilter_;
  // Compute reads amountFilter_, so it is set beforehand and put back on failure. The check marks
  // change only after success and thus agree with the rows shown.
  amountFilter_ = filter;
  if (const std::string problem = Compute(first_, last_); !problem.empty()) {
    amountFilter_ = before;
    ShowMessage(this, kConfirm, problem);
    Announce(HereReading());
    return;
  }
  allItems_->setChecked(!filter);
  amountItems_->setChecked(filter);
  Announce(StatementOpeningText(statement_, Caption()));
}

void TSyukei1F::SaveClick(int tag) {
  // file tells the failures apart: if it is set, writing went wrong and the message names the
  // file; if not, the question itself failed. When no file was chosen, said stays empty and just
  // the current row is read out.
  const ExportKind kind = ExportKindOfTag(tag);
  std::optional<std::filesystem::path> file;
  std::string said;
  try {
    file = AskExportFile(this, kind);
    if (file) {
      if (kind == ExportKind::Html)
        WriteHtmlExportFile(*file, StatementExportDocument(statement_, title_, periodText_));
      else
        WriteExportFile(*file, StatementExportLines(statement_, title_, periodText_, kind));
      said = kExportDoneText;  // heard as the ledger's export says it: the file is there
    }
  } catch (const std::exception& e) {
    ShowMessage(this, kConfirm, file ? ExportFailedMessage(file->string(), e.what()) : std::string(e.what()));
  }
  Announce(said + HereReading());
}

void TSyukei1F::PrintClick() {
  RunPrintPreview(this, StatementPrintDocument(statement_, title_, periodText_));
  Announce(HereReading());
}

// Reads the row from column 0 instead of col_, and leaves the cursor where it was.
void TSyukei1F::AfterHelp() { Announce(StatementRowReading(statement_, row_, 0)); }

void RunStatement(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
                  int kind, DateNumber first, DateNumber last) {
  TSyukei1F window(parent, db, catalogue, labels, kind, first, last);
  // On a problem the window is never shown, so the message belongs to the parent.
  if (std::string problem = window.Prepare(); !problem.empty()) {
    ShowMessage(parent, kConfirm, problem);
    return;
  }
  window.ShowModal();
}

}  // namespace sf
