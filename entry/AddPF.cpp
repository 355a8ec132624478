/*
 * Runs the modal dialog that adds a cash book entry or corrects one, speaking each step. Request,
 * entry data and result travel through the shared Dialog() record, and RunEntryDialog judges
 * success by the result alone. Controls are known by tags 1 to 7, and currentTag_ steers captions,
 * menus and keys. The choices_ object owns the kind, group and item selection; handlers change it
 * first and then refill the lists from it. Every change by the user raises tourokuAvailable_,
 * which opens the way to TourokuCon and makes FormCloseQuery ask before input is discarded.
 */
#include "entry/AddPF.h"

#include <algorithm>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "entry/SELECTPF.h"
#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "tools/KANIDENTAKUPF.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace sf {

namespace {

constexpr int kFontPixels = 21;

// Turns the shared request string into a mode. An unknown request throws std::invalid_argument
// from the constructor's initializer list, so no half-built dialog is ever shown.
EntryMode ModeOrThrow(const std::string& request) {
  if (auto mode = EntryModeOf(request)) return *mode;
  throw std::invalid_argument("entry dialog: unknown request \"" + request + "\"");
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Tags number the controls from top to bottom: 1 to 3 are the lists, 4 the description, 5 the
// amount, and 6 and 7 the two buttons. A list's combo_ index is its tag minus one.
bool IsListTag(int tag) { return tag >= 1 && tag <= 3; }
bool IsEditTag(int tag) { return tag == 4 || tag == 5; }

// The characters a key types; none for a command key or a key with Ctrl or Alt.
std::string TypedText(const QKeyEvent* e) {
  // Shift is left out of this test on purpose, since a shifted key still types a character.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
  QString typed;
  for (const QChar ch : e->text())
    if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F) typed += ch;  // not Backspace, Enter, Esc, Tab
  return typed.toStdString();
}

// What stays of the edit's text when typing replaces its selection.
int KeptLength(const QLineEdit* edit) {
  // With "1200" in the edit and "20" selected, 2 characters stay, so a typed digit would make the
  // text 3 long and not 5. Without a selection the whole length counts.
  return static_cast<int>(edit->text().size() - edit->selectedText().size());
}

}  // namespace

// The order of the steps matters: choices_ must exist before the lists are filled from it, and the
// window and menus before text is set, because the edits' signals already reach
// UpdateEditCommands, which looks up the menu commands.
TADDF::TADDF(CashBookDb& db, const Catalogue& catalogue, QWidget* parent)
    : SfDialog(QStringLiteral("ADDF"), parent),
      db_(db),
      catalogue_(catalogue),
      mode_(ModeOrThrow(Dialog().request)),
      words_(SharedEntryWords()) {
  SetStandardKeys(kDialogKeys | kEditKeys);
  EntryHandOver& h = Dialog().entry;
  accountName_ = catalogue_.ItemName(h.accountId);
  SetAutoFocusVoicing(false);  // every announcement of this dialog is its own
  touched_ = false;
  ResetSpeech();

  // Index into the first list: 0 is words_.kari and 1 is words_.kasi. A new entry takes it from
  // the settings, where 2 gives 1 and any other value 0; a correction takes it from the entry
  // handed over.
  int kind = 0;
  if (mode_ == EntryMode::Add) {
    h.entryId = 0;
    kind = SharedSettings().entryKind == 2 ? 1 : 0;
  } else {
    kind = h.accountIsDebit ? 0 : 1;
  }
  choices_ = std::make_unique<EntryChoices>(catalogue_, mode_, h.accountId, h.itemId, kind,
                                            HasSeveralAccounts(db_), words_);

  BuildWindow();
  BuildMenus();

  // Setting the texts emits textChanged. Without this guard the description would set touched_ and
  // the amount after it would already count as a change by the user.
  filling_ = true;
  combo_[0]->setCurrentIndex(kind);
  if (mode_ == EntryMode::Correct) {
    edit1_->setText(Q(h.description));
    edit2_->setText(Q(std::to_string(h.amount)));
  }
  FillGroups();
  filling_ = false;

  // The dialog opens on the first list, so its tag, caption and announcement are set here by hand,
  // before any focus event arrives.
  currentTag_ = 1;
  SetCaption(EntryCaption(accountName_, mode_, ControlLabel(words_, 1)));
  Announce(EntryListAnnouncement(mode_, ControlLabel(words_, 1), combo_[0]->currentText().toStdString()));
  // An empty result means that nothing was registered. Only TourokuCon fills it, so every other
  // way out reports no change.
  Dialog().result.clear();
  SetTourokuAvailable(false);
  combo_[0]->setFocus();
}

