/*
 * Asks for search conditions in a dialog, runs the search over the cash book and opens a window
 * with the entries found. The constructor brings the stored entries up to date before it builds
 * the fields, and each choice of a group refills the list of items. TyusyutuGo, reached by the
 * button or F5, gathers the field texts, has them checked and turned into a statement, runs it and
 * then reads out the focused control. Position 0 of both lists means all, so position n stands for
 * element n - 1 of groups_ or items_.
 */
#include "reports/TyousyutuPF.h"

#include <memory>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "speech/speech_service.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "ui/announcer.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"

namespace sf {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

constexpr std::string_view kAmountKeysWord = "数字のみ";

// Typed characters an amount field refuses (pasting is not typing).
bool RefusedAmountKey(const QKeyEvent* e) {
  // Shortcuts such as Ctrl+V pass, so pasted text is not looked at here.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  for (const QChar ch : e->text()) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) continue;  // Backspace, Enter, Tab
    // QChar::isDigit also accepts the digits of other scripts, such as a full-width 5; the test
    // against 0x80 leaves only 0 to 9. A minus passes at any place in the text.
    if (!(ch.isDigit() && ch.unicode() < 0x80) && ch != QLatin1Char('-')) return true;
  }
  return false;
}

}  // namespace

TTyousyutuF::TTyousyutuF(CashBookDb& db, const Catalogue& catalogue, QWidget* parent)
    : SfDialog(Q(kTyousyutuFormName), parent), db_(db), catalogue_(catalogue), words_(SharedExtractionWords()) {
  // The group conditions read the class and group kept in every entry; another
  // tool may have written entries whose copies are stale. In a large cash book
  // this pass is seen and heard.
  {
    // The block ends the progress display before the dialog's own controls are built. An exception
    // from the refresh leaves the constructor, and RunExtraction reports it.
    WindowPassProgress progress(parent);
    RefreshEntrySides(db_, &progress);
  }
  SetStandardKeys(kEscCloses | kHelpKey | kEditKeys);
  SetCaption(kTyousyutuCaption);

  // The order fixes both the tag of each control and its grid row: tag 1 stands in row 0, tag 7 in
  // row 6.
  const std::string captions[7] = {std::string(kExtractFromLabel), std::string(kExtractUntilLabel),
                                   GroupListLabel(words_),          words_.hinmoku,
                                   words_.tekiyo,                   std::string(kExtractLowestLabel),
                                   std::string(kExtractHighestLabel)};
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setHorizontalSpacing(10);
  QFont font = this->font();
  font.setPixelSize(21);
  // The edits are counted apart from the tags, because tags 3 and 4 are lists: tags 1, 2, 5, 6 and
  // 7 become edit_[0] to edit_[4].
  int editIndex = 0;
  for (int tag = 1; tag <= 7; ++tag) {
    auto* label = new QLabel(Q(captions[tag - 1]), this);
    label->setObjectName(QStringLiteral("Label%1").arg(tag));
    label->setFont(font);
    label_[tag - 1] = label;
    QWidget* control = nullptr;
    if (tag == 3 || tag == 4) {
      auto* combo = new QComboBox(this);
      combo->setObjectName(tag == 3 ? QStringLiteral("ComboBox1") : QStringLiteral("ComboBox2"));
      combo->setEditable(false);
      combo->setMinimumWidth(300);
      (tag == 3 ? combo1_ : combo2_) = combo;
      control = combo;
    } else {
      auto* edit = new SfEdit(this);
      edit->setObjectName(QStringLiteral("Edit%1").arg(editIndex + 1));
      edit->SetLabel(label->text());
      edit->setMinimumWidth(300);
      // Only the description is typed with the input method.
      edit->setAttribute(Qt::WA_InputMethodEnabled, tag == 5);
      connect(edit, &SfEdit::InputRefused, this,
              [this](const QString& message) { ShowMessage(this, "確認", message.toStdString()); });
      edit_[editIndex++] = edit;
      control = edit;
    }
    control->setFont(font);
    control->setAccessibleName(label->text());
    label->setBuddy(control);
    grid->addWidget(label, tag - 1, 0);
    grid->addWidget(control, tag - 1, 1);
  }
  // Only the two amount fields are filtered; the days and the description take any key.
  for (SfEdit* edit : {edit_[3], edit_[4]}) edit->installEventFilter(this);

  combo1_->addItem(Q(kExtractAllWord));
  groups_ = ExtractionGroups(catalogue_, words_);
  for (const ExtractionGroup& g : groups_) combo1_->addItem(Q(g.text));
  combo1_->setCurrentIndex(0);
  // Called by hand to fill the second list for the first time; groups_ must be ready by then.
  GroupChosen();

  button1_ = new QPushButton(Q(kExtractRunCaption), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  button2_ = new QPushButton(Q(kExtractCancelCaption), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {button1_, button2_}) {
    b->setAutoDefault(false);  // Enter is this dialog's own (WMKEYDOWN)
    b->setFont(font);
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, 7, 0, 1, 2);
  // Set by hand to follow the rows on screen, with the two lists between the days and the
  // description.
  setTabOrder(edit_[0], edit_[1]);
  setTabOrder(edit_[1], combo1_);
  setTabOrder(combo1_, combo2_);
  setTabOrder(combo2_, edit_[2]);
  setTabOrder(edit_[2], edit_[3]);
  setTabOrder(edit_[3], edit_[4]);
  setTabOrder(edit_[4], button1_);
  setTabOrder(button1_, button2_);

  // The signal activated comes only from the user's own choice, not from setCurrentIndex. Code
  // that changes the group itself, as AccessKeyCon does, must call GroupChosen too.
  connect(combo1_, &QComboBox::activated, this, [this] {
    GroupChosen();
    SpeakReader(combo1_->currentText().toStdString());
  });
  connect(combo2_, &QComboBox::activated, this,
          [this] { SpeakReader(combo2_->currentText().toStdString()); });
  connect(button1_, &QPushButton::clicked, this, &TTyousyutuF::TyusyutuGo);
  connect(button2_, &QPushButton::clicked, this, [this] { close(); });

  FinishBuilding();
}

std::string TTyousyutuF::OpeningText() { return Caption() + " " + edit_[0]->EntryText(); }

void TTyousyutuF::GroupChosen() {
  const int index = combo1_->currentIndex();
  // Clearing and refilling would otherwise send change signals for states in between.
  const QSignalBlocker block(combo2_);
  combo2_->clear();
  combo2_->addItem(Q(kExtractAllWord));
  items_.clear();
  // Position 0, or -1 for no choice, leaves items_ empty, so the second list then holds only the
  // word for all. Position 3 takes groups_[2].
  if (index >= 1 && index <= static_cast<int>(groups_.size()))
    items_ = ExtractionItems(catalogue_, groups_[static_cast<size_t>(index - 1)]);
  for (const ExtractionItem& k : items_) combo2_->addItem(Q(k.name));
  combo2_->setCurrentIndex(0);
  // An item can be chosen only within a group, so the list is off while all groups are meant.
  combo2_->setEnabled(index >= 1);
}

bool TTyousyutuF::WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers) {
  ResetSpeech();
  QWidget* focus = focusWidget();
  switch (key) {
    case Qt::Key_Return:
      // Enter in an edit confirms that field and does not start the search.
      for (SfEdit* edit : edit_) {
        if (edit == focus) {
          KeteCon(edit);
          return true;
        }
      }
      return false;  // on a button: the kit presses it
    case Qt::Key_F5:
      TyusyutuGo();
      return true;
    default:
      break;
  }
  const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier));
  const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
  const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;  // also from the keypad
  if (plain && (letter || digit) && (focus == combo1_ || focus == combo2_)) {
    // Qt's codes for the letters and digits equal their ASCII values, so the cast gives the
    // capital letter: Key_K becomes 'K' though Shift is not held.
    AccessKeyCon(static_cast<QComboBox*>(focus), static_cast<char>(key));
    return true;  // the list's own search by first letter would move it too
  }
  return false;
}

