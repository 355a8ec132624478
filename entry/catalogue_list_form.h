#pragma once
// CatalogueListForm: what the item settings (THinmokuSetF) and the group
// settings (TGroupHenF) windows do alike. Both list names with access keys kept
// by a settings object (entry/item_settings.h, entry/group_settings.h) that only
// the register command writes; this class does for both:
//
// - the file menu: add (F2), rename (F3), access-key clear (Del), delete
//   (Ctrl+D), register (F5), exit, then the sort menu with the move command;
//   the captions that differ, the Tags and the move command's name are the
//   window's (CatalogueCommands);
// - add and rename through the input dialog: the settings' refusal first, a name
//   MasterNameProblem refuses is told and changes nothing; NamedReading() after;
// - a letter in the key column sets the row's access key (the second reader says
//   the letter); Del or the command clears it;
// - the commands follow the cursor row (Grid1Click): rename and access-key clear
//   need a row (and a key), delete CanDeleteRow, its caption the row's;
// - delete: the refusal or the question, a new row taken out of the grid and the
//   rows below numbered anew; ChangedReading() after;
// - the move command's answer from the selection list applied (MoveChosen);
// - register: RegisterRefusal(), then MasterListForm::RegisterList.
//
// The window: in its constructor SetColumns, BuildCommands, its own commands,
// DataHyoji and FinishList; it gives ShowRow (its columns), AskDelete, MoveCon,
// and handles its own keys in WMKEYDOWN before passing them on here.
// ListSettings is ItemSettings or GroupSettings (instantiated for those two).

#include <memory>
#include <optional>
#include <string>

#include "entry/master_list_form.h"

namespace sf {

class CashBookDb;
class Catalogue;

struct CatalogueCommands {
  std::string fileMenu;               // the file menu's caption
  std::string exitCaption;
  std::string accessKeyClearCaption;  // with the key's name at the right
  std::string registerCaption;
  int accessKeyClearTag = 0;
  int deleteTag = 0;
  std::string moveCommand;            // the move command's name in the sort menu
  std::string nameRequest;            // the input dialog's request for a name
  std::string deleteQuestionCaption;  // the caption of the delete question
  int keyColumn = 0;                  // the access-key column
  int namedCursorCol = -1;            // the cursor's column after naming; -1: where it was
};

// The columns both lists have, with their GridSize.dat keys and readings.
MasterColumn CatalogueNumberColumn();  // "no": the row number, "N " in a row
// A text column (name, group): alone "title value", in a row " title　value ".
MasterColumn CatalogueTextColumn(std::string key, std::string title);
MasterColumn CatalogueKeyColumn();    // "key": the access key, " アクセスキー X" in a row
MasterColumn CatalogueStateColumn();  // "jyotai": the row state

template <class ListSettings>
class CatalogueListForm : public MasterListForm {
 public:
  const ListSettings& Settings() const { return *settings_; }

 protected:
  // The caption is the settings' one.
  CatalogueListForm(const QString& formName, CashBookDb& db, Catalogue& catalogue,
                    std::unique_ptr<ListSettings> settings, QWidget* parent);
  ~CatalogueListForm() override;

  // The menus of the header comment, the F-keys and Del bound to their commands.
  void BuildCommands(CatalogueCommands commands);
  // Every row shown anew; the cursor stays where it was, the commands follow it.
  void DataHyoji();
  int Index() const { return Row() - 1; }  // the current row in the list
  // No Ctrl, Alt or Meta held.
  static bool Plain(Qt::KeyboardModifiers modifiers);
  // Moves the row to the place the selection list answered (a number; nothing
  // moves without one) and says ChangedReading().
  void MoveChosen(int index, const std::optional<std::string>& answer);

  // --- the window's part --------------------------------------------------------
  virtual void ShowRow(int index) = 0;
  virtual void ShowNoRows() {}  // the one row of a list with nothing in it
  virtual typename ListSettings::DeleteAsk AskDelete(int index) const = 0;
  virtual bool CanDeleteRow(int index) const;  // a row is there by default
  virtual void MoveCon() = 0;                  // the sort menu's move command
  virtual void Grid1Click();                   // the commands follow the cursor row
  virtual std::string RegisterRefusal() const { return {}; }
  virtual std::string NamedReading() const { return ReadingAgain(); }    // after add or rename
  virtual std::string ChangedReading() const { return ReadingAgain(); }  // after delete or move

  void CurrentCellMoved(int col, int row) override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;

  CashBookDb& db_;
  Catalogue& catalogue_;
  std::unique_ptr<ListSettings> settings_;

 private:
  void NameCon(bool adding);
  void AccessKeyClear();
  void SakujyoCon();
  void TourokuCon();

  CatalogueCommands commands_;
};

}  // namespace sf