// Defined here because the unique_ptr in choices_ needs the complete EntryChoices type where it is
// destroyed.
TADDF::~TADDF() = default;

// Lays out tags 1 to 5 as grid rows 0 to 4, with the label in column 0 and the control in column
// 1; the buttons share row 5 across both columns. Signals are connected only after all controls
// exist.
void TADDF::BuildWindow() {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 8, 12, 12);
  grid->setHorizontalSpacing(10);
  QFont font = this->font();
  font.setPixelSize(kFontPixels);

  const char* comboNames[] = {"ComboBox1", "ComboBox2", "ComboBox3"};
  for (int tag = 1; tag <= 5; ++tag) {
    const QString caption = Q(ControlLabel(words_, tag));
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("Label%1").arg(tag));
    label->setFont(font);
    label_[tag - 1] = label;
    QWidget* control = nullptr;
    if (IsListTag(tag)) {
      auto* combo = new QComboBox(this);
      combo->setObjectName(QLatin1String(comboNames[tag - 1]));
      combo->setEditable(false);
      combo->setMinimumWidth(260);
      combo_[tag - 1] = combo;
      control = combo;
    } else {
      auto* edit = new SfEdit(this);
      edit->setObjectName(tag == 4 ? QStringLiteral("Edit1") : QStringLiteral("Edit2"));
      edit->SetLabel(caption);
      if (tag == 4) {
        // The description is limited in bytes and the amount in characters. InsertInto reads the
        // byte limit back through MaxBytes() to cut pasted text.
        edit->SetMaxBytes(kDescriptionBytes);
        edit->setAttribute(Qt::WA_InputMethodEnabled, true);
        edit->setMinimumWidth(420);
        edit1_ = edit;
      } else {
        edit->setMaxLength(kAmountCharacters);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setAlignment(Qt::AlignRight);
        edit2_ = edit;
      }
      control = edit;
    }
    control->setFont(font);
    control->setAccessibleName(caption);
    label->setBuddy(control);
    grid->addWidget(label, tag - 1, 0);
    grid->addWidget(control, tag - 1, 1);
  }
  // The order is fixed: index 0 and 1 are passed on as the kind to choices_ and to the entry
  // request.
  combo_[0]->addItem(Q(words_.kari));
  combo_[0]->addItem(Q(words_.kasi));

  auto* buttons = new QHBoxLayout;
  button1_ = new QPushButton(QStringLiteral("登録"), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  button2_ = new QPushButton(QStringLiteral("キャンセル"), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  // Enter must not press a button that lacks the focus; on a list or an edit it reads the control
  // aloud, see WMKEYDOWN.
  for (QPushButton* b : {button1_, button2_}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  grid->addLayout(buttons, 5, 0, 1, 2);

  // Qt emits activated only for a choice by the user, so setCurrentIndex in the code does not run
  // these handlers. It is also emitted when the same row is chosen again, which then counts as a
  // change.
  connect(combo_[0], &QComboBox::activated, this, &TADDF::Combo1Click);
  connect(combo_[1], &QComboBox::activated, this, &TADDF::ComboBox2Click);
  connect(combo_[2], &QComboBox::activated, this, &TADDF::ComboBox3Click);
  for (SfEdit* edit : {edit1_, edit2_}) {
    connect(edit, &QLineEdit::textChanged, this, &TADDF::EditChange);
    connect(edit, &QLineEdit::selectionChanged, this, &TADDF::UpdateEditCommands);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &TADDF::UpdateEditCommands);
  }
  // The clipboard belongs to the application and outlives the dialog; with this as the receiver,
  // Qt drops the connection when the dialog is destroyed.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TADDF::UpdateEditCommands);
  connect(button1_, &QPushButton::clicked, this, [this] {
    if (tourokuAvailable_) TourokuCon();
  });
  connect(button2_, &QPushButton::clicked, this, [this] { close(); });

  FinishBuilding();
}

// The numbers passed with the file commands are the tags FileClick switches on. The key names are
// plain text within the captions; F5 and Ctrl+F4 themselves are handled in WMKEYDOWN.
void TADDF::BuildMenus() {
  QMenu* file = AddMenu(QStringLiteral("FileMenu"), QStringLiteral("ファイル(&F)"));
  AddCommand(file, QStringLiteral("WordList1"), QStringLiteral("単語リストを開く(&T)      Ctrl+F4"), 1, &TADDF::FileClick);
  AddCommand(file, QStringLiteral("Calc1"), QStringLiteral("簡易電卓(&C)  Ctrl+F4"), 2, &TADDF::FileClick);
  AddCommand(file, QStringLiteral("Touroku1"), QStringLiteral("登録(&S)    F5"), 3, &TADDF::FileClick);
  AddCommand(file, QStringLiteral("Exit1"), QStringLiteral("終了(&X)"), 10, &TADDF::FileClick);
  QMenu* edit = AddMenu(QStringLiteral("HensyuMenu"), QStringLiteral("編集(&E)"));
  AddEditCommand(edit, QStringLiteral("Cut1"), QStringLiteral("切り取り(&T)      Ctrl+X"), 1, EditCommand::Cut);
  AddEditCommand(edit, QStringLiteral("Copy1"), QStringLiteral("コピー(&C)         Ctrl+C"), 2, EditCommand::Copy);
  AddEditCommand(edit, QStringLiteral("Paste1"), QStringLiteral("貼り付け(&P)      Ctrl+V"), 3, EditCommand::Paste);
  AddEditCommand(edit, QStringLiteral("SelectAll1"), QStringLiteral("すべて選択(&S)   Ctrl+A"), 4,
                 EditCommand::SelectAll);
  connect(edit, &QMenu::aboutToShow, this, &TADDF::UpdateEditCommands);
  // The dialog starts on a list, where there is nothing to edit. ControlMsg enables this menu when
  // an edit is entered.
  Command(QStringLiteral("HensyuMenu"))->setEnabled(false);
}

// --- lists -------------------------------------------------------------------------

void TADDF::FillGroups() {
  {
    // Rebuilding the list moves its current index several times; blocking its signals hides these
    // steps from any listener. The block ends with the scope, before the items are filled.
    const QSignalBlocker block(combo_[1]);
    combo_[1]->clear();
    for (const EntryGroupChoice& g : choices_->Groups()) combo_[1]->addItem(Q(g.text));
    combo_[1]->setCurrentIndex(choices_->GroupIndex());
  }
  // The items depend on the selected group, so a refill of the groups always brings the items
  // along.
  FillItems();
}

// Copies the items and the selected row from choices_. The rows keep the order of Items(), because
// ComboBox3Click passes a row number straight back to SelectItem.
void TADDF::FillItems() {
  const QSignalBlocker block(combo_[2]);
  combo_[2]->clear();
  for (const EntryItemChoice& k : choices_->Items()) combo_[2]->addItem(Q(k.name));
  combo_[2]->setCurrentIndex(choices_->ItemIndex());
}

// --- controls ------------------------------------------------------------------------

QWidget* TADDF::ControlOf(int tag) const {
  switch (tag) {
    case 1: case 2: case 3: return combo_[tag - 1];
    case 4: return edit1_;
    case 5: return edit2_;
    case 6: return button1_;
    case 7: return button2_;
    default: return nullptr;
  }
}

// The reverse of ControlOf. A null pointer or a widget without a tag gives 0, which callers treat
// as none of the dialog's controls.
int TADDF::TagOf(const QObject* widget) const {
  for (int tag = 1; tag <= 7; ++tag)
    if (widget && widget == ControlOf(tag)) return tag;
  return 0;
}

// Null while a list or a button is current, so callers must test the result.
SfEdit* TADDF::CurrentEdit() const {
  return currentTag_ == 4 ? edit1_ : currentTag_ == 5 ? edit2_ : nullptr;
}

std::string TADDF::ControlText(int tag) const {
  if (IsListTag(tag)) return combo_[tag - 1]->currentText().toStdString();
  if (tag == 4) return edit1_->text().toStdString();
  if (tag == 5) return edit2_->text().toStdString();
  return {};
}

// Does two jobs before the control sees the event: it stops refused input to the amount, where
// returning true swallows the event, and it notices when the focus enters a control. All other
// events go on to SfForm.
bool TADDF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit2_) {
    // Only digits are typed into the amount (pasting is not typing); a key it
    // drops is said, never lost in silence.
    std::string refusal;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      refusal = AmountKeyRefusal(TypedText(key), KeptLength(edit2_));
      // Remembered until the key is let go, so that the matching release can be swallowed as well.
      // Zero means that no refused key is pending.
      if (!refusal.empty()) refusedKey_ = key->key();
    } else if (event->type() == QEvent::KeyRelease && refusedKey_ != 0 &&
               static_cast<QKeyEvent*>(event)->key() == refusedKey_) {
      // Its release must not echo the character before the caret as if typed.
      refusedKey_ = 0;
      event->accept();
      return true;
    } else if (event->type() == QEvent::InputMethod) {
      // Text committed by an input method arrives without a key press, so it needs the same check
      // here.
      const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
      refusal = AmountKeyRefusal(commit.toStdString(), KeptLength(edit2_));
    }
    if (!refusal.empty()) {
      Announce(refusal);
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Back from a message box or a list's drop-down the control was never left.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // A watched object without a tag gives 0, and neither branch runs.
      const int tag = TagOf(watched);
      if (tag >= 1 && tag <= 5) EditEnter(tag);
      if (tag == 6 || tag == 7) ButtonEnter(tag);
    }
  }
  return SfForm::eventFilter(watched, event);
}