void TTyousyutuF::KeteCon(SfEdit* edit) {
  const std::string label = edit->Label().toStdString();
  const std::string text = edit->text().toStdString();
  // An empty day is not checked; like the other fields, it is only read back with its label.
  if ((edit == edit_[0] || edit == edit_[1]) && !text.empty()) {
    const DateFieldConfirm confirm = ConfirmDateField(label, text, Today());
    if (!confirm.accepted) {
      // The typed text stays for the user to correct.
      ShowMessage(this, confirm.refusal.caption, confirm.refusal.text);
      edit->setFocus();
      return;
    }
    // The accepted day replaces what was typed, in the form that ConfirmDateField gives it.
    edit->setText(Q(confirm.text));
    Announce(confirm.announcement);
    return;
  }
  Announce(label + " " + text);
}

void TTyousyutuF::AccessKeyCon(QComboBox* combo, char typed) {
  std::vector<std::string> keys;
  if (combo == combo1_) {
    for (const ExtractionGroup& g : groups_) keys.push_back(g.key);
    const int index = StepGroupKey(keys, combo1_->currentIndex(), typed);
    // The item list is rebuilt only when the group really changed; otherwise a key without effect
    // would throw away the chosen item.
    if (index != combo1_->currentIndex()) {
      combo1_->setCurrentIndex(index);
      GroupChosen();
    }
  } else {
    for (const ExtractionItem& k : items_) keys.push_back(k.key);
    combo2_->setCurrentIndex(StepItemKey(keys, combo2_->currentIndex(), typed));
  }
  SpeakReader(combo->currentText().toStdString());
}

