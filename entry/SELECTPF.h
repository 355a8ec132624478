#pragma once
// The selection list dialog TSELECTF (form name "SELECTF"): one list filling the
// maximized window, serving the four uses of entry/select_list.h.
//
// Opener's side (ui/dialog_records.h):
//   Dialog().request = the use ("単語リスト", "ソート", "grouupsort" + class,
//                      "データコピー");
//   Dialog().result  = what the use needs handed over (see select_list.h);
//   TSELECTF(parent).ShowModal();
//   Dialog().result  = the answer; empty when the user left with Esc (or, for an
//                      item move, chose to leave the item where it is).
// RunSelectList does exactly that in one call; ChooseWord and ChoosePasteDate
// are the typed forms for the entry dialog and the ledger's paste.

#include <optional>
#include <string>
#include <string_view>

#include "entry/select_list.h"
#include "ui/sf_dialog.h"

class QListView;

namespace sf {

class TSELECTF : public SfDialog {
  Q_OBJECT

 public:
  // Reads the use and the handed-over text, fills the list and clears the dialog
  // result text. Raises std::invalid_argument for a request that names no use.
  explicit TSELECTF(QWidget* parent = nullptr);
  // The word list from words its opener has read already.
  TSELECTF(WordFile words, QWidget* parent);
  ~TSELECTF() override;

  const SelectList& List() const { return list_; }
  QListView* ListBox1() const { return listBox_; }
  int CurrentLine() const;  // -1 when no line is current

 protected:
  QWidget* FirstControl() const override;
  void Opened() override;
  std::string OpeningText() override { return list_.announcement; }
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void Cancel() override;  // nothing chosen
  bool WMKEYUP(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  void EnterCon();
  void BuildWindow();

  SelectList list_;
  QListView* listBox_ = nullptr;
};

// Fills the dialog records, runs TSELECTF modally and returns the answer;
// nullopt when the dialog result text is empty afterwards.
std::optional<std::string> RunSelectList(QWidget* parent, std::string_view request,
                                         std::string_view handed = {});
// A word or phrase of the user's word list (tango.txt in the data root), whose
// words the caller has read (ReadWordFile) and checked.
std::optional<std::string> ChooseWord(QWidget* parent, WordFile words);
// One date from first to last (the ledger's displayed period).
std::optional<DateNumber> ChoosePasteDate(QWidget* parent, DateNumber first, DateNumber last);

}  // namespace sf