QWidget* TADDF::FirstControl() const { return combo_[0]; }

// Serves the lists as well as the edits, tags 1 to 5. From here on touched_ is true, so the next
// text change counts as the user's and makes registration available.
void TADDF::EditEnter(int tag) {
  currentTag_ = tag;
  ControlMsg();
  touched_ = true;
}

void TADDF::ButtonEnter(int tag) {
  currentTag_ = tag;
  const QPushButton* b = tag == 6 ? button1_ : button2_;
  // The second reader is told; the first reads buttons by itself.
  const std::string text = ButtonEntryText(b->text().toStdString());
  if (!text.empty()) Announce(text);
}

// Brings the caption, the menus and the speech into line with currentTag_, which must be set
// before the call. The word list is offered only in the description and the calculator only in the
// amount.
void TADDF::ControlMsg() {
  if (currentTag_ == 6 || currentTag_ == 7) {
    ButtonEnter(currentTag_);
    return;
  }
  const std::string label = ControlLabel(words_, currentTag_);
  SetCaption(EntryCaption(accountName_, mode_, label));
  Command(QStringLiteral("HensyuMenu"))->setEnabled(IsEditTag(currentTag_));
  if (QAction* a = Command(QStringLiteral("WordList1"))) a->setEnabled(currentTag_ == 4);
  if (QAction* a = Command(QStringLiteral("Calc1"))) a->setEnabled(currentTag_ == 5);
  UpdateEditCommands();
  if (IsListTag(currentTag_)) {
    Announce(EntryListAnnouncement(mode_, label, ControlText(currentTag_)));
  } else if (SfEdit* edit = CurrentEdit()) {
    edit->deselect();
    Announce(EntryEditAnnouncement(mode_, label, edit->text().toStdString()));
  }
}