bool TTyousyutuF::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == edit_[3] || watched == edit_[4]) && event->type() == QEvent::KeyPress &&
      RefusedAmountKey(static_cast<QKeyEvent*>(event))) {
    Announce(std::string(kAmountKeysWord));
    event->accept();
    // Returning true keeps the character from reaching the field, so its text stays as it was.
    return true;
  }
  return SfDialog::eventFilter(watched, event);
}

void TTyousyutuF::TyusyutuGo() {
  ExtractionCriteria c;
  c.firstDay = edit_[0]->text().toStdString();
  c.lastDay = edit_[1]->text().toStdString();
  const int g = combo1_->currentIndex();
  // With all groups chosen, the group and item conditions keep their default values. An item
  // counts only together with its group.
  if (g >= 1 && g <= static_cast<int>(groups_.size())) {
    c.groupBun = groups_[static_cast<size_t>(g - 1)].bun;
    c.groupNo = groups_[static_cast<size_t>(g - 1)].group;
    const int k = combo2_->currentIndex();
    if (k >= 1 && k <= static_cast<int>(items_.size())) c.itemId = items_[static_cast<size_t>(k - 1)].id;
  }
  c.pattern = edit_[2]->text().toStdString();
  c.lowest = edit_[3]->text().toStdString();
  c.highest = edit_[4]->text().toStdString();
  const ExtractionPlan plan = BuildExtractionStatement(c);
  // No statement means that a condition was refused; the plan then carries the caption and text to
  // show, and the dialog stays open for a correction.
  if (!plan.statement) {
    ShowMessage(this, plan.refusal.caption, plan.refusal.text);
    SayWhereTheUserIs();
    return;
  }
  int tooLong = 0;
  try {
    // Fills the member that the results window is given below; tooLong comes back as the number of
    // descriptions whose match was cut short.
    found_ = RunExtractionStatement(db_, *plan.statement, c.pattern, &tooLong);
  } catch (const PatternTooComplexError& e) {
    ShowMessage(this, std::string(kAmountErrorCaption), e.what());
    SayWhereTheUserIs();
    return;
  }
  // A pattern that backtracks without end is cut short per description, and said.
  if (tooLong > 0) ShowMessage(this, std::string(kAmountErrorCaption), TooLongPatternText(tooLong));
  if (found_.empty()) {
    ShowNotice(this, kNothingFoundCaption, kNothingFoundText);
    SayWhereTheUserIs();
    return;
  }
  Pending().Cancel();
  RunExtractionResults(this, db_, catalogue_, found_);
  // Reached once the results window is closed, to tell the user where the focus is in this dialog.
  SayWhereTheUserIs();
}

void TTyousyutuF::SayWhereTheUserIs() {
  QWidget* focus = focusWidget();
  if (auto* edit = qobject_cast<SfEdit*>(focus)) {
    Announce(edit->EntryText());
  } else if (auto* combo = qobject_cast<QComboBox*>(focus)) {
    // The accessible name was set from the label in the constructor, so the list is announced with
    // its label and its current choice.
    Announce(ListEntryText(combo->accessibleName().toStdString(), combo->currentText().toStdString()));
  } else if (auto* button = qobject_cast<QPushButton*>(focus)) {
    if (std::string text = ButtonEntryText(button->text().toStdString()); !text.empty()) Announce(text);
  }
}

void TTyousyutuF::AfterHelp() { SayWhereTheUserIs(); }

void RunExtraction(QWidget* parent, CashBookDb& db, const Catalogue& catalogue) {
  std::unique_ptr<TTyousyutuF> dialog;
  try {
    // Built inside the try because the constructor itself works on the cash book and can throw;
    // the pointer keeps the dialog alive until ShowModal has returned.
    dialog = std::make_unique<TTyousyutuF>(db, catalogue, parent);
  } catch (const std::exception& e) {
    // The cash book could not be brought up to date: nothing is extracted.
    ShowMessage(parent, std::string(kAmountErrorCaption), std::string("抽出できません\n") + e.what());
    return;
  }
  dialog->ShowModal();
}

}  // namespace sf
