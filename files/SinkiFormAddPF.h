#pragma once
// The new-cash-book dialog TSinkiFormAddF ("データ新規作成", form name
// "SinkiFormAddF"), in the mode "初期": the very first cash book at start-up.
//
// Opener's side: Dialog().request = "初期"; TSinkiFormAddF(parent).ShowModal();
// Dialog().result is "初期" when a cash book was created (it is then the current
// one, written to Haset.ini "データ設定"/"フォルダ設定"), empty when the user left
// without creating one. RunFirstCashBookDialog does this in one call.
// The other modes ("新規作成", "分割") are not built yet: asking for them raises
// std::invalid_argument.

#include <string>

#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

class QLabel;
class QPushButton;

namespace sf {

class TSinkiFormAddF : public SfDialog {
  Q_OBJECT

 public:
  explicit TSinkiFormAddF(QWidget* parent = nullptr);

  SfEdit* Edit1() const { return edit_; }
  QPushButton* Button1() const { return ok_; }
  QPushButton* Button2() const { return cancel_; }

 protected:
  QWidget* FirstControl() const override { return edit_; }
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;

 private:
  void KeteCon();
  void FocusChanged(QWidget* now);

  std::string mode_;
  QLabel* label_ = nullptr;
  SfEdit* edit_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Start-up's call when there is no cash book: true when the first one was made.
bool RunFirstCashBookDialog(QWidget* parent);

}  // namespace sf