// Marks a change made through a list. Changes in the edits come through EditChange instead.
void TADDF::Changed() {
  SetTourokuAvailable(true);
  touched_ = true;
}

// A new kind changes which groups and items are on offer, so choices_ is told first and both lists
// are then rebuilt from it.
void TADDF::Combo1Click(int index) {
  if (filling_) return;
  choices_->SetKind(index);
  FillGroups();
  Changed();
  SpeakReader(combo_[0]->currentText().toStdString());
}

// The group list itself stays as it is; only the items below it are rebuilt.
void TADDF::ComboBox2Click(int index) {
  if (filling_) return;
  choices_->SelectGroup(index);
  FillItems();
  Changed();
  SpeakReader(combo_[1]->currentText().toStdString());
}

void TADDF::ComboBox3Click(int index) {
  if (filling_) return;
  choices_->SelectItem(index);
  Changed();
  SpeakReader(combo_[2]->currentText().toStdString());
}

// While touched_ is false, the first change only sets it and registration stays closed; the second
// one opens it. After EditEnter has run, the first change is enough.
void TADDF::EditChange() {
  if (filling_) return;
  if (touched_) SetTourokuAvailable(true);
  touched_ = true;
  UpdateEditCommands();
}

// The one place that changes the flag, so the button, the menu command and the flag cannot drift
// apart. F5 and the close query test the flag alone.
void TADDF::SetTourokuAvailable(bool on) {
  tourokuAvailable_ = on;
  button1_->setEnabled(on);
  Command(QStringLiteral("Touroku1"))->setEnabled(on);
}

