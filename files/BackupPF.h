#pragma once
// The backup dialog TBackupF ("バックアップ", form name "BackupF"): the cash
// books (read only: a backup copies every one), the manual backup folder and
// its snapshots; 実行 backs everything up into that folder. The File menu
// chooses the folder, how snapshot names are read (shared with the restore
// dialog) and whether the ledger backs up automatically when it closes.
//
// Opener's side: RunBackup(parent) (files/file_commands.h); the ledger
// re-announces itself afterwards.

#include <string>

#include "ui/sf_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace sf {

class SfMemo;

class TBackupF : public SfDialog {
  Q_OBJECT

 public:
  explicit TBackupF(QWidget* parent = nullptr);

  QListWidget* ListBox1() const { return books_; }
  SfMemo* Memo1() const { return folderMemo_; }
  QListWidget* ListBox2() const { return snapshots_; }
  QPushButton* Button1() const { return run_; }
  QPushButton* Button2() const { return cancel_; }
  const std::string& Folder() const { return folder_; }

  // The menu items (by handler): the folder chooser, the reading mode, the switch.
  void FolderSetClick();
  void ReadingClick(int tag);      // 1 日付読み, 2 リストのとおり
  void AutoBackupClick(int tag);   // 1 する, 2 しない
  void RunClick();

 protected:
  QWidget* FirstControl() const override;
  void Opened() override;
  std::string OpeningText() override;
  bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) override;
  bool WMKEYUP(int key, Qt::KeyboardModifiers modifiers) override;
  void AfterHelp() override;

 private:
  std::string FocusWords(QWidget* control) const override;
  std::string SnapshotAnnouncement() const;
  std::string SelectedBook() const;
  std::string SelectedSnapshotReading() const;
  void ShowFolder();
  void FillSnapshots();
  void SetFolder(const std::string& folder);
  void MarkMenus();

  std::string folder_;
  int readingMode_ = 1;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QListWidget* books_ = nullptr;
  SfMemo* folderMemo_ = nullptr;
  QListWidget* snapshots_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace sf
