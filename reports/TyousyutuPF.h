#pragma once
// The extraction dialog TTyousyutuF (form name "TyousyutuF", caption "抽出"):
// entries by date range, by a group and one of its items (on either side of the
// entry), by a description pattern and by an amount range. F5 or 抽出実行 shows
// the entries found in the results window (reports/TyusyutuitiranPF.h); the
// dialog stays open with its criteria, to extract again, until Esc or CANCEL.
//
// Controls by Tag: 1 Edit1 first day, 2 Edit2 last day (Enter reads 105 as
// 5 January of this year and shows the long date), 3 ComboBox1 group, 4 ComboBox2
// item of the group, 5 Edit3 description pattern, 6 Edit4 lowest amount, 7 Edit5
// highest amount; letters and digits in the lists jump by access key. The rules
// are reports/extraction.h.
//
// Opener's side: RunExtraction(parent, db, catalogue). It first refreshes the
// class and group copies in the entries; the results window may correct and
// delete entries, so the opener requeries its own rows afterwards.

#include <string>
#include <vector>

#include "reports/extraction.h"
#include "ui/sf_dialog.h"
#include "ui/sf_edit.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace sf {

class CashBookDb;
class Catalogue;

class TTyousyutuF : public SfDialog {
  Q_OBJECT

 public:
  TTyousyutuF(CashBookDb& db, const Catalogue& catalogue, QWidget* parent = nullptr);

  QLabel* LabelOf(int tag) const { return label_[tag - 1]; }
  SfEdit* Edit1() const { return edit_[0]; }
  SfEdit* Edit2() const { return edit_[1]; }
  SfEdit* Edit3() const { return edit_[2]; }
  SfEdit* Edit4() const { return edit_[3]; }
  SfEdit* Edit5() const { return edit_[4]; }
  QComboBox* ComboBox1() const { return combo1_; }
  QComboBox* ComboBox2() const { return combo2_; }
  QPushButton* Button1() const { return button1_; }
  QPushButton* Button2() const { return button2_; }
  // What the last run found (replaced by every run).
  const FoundEntries& Found() const { return found_; }

 protected:
  QWidget* FirstControl() const override { return edit_[0]; }
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeteCon(SfEdit* edit);   // Enter in a text field
  void GroupChosen();           // ComboBox1 changed: the item list follows
  void AccessKeyCon(QComboBox* combo, char typed);
  void TyusyutuGo();            // run the extraction
  void SayWhereTheUserIs();

  CashBookDb& db_;
  const Catalogue& catalogue_;
  ExtractionWords words_;
  std::vector<ExtractionGroup> groups_;
  std::vector<ExtractionItem> items_;
  FoundEntries found_;

  QLabel* label_[7] = {};
  SfEdit* edit_[5] = {};
  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
};

// Opens the dialog modally on the open cash book and its catalogue.
void RunExtraction(QWidget* parent, CashBookDb& db, const Catalogue& catalogue);

}  // namespace sf