void TADDF::UpdateEditCommands() {
  Command(QStringLiteral("Cut1"))->setEnabled(EditCommandAvailable(EditCommand::Cut));
  Command(QStringLiteral("Copy1"))->setEnabled(EditCommandAvailable(EditCommand::Copy));
  Command(QStringLiteral("Paste1"))->setEnabled(EditCommandAvailable(EditCommand::Paste));
  Command(QStringLiteral("SelectAll1"))->setEnabled(EditCommandAvailable(EditCommand::SelectAll));
}

// --- keys ------------------------------------------------------------------------------

bool TADDF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl first, then Shift; Alt is not looked at, the keypad is no modifier.
  const bool ctrl = modifiers & Qt::ControlModifier;
  // Ctrl wins over Shift: with both held, ctrl is true and shift false, so the key counts as a
  // Ctrl key.
  const bool shift = !ctrl && (modifiers & Qt::ShiftModifier);
  const bool none = !ctrl && !shift;
  switch (key) {
    case Qt::Key_Return:
      // Enter does not register or move on here; it repeats the label and the present content.
      if (IsListTag(currentTag_) || IsEditTag(currentTag_)) {
        Announce(ControlLabel(words_, currentTag_) + " " + ControlText(currentTag_));
        return true;
      }
      if (currentTag_ == 6 || currentTag_ == 7) {
        (currentTag_ == 6 ? button1_ : button2_)->click();
        return true;
      }
      return false;
    case Qt::Key_F5:
      // F5 is consumed even when there is nothing to register, so it never reaches the control.
      if (tourokuAvailable_) TourokuCon();
      return true;
    case Qt::Key_F4:
      if (ctrl && (currentTag_ == 4 || currentTag_ == 5)) {
        CtrlF4Con(currentTag_ == 4 ? 1 : 2);
        return true;
      }
      return false;
    default:
      break;
  }
  const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
  const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
  if (none && (letter || digit) && (currentTag_ == 2 || currentTag_ == 3)) {
    // Qt's codes for A to Z and 0 to 9 equal their ASCII values, so the cast gives the character
    // itself, always in upper case: the A key gives 'A'.
    AccessKeyCon(currentTag_, static_cast<char>(key));
    return true;  // the list's own search by first letter would move the selection too
  }
  return false;
}

