/*
 * Lets the user pick one snapshot of a backup place and replaces the cash books with it, voicing
 * each step for a screen reader user. RunRestore passes the source kind in through the shared
 * Dialog().result; the constructor turns it into source_ and fills the list from there. RunClick
 * asks, restores and puts "復元" into the same record, which RunRestore examines after the modal
 * run. An empty list is a state of its own that the opening, the key handling and the button each
 * check.
 */
#include "files/RestorePF.h"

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
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"
#include "ui/sf_edit.h"

namespace sf {

namespace {

constexpr std::string_view kNoData = "復元元のフォルダデータ なし";

}  // namespace

// Only "1" selects source 1; any other text, also an empty one, selects source 2.
TRestoreF::TRestoreF(QWidget* parent) : SfDialog(QStringLiteral("RestoreF"), parent) {
  // The opener's source kind is read once and the text emptied: it is "復元"
  // only after a restore.
  source_ = RestoreSourceFolder(Dialog().result == "1" ? 1 : 2);
  Dialog().result.clear();
  SetAutoFocusVoicing(false);  // every entry announcement below is the dialog's own
  SetStandardKeys(kEscCloses | kHelpKey);
  SetCaption("復元");

  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル(&F)"));
  QMenu* reading = AddMenu(QStringLiteral("ReadingMenu"), QStringLiteral("復元元の読み方"), file);
  AddCommand(reading, QStringLiteral("DateReading"), QStringLiteral("日付読み"), 1, &TRestoreF::ReadingClick)
      ->setCheckable(true);
  AddCommand(reading, QStringLiteral("ListReading"), QStringLiteral("リストのとおり"), 2, &TRestoreF::ReadingClick)
      ->setCheckable(true);
  AddCommand(file, QStringLiteral("Exit"), QStringLiteral("終了(&X)"), 10, [this](int) { close(); });

  auto* grid = new QGridLayout(this);
  label1_ = new QLabel(QStringLiteral("復元元データ"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  folderMemo_ = new SfMemo(this);
  folderMemo_->setObjectName(QStringLiteral("Memo1"));
  folderMemo_->SetLabel(QStringLiteral("復元元のフォルダ"));
  folderMemo_->setReadOnly(true);  // the source is chosen by the ledger's command
  folderMemo_->setTabChangesFocus(true);
  folderMemo_->setMaximumHeight(80);
  snapshots_ = new QListWidget(this);
  snapshots_->setObjectName(QStringLiteral("ListBox1"));
  snapshots_->setAccessibleName(QStringLiteral("復元元の日付フォルダ"));
  run_ = new QPushButton(QStringLiteral("実行"), this);
  run_->setObjectName(QStringLiteral("Button1"));
  run_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel_->setObjectName(QStringLiteral("Button2"));
  cancel_->setAutoDefault(false);
  grid->addWidget(label1_, 0, 0, 1, 2);
  grid->addWidget(folderMemo_, 1, 0, 1, 2);
  grid->addWidget(snapshots_, 2, 0, 1, 2);
  grid->addWidget(run_, 3, 0);
  grid->addWidget(cancel_, 3, 1);
  setTabOrder(folderMemo_, snapshots_);
  setTabOrder(snapshots_, run_);
  setTabOrder(run_, cancel_);

  // The two commands must already have been added, as they are looked up by name here. The mode
  // changes how a snapshot is spoken, not the text in the list.
  readingMode_ = SnapshotReadingMode();
  Command(QStringLiteral("DateReading"))->setChecked(readingMode_ == 1);
  Command(QStringLiteral("ListReading"))->setChecked(readingMode_ == 2);
  folderMemo_->setPlainText(QString::fromStdString(source_));
  // The item text is the bare folder name, because RunClick appends it to source_ to find the
  // snapshot. With an empty source_ the list stays empty.
  if (!source_.empty())
    for (const std::string& name : SnapshotNames(source_)) snapshots_->addItem(QString::fromStdString(name));
  // The first row is selected before currentRowChanged is connected, so building the dialog
  // announces nothing.
  if (snapshots_->count() > 0) snapshots_->setCurrentRow(0);

  connect(run_, &QPushButton::clicked, this, &TRestoreF::RunClick);
  connect(cancel_, &QPushButton::clicked, this, &TRestoreF::close);
  // Speaks a row change only while the list has the focus; on entry to the list FocusWords
  // supplies the words instead.
  connect(snapshots_, &QListWidget::currentRowChanged, this, [this](int) {
    if (!isVisible() || !snapshots_->hasFocus()) return;
    Announce(snapshots_->count() == 0 ? std::string(kNoData)
                                      : "復元元のフォルダデータ " + SelectedReading());
  });

  FinishBuilding();
}

QWidget* TRestoreF::FirstControl() const { return folderMemo_; }

// Without snapshots the dialog stays open after the message, but with 実行 hidden.
void TRestoreF::Opened() {
  if (snapshots_->count() > 0) return;
  ShowMessage(this, "確認", "復元するデータがありません");
  run_->hide();
}

// Empty for an empty list, where the message box in Opened does the telling.
std::string TRestoreF::OpeningText() {
  if (snapshots_->count() == 0) return {};
  return "復元元のフォルダの 文字入力 " + source_;
}

// Empty when no row is current, so callers get a string in any case.
std::string TRestoreF::SelectedName() const {
  const QListWidgetItem* item = snapshots_->currentItem();
  return item ? item->text().toStdString() : std::string();
}

std::string TRestoreF::SelectedReading() const { return SnapshotReading(SelectedName(), readingMode_); }

// Holds the entry words of the memo, the list and the buttons in one place; WMKEYDOWN reuses them
// for the list. Other widgets get an empty string.
std::string TRestoreF::FocusWords(QWidget* control) const {
  if (control == folderMemo_) return "復元もとのフォルダ " + source_;
  if (control == snapshots_) {
    if (snapshots_->count() == 0) return std::string(kNoData);
    return "復元元の日付フォルダの 選択 " + SelectedReading();
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) return ButtonEntryText(button->text().toStdString());
  return {};
}

void TRestoreF::AfterHelp() { SayFocusWords(focusWidget()); }

// Return in the list repeats the selected snapshot and starts nothing; a restore needs the 実行
// button. True marks the key as handled.
bool TRestoreF::WMKEYDOWN(int key, Qt::KeyboardModifiers) {
  if (key != Qt::Key_Return) return false;
  if (focusWidget() != snapshots_) return false;  // a button: the kit presses it
  Announce(FocusWords(snapshots_));
  return true;
}

// Any tag but 2 counts as 1, so the saved mode is 1 or 2. Both check marks are set again because a
// click toggles a checkable command by itself: choosing the active one would otherwise leave
// neither marked.
void TRestoreF::ReadingClick(int tag) {
  readingMode_ = tag == 2 ? 2 : 1;
  SaveSetting(HasetIniPath(), kKeyListReading, std::to_string(readingMode_));
  Command(QStringLiteral("DateReading"))->setChecked(readingMode_ == 1);
  Command(QStringLiteral("ListReading"))->setChecked(readingMode_ == 2);
}

// The count is tested here too, since this method is public and can be called without the button.
void TRestoreF::RunClick() {
  if (snapshots_->count() == 0) {
    ShowMessage(this, "確認", "復元するデータがありません");
    return;
  }
  const std::string name = SelectedName();
  if (ShowMessage(this, "復元確認", "データ" + name + "から復元しますか", MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  // The progress object lives inside the try block, so it is gone before the catch block shows its
  // message.
  try {
    WindowPassProgress progress(this);
    RestoreSnapshot(std::filesystem::path(source_) / name, &progress);
  } catch (const std::exception& e) {
    // Nothing was changed: the user may choose another snapshot or leave.
    ShowMessage(this, "確認", e.what());
    AfterHelp();
    return;
  }
  // Set only after RestoreSnapshot returned without throwing; leaving by キャンセル or Esc keeps the
  // text empty.
  Dialog().result = "復元";
  close();
}

// Example: tag 1 stores "1", the constructor reads it and empties it, and a finished restore
// leaves "復元", which gives true.
bool RunRestore(QWidget* parent, int tag) {
  const std::string source = RestoreSourceFolder(tag);
  // Refuses early when the folder has no entries at all; the dialog fills its list from
  // SnapshotNames and tests that separately.
  if (source.empty() || FolderEntryNames(source).empty()) {
    ShowMessage(parent, "確認", "バックアップデータがありません");
    return false;
  }
  Dialog().result = std::to_string(tag);
  {
    TRestoreF dialog(parent);
    dialog.ShowModal();
  }
  // The constructor has removed the tag text, so anything left here comes from a restore.
  if (Dialog().result.empty()) return false;
  // The restored data must not be backed up again by the closing that follows.
  SharedSettings().autoBackup = false;
  return true;
}

}  // namespace sf
