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
  SetColumns({{"no", titles[kTeigiNoCol], readings[kTeigiNoCol], Align::Right},
              {"field", titles[kTeigiKeyCol], readings[kTeigiKeyCol]},
              {"kitei", titles[kTeigiDefaultCol], readings[kTeigiDefaultCol]},
              {"seti", titles[kTeigiUserCol], readings[kTeigiUserCol]}},
             std::string(kTeigiGridName));

  QMenu* file = AddMenu("FileMenu", "ファイル(&F)");
  AddCommand(file, "syuryog", "終了(&X)", 10, [this](int) { close(); });
  QMenu* edit = AddMenu("HensyuMenu", "編集(&E)");
  AddCommand(edit, "teiseig", "訂正             F3", 1, &TTigiF::HensyuCon);
  SetRegisterCommand(AddCommand(edit, "tourokug", "登録             F5", 2, &TTigiF::HensyuCon));

  const std::vector<teigiType>& labels = SharedLabels().Entries();
  SetItemRows(static_cast<int>(labels.size()));
  for (size_t i = 0; i < labels.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    for (int col = 0; col < kTeigiColCount; ++col) SetCell(col, row, TeigiCell(labels[i], row, col));
  }
  SetLeaveQuestion(std::string(kTeigiLeaveQuestion), std::string(kTeigiLeaveCaption));
  FinishList();
}

std::string TTigiF::OpeningText() { return RowReading(Row(), 0, TeigiRowPrefix()); }

std::string TTigiF::AfterHelpReading() { return RowReading(Row(), Col()); }

std::string TTigiF::ClosingResult() const { return Registered() ? std::string(kTeigiResult) : std::string(); }

bool TTigiF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_F3:
      HensyuCon(1);
      return true;
    case Qt::Key_F5:
      if (Unsaved()) HensyuCon(2);
      return true;
    default:
      return MasterListForm::WMKEYDOWN(key, modifiers);
  }
}

void TTigiF::HensyuCon(int tag) {
  switch (tag) {
    case 1: EditCon(); break;
    case 2:
      if (Unsaved()) TourokuCon();
      break;
  }
}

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
  Announce(RowReading(Row(), Col()));
}

void TTigiF::TourokuCon() {
  if (ShowMessage(this, kTeigiRegisterCaption, kTeigiRegisterQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) {
    Announce(RowReading(Row(), Col()));
    return;
  }
  std::vector<teigiType> labels;
  for (int row = 1; row <= ItemRows(); ++row)
    labels.push_back({CellText(kTeigiKeyCol, row), CellText(kTeigiDefaultCol, row), CellText(kTeigiUserCol, row)});
  try {
    WriteTeigiFile(TeigiPath(), labels);
  } catch (const std::exception& e) {
    // The old file is whole; the window stays open with its changes.
    ShowMessage(this, "確認", e.what());
    Announce(RowReading(Row(), Col()));
    return;
  }
  LoadLabels();
  CloseRegistered();
}

std::string RunLabelDefinitions(QWidget* parent) {
  Dialog().result.clear();
  TTigiF window(parent);
  window.ShowModal();
  return Dialog().result;
}

}  // namespace sf