// Steps the selection in choices_ by the pressed key, then shows it. A group step rebuilds both
// lists, while an item step only moves the row, since the items stay the same. The current text is
// spoken in either case, so a key that moves nothing still gets an answer.
void TADDF::AccessKeyCon(int tag, char letter) {
  const std::string l(1, letter);
  if (tag == 2) {
    if (choices_->StepGroupKey(l)) {
      FillGroups();
      Changed();
    }
  } else if (choices_->StepItemKey(l)) {
    const QSignalBlocker block(combo_[2]);
    combo_[2]->setCurrentIndex(choices_->ItemIndex());
    Changed();
  }
  SpeakReader(combo_[tag - 1]->currentText().toStdString());
}

void TADDF::FileClick(int tag) {
  switch (tag) {
    case 1:
      // The word list belongs to the description and the calculator to the amount, so the current
      // control is tested again here, whatever state the menu command is in.
      if (currentTag_ == 4) CtrlF4Con(1);
      break;
    case 2:
      if (currentTag_ == 5) CtrlF4Con(2);
      break;
    case 3:
      if (tourokuAvailable_) TourokuCon();
      break;
    case 10:
      Dialog().result.clear();
      close();
      break;
    default:
      break;
  }
}

// --- word list and calculator ----------------------------------------------------------

void TADDF::CtrlF4Con(int tag) {
  // Tag 2 runs the calculator for the amount and tag 1 the word list for the description. Both
  // borrow the shared Dialog() record, so its fields must be put right before returning to this
  // dialog.
  if (tag == 2) {
    const std::optional<std::int64_t> value = RunCalculator(this, calculatorMemory_);
    Dialog().result.clear();  // the calculator's answer is not this dialog's
    if (!value) return;
    // Replaces the whole amount, unlike a word, which is inserted at the caret. This is no key
    // press, so the digit filter does not see it, but textChanged still marks the entry as
    // changed.
    edit2_->setText(QString::number(*value));
    // Reads the edit and not the value, because the edit's maximum length may have cut the text.
    Announce(ControlLabel(words_, 5) + " " + edit2_->text().toStdString());
    return;
  }
  if (tag != 1) return;
  WordFile words = ReadWordFile(RedirectedProgramFile(kWordFileName));
  if (!words.problem.empty()) {
    // The general notice about an empty word file is swapped for this dialog's own wording; other
    // problems are shown as they came.
    const std::string message =
        words.problem == kNoWordsMessage ? std::string(kEntryEmptyWordFileMessage) : words.problem;
    ShowMessage(this, "確認", message);
    return;
  }
  // The words just read go to the list: the file is read once.
  const std::optional<std::string> word = ChooseWord(this, std::move(words));
  // The list used the shared request and result; this dialog has written nothing.
  Dialog().request = std::string(mode_ == EntryMode::Add ? kAddRequest : kCorrectRequest);
  Dialog().result.clear();
  if (!word) return;
  // Goes through InsertInto so that a word obeys the same character and byte limits as a paste.
  InsertInto(edit1_, QString::fromStdString(*word));
  Announce(ControlLabel(words_, 4) + " " + edit1_->text().toStdString());
}

// --- edit commands ------------------------------------------------------------------------

// A paste follows the rules of typing into the field (characters that Shift-JIS
// cannot hold are refused, the description's byte limit and the amount's length
// hold), but the amount's digit filter does not apply: a pasted non-number is
// refused at registration with a message.
void TADDF::PasteInto(QWidget* field) {
  // A widget that is not an SfEdit is left alone.
  if (auto* edit = qobject_cast<SfEdit*>(field)) InsertInto(edit, QApplication::clipboard()->text());
}

