/*
 * Shows the memo of one date and lets the user read it, correct it, insert a text file and save
 * it. The window is either reading or correcting; SetMode switches the memo and the commands
 * between the two. The enabled state of the save command doubles as the unsaved-changes mark:
 * edits turn it on, and the F5 key, the menu and the close question consult it. The accepted flag
 * in the dialog records carries the wanted mode in and the fact of saving out, with the title
 * returned by SaveMemo as the result text.
 */
#include "entry/MemoPF.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QVBoxLayout>

#include "entry/memo_rules.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace sf {

namespace {

const QString kFileMenu = QStringLiteral("F");
const QString kEditMenu = QStringLiteral("E");

}  // namespace

TMemoF::TMemoF(CashBookDb& db, DateNumber date, QWidget* parent)
    : SfDialog(QStringLiteral("MemoF"), parent), db_(db), date_(date) {
  // The flag is read as the opening mode and then cleared at once, so that leaving without saving
  // is seen as not accepted.
  correcting_ = Dialog().accepted;
  Dialog().accepted = false;
  SetAutoFocusVoicing(false);  // the opening announcement is the caption
  // The memo claims the edit keys before the menu shortcuts: the kit takes them.
  SetStandardKeys(kDialogKeys | kEditKeys | kUndoKey);

  QMenu* file = AddMenu(kFileMenu, QStringLiteral("ファイル(&F)"));
  // The four file commands share HenkoCon, which tells them apart by tag.
  AddCommand(file, QStringLiteral("insertg"), QStringLiteral("テキストファイルの挿入読み込み(&I)"), kInsertTag,
             &TMemoF::HenkoCon);
  AddCommand(file, QStringLiteral("teiseig"), QStringLiteral("訂正(&U)           F3"), kCorrectTag, &TMemoF::HenkoCon);
  AddCommand(file, QStringLiteral("tourokug"), QStringLiteral("登録(&S)           F5"), kSaveTag, &TMemoF::HenkoCon);
  AddCommand(file, QStringLiteral("syuryog"), QStringLiteral("メモ終了(&X)"), kExitTag, &TMemoF::HenkoCon);
  QMenu* edit = AddMenu(kEditMenu, QStringLiteral("編集(&E)"));
  AddEditCommand(edit, QStringLiteral("undog"), QStringLiteral("元に戻す(&U)"), kUndoTag, EditCommand::Undo,
                 QKeySequence(QStringLiteral("Ctrl+Z")));
  AddEditCommand(edit, QStringLiteral("cutg"), QStringLiteral("切り取り(&T)"), kCutTag, EditCommand::Cut,
                 QKeySequence(QStringLiteral("Ctrl+X")));
  AddEditCommand(edit, QStringLiteral("copyg"), QStringLiteral("コﾋﾟｰ(&C)"), kCopyTag, EditCommand::Copy,
                 QKeySequence(QStringLiteral("Ctrl+C")));
  AddEditCommand(edit, QStringLiteral("pasteg"), QStringLiteral("貼り付け(&P)"), kPasteTag, EditCommand::Paste,
                 QKeySequence(QStringLiteral("Ctrl+V")));
  AddEditCommand(edit, QStringLiteral("selectallg"), QStringLiteral("全て選択(&A)"), kSelectAllTag,
                 EditCommand::SelectAll, QKeySequence(QStringLiteral("Ctrl+A")));
  connect(edit, &QMenu::aboutToShow, this, &TMemoF::UpdateEditCommands);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  memo_ = new SfMemo(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  memo_->SetLabel(QStringLiteral("メモ"));
  memo_->setAttribute(Qt::WA_InputMethodEnabled, true);
  QFont font = memo_->font();
  font.setPointSize(SharedSettings().fontSize);
  memo_->setFont(font);
  // The text is loaded before textChanged is connected, so loading does not count as a change by
  // the user.
  memo_->setPlainText(QString::fromStdString(ReadMemoText(db_, date_)));
  column->addWidget(memo_);
  connect(memo_, &SfMemo::InputRefused, this,
          [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });

  // Needs the memo and all the menu commands in place, because it looks the commands up by name
  // and sets their state.
  SetMode(correcting_);
  // SetMode does not touch the save command, so it is switched off separately.
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  // Save becomes available with the first change after opening.
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    // Only changes made while correcting make saving possible; the edit commands are refreshed in
    // either mode.
    if (correcting_) Command(QStringLiteral("tourokug"))->setEnabled(true);
    UpdateEditCommands();
  });
  connect(memo_, &QPlainTextEdit::selectionChanged, this, &TMemoF::UpdateEditCommands);
  connect(memo_, &QPlainTextEdit::undoAvailable, this, &TMemoF::UpdateEditCommands);
  // The clipboard outlives the dialog; with this object as the receiver, Qt drops the connection
  // when the dialog is destroyed.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMemoF::UpdateEditCommands);

  FinishBuilding();
  resize(640, 480);
}

// There is no separate changed flag, so whoever enables or disables this command also decides
// whether closing asks a question.
bool TMemoF::SaveAvailable() const { return Command(QStringLiteral("tourokug"))->isEnabled(); }

