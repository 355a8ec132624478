/*
 * Computes the totals of one period and shows them in a modal grid, where the user can move, step
 * the period, save and print. RunTotals parses its texts, builds the window and calls Prepare, and
 * opens the window only when that returns an empty string. Compute is the one place that replaces
 * report_; ShowGrid copies it into the grid, and the readings, exports and print work from it.
 * Rows of report_ count from 0 but row_ counts grid rows from 1, below the titles, so calls into
 * the report pass row_ - 1.
 */
#include "reports/Syukei4PF.h"

#include <algorithm>
#include <exception>

#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMenu>

#include "reports/plPrevFormPF.h"
#include "speech/words.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "ui/export_question.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr const char* kConfirm = "確認";
constexpr const char* kWidthEntry = "syukei4";
// Seven keys, one for each grid column; the seventh belongs to the hidden column that has no
// title.
constexpr const char* kWidthKeys = "no,hizuke,kari,kasi,sagaku,zan,c";
constexpr const char* kHeaderKeys[] = {"no", "hizuke", "kari", "kasi", "sagaku", "zan"};
constexpr int kDefaultWidth = 90;
constexpr const char* kNoAccountText = "口座を表示しているときに集計してください。";

}  // namespace

TSyukei4F::TSyukei4F(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
                     TotalsScope scope, TotalsKind kind, int account)
    : ReportForm(QStringLiteral("Syukei4F"), parent),
      db_(db),
      catalogue_(catalogue),
      scope_(scope),
      kind_(kind),
      account_(account) {
  scopeName_ = scope == TotalsScope::Combined ? "現金・" + labels.Label("kouza") : catalogue.ItemName(account);
  // Each header needs a key at the same index, so headers_ and kHeaderKeys must keep the same
  // length.
  for (size_t i = 0; i < headers_.size(); ++i) headers_[i] = labels.Label(kHeaderKeys[i]);

  grid_->SetColCount(kTotalsColumns);
  grid_->SetHiddenRightColumns(1);
  QStringList titles;
  for (const std::string& h : headers_) titles << QString::fromStdString(h);
  titles << QString();
  grid_->SetTitles(titles);
  // Row 1 is the report's top row, of which only column 5 is set to the right. Below it the first
  // two columns are centred and the amounts stand on the right.
  grid_->SetAlignmentHook([](int col, int row) -> Qt::Alignment {
    if (row == 0) return Qt::AlignHCenter;
    if (row == 1) return col == 5 ? Qt::AlignRight : Qt::AlignHCenter;
    return col <= 1 ? Qt::AlignHCenter : Qt::AlignRight;
  });
  for (int c = 0; c <= kTotalsLastVisibleColumn; ++c) grid_->SetColWidth(c, kDefaultWidth);
  grid_->SetWidthStore(kWidthEntry, kWidthKeys);
  // A mouse click moves the cursor too; the keys' moves set row_ and col_ first.
  connect(grid_, &SfGrid::CurrentCellChanged, this, [this](int col, int row) {
    // In the top row columns 0 to 2 are one block. With the cursor in column 2 the grid reports
    // (0, 1), which is also the base of (2, 1), so col_ stays 2; a click on another block gives a
    // different base and is taken over.
    if (grid_->BaseCell(col_, row_) != std::make_pair(col, row)) {
      col_ = col;
      row_ = row;
    }
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->reset();
  });

  QMenu* menu = AddReportMenu();
  const SaveItems save = AddSaveMenu(menu, [this](int tag) { SaveClick(tag); });
  // The actions are kept because ShowGrid enables or disables them with each new report.
  textSave_ = save.text;
  csvSave_ = save.csv;
  htmlSave_ = save.html;
  print_ = AddPrintItem(menu, QStringLiteral("集計印刷(&P)"), [this](int) { PrintClick(); });
  AddCloseItem(menu);
  FinishReport();
}

std::string TSyukei4F::Prepare(DateNumber ledgerStart) {
  // Ids below 1 are refused before IsAccountId is asked. For the combined scope the account is not
  // checked at all.
  if (scope_ == TotalsScope::Single && (account_ < 1 || !IsAccountId(account_))) return kNoAccountText;
  try {
    const Seti_r& s = SharedSettings();
    // The catch below serves TotalsFirstPeriod, which can refuse the date; Compute turns its own
    // exceptions into the returned text.
    return Compute(TotalsFirstPeriod(kind_, ledgerStart, s.weekStart, s.firstMonth));
  } catch (const TotalsError& e) {
    return e.what();
  }
}

// Nothing shown changes unless the whole report was made.
std::string TSyukei4F::Compute(const Period& p) {
  try {
    report_ = ComputeTotals(db_, catalogue_, kind_, scope_, account_, scopeName_, p, headers_);
  } catch (const std::exception& e) {
    return e.what();
  }
  SetCaption(report_.Caption());
  ShowGrid();
  return "";
}

void TSyukei4F::ShowGrid() {
  // The merged blocks of the last report are undone first, since in the new one the same row
  // numbers can hold rows of another kind.
  grid_->SplitAllCells();
  grid_->ClearNormalCells();
  const int rows = static_cast<int>(report_.rows.size());
  grid_->SetRowCount(rows + 1);
  for (int r = 0; r < rows; ++r) {
    const TotalsCells& cells = report_.rows[static_cast<size_t>(r)];
    for (int c = 0; c < kTotalsColumns; ++c) grid_->SetCellText(c, r + 1, cells[static_cast<size_t>(c)]);
    // The last cell of a row tells its kind: "top" joins columns 0 to 2 and 3 to 4, "data" joins
    // nothing, and any other kind joins the first two columns.
    if (cells[6] == "top") {
      grid_->MergeCells(0, r + 1, 3, 1);
      grid_->MergeCells(3, r + 1, 2, 1);
    } else if (cells[6] != "data") {
      grid_->MergeCells(0, r + 1, 2, 1);
    }
  }
  grid_->ApplyZoom(SharedSettings().zoom);
  const bool data = report_.HasData();
  textSave_->setEnabled(data);
  csvSave_->setEnabled(data);
  htmlSave_->setEnabled(data);
  print_->setEnabled(data);
  // The cursor stays in its column and row where it can; from row 31 in a report that now has 28
  // rows it goes to row 28.
  MoveTo(std::min(col_, kTotalsLastVisibleColumn), std::min(row_, rows));
}

