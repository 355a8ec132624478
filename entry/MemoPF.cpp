#include "entry/MemoPF.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>
#include <QVBoxLayout>

#include "entry/memo_rules.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "tools/HelpPF.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

namespace sf {

namespace {

const QString kFileMenu = QStringLiteral("F");
const QString kEditMenu = QStringLiteral("E");

}  // namespace

TMemoF::TMemoF(CashBookDb& db, DateNumber date, QWidget* parent)
    : SfForm(QStringLiteral("MemoF"), parent), db_(db), date_(date) {
  correcting_ = Dialog().accepted;
  Dialog().accepted = false;
  SetAutoFocusVoicing(false);  // the opening announcement is the caption

  QMenu* file = AddMenu(kFileMenu, QStringLiteral("ファイル(&F)"));
  AddCommand(file, QStringLiteral("insertg"), QStringLiteral("テキストファイルの挿入読み込み(&I)"), kInsertTag);
  AddCommand(file, QStringLiteral("teiseig"), QStringLiteral("訂正(&U)           F3"), kCorrectTag);
  AddCommand(file, QStringLiteral("tourokug"), QStringLiteral("登録(&S)           F5"), kSaveTag);
  AddCommand(file, QStringLiteral("syuryog"), QStringLiteral("メモ終了(&X)"), kExitTag);
  QMenu* edit = AddMenu(kEditMenu, QStringLiteral("編集(&E)"));
  AddCommand(edit, QStringLiteral("undog"), QStringLiteral("元に戻す(&U)"), kUndoTag, QKeySequence(QStringLiteral("Ctrl+Z")));
  AddCommand(edit, QStringLiteral("cutg"), QStringLiteral("切り取り(&T)"), kCutTag, QKeySequence(QStringLiteral("Ctrl+X")));
  AddCommand(edit, QStringLiteral("copyg"), QStringLiteral("コﾋﾟｰ(&C)"), kCopyTag, QKeySequence(QStringLiteral("Ctrl+C")));
  AddCommand(edit, QStringLiteral("pasteg"), QStringLiteral("貼り付け(&P)"), kPasteTag, QKeySequence(QStringLiteral("Ctrl+V")));
  AddCommand(edit, QStringLiteral("selectallg"), QStringLiteral("全て選択(&A)"), kSelectAllTag,
             QKeySequence(QStringLiteral("Ctrl+A")));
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
  memo_->setPlainText(QString::fromStdString(ReadMemoText(db_, date_)));
  column->addWidget(memo_);
  connect(memo_, &SfMemo::InputRefused, this,
          [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });

  SetMode(correcting_);
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  // Save becomes available with the first change after opening.
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    if (correcting_) Command(QStringLiteral("tourokug"))->setEnabled(true);
    UpdateEditCommands();
  });
  connect(memo_, &QPlainTextEdit::selectionChanged, this, &TMemoF::UpdateEditCommands);
  connect(memo_, &QPlainTextEdit::undoAvailable, this, &TMemoF::UpdateEditCommands);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TMemoF::UpdateEditCommands);

  ApplyColourScheme(SharedSettings().colourScheme);
  resize(640, 480);
  memo_->setFocus();
}

bool TMemoF::SaveAvailable() const { return Command(QStringLiteral("tourokug"))->isEnabled(); }

void TMemoF::SetMode(bool correcting) {
  correcting_ = correcting;
  memo_->setReadOnly(!correcting);
  // A read-only memo is still read with the caret keys.
  if (!correcting) memo_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  Command(QStringLiteral("teiseig"))->setEnabled(!correcting);
  Command(QStringLiteral("insertg"))->setEnabled(correcting);
  SetCaption(MemoCaption(correcting, date_));
  UpdateEditCommands();
}

void TMemoF::UpdateEditCommands() {
  const QTextCursor cursor = memo_->textCursor();
  const bool selection = cursor.hasSelection();
  const int selected = cursor.selectionEnd() - cursor.selectionStart();
  const int length = memo_->document()->characterCount() - 1;  // without the closing paragraph mark
  Command(QStringLiteral("cutg"))->setEnabled(selection && correcting_);
  Command(QStringLiteral("copyg"))->setEnabled(selection);
  Command(QStringLiteral("undog"))->setEnabled(memo_->document()->isUndoAvailable() && correcting_);
  Command(QStringLiteral("pasteg"))->setEnabled(!QApplication::clipboard()->text().isEmpty());
  Command(QStringLiteral("selectallg"))->setEnabled(selected < length);
}

