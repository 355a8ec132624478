#pragma once
// The entry dialog TADDF (form name "ADDF"): the one window that writes an entry
// into SiwakeTable, either adding one to the ledger's account on the ledger's
// date (dialog request "追加") or correcting one (dialog request "訂正").
//
// Opener's side (ui/dialog_records.h):
//   Dialog().request = "追加" or "訂正";
//   Dialog().entry   = the hand-over: adding: entryId 0, itemId 0, accountId the
//                      ledger's account, date the ledger's date; correcting: every
//                      field from the entry (accountIsDebit: its Kariid is the
//                      account);
//   TADDF(db, catalogue, parent).ShowModal();
//   Dialog().result == "変更" -> an entry was written; the hand-over then holds
//   the item id, the description as typed (not cut) and the amount written, and
//   entryId the id_No written. Empty: nothing was written.
// RunEntryDialog does the opening and answers whether an entry was written.
//
// Ctrl+F4 (and the ファイル menu) opens the word list (entry/SELECTPF.h) from the
// description and the calculator (tools/KANIDENTAKUPF.h) from the amount; the
// calculator remembers its boxes while this dialog is open.
//
// Controls by Tag: 1 ComboBox1 kind (入金 / 出金), 2 ComboBox2 group, 3 ComboBox3
// item, 4 Edit1 description (100 bytes), 5 Edit2 amount (13 characters, digits
// typed only; any other key is refused aloud, see AmountKeyRefusal), 6 Button1
// 登録, 7 Button2 キャンセル. The register command (button, menu item, F5) is the
// unsaved-changes state: unavailable at opening, available after the user's
// first change, unavailable again after a write; closing while it is available
// asks 破棄確認 first.

#include <memory>
#include <string>

#include <QString>

#include "entry/add_rules.h"
#include "tools/calculator.h"
#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace sf {

class CashBookDb;
class Catalogue;

class TADDF : public SfDialog {
  Q_OBJECT

 public:
  // Reads the mode from the dialog request and the entry from the hand-over,
  // clears the dialog result text. Raises std::invalid_argument for a request
  // that names no mode (a caller's error).
  TADDF(CashBookDb& db, const Catalogue& catalogue, QWidget* parent = nullptr);
  ~TADDF() override;

  EntryMode Mode() const { return mode_; }
  const EntryChoices& Choices() const { return *choices_; }
  bool TourokuAvailable() const { return tourokuAvailable_; }
  int CurrentTag() const { return currentTag_; }

  QComboBox* ComboBox1() const { return combo_[0]; }
  QComboBox* ComboBox2() const { return combo_[1]; }
  QComboBox* ComboBox3() const { return combo_[2]; }
  SfEdit* Edit1() const { return edit1_; }
  SfEdit* Edit2() const { return edit2_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }

 protected:
  QWidget* FirstControl() const override;
  void Opened() override { EditEnter(1); }  // says where the user is
  std::string OpeningText() override { return {}; }
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  QWidget* EditField() const override { return CurrentEdit(); }
  void PasteInto(QWidget* field) override;
  void EditCommandDone() override { UpdateEditCommands(); }
  bool FormCloseQuery() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The menu ファイル(&F) by Tag: 1 word list, 2 calculator, 3 register, 10 exit.
  // 編集(&E) is the kit's edit commands: 1 cut, 2 copy, 3 paste, 4 select all.
  void FileClick(int tag);
  void BuildWindow();
  void BuildMenus();
  void FillGroups();  // ComboBox2 and ComboBox3 from the choices
  void FillItems();   // ComboBox3
  QWidget* ControlOf(int tag) const;
  int TagOf(const QObject* widget) const;
  SfEdit* CurrentEdit() const;
  std::string ControlText(int tag) const;

  void EditEnter(int tag);  // a list or edit entered
  void ButtonEnter(int tag);
  void ControlMsg();
  void Combo1Click(int index);
  void ComboBox2Click(int index);
  void ComboBox3Click(int index);
  void EditChange();
  void Changed();  // the user changed something: the register command is available
  void SetTourokuAvailable(bool on);
  void UpdateEditCommands();
  void AccessKeyCon(int tag, char letter);
  void TourokuCon();
  // Replaces the selection (or inserts at the caret) as typing would.
  void InsertInto(SfEdit* edit, QString text);
  void CtrlF4Con(int tag);  // 1 word list, 2 calculator

  CashBookDb& db_;
  const Catalogue& catalogue_;
  EntryMode mode_;
  EntryWords words_;
  std::string accountName_;
  std::unique_ptr<EntryChoices> choices_;
  CalculatorMemory calculatorMemory_;  // empty for each new dialog

  QLabel* label_[5] = {};
  QComboBox* combo_[3] = {};
  SfEdit* edit1_ = nullptr;
  SfEdit* edit2_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;

  int currentTag_ = 1;
  bool touched_ = false;
  bool tourokuAvailable_ = false;
  bool filling_ = false;  // the program, not the user, is changing the controls
  int refusedKey_ = 0;     // the amount's last refused key, until its release
};

// Opens the entry dialog modally for the request and hand-over already in
// Dialog() (see above) on the open cash book and its catalogue. True when an
// entry was written (the dialog result text is then "変更").
bool RunEntryDialog(QWidget* parent, CashBookDb& db, const Catalogue& catalogue);

}  // namespace sf
