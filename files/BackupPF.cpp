/*
 * Builds and runs a modal, spoken dialog that copies the cash books into a manual backup folder.
 * On opening, the folder setting is read, or a default is stored, and the snapshot list is filled
 * from it; later folder changes go through one setter that stores, shows and refills together. The
 * reading mode and the automatic switch are stored at each menu choice. Running asks first, moves
 * to another folder if the current one holds odd entries, then backs up, closing on success and
 * staying open on failure.
 */
#include "files/BackupPF.h"

#include <exception>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "files/backup.h"
#include "files/file_commands.h"
#include "files/restore.h"
#include "foundation/folders.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"
#include "ui/sf_edit.h"

namespace sf {

namespace {

const std::string kBooksLabel = "バックアップ元データ";
const std::string kFolderLabel = "バックアップ先フォルダ";

// Splits the comma-separated folder list. Empty pieces are skipped: "a,,b" gives a and b, since
// the second comma lies at start itself, and an empty list gives no names.
std::vector<std::string> CashBookNames() {
  std::vector<std::string> names;
  const std::string list = ListSubfolders(DataFolder());
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    if (comma > start) names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

// A list can have a current row that is not selected; such a row counts as no choice and gives an
// empty string, as does an empty list.
std::string SelectedText(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

}  // namespace

TBackupF::TBackupF(QWidget* parent) : SfDialog(QStringLiteral("BackupF"), parent) {
  SetAutoFocusVoicing(false);  // every entry announcement below is the dialog's own
  SetStandardKeys(kEscCloses | kHelpKey);
  SetCaption("バックアップ");

  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル(&F)"));
  AddCommand(file, QStringLiteral("FolderSet"), QStringLiteral("バックアップ先フォルダ設定"), 0,
             &TBackupF::FolderSetClick);
  QMenu* reading = AddMenu(QStringLiteral("ReadingMenu"), QStringLiteral("バックアップ先の読み方"), file);
  AddCommand(reading, QStringLiteral("DateReading"), QStringLiteral("日付読み"), 1, &TBackupF::ReadingClick)
      ->setCheckable(true);
  AddCommand(reading, QStringLiteral("ListReading"), QStringLiteral("リストのとおり"), 2, &TBackupF::ReadingClick)
      ->setCheckable(true);
  QMenu* automatic = AddMenu(QStringLiteral("AutoBackupMenu"), QStringLiteral("オートバックアップ"), file);
  AddCommand(automatic, QStringLiteral("AutoOn"), QStringLiteral("する"), 1, &TBackupF::AutoBackupClick)
      ->setCheckable(true);
  AddCommand(automatic, QStringLiteral("AutoOff"), QStringLiteral("しない"), 2, &TBackupF::AutoBackupClick)
      ->setCheckable(true);
  AddCommand(file, QStringLiteral("Exit"), QStringLiteral("終了(&X)"), 10, [this](int) { close(); });

  auto* grid = new QGridLayout(this);
  label1_ = new QLabel(QString::fromStdString(kBooksLabel), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  books_ = new QListWidget(this);
  books_->setObjectName(QStringLiteral("ListBox1"));
  books_->setAccessibleName(QString::fromStdString(kBooksLabel));
  label2_ = new QLabel(QString::fromStdString(kFolderLabel), this);
  label2_->setObjectName(QStringLiteral("Label2"));
  folderMemo_ = new SfMemo(this);
  folderMemo_->setObjectName(QStringLiteral("Memo1"));
  folderMemo_->SetLabel(QString::fromStdString(kFolderLabel));
  folderMemo_->setReadOnly(true);  // the folder changes through the chooser only
  folderMemo_->setTabChangesFocus(true);
  folderMemo_->setMaximumHeight(80);
  snapshots_ = new QListWidget(this);
  snapshots_->setObjectName(QStringLiteral("ListBox2"));
  snapshots_->setAccessibleName(QStringLiteral("バックアップ先データ"));
  run_ = new QPushButton(QStringLiteral("実行"), this);
  run_->setObjectName(QStringLiteral("Button1"));
  run_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setAutoDefault(false);
  grid->addWidget(label1_, 0, 0);
  grid->addWidget(books_, 1, 0, 3, 1);
  grid->addWidget(label2_, 0, 1, 1, 2);
  grid->addWidget(folderMemo_, 1, 1, 1, 2);
  grid->addWidget(snapshots_, 2, 1, 1, 2);
  grid->addWidget(run_, 3, 1);
  grid->addWidget(cancel_, 3, 2);
  setTabOrder(books_, folderMemo_);
  setTabOrder(folderMemo_, snapshots_);
  setTabOrder(snapshots_, run_);
  setTabOrder(run_, cancel_);

  // The mode is read before MarkMenus, which takes check marks from readingMode_ and looks up by
  // name the commands added above.
  readingMode_ = SnapshotReadingMode();
  MarkMenus();
  for (const std::string& name : CashBookNames()) books_->addItem(QString::fromStdString(name));
  if (books_->count() > 0) books_->setCurrentRow(0);

  connect(run_, &QPushButton::clicked, this, &TBackupF::RunClick);
  connect(cancel_, &QPushButton::clicked, this, &TBackupF::close);
  connect(books_, &QListWidget::itemClicked, this,
          [](QListWidgetItem* item) { SpeakReader(item->text().toStdString()); });
  connect(snapshots_, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { Announce(SnapshotAnnouncement()); });

  FinishBuilding();
}

QWidget* TBackupF::FirstControl() const { return books_; }

void TBackupF::Opened() {
  folder_ = ManualBackupFolderSetting();
  // Without a stored folder the default is stored at once, so later openings find a setting and
  // skip the notice. ShowFolder and FillSnapshots come last because both work from folder_.
  if (folder_.empty()) {
    folder_ = DefaultManualBackupFolder().string();
    MakeFolder(folder_);
    SaveSetting(HasetIniPath(), kKeyBackupFolder, folder_);
    ShowNotice(this, "確認", "プログラムのあるフォルダにBackUpPh\nというバックアップ先のフォルダを作成します");
  }
  ShowFolder();
  FillSnapshots();
}

// Reads row 0, which the constructor made current; with no books only the label is spoken.
std::string TBackupF::OpeningText() {
  return kBooksLabel + " " + (books_->count() > 0 ? books_->item(0)->text().toStdString() : std::string());
}

// A checkable action flips itself when clicked, so choosing the entry already marked would clear
// it. The click handlers call this to put the marks back in line with the settings.
void TBackupF::MarkMenus() {
  Command(QStringLiteral("DateReading"))->setChecked(readingMode_ == 1);
  Command(QStringLiteral("ListReading"))->setChecked(readingMode_ == 2);
  Command(QStringLiteral("AutoOn"))->setChecked(SharedSettings().autoBackup);
  Command(QStringLiteral("AutoOff"))->setChecked(!SharedSettings().autoBackup);
}

void TBackupF::ShowFolder() { folderMemo_->setPlainText(QString::fromStdString(folder_)); }

void TBackupF::FillSnapshots() {
  snapshots_->clear();
  for (const std::string& name : SnapshotNames(folder_)) snapshots_->addItem(QString::fromStdString(name));
  if (snapshots_->count() > 0) snapshots_->setCurrentRow(0);
}

// The way to change the folder once the dialog is open: the setting, the memo and the snapshot
// list must agree with folder_, which RunClick backs up into.
void TBackupF::SetFolder(const std::string& folder) {
  folder_ = folder;
  SaveSetting(HasetIniPath(), kKeyBackupFolder, folder_);
  ShowFolder();
  FillSnapshots();
}

std::string TBackupF::SelectedBook() const { return SelectedText(books_); }

std::string TBackupF::SelectedSnapshotReading() const {
  const std::string name = SelectedText(snapshots_);
  return name.empty() ? name : SnapshotReading(name, readingMode_);
}

std::string TBackupF::SnapshotAnnouncement() const {
  if (snapshots_->count() == 0) return "バックアップ先データ なし";
  return "バックアップ先データ " + SelectedSnapshotReading();
}

std::string TBackupF::FocusWords(QWidget* control) const {
  if (control == books_) return kBooksLabel + " " + SelectedBook();
  if (control == folderMemo_) return kFolderLabel + " " + folder_;
  if (control == snapshots_) return SnapshotAnnouncement();
  if (auto* button = qobject_cast<QPushButton*>(control)) return ButtonEntryText(button->text().toStdString());
  return {};
}

void TBackupF::AfterHelp() { SayFocusWords(focusWidget()); }

bool TBackupF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  if (key != Qt::Key_Return) return false;
  QWidget* focused = focusWidget();
  if (focused == books_) {
    Announce("バックアップ元\u3000データ " + SelectedBook());
  } else if (focused == snapshots_) {
    Announce(SnapshotAnnouncement());
  } else {
    return false;  // a button: the kit presses it
  }
  return true;
}

// The lists move their selection on key press, so the new row is read on release, without its
// label. A release can arrive after the dialog has been hidden, as when the key closed it; that
// one stays silent.
bool TBackupF::WMKEYUP(int, Qt::KeyboardModifiers) {
  if (!isVisible()) return false;
  QWidget* focused = focusWidget();
  if (focused == books_) SpeakReaderAfterStop(SelectedBook());
  if (focused == snapshots_) SpeakReaderAfterStop(SelectedSnapshotReading());
  return false;
}

void TBackupF::FolderSetClick() {
  const auto chosen = ChooseFolder(this, "フォルダを選択してください。", folder_);
  if (!chosen) return;
  // ChosenBackupFolder turns the picked folder into the candidate, and it is the candidate that is
  // tested, created and stored. Cancelling the chooser, answering No or failing to create the
  // folder leaves folder_ as it was.
  const std::string candidate = ChosenBackupFolder(chosen->string());
  std::error_code ec;
  if (!std::filesystem::exists(candidate, ec)) {
    if (ShowMessage(this, "確認", chosen->string() + "\n(BackUpPhを作成します)", MsgButtons::YesNo) != MsgAnswer::Yes)
      return;
    if (!MakeFolder(candidate)) {
      ShowMessage(this, "確認", "フォルダを作成できません: " + candidate);
      return;
    }
  }
  SetFolder(candidate);
  // Built after SetFolder so that it names the new folder, and spoken after the focus has moved to
  // the memo.
  const std::string said = kFolderLabel + " " + folder_;
  folderMemo_->setFocus();
  Announce(said);
}

void TBackupF::ReadingClick(int tag) {
  // Any tag but 2 becomes 1, so no other value is stored. The mode changes how snapshot names are
  // spoken, not the text in the list.
  readingMode_ = tag == 2 ? 2 : 1;
  SaveSetting(HasetIniPath(), kKeyListReading, std::to_string(readingMode_));
  MarkMenus();
}

void TBackupF::AutoBackupClick(int tag) {
  // The shared setting changes before MarkMenus, which reads it back for the check marks; the ini
  // file keeps the choice for later runs.
  SharedSettings().autoBackup = tag == 1;
  SaveSettingYes(HasetIniPath(), kKeyAutoBackup, tag == 1);
  MarkMenus();
}

void TBackupF::RunClick() {
  // Declining closes the dialog too, unlike a failed backup, which leaves it open.
  if (ShowMessage(this, "バックアップ確認", "バックアップを実行しますか", MsgButtons::YesNo) != MsgAnswer::Yes) {
    close();
    return;
  }
  if (HoldsOddEntries(folder_)) {
    ShowNotice(this, "確認", "バックアップ先フォルダに不必要なファイルがありますのでフォルダを作成します");
    const std::string replacement = OddFolderReplacement(folder_);
    if (!MakeFolder(replacement)) {
      ShowMessage(this, "確認", "フォルダを作成できません: " + replacement);
      AfterHelp();
      return;
    }
    // SetFolder stores the replacement as well, so it stays the backup folder even if the backup
    // below fails.
    SetFolder(replacement);
  }
  try {
    // The progress object lives inside the try, so it is destroyed before the catch shows its
    // message or the dialog closes.
    WindowPassProgress progress(this);
    BackupToPlace(folder_, CurrentBackupStamp(), &progress);
  } catch (const std::exception& e) {
    ShowMessage(this, "確認", e.what());
    // The folder's contents may have changed before the failure, so the list is read anew.
    FillSnapshots();
    AfterHelp();  // the dialog stays: where the user is
    return;
  }
  close();
}

void RunBackup(QWidget* parent) {
  TBackupF dialog(parent);
  dialog.ShowModal();
}

}  // namespace sf