void TMemoF::FormActivate() {
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  memo_->setFocus();
  Announce(Caption());
}

bool TMemoF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    // The memo claims the edit keys before the menu shortcuts: route them here.
    int tag = 0;
    switch (key) {
      case Qt::Key_Z: tag = kUndoTag; break;
      case Qt::Key_X: tag = kCutTag; break;
      case Qt::Key_C: tag = kCopyTag; break;
      case Qt::Key_V: tag = kPasteTag; break;
      case Qt::Key_A: tag = kSelectAllTag; break;
      default: break;
    }
    if (tag != 0 && !(modifiers & (Qt::AltModifier | Qt::ShiftModifier))) {
      EditHensyuCon(tag);
      return true;
    }
    return false;
  }
  switch (key) {
    case Qt::Key_Escape:
      if (memo_->textCursor().hasSelection()) {
        QTextCursor cursor = memo_->textCursor();
        cursor.clearSelection();
        memo_->setTextCursor(cursor);
        Announce("範囲\u3000クリア ");
        return true;
      }
      close();
      return true;
    case Qt::Key_F1:
      OpenHelp(this);
      return true;
    case Qt::Key_F3:
      if (!correcting_) TeiseiCon();
      return true;
    case Qt::Key_F5:
      if (SaveAvailable()) MemoTourokuCon();
      return true;
    default:
      return false;
  }
}

void TMemoF::MenuClick(const QString& handler, int tag, QAction*) {
  if (handler == kFileMenu) HenkoCon(tag);
  if (handler == kEditMenu) EditHensyuCon(tag);
}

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
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  memo_->setFocus();
  Announce("訂正 の\u3000文字入力");
}

void TMemoF::MemoTourokuCon() {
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
  saved_ = true;
  Command(QStringLiteral("tourokug"))->setEnabled(false);
  accept();
}

void TMemoF::InsertFileCon() {
  const auto file = ChooseFile(this, "テキストファイルの挿入読み込み", DocumentsFolder(), FileChooserMode::Open, {"txt"});
  if (!file) {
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
  if (const std::string bad = FirstNonCp932Char(text); !bad.empty()) {
    ShowMessage(this, "確認", RefusedCharacterMessage(QString::fromStdString(bad)));
    memo_->setFocus();
    return;
  }
  memo_->textCursor().insertText(QString::fromStdString(text));
  Command(QStringLiteral("tourokug"))->setEnabled(true);
  memo_->setFocus();
  Announce("テキストファイルの挿入 " + file->filename().string());
}

void TMemoF::EditHensyuCon(int tag) {
  UpdateEditCommands();
  const auto available = [this](const char* name) { return Command(QString::fromLatin1(name))->isEnabled(); };
  switch (tag) {
    case kUndoTag:
      if (!available("undog")) return;
      memo_->undo();
      Announce("元に戻す ");
      break;
    case kCutTag:
      if (!available("cutg")) return;
      memo_->cut();
      Announce("切り取り");
      break;
    case kCopyTag:
      if (!available("copyg")) return;
      memo_->copy();
      Announce("コピー");
      break;
    case kPasteTag:
      // Reading mode pastes nothing: the edit is read-only.
      if (!available("pasteg") || !correcting_) return;
      memo_->paste();
      Announce("貼り付け");
      break;
    case kSelectAllTag:
      if (!available("selectallg")) return;
      memo_->selectAll();
      Announce("全て選択");
      break;
    default:
      break;
  }
  UpdateEditCommands();
}

bool TMemoF::FormCloseQuery() {
  if (saved_ || !SaveAvailable()) return true;
  return ShowMessage(this, kMemoDiscardCaption, kMemoDiscardQuestion, MsgButtons::YesNo) == MsgAnswer::Yes;
}

std::optional<std::string> RunMemo(QWidget* parent, CashBookDb& db, DateNumber date, bool correcting) {
  DialogRecords& d = Dialog();
  d.accepted = correcting;
  d.result.clear();
  TMemoF dialog(db, date, parent);
  dialog.ShowModal();
  if (!d.accepted) return std::nullopt;
  return d.result;
}

}  // namespace sf
