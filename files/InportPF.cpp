/*
 * Shows the data sets found in an export folder as a grid of names and marks, and imports the
 * marked ones as new cash books. Grid row r stands for names_[r - 1], with the titles in row 0,
 * and the mark cell is the only record of what is chosen. Arrow keys move the cell and speak the
 * text that comes back with the move. The outcome travels through the result of the shared dialog
 * record: cleared on construction, set once the import has returned, then compared by the opening
 * function.
 */
#include "files/InportPF.h"

#include <exception>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/file_commands.h"
#include "speech/grid_reading.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"
#include "ui/sf_grid.h"

namespace sf {

namespace {

constexpr std::string_view kCaption = "Saifuna１の出納ファイル取り込み";
constexpr std::string_view kNameTitle = "データ名";
constexpr std::string_view kMarkTitle = "取り込み";
constexpr std::string_view kChanged = "変更";
constexpr int kRowHeight = 36;
constexpr int kNameWidth = 250;
constexpr int kMarkWidth = 50;

const char* const kQuestion =
    "チェックのあるSaifuna１の出納ファイルデータを\nSaifuna2の新規の出納ファイルデータとして個別に取り込みます\n"
    "よろしいですか";
const char* const kDone =
    "Saifuna１の出納ファイルの取り込みが完了しました\nSaifuna2を終了します\nデータを変更する場合は、プルダウンメニューの\n"
    "出納ファイルの切替で変更してください";

// The length is passed along because a string_view need not end in a null.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TInportF::TInportF(QWidget* parent, std::filesystem::path exportFolder)
    : SfDialog(QStringLiteral("InportF"), parent), exportFolder_(std::move(exportFolder)) {
  Dialog().result.clear();  // stays empty unless the import runs
  SetAutoFocusVoicing(false);  // the grid's readings and the buttons are voiced below
  SetStandardKeys(kEscCloses | kHelpKey);
  SetCaption(kCaption);
  // Filled once, before the grid: the rows, the empty check in ToggleMark and the import all rely
  // on this list keeping its order.
  names_ = ImportDataNames(exportFolder_);

  auto* column = new QVBoxLayout(this);
  grid_ = new SfGrid(this);
  grid_->setObjectName(QStringLiteral("Grid1"));
  grid_->SetColCount(2);
  grid_->SetTitles({Q(kNameTitle), Q(kMarkTitle)});
  grid_->SetRowCount(static_cast<int>(names_.size()) + 1);
  for (size_t i = 0; i < names_.size(); ++i) {
    grid_->SetCellText(0, static_cast<int>(i) + 1, names_[i]);
    grid_->SetCellText(1, static_cast<int>(i) + 1, kCheckMark);  // every row starts marked
  }
  grid_->SetAlignmentHook([](int col, int row) -> Qt::Alignment {
    return row == 0 || col == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
  });
  grid_->SetColWidth(0, kNameWidth);
  grid_->SetColWidth(1, kMarkWidth);
  grid_->setMinimumWidth(kNameWidth + kMarkWidth + 30);
  column->addWidget(grid_);

  auto* buttons = new QHBoxLayout();
  import_ = new QPushButton(QStringLiteral("取り込み"), this);
  import_->setObjectName(QStringLiteral("Button1"));
  import_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(import_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  setTabOrder(grid_, import_);
  setTabOrder(import_, cancel_);

  connect(import_, &QPushButton::clicked, this, &TInportF::ImportClick);
  connect(cancel_, &QPushButton::clicked, this, &TInportF::close);
  connect(grid_, &SfGrid::CurrentCellChanged, this, [] {
    // A cell holds no text to type: no composition left open over it.
    if (QInputMethod* im = QGuiApplication::inputMethod()) {
      im->reset();
      im->hide();
    }
  });

  FinishBuilding();
  grid_->ApplyColourScheme(SharedSettings().colourScheme);
  grid_->SetAllRowHeights(kRowHeight);
}

QWidget* TInportF::FirstControl() const { return grid_; }

// Row 1 is the first data row; row 0 holds the titles.
void TInportF::Opened() { grid_->SetCurrentCell(0, 1); }

std::string TInportF::OpeningText() { return std::string(kCaption) + " " + RowReading(grid_->Row(), 0); }

// Made anew on each call. The cellText function reads the live grid through a plain pointer, so a
// mark just toggled is seen, but the description must not outlive the grid.
GridDescription TInportF::Description() const {
  GridDescription d;
  GridColumn name{std::string(kNameTitle)};
  name.cellReading = [](std::string_view cell) { return std::string(kNameTitle) + " " + std::string(cell); };
  name.rowReading = [](std::string_view cell) { return std::string(kNameTitle) + "\u3000" + std::string(cell); };
  GridColumn mark{std::string(kMarkTitle), GridColumnKind::Mark};
  mark.cellReading = [](std::string_view cell) { return std::string(kMarkTitle) + " " + CheckWord(cell); };
  mark.rowReading = [](std::string_view cell) {
    return " " + std::string(kMarkTitle) + "\u3000" + CheckWord(cell);
  };
  d.columns = {name, mark};
  d.rowCount = static_cast<int>(names_.size()) + 1;
  const SfGrid* g = grid_;
  d.cellText = [g](int col, int row) { return g->CellText(col, row); };
  return d;
}

std::string TInportF::RowReading(int row, int fromCol) const { return ReadRow(Description(), row, fromCol); }

bool TInportF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Alt and Ctrl combinations, and keys pressed while a button has the focus, are not handled
  // here.
  if (!grid_->hasFocus() || (modifiers & (Qt::AltModifier | Qt::ControlModifier))) return false;
  const GridDescription d = Description();
  const int row = grid_->Row();
  const int col = grid_->Col();
  GridMove move;
  switch (key) {
    case Qt::Key_Space:
      ToggleMark();
      return true;
    case Qt::Key_Up: move = GridUpDown(d, row, col, false); break;
    case Qt::Key_Down: move = GridUpDown(d, row, col, true); break;
    case Qt::Key_Left: move = GridLeftRight(d, row, col, false); break;
    case Qt::Key_Right: move = GridLeftRight(d, row, col, true); break;
    // Two columns: Home and End are a step to the edge column, said as Left and Right say it.
    case Qt::Key_Home: move = GridLeftRight(d, row, 0, false); break;
    // Starting from the edge column makes this a step outward: with the cell in column 0, End
    // passes column 1 and goes right from there, whatever col was.
    case Qt::Key_End: move = GridLeftRight(d, row, 1, true); break;
    default: return false;
  }
  // Only a row above 0 moves the cell, which keeps the title row from becoming current; the text
  // is spoken either way.
  if (move.newRow > 0) grid_->SetCurrentCell(move.newCol, move.newRow);
  Announce(move.text);
  return true;
}

void TInportF::ToggleMark() {
  if (names_.empty()) return;
  const int row = grid_->Row();
  // The cell holds either kCheckMark or nothing. ImportClick compares with the same constant, so
  // the two must stay in step.
  const std::string mark = grid_->CellText(1, row) == kCheckMark ? std::string() : std::string(kCheckMark);
  grid_->SetCellText(1, row, mark);
  Announce(" " + std::string(kMarkTitle) + " " + CheckWord(mark));
}

void TInportF::FocusMovedTo(QWidget* now) {
  if (now == grid_) {
    // Starts at the current column, whereas OpeningText and AfterHelp pass column 0 to have the
    // row read from its name.
    Announce(RowReading(grid_->Row(), grid_->Col()));
  } else if (auto* button = qobject_cast<QPushButton*>(now)) {
    if (VoicesControls()) SpeakReader(button->text().toStdString() + std::string(kButtonEntryWord));  // at once
  }
}

void TInportF::AfterHelp() { Announce(RowReading(grid_->Row(), 0)); }

// The cancel button is wired to close instead, which is enough because the result has been empty
// since construction.
void TInportF::Cancel() {
  Dialog().result.clear();
  close();
}

void TInportF::ImportClick() {
  if (ShowMessage(this, "確認", kQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  std::vector<std::string> marked;
  // Row i + 1 belongs to names_[i]: a mark in row 3 picks names_[2].
  for (size_t i = 0; i < names_.size(); ++i)
    if (grid_->CellText(1, static_cast<int>(i) + 1) == kCheckMark) marked.push_back(names_[i]);
  try {
    WindowPassProgress progress(this);
    // An exception skips the line that sets the result, so it stays empty and the dialog remains
    // open for another try.
    outcome_ = ImportV1(marked, exportFolder_, &progress);
  } catch (const std::exception& e) {
    // Each cash book is made whole or not at all; those made before stay.
    ShowMessage(this, "確認", std::string("取り込みを続けられません: ") + e.what());
    Announce(RowReading(grid_->Row(), 0));
    return;
  }
  // What was left out is told before the program ends, so the user knows what
  // to look at in the export.
  if (!outcome_.AllWell()) ShowMessage(this, "確認", ImportProblemsText(outcome_));
  // Set before accept, because RunImportV1 reads it as soon as ShowModal returns. Problems listed
  // in the outcome do not prevent it: the import still counts as done.
  Dialog().result = std::string(kChanged);
  ShowNotice(this, "確認", kDone);
  accept();
}

// Answers true only after an import has run through, even if some data was left out. The check up
// front keeps the dialog from opening with nothing to import.
bool RunImportV1(QWidget* parent) {
  if (ImportDataNames().empty()) {
    ShowMessage(parent, "確認", "インポートデータがありません");
    return false;
  }
  TInportF dialog(parent);
  dialog.ShowModal();
  return Dialog().result == kChanged;
}

}  // namespace sf
