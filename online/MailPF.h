#pragma once
// The mail window TMailF (開発元に問い合わせ, form name "MailF", maximized):
// a mail to the maker's support mailbox, optionally with one cash book packed,
// scrambled and attached (mail_rules.h, mail_archive.h).
//
// Opener's side: TMailF(parent).ShowModal(); nothing is handed over and
// nothing comes back (the ledger re-announces itself afterwards). RunMail
// (online_commands.h) does this.
//
// While a send runs the window keeps its events moving: キャンセル (and Esc)
// then abort the send instead of closing, and the window cannot close until
// the send has ended.

#include <string>

#include "ui/sf_dialog.h"
#include "ui/sf_edit.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace sf {

class TMailF : public SfDialog {
  Q_OBJECT

 public:
  explicit TMailF(QWidget* parent = nullptr);

  SfEdit* Edit1() const { return name_; }
  SfEdit* Edit2() const { return mail_; }
  SfEdit* Edit3() const { return subject_; }
  SfMemo* Memo1() const { return body_; }
  QComboBox* ComboBox1() const { return os_; }
  SfEdit* Edit4() const { return port_; }
  QListWidget* ListBox1() const { return data_; }
  QPushButton* Button1() const { return send_; }
  QPushButton* Button2() const { return cancel_; }
  bool Sending() const { return sending_; }

 protected:
  void FocusMovedTo(QWidget* now) override;
  QWidget* FirstControl() const override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  bool WMKEYUP(int key, Qt::KeyboardModifiers modifiers) override;
  void Cancel() override;
  bool FormCloseQuery() override;

 private:
  void SousinClick();
  void CancelClick();
  void PortCon();
  std::string DataEntry() const;
  void ApplySizes(int zoom);

  SfEdit* name_ = nullptr;
  SfEdit* mail_ = nullptr;
  SfEdit* subject_ = nullptr;
  SfMemo* body_ = nullptr;
  QComboBox* os_ = nullptr;
  SfEdit* port_ = nullptr;
  QListWidget* data_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::string savedPort_;   // the port as last written to 発信設定
  bool sending_ = false;
  bool abortRequested_ = false;
};

}  // namespace sf