// Puts text at the caret in place of any selection, as a paste or a chosen word. The line is cut
// first, so a refused character after the first line break does no harm; one before it stops the
// whole insertion, even if the byte limit would have cut it off.
void TADDF::InsertInto(SfEdit* edit, QString text) {
  const int lineBreak = static_cast<int>(text.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))));
  // For "12\r\n34" the break is found at 2, and "12" remains.
  if (lineBreak >= 0) text.truncate(lineBreak);  // a one-line field takes the first line
  if (const std::string bad = FirstNonCp932Char(text.toStdString()); !bad.empty()) {
    ShowMessage(this, "確認", RefusedCharacterMessage(QString::fromStdString(bad)));
    return;
  }
  if (edit->MaxBytes() > 0) {
    QString rest = edit->text();
    // The selection is about to be replaced, so its bytes are free for the new text.
    if (edit->hasSelectedText()) rest.remove(edit->selectionStart(), edit->selectedText().size());
    // With a limit of 40 bytes and 36 in use, 4 bytes of the new text fit. If more than 40 were in
    // use, max gives 0 instead of a negative room.
    text = CutToBytes(text, std::max(0, edit->MaxBytes() - FieldBytes(rest, false)), false);
  }
  edit->insert(text);  // the edit's maximum length cuts the amount
}

// --- registration ----------------------------------------------------------------------

void TADDF::TourokuCon() {
  // Collects the input, has it checked, asks the user and only then writes. Each early return
  // leaves the dialog open with its input, and the hand-over record changes only after the write
  // has succeeded.
  ResetSpeech();
  EntryHandOver& h = Dialog().entry;
  EntryRequest request;
  request.entryId = h.entryId;
  request.accountId = h.accountId;
  request.date = h.date;
  // Anything but row 1 counts as 0, including -1, which Qt reports when no row is selected.
  request.kindIndex = combo_[0]->currentIndex() == 1 ? 1 : 0;
  if (const EntryItemChoice* item = choices_->SelectedItem()) request.item = *item;
  request.description = edit1_->text().toStdString();
  request.amountText = edit2_->text().toStdString();
  PreparedEntry prepared = PrepareEntry(catalogue_, request, Today(), words_);
  // What cannot be written is said before the question, not after a Yes.
  if (!prepared.problem.empty()) {
    ShowMessage(this, "確認", prepared.problem);
    return;
  }
  const Question q = RegisterQuestion(mode_);
  if (ShowMessage(this, q.caption, q.text, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  try {
    WriteEntry(db_, prepared.record);
  } catch (const std::exception& e) {
    // The dialog keeps every input, and the hand-over stays as it was.
    ShowMessage(this, kWriteFailedCaption, WriteFailedMessage(e.what()));
    return;
  }
  // The caller finds the registered entry in the shared record, so these values must match what
  // was written.
  h.entryId = prepared.record.id;
  h.itemId = request.item->id;
  h.description = request.description;
  h.amount = prepared.record.amount;
  Dialog().result = std::string(kEntryChangedResult);
  // Must come before close(): with the flag down, FormCloseQuery agrees at once. Otherwise it
  // would ask about discarding, and a Yes would clear the result just set.
  SetTourokuAvailable(false);
  close();
}

// Returns whether the dialog may close. Without pending changes it leaves the result untouched,
// which keeps the one set by TourokuCon.
bool TADDF::FormCloseQuery() {
  if (!tourokuAvailable_) return true;
  if (ShowMessage(this, kDiscardCaption, kDiscardQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) {
    // The focus that returns from the message box is ignored by eventFilter, so the current
    // control is announced again here.
    ControlMsg();
    return false;
  }
  Dialog().result.clear();
  return true;
}

// The caller must fill the request and the entry in Dialog() first, as the constructor reads both.
// Returns true only when an entry was registered, and the shared entry then holds its data.
bool RunEntryDialog(QWidget* parent, CashBookDb& db, const Catalogue& catalogue) {
  TADDF dialog(db, catalogue, parent);
  dialog.ShowModal();
  return !Dialog().result.empty();
}

}  // namespace sf
