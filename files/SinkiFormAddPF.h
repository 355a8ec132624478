#pragma once
// The new-cash-book dialog TSinkiFormAddF ("データ新規作成", form name
// "SinkiFormAddF") in its three modes: "初期" (the very first cash book at
// start-up), "新規作成" (a new cash book, with what the three check boxes carry
// over from the open one) and "分割" (the open cash book split at a date).
//
// Opener's side: Dialog().request = the mode; TSinkiFormAddF(parent, current,
// splitDate).ShowModal(); Dialog().result is the mode when a cash book was
// created (it is then the current one, written to Haset.ini "データ設定"/
// "フォルダ設定"), empty when the user left without creating one. The Run...
// functions below do this in one call. "新規作成" and "分割" need the open cash
// book (std::invalid_argument without it); the opener reopens the new current
// cash book afterwards.

#include <string>

#include "files/book_files.h"
#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace sf {

class TSinkiFormAddF : public SfDialog {
  Q_OBJECT

 public:
  explicit TSinkiFormAddF(QWidget* parent = nullptr, CashBookDb* current = nullptr, DateNumber splitDate = 0);

  SfEdit* Edit1() const { return edit_; }
  QPushButton* Button1() const { return ok_; }
  QPushButton* Button2() const { return cancel_; }
  QCheckBox* CheckBox(int n) const { return checks_[n - 1]; }  // 1..3

 protected:
  void FocusMovedTo(QWidget* now) override;
  QWidget* FirstControl() const override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  void KeteCon();
  bool Make(const std::string& name);  // step 4 and 5 of OK by mode; false: told why
  bool CheckVoicing() const;           // check boxes are voiced only as VoicesControls() says

  std::string mode_;
  CashBookDb* current_ = nullptr;
  DateNumber splitDate_ = 0;
  QString labelCaption_;
  QCheckBox* checks_[3] = {nullptr, nullptr, nullptr};
  QLabel* label_ = nullptr;
  SfEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Start-up's call when there is no cash book: true when the first one was made.
bool RunFirstCashBookDialog(QWidget* parent);
// 出納ファイルの新規作成 and 出納ファイルの分割 (at splitDate) from the open cash
// book: true when a cash book was made and is now the current one.
bool RunNewCashBookDialog(QWidget* parent, CashBookDb& current);
bool RunSplitDialog(QWidget* parent, CashBookDb& current, DateNumber splitDate);

}  // namespace sf
