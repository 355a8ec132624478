/*
 * Presents the groups of one item class as grid rows and passes the user's commands to a
 * GroupSettings object, which holds the rows and decides what may be done with them. The settings
 * class travels through the dialog records: RunGroupSettings stores it there, and the constructor
 * reads it back to create the settings. Edits reach the settings rows first, and the cells are
 * then written from those rows, so the grid is a picture of the data and not its source. Indexes
 * into the rows start at 0, while their grid rows start at 1.
 */
#include "entry/GroupHenPF.h"

#include <QAction>

#include "entry/InputPF.h"
#include "entry/SELECTPF.h"
#include "foundation/ini.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// Haset.ini 連続追加 / 設定 = "1" shows the continuous add.
bool ContinuousAddSwitchedOn() { return ReadIniString(HasetIniPath(), "連続追加", "設定", "0") == "1"; }

}  // namespace

TGroupHenF::TGroupHenF(CashBookDb& db, Catalogue& catalogue, QWidget* parent)
    : CatalogueListForm(QStringLiteral("GroupHenF"), db, catalogue,
                        std::make_unique<GroupSettings>(db, Dialog().settingsClass), parent) {
  // The order must match the Column enum, because ShowRow and ShowNoRows address the cells by
  // those constants; the last column carries the group id.
  SetColumns({CatalogueNumberColumn(),
              CatalogueTextColumn("group", Label("group")),
              CatalogueKeyColumn(),
              CatalogueStateColumn(),
              {"", "", GridColumn(), MasterColumn::Align::Left, true}},
             "grouphen");
  SetLeaveQuestion(settings_->LeaveQuestion(), "破棄確認");

  BuildCommands({.fileMenu = settings_->FileMenuCaption(),
                 .exitCaption = settings_->ExitCaption(),
                 .accessKeyClearCaption = "アクセスキークリア    DEL",
                 .registerCaption = "登録(&S)       F5",
                 .accessKeyClearTag = 5,
                 .deleteTag = 4,
                 .moveCommand = "sortg",
                 .nameRequest = std::string(kGroupNameRequest),
                 .deleteQuestionCaption = "確認",
                 .keyColumn = kKey,
                 .namedCursorCol = kName});
  // The command always exists and just its visibility follows the ini value, which is read once
  // per window, so a changed setting shows at the next opening.
  AddCommand(Menu(QStringLiteral("FileMenu")), QStringLiteral("renaddg"), QStringLiteral("グループ連続追加"), 0,
             &TGroupHenF::renaddgClick)
      ->setVisible(ContinuousAddSwitchedOn());

  DataHyoji();
  FinishList();
}

// --- filling --------------------------------------------------------------------------------

void TGroupHenF::ShowNoRows() {
  // This is a placeholder in the grid alone: the settings still hold zero rows, so grid row 1 has
  // no row 0 behind it.
  SetCell(kNo, 1, "0");
  SetCell(kName, 1, "登録なし");
}

void TGroupHenF::ShowRow(int index) {
  const GroupRow& r = settings_->Rows()[static_cast<size_t>(index)];
  // Index 0 lands in grid row 1 and shows the number "1".
  const int row = index + 1;
  SetCell(kNo, row, std::to_string(row));
  SetCell(kName, row, r.name);
  SetCell(kKey, row, r.key);
  SetCell(kState, row, RowStateText(r.state));
  // A negative id leaves the cell empty, while 0 counts as a real id and is written as "0".
  SetCell(kGroupId, row, r.groupId >= 0 ? std::to_string(r.groupId) : "");
}

void TGroupHenF::Grid1Click() {
  CatalogueListForm::Grid1Click();
  // The move command depends on the current row, so it is set again after the base class has
  // handled the click.
  Command(QStringLiteral("sortg"))->setEnabled(settings_->CanMove(Index()));
}

bool TGroupHenF::CanDeleteRow(int index) const { return settings_->CanDelete(index); }

std::string TGroupHenF::OpeningText() { return RowReading(Row(), 0, settings_->Caption() + " "); }

GridMove TGroupHenF::ReadingMove(int key, Qt::KeyboardModifiers modifiers) {
  GridMove move = MasterListForm::ReadingMove(key, modifiers);
  // Ctrl+Home names the row number of the first row without the column title.
  if (key == Qt::Key_Home && (modifiers & Qt::ControlModifier) && settings_->RowCount() > 0)
    move.text = std::string(kLeftEdgeWord) + CellText(kNo, 1);
  return move;
}

// --- commands -------------------------------------------------------------------------------

GroupSettings::DeleteAsk TGroupHenF::AskDelete(int index) const { return settings_->AskDelete(db_, index); }

void TGroupHenF::MoveCon() {
  const int index = Index();
  // Checked here as well, so the selection list does not open for a row that cannot move, whatever
  // state the command is in.
  if (!settings_->CanMove(index)) return;
  // The item class is appended to the request text: class 1 gives the move request ending in "1".
  MoveChosen(index, RunSelectList(this, std::string(kGroupMoveRequest) + std::to_string(settings_->ItemClass()),
                                  settings_->MoveHanded(index)));
}

void TGroupHenF::renaddgClick() {
  if (ShowMessage(this, "確認", settings_->ContinuousAddQuestion(), MsgButtons::YesNo) != MsgAnswer::Yes) return;
  // When no group was added, the grid is left alone and the window is not marked unsaved; the row
  // is read again either way.
  if (settings_->ContinuousAdd() > 0) {
    DataHyoji();
    SetUnsaved(true);
  }
  Announce(ReadingAgain());
}

// --- opening --------------------------------------------------------------------------------

void RunGroupSettings(QWidget* parent, CashBookDb& db, Catalogue& catalogue, int settingsClass) {
  DialogRecords& d = Dialog();
  // Must be set before the window is constructed, since the constructor takes the class from the
  // records.
  d.settingsClass = settingsClass;
  d.result.clear();
  TGroupHenF window(db, catalogue, parent);
  window.ShowModal();
}

}  // namespace sf
