/*
 * Lets the user edit the accounts, income items or expense items of one settings class in a grid,
 * with an ItemSettings object holding the rows and the rules. A key or command changes the
 * settings row first; the grid row is then redrawn from it, the window is marked unsaved and the
 * change is spoken. The settings class comes in through the dialog records, which RunItemSettings
 * fills before it builds the window, and the result text goes back the same way.
 */
#include "entry/HinmokuSetPF.h"

#include "entry/InputPF.h"
#include "entry/SELECTPF.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

// The key serves both as the name column's key and for looking up its title; values other than 1
// and 2, so 0 too, give the accounts' "kouza".
const char* NameKey(int settingsClass) {
  switch (settingsClass) {
    case 1: return "kari";
    case 2: return "kasi";
    default: return "kouza";
  }
}

// An id carrier: never reached, never read.
GridColumn HiddenColumn() { return GridColumn(); }

}  // namespace

THinmokuSetF::THinmokuSetF(CashBookDb& db, Catalogue& catalogue, QWidget* parent)
    : CatalogueListForm(QStringLiteral("HinmokuSetF"), db, catalogue,
                        std::make_unique<ItemSettings>(db, catalogue, Dialog().settingsClass), parent) {
  const std::string shownHeader = Label("hyoji");
  GridColumn shown(shownHeader, GridColumnKind::Mark);
  // The title is captured by value because the column's reading functions are used after this
  // constructor has returned. The cell reading joins title and state word with a plain space; the
  // row reading sets full-width spaces around the title.
  shown.cellReading = [shownHeader](std::string_view v) { return shownHeader + " " + CheckWord(v); };
  shown.rowReading = [shownHeader](std::string_view v) { return "　" + shownHeader + "　" + CheckWord(v); };
  const std::string nameKey = NameKey(settings_->SettingsClass());
  using A = MasterColumn::Align;
  // The order must match the Column enum: ShowRow writes by it, WMKEYDOWN compares the current
  // column with it, and Header uses it as an index.
  SetColumns({CatalogueNumberColumn(),
              CatalogueTextColumn(nameKey, Label(nameKey)),
              CatalogueTextColumn("group", Label("group")),
              {"hyoji", shownHeader, shown, A::Centre},
              CatalogueKeyColumn(),
              CatalogueStateColumn(),
              {"id", "id", HiddenColumn(), A::Left, true},
              {"groupid", "groupid", HiddenColumn(), A::Left, true}},
             "hinmokuset");

  BuildCommands({.fileMenu = settings_->FileMenuCaption(),
                 .exitCaption = settings_->ExitCaption(),
                 .accessKeyClearCaption = "アクセスキークリア     DEL",
                 .registerCaption = "登録(&S)        F5",
                 .accessKeyClearTag = 4,
                 .deleteTag = 5,
                 .moveCommand = "S2",
                 .nameRequest = "hinmoku",
                 .deleteQuestionCaption = "削除確認",
                 .keyColumn = kKey});

  DataHyoji();
  FinishList();
}

// The column number is used unchecked as an index, so it must be one of the Column values.
std::string THinmokuSetF::Header(int col) const { return Columns()[static_cast<size_t>(col)].title; }

// --- filling --------------------------------------------------------------------------------

void THinmokuSetF::ShowRow(int index) {
  const ItemRow& r = settings_->Rows()[static_cast<size_t>(index)];
  const int row = index + 1;
  SetCell(kNo, row, std::to_string(row));
  SetCell(kName, row, r.name);
  SetCell(kGroup, row, r.groupName);
  SetCell(kShown, row, r.shown ? kShownMark : "");
  SetCell(kKey, row, r.key);
  SetCell(kState, row, RowStateText(r.state));
  // An id of 0 leaves the cell blank, whereas a group of 0 is written as "0" in the next cell.
  SetCell(kId, row, r.id != 0 ? std::to_string(r.id) : "");
  SetCell(kGroupId, row, std::to_string(r.group));
}

std::string THinmokuSetF::OpeningText() { return NamedReading(); }

// --- commands -------------------------------------------------------------------------------

std::string THinmokuSetF::NamedReading() const { return RowReading(Row(), 0, settings_->OpeningPrefix()); }

// Reads the same row as NamedReading, but without the prefix that names the window.
std::string THinmokuSetF::ChangedReading() const { return RowReading(Row(), 0); }

void THinmokuSetF::GroupCon() {
  const std::string text = settings_->StepGroup(Index(), Header(kGroup));
  // An empty text ends the command here: nothing is redrawn, marked unsaved or spoken.
  if (text.empty()) return;
  ShowRow(Index());
  SetUnsaved(true);
  Announce(text);
}

// Unlike GroupCon this has no early way out, so the caller must make sure that a row exists;
// WMKEYDOWN checks the row count first.
void THinmokuSetF::ChkCon() {
  const std::string text = settings_->ToggleShown(Index(), Header(kShown));
  ShowRow(Index());
  SetUnsaved(true);
  Announce(text);
}

ItemSettings::DeleteAsk THinmokuSetF::AskDelete(int index) const {
  return settings_->AskDelete(db_, catalogue_, index);
}

void THinmokuSetF::MoveCon() {
  // An empty list has no row to ask about, so this comes before the index is used.
  if (settings_->RowCount() == 0) return;
  const int index = Index();
  // The answer holds either a refusal, which is shown and ends the command, or the data to hand to
  // the selection list.
  const ItemSettings::MoveAsk ask = settings_->AskMove(index);
  if (!ask.refusal.empty()) {
    ShowMessage(this, "確認", ask.refusal);
    return;
  }
  MoveChosen(index, RunSelectList(this, kItemMoveRequest, ask.handed));
}

std::string THinmokuSetF::RegisterRefusal() const { return settings_->RegisterRefusal(); }

// --- keys -----------------------------------------------------------------------------------

bool THinmokuSetF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Space is special only while the grid has the focus; other keys and other places go to the base
  // class.
  if (key != Qt::Key_Space || !Grid1()->hasFocus()) return CatalogueListForm::WMKEYDOWN(key, modifiers);
  const bool plain = Plain(modifiers);
  if (plain && settings_->RowCount() > 0 && Col() == kGroup) GroupCon();
  if (plain && settings_->RowCount() > 0 && Col() == kShown) ChkCon();
  // A plain Space counts as handled in every column and even in an empty list, though it acts just
  // on the group and shown columns. With a modifier it is reported as not handled.
  return plain;
}

// --- opening --------------------------------------------------------------------------------

std::string RunItemSettings(QWidget* parent, CashBookDb& db, Catalogue& catalogue, int settingsClass) {
  DialogRecords& d = Dialog();
  d.settingsClass = settingsClass;
  // Cleared first, so that a text left by an earlier dialog cannot be taken for this window's
  // result.
  d.result.clear();
  THinmokuSetF window(db, catalogue, parent);
  window.ShowModal();
  return d.result;
}

}  // namespace sf
