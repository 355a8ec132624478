#pragma once
// The date memo window TMemoF (form name "MemoF"): the memo of one date in a
// multi-line edit, for reading (閲覧) or correcting (訂正), saved with F5.
//
// Opener's side (ui/dialog_records.h):
//   Dialog().accepted = true to open for correcting, false for reading;
//   TMemoF(db, date, parent).ShowModal();
//   Dialog().accepted -> the memo was saved and Dialog().result holds its new
//   title (the first line, at most 128 bytes), which the ledger shows on its
//   memo row. Not accepted: nothing was written.
// RunMemo does exactly that in one call.
//
// Reading mode: the edit is read-only (the caret still moves and reads),
// "訂正(&U)" and F3 switch to correcting, inserting a file is unavailable.
// Correcting mode: the edit is writable and a text file can be inserted.
// "登録(&S)" and F5 are available from the first change of the text on; closing
// with an unsaved change asks first.

#include <optional>
#include <string>

#include "foundation/dates.h"
#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

namespace sf {

class CashBookDb;

class TMemoF : public SfDialog {
  Q_OBJECT

 public:
  // Mode from the accepted flag, which is then cleared.
  TMemoF(CashBookDb& db, DateNumber date, QWidget* parent = nullptr);

  SfMemo* Memo1() const { return memo_; }
  bool Correcting() const { return correcting_; }
  bool SaveAvailable() const;

  // The Tags of the menu commands.
  enum FileTag { kInsertTag = 1, kCorrectTag = 2, kSaveTag = 3, kExitTag = 4 };
  enum EditTag { kUndoTag = 1, kCutTag = 2, kCopyTag = 3, kPasteTag = 4, kSelectAllTag = 5 };

 protected:
  QWidget* FirstControl() const override { return memo_; }
  void Opened() override;
  std::string OpeningText() override { return Caption(); }
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  bool FormCloseQuery() override;
  QWidget* EditField() const override { return memo_; }
  void EditCommandDone() override { UpdateEditCommands(); }

 private:
  void HenkoCon(int tag);
  void TeiseiCon();
  void MemoTourokuCon();
  void InsertFileCon();
  void UpdateEditCommands();
  void SetMode(bool correcting);

  CashBookDb& db_;
  DateNumber date_;
  bool correcting_ = false;
  bool saved_ = false;
  SfMemo* memo_ = nullptr;
};

// Opens the memo of the date modally; the new title when the user saved it,
// nullopt when nothing was written.
std::optional<std::string> RunMemo(QWidget* parent, CashBookDb& db, DateNumber date, bool correcting);

}  // namespace sf
