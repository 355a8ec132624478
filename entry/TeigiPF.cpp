/*
 * Shows the label definitions as grid rows, lets the user change the user text of a row, and
 * writes the whole list back to the definitions file. The constructor copies the shared labels
 * into the grid, and from then on the grid holds the working state: EditCon changes a cell and
 * marks the list unsaved. TourokuCon collects the rows again, writes them and reloads the shared
 * labels. Until that happens the rest of the program keeps the old texts.
 */
#include "entry/TeigiPF.h"

#include <QAction>
#include <QMenu>

#include "entry/InputPF.h"
#include "entry/label_definitions.h"
#include "speech/speech_service.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

TTigiF::TTigiF(QWidget* parent)
    : MasterListForm(QString::fromUtf8(kTeigiFormName.data(), static_cast<qsizetype>(kTeigiFormName.size())),
                     parent) {
  SetCaption(kTeigiCaption);
  const std::vector<std::string> titles = TeigiTitles();
  const std::vector<GridColumn> readings = TeigiReadingColumns();
  using Align = MasterColumn::Align;
  // The order must match the kTeigi...Col constants, because cells are later read and written by
  // those numbers.
  SetColumns({{"no", titles[kTeigiNoCol], readings[kTeigiNoCol], Align::Right},
              {"field", titles[kTeigiKeyCol], readings[kTeigiKeyCol]},
              {"kitei", titles[kTeigiDefaultCol], readings[kTeigiDefaultCol]},
              {"seti", titles[kTeigiUserCol], readings[kTeigiUserCol]}},
             std::string(kTeigiGridName));

  QMenu* file = AddMenu("FileMenu", "ファイル(&F)");
  AddCommand(file, "syuryog", "終了(&X)", 10, [this](int) { close(); });
  QMenu* edit = AddMenu("HensyuMenu", "編集(&E)");
  BindKey(Qt::Key_F3, AddCommand(edit, "teiseig", "訂正             F3", 1, &TTigiF::EditCon));
  QAction* touroku = AddCommand(edit, "tourokug", "登録             F5", 2, &TTigiF::TourokuCon);
  BindKey(Qt::Key_F5, touroku);
  SetRegisterCommand(touroku);

  const std::vector<teigiType>& labels = SharedLabels().Entries();
  // Grid rows count from 1 and the entries from 0: row 1 shows labels[0].
  FillItemRows(static_cast<int>(labels.size()), [&labels](int col, int row) {
    return TeigiCell(labels[static_cast<size_t>(row - 1)], row, col);
  });
  FinishList();
}

std::string TTigiF::OpeningText() { return RowReading(Row(), 0, TeigiRowPrefix()); }

std::string TTigiF::AfterHelpReading() { return ReadingAgain(); }

int TTigiF::StretchColumn() const { return kTeigiUserCol; }

std::string TTigiF::ClosingResult() const { return Registered() ? std::string(kTeigiResult) : std::string(); }

// The input dialog starts with the present user text. A cancelled dialog or an unchanged answer
// leaves the grid and the unsaved mark alone, and so does a text that LabelTextProblem refuses. In
// each of these cases the row is read out again afterwards, so the user hears what it now holds.
void TTigiF::EditCon() {
  if (ItemRows() == 0) return;
  const int row = Row();
  const std::string current = CellText(kTeigiUserCol, row);
  const std::optional<std::string> answer = RunInputDialog(this, kLabelNameRequest, current);
  if (answer && *answer != current) {
    if (const std::string problem = LabelTextProblem(*answer); !problem.empty()) {
      ShowMessage(this, "確認", problem);  // the row keeps its text
    } else {
      SetCell(kTeigiUserCol, row, *answer);
      SetUnsaved(true);
    }
  }
  SetComposing(false);
  Announce(ReadingAgain());
}

void TTigiF::TourokuCon() {
  RegisterList(kTeigiRegisterCaption, kTeigiRegisterQuestion, [this] {
    std::vector<teigiType> labels;
    // Every row is written, changed or not, since the file is replaced as a whole; key and default
    // text go back as the grid received them.
    for (int row = 1; row <= ItemRows(); ++row)
      labels.push_back({CellText(kTeigiKeyCol, row), CellText(kTeigiDefaultCol, row), CellText(kTeigiUserCol, row)});
    WriteTeigiFile(TeigiPath(), labels);  // a failure leaves the old file whole
    // Must follow the write: it brings the new texts into the shared labels, and if the write
    // throws it is not reached, so the labels in use stay as they were.
    LoadLabels();
    return std::string();
  });
}

std::string RunLabelDefinitions(QWidget* parent) {
  // A result left by an earlier dialog would otherwise be able to look like a registration.
  Dialog().result.clear();
  TTigiF window(parent);
  window.ShowModal();
  return Dialog().result;
}

}  // namespace sf