// The grid stands on the first cell of a merged block; col_ keeps the column
// the user is in, which the readings start from.
void TSyukei4F::MoveTo(int col, int row) {
  // Both must be set before the grid moves: the CurrentCellChanged handler compares against them
  // and would otherwise replace the user's column with the first one of a merged block.
  col_ = col;
  row_ = row;
  grid_->SetCurrentCell(col_, row_);
}

TotalsReading TSyukei4F::How() const {
  // Built anew for each reading, so the current setting for simple reading is used.
  TotalsReading how;
  how.blankWord = BlankWord("");
  how.simpleReading = SharedSettings().simpleReading;
  return how;
}

std::string TSyukei4F::HereReading() const {
  return Caption() + " " + TotalsRowReading(report_, row_ - 1, col_, How());
}

std::string TSyukei4F::OpeningText() {
  // The cursor is put on the top row first, so that the next key continues from what is read here.
  MoveTo(0, 1);
  return Caption() + " " + TotalsRowReading(report_, 0, 0, How());
}

void TSyukei4F::Opened() {
  // Stored widths are compared with the grid's width, known once it is shown.
  if (grid_->RestoreColumnWidths()) {
    for (int c = 0; c <= kTotalsLastVisibleColumn; ++c)
      if (grid_->ColWidth(c) <= 0) grid_->SetColWidth(c, kDefaultWidth);
  }
}

bool TSyukei4F::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::AltModifier) return false;
  const bool ctrl = modifiers & Qt::ControlModifier;
  const int row = row_ - 1;
  const TotalsReading how = How();
  TotalsMove move;
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // PeriodMove speaks by itself, so the shared move and announcement below are skipped.
      PeriodMove(key == Qt::Key_PageUp ? -1 : 1);
      return true;
    case Qt::Key_Up: move = TotalsUpDown(report_, row, col_, -1, how); break;
    case Qt::Key_Down: move = TotalsUpDown(report_, row, col_, 1, how); break;
    case Qt::Key_Left: move = TotalsLeftRight(report_, row, col_, -1, how); break;
    case Qt::Key_Right: move = TotalsLeftRight(report_, row, col_, 1, how); break;
    case Qt::Key_Home: move = TotalsHome(report_, row, ctrl, how); break;
    case Qt::Key_End: move = TotalsEnd(report_, row, ctrl, how); break;
    default: return false;
  }
  // The move comes back as a report row; adding 1 turns it into the grid row.
  MoveTo(move.col, move.row + 1);
  Announce(move.text);
  return true;
}

void TSyukei4F::PeriodMove(int step) {
  std::string problem;
  try {
    // The step starts from the period of the report on show. After a failed move that is still the
    // old period, so the next key press does not skip one.
    problem = Compute(TotalsMovedPeriod(kind_, Period{report_.first, report_.last}, step));
  } catch (const TotalsError& e) {
    problem = e.what();
  }
  if (!problem.empty()) ShowMessage(this, kConfirm, problem);
  // Spoken after success and failure alike: the new period, or the one that stayed.
  Announce(HereReading());
}

void TSyukei4F::SaveClick(int tag) {
  if (!report_.HasData()) return;
  const ExportKind kind = ExportKindOfTag(tag);
  std::optional<std::filesystem::path> file;
  try {
    file = AskExportFile(this, kind);
    if (file) {
      if (kind == ExportKind::Html)
        WriteHtmlExportFile(*file, TotalsExportDocument(report_));
      else
        WriteExportFile(*file, kind == ExportKind::Csv ? TotalsCsvLines(report_) : TotalsTextLines(report_));
      // A written file is confirmed without a reading of the row; a question left without a file
      // and a failure both go on to the reading below.
      Announce("保存終わり ");
      return;
    }
  } catch (const std::exception& e) {
    ShowMessage(this, kConfirm, e.what());
  }
  Announce(HereReading());
}

void TSyukei4F::PrintClick() {
  if (!report_.HasData()) return;
  RunPrintPreview(this, TotalsPrintDocument(report_));
  Announce(HereReading());
}

// Reads the whole row from column 0 and without the caption, unlike HereReading, which starts at
// the current column.
void TSyukei4F::AfterHelp() { Announce(TotalsRowReading(report_, row_ - 1, 0, How())); }

void RunTotals(QWidget* parent, CashBookDb& db, const Catalogue& catalogue, const LabelDefinitions& labels,
               const std::string& scopeText, const std::string& tagText, int account, DateNumber ledgerStart) {
  TotalsScope scope;
  TotalsKind kind;
  try {
    scope = ParseTotalsScope(scopeText);
    kind = ParseTotalsKind(tagText);
  } catch (const TotalsError& e) {
    ShowMessage(parent, kConfirm, e.what());
    return;
  }
  TSyukei4F window(parent, db, catalogue, labels, scope, kind, account);
  // The window is already built here but not yet visible, so a problem is told over the parent and
  // the window is dropped on return.
  if (std::string problem = window.Prepare(ledgerStart); !problem.empty()) {
    ShowMessage(parent, kConfirm, problem);
    return;
  }
  window.ShowModal();
}

}  // namespace sf
