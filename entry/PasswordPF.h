#pragma once
// The start-password window TPasswordF (form name "PasswordF", caption
// "起動パスワード"): sets a start password for the open cash book, or, after the
// current one was typed correctly, changes or removes it.
//
// States: "set" (no password: Edit1 takes the new one), "verify" (Edit1 takes
// the current one), "change" (verified: Edit2 takes the new one and the button
// "パスワードの解除" removes it). Typed characters are never spoken: the edits
// are password fields and read "*" for each character.
//
// The current password is read from the cash book at opening (and copied into
// SharedSettings().startPassword); a new one is written into the cash book
// (password_rules.h) and kept there in memory only once the write succeeded. Answering anything but Yes to a question changes nothing.
//
// Result (Dialog().result): "パスワード設定 " after setting or changing,
// "パスワード解除 " after removing, empty when nothing was written.
// RunPasswordSettings opens it modally and returns that result.

#include <optional>
#include <string>

#include "ui/sf_edit.h"
#include "ui/sf_dialog.h"

class QLabel;
class QPushButton;

namespace sf {

class CashBookDb;

class TPasswordF : public SfDialog {
  Q_OBJECT

 public:
  explicit TPasswordF(CashBookDb& db, QWidget* parent = nullptr);

  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  SfEdit* Edit1() const { return edit1_; }
  SfEdit* Edit2() const { return edit2_; }
  QPushButton* Button1() const { return button1_; }

 protected:
  QWidget* FirstControl() const override { return edit1_; }
  void Opened() override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void FormClose() override;

 private:
  void Edit1Enter();
  void Edit2Enter();
  // Asks, then stores the typed text as the new password.
  void KetiCon(const QString& typed);
  // Writes the password; false (after the message) when the write failed.
  bool Store(const std::string& password);
  void ButtonClick();
  void FitHeight();

  CashBookDb& db_;
  bool done_ = false;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  SfEdit* edit1_ = nullptr;
  SfEdit* edit2_ = nullptr;
  QPushButton* button1_ = nullptr;
};

std::optional<std::string> RunPasswordSettings(QWidget* parent, CashBookDb& db);

}  // namespace sf