void TMemoF::SetMode(bool correcting) {
  correcting_ = correcting;
  // Must come before the interaction flags are set: setReadOnly resets them, and for a read-only
  // memo it would leave out keyboard selection. Going back to correcting, this call alone restores
  // the editing flags.
  memo_->setReadOnly(!correcting);
  // A read-only memo is still read with the caret keys.
  if (!correcting) memo_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  Command(QStringLiteral("teiseig"))->setEnabled(!correcting);
  Command(QStringLiteral("insertg"))->setEnabled(correcting);
  SetCaption(MemoCaption(correcting, date_));
  UpdateEditCommands();
}

void TMemoF::UpdateEditCommands() {
  Command(QStringLiteral("cutg"))->setEnabled(EditCommandAvailable(EditCommand::Cut));
  Command(QStringLiteral("copyg"))->setEnabled(EditCommandAvailable(EditCommand::Copy));
  Command(QStringLiteral("undog"))->setEnabled(EditCommandAvailable(EditCommand::Undo));
  Command(QStringLiteral("pasteg"))->setEnabled(EditCommandAvailable(EditCommand::Paste));
  // The states come from EditCommandAvailable and are asked for again on each text, selection,
  // undo or clipboard change and when the menu opens.
  Command(QStringLiteral("selectallg"))->setEnabled(EditCommandAvailable(EditCommand::SelectAll));
}

// Switches saving off once more when the window opens, so that nothing done during building leaves
// it available.
void TMemoF::Opened() { Command(QStringLiteral("tourokug"))->setEnabled(false); }

bool TMemoF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // With Ctrl only the edit keys act (the kit's); Ctrl+Esc and Ctrl+F1 do nothing.
  if (modifiers & Qt::ControlModifier) return key == Qt::Key_Escape || key == Qt::Key_F1;
  switch (key) {
    case Qt::Key_F3:
      // F3 and F5 are consumed even when their command is not possible at the moment; they then
      // simply do nothing.
      if (!correcting_) TeiseiCon();
      return true;
    case Qt::Key_F5:
      if (SaveAvailable()) MemoTourokuCon();
      return true;
    default:
      return false;
  }
}

// Repeats the mode and save checks, so a command has no effect in the wrong state no matter how it
// was called.
void TMemoF::HenkoCon(int tag) {
  switch (tag) {
    case kInsertTag:
      if (correcting_) InsertFileCon();
      break;
    case kCorrectTag:
      if (!correcting_) TeiseiCon();
      break;
    case kSaveTag:
      if (SaveAvailable()) MemoTourokuCon();
      break;
    case kExitTag:
      close();
      break;
    default:
      break;
  }
}

void TMemoF::TeiseiCon() {
  SetMode(true);
  // Entering correction is not itself a change; saving has to wait for the first edit.
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  memo_->setFocus();
  Announce("訂正 の\u3000文字入力");
}

void TMemoF::MemoTourokuCon() {
  // Any answer other than Yes returns to the memo with the text and the save command unchanged.
  if (ShowMessage(this, kMemoSaveCaption, kMemoSaveQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  std::string title;
  try {
    title = SaveMemo(db_, date_, memo_->toPlainText().toStdString());
  } catch (const StorageError& e) {
    ShowMessage(this, "確認", e.what());  // nothing was written; the text stays for another try
    return;
  }
  Dialog().result = title;
  Dialog().accepted = true;
  // From here on FormCloseQuery lets the window close without asking about discarding.
  saved_ = true;
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  accept();
}

void TMemoF::InsertFileCon() {
  const auto file = ChooseFile(this, "テキストファイルの挿入読み込み", DocumentsFolder(), FileChooserMode::Open, {"txt"});
  if (!file) {
    // Each way out of this method puts the focus back into the memo, so typing can go on at once.
    memo_->setFocus();
    return;
  }
  std::string text;
  try {
    text = MemoInsertText(*file);
  } catch (const std::exception& e) {  // FileError or EncodingError: the memo stays as it was
    ShowMessage(this, "確認", e.what());
    memo_->setFocus();
    return;
  }
  // The whole text is checked before anything is inserted. One character outside code page 932
  // refuses the entire file, and the message names the first such character.
  if (const std::string bad = FirstNonCp932Char(text); !bad.empty()) {
    ShowMessage(this, "確認", RefusedCharacterMessage(QString::fromStdString(bad)));
    memo_->setFocus();
    return;
  }
  // Inserts at the caret and replaces a selection if there is one, as typing would.
  memo_->textCursor().insertText(QString::fromStdString(text));
  // Set directly instead of relying on textChanged, so saving is available even if the file gave
  // an empty text.
  Command(QStringLiteral("tourokug"))->setEnabled(true);
  memo_->setFocus();
  Announce("テキストファイルの挿入 " + file->filename().string());
}

bool TMemoF::FormCloseQuery() {
  // Closes at once after a save or when there is nothing to save; otherwise only a Yes to the
  // discard question lets the window close.
  if (saved_ || !SaveAvailable()) return true;
  return ShowMessage(this, kMemoDiscardCaption, kMemoDiscardQuestion, MsgButtons::YesNo) == MsgAnswer::Yes;
}

std::optional<std::string> RunMemo(QWidget* parent, CashBookDb& db, DateNumber date, bool correcting) {
  DialogRecords& d = Dialog();
  // Passes the opening mode to the constructor, which replaces it with false; a true value after
  // ShowModal therefore means that the memo was saved.
  d.accepted = correcting;
  d.result.clear();
  TMemoF dialog(db, date, parent);
  dialog.ShowModal();
  if (!d.accepted) return std::nullopt;
  // An empty title is still a saved memo, as only nullopt stands for nothing saved.
  return d.result;
}

}  // namespace sf
