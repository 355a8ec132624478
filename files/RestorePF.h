#pragma once
// The restore dialog TRestoreF ("復元", form name "RestoreF"): the snapshots of
// one backup place; 実行 replaces every cash book by the chosen snapshot's.
//
// Opener's side: Dialog().result = "1" (AutoBackUp) or "2" (the manual backup
// folder); TRestoreF(parent).ShowModal(); Dialog().result is "復元" when a
// restore was made (the program then ends), empty otherwise. RunRestore
// (files/file_commands.h) does this with the ledger's checks around it.

#include <string>

#include "ui/sf_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace sf {

class SfMemo;

class TRestoreF : public SfDialog {
  Q_OBJECT

 public:
  explicit TRestoreF(QWidget* parent = nullptr);

  SfMemo* Memo1() const { return folderMemo_; }
  QListWidget* ListBox1() const { return snapshots_; }
  QPushButton* Button1() const { return run_; }
  QPushButton* Button2() const { return cancel_; }
  const std::string& Source() const { return source_; }

  void ReadingClick(int tag);  // 1 日付読み, 2 リストのとおり
  void RunClick();

 protected:
  QWidget* FirstControl() const override;
  void Opened() override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;

 private:
  std::string FocusWords(QWidget* control) const override;
  std::string SelectedName() const;
  std::string SelectedReading() const;

  std::string source_;
  int readingMode_ = 1;
  QLabel* label1_ = nullptr;
  SfMemo* folderMemo_ = nullptr;
  QListWidget* snapshots_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace sf
