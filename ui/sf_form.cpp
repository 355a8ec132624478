#include "ui/sf_form.h"

#include <optional>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "speech/transcript.h"
#include "storage/settings.h"
#include "speech/words.h"
#include "ui/announcer.h"
#include "ui/control_voicing.h"
#include "ui/display.h"
#include "ui/sf_edit.h"
#include "ui/sf_grid.h"
#include "ui/window_place.h"

namespace sf {
namespace {

constexpr const char* kTagProperty = "sfTag";
constexpr const char* kDiscoveredProperty = "sfDiscovered";

SfForm::HelpOpener& TheHelpOpener() {
  static SfForm::HelpOpener opener;
  return opener;
}

// The label that names a control on the screen: the label whose buddy it is,
// else a label standing just before it in its layout that names no other
// control. nullptr when there is none.
QLabel* LabelOnScreen(QWidget* control) {
  for (QLabel* label : control->window()->findChildren<QLabel*>())
    if (label->buddy() == control) return label;
  const QWidget* parent = control->parentWidget();
  const QLayout* layout = parent ? parent->layout() : nullptr;
  if (!layout) return nullptr;
  const int at = layout->indexOf(control);
  if (at <= 0) return nullptr;
  const QLayoutItem* before = layout->itemAt(at - 1);
  auto* label = before ? qobject_cast<QLabel*>(before->widget()) : nullptr;
  return label && !label->buddy() ? label : nullptr;
}

bool IsAncestor(const QObject* ancestor, const QObject* of) {
  for (const QObject* o = of ? of->parent() : nullptr; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

SfForm::SfForm(const QString& formName, QWidget* parent) : QDialog(parent) {
  setObjectName(formName);
  pending_ = new PendingAnnouncement(this);
  installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Moves between the window's own controls only: the focus arriving with the
    // window, or back from a message box, is the opening's or the caller's to say.
    if (old && old->window() == this && now && now->window() == this && isVisible()) FocusMovedTo(now);
  });
}

SfForm::~SfForm() = default;

std::string SfForm::FormName() const { return objectName().toStdString(); }

void SfForm::Announce(std::string text) { pending_->Announce(std::move(text)); }
void SfForm::Announce(std::string text, std::vector<SoundCue> cues) {
  pending_->Announce(std::move(text), SpeechPriority::Text, std::move(cues));
}

SfForm* SfForm::FormOf(const QObject* object) {
  for (const QObject* o = object; o; o = o->parent()) {
    if (auto* form = qobject_cast<SfForm*>(const_cast<QObject*>(o))) return form;
  }
  return nullptr;
}

// --- menus ---------------------------------------------------------------------

QMenuBar* SfForm::MenuBar() {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu"));
    menuBar_->setAccessibleName(QStringLiteral("メニューバー"));
    connect(menuBar_, &QMenuBar::hovered, this, &SfForm::VoiceMenuItem);
    PlaceMenuBar();
  }
  return menuBar_;
}

void SfForm::PlaceMenuBar() {
  if (menuBar_ && layout() && layout()->menuBar() != menuBar_) layout()->setMenuBar(menuBar_);
}

QMenu* SfForm::AddMenu(const QString& name, const QString& caption, QMenu* parent) {
  QMenu* menu = parent ? parent->addMenu(caption) : MenuBar()->addMenu(caption);
  menu->setObjectName(name);
  menu->setAccessibleName(CleanCaption(caption));
  if (scheme_ || zoom_) menu->setFont(ZoomFont(zoom_ ? zoom_ : SharedSettings().zoom));
  QAction* own = menu->menuAction();
  own->setObjectName(name);
  connect(own, &QAction::hovered, this, [this, own] { VoiceMenuItem(own); });
  menus_.insert(name, menu);
  commands_.insert(name, own);
  return menu;
}

QAction* SfForm::AddItem(QMenu* menu, const QString& name, const QString& caption, int tag,
                         const QKeySequence& shortcut) {
  auto* item = new QAction(caption, menu);
  item->setObjectName(name);
  SetTag(item, tag);
  if (!shortcut.isEmpty()) {
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
  }
  menu->addAction(item);
  // The shortcut must work while the menu is closed: the window holds it too.
  if (!shortcut.isEmpty()) addAction(item);
  connect(item, &QAction::hovered, this, [this, item] { VoiceMenuItem(item); });
  commands_.insert(name, item);
  return item;
}

QAction* SfForm::AddCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                            CommandHandler handler, const QKeySequence& shortcut) {
  QAction* item = AddItem(menu, name, caption, tag, shortcut);
  connect(item, &QAction::triggered, this, [this, item, handler = std::move(handler)] {
    // The item's own name, not yet said when an access key chose it, would
    // otherwise come after the window the command opens. Anything else waiting
    // (the last key's words before a shortcut) is still said.
    if (pending_->IsPending() && !menuItemSaid_.empty() && pending_->Text() == menuItemSaid_) pending_->Cancel();
    RunCommand(handler, Tag(item), item);
  });
  return item;
}

QAction* SfForm::AddInfoItem(QMenu* menu, const QString& name, const QString& caption, int tag) {
  return AddItem(menu, name, caption, tag, QKeySequence());
}

QAction* SfForm::Command(const QString& name) const { return commands_.value(name).data(); }
QMenu* SfForm::Menu(const QString& name) const { return menus_.value(name).data(); }

void SfForm::BindKey(int key, QAction* command) { boundKeys_.insert(key, command); }

bool SfForm::BoundKeyDown(int key) {
  QAction* command = boundKeys_.value(key).data();
  if (!command) return false;
  if (command->isEnabled()) command->trigger();
  return true;
}

int SfForm::Tag(const QAction* item) { return item ? item->property(kTagProperty).toInt() : 0; }
void SfForm::SetTag(QAction* item, int tag) { item->setProperty(kTagProperty, tag); }

void SfForm::RunCommand(const CommandHandler& handler, int tag, QAction*) { handler(tag); }

void SfForm::SayFocusWords(QWidget* control) {
  const std::string text = FocusWords(control);
  if (!text.empty()) Announce(text);
}

void SfForm::VoiceMenuItem(QAction* item) {
  if (!item || !ControlVoicing()) return;
  const std::string text = MenuItemSpeech(item, menuBar_ && menuBar_->actions().contains(item));
  menuItemSaid_ = text;
  if (!text.empty()) Announce(text);
}

// --- display ---------------------------------------------------------------------

void SfForm::ApplyColourScheme(int scheme) {
  scheme_ = scheme;
  ApplySchemeColours(this, scheme_);
  ApplyControlLook();
  for (SfGrid* grid : findChildren<SfGrid*>()) grid->ApplyColourScheme(scheme_);
}

void SfForm::ApplyZoom(int level) {
  zoom_ = level >= 1 && level <= 8 ? level : 1;
  ApplyControlLook();
  for (SfGrid* grid : findChildren<SfGrid*>()) grid->ApplyZoom(zoom_);
}

void SfForm::ApplyControlLook() {
  // A window that applies no zoom of its own (a dialog) still follows the shared
  // settings in its borders and menus.
  const int scheme = scheme_ ? scheme_ : SharedSettings().colourScheme;
  const int zoom = zoom_ ? zoom_ : SharedSettings().zoom;
  setStyleSheet(ControlStyleSheet(scheme, zoom));
  // Menus open as windows of their own: the font is set on each, not inherited
  // from the bar, whose font may be smaller.
  const QFont f = ZoomFont(zoom);
  for (const QPointer<QMenu>& menu : menus_)
    if (menu) menu->setFont(f);
  FitMenuBar();
}

void SfForm::FitMenuBar() {
  menuBarFitPending_ = false;
  if (!menuBar_) return;
  const QFont f = MenuBarFont(menuBar_, zoom_ ? zoom_ : SharedSettings().zoom, width());
  if (menuBar_->font() != f) menuBar_->setFont(f);
}

void SfForm::FitMenuBarLater() {
  if (!menuBar_ || menuBarFitPending_) return;
  menuBarFitPending_ = true;
  QPointer<SfForm> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->menuBarFitPending_) self->FitMenuBar();
  });
}

// --- caption, opening, closing ------------------------------------------------------

void SfForm::SetCaption(std::string_view caption) {
  setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

std::string SfForm::Caption() const { return windowTitle().toStdString(); }

int SfForm::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  return exec();
}

void SfForm::ReportCaption() {
  if (!reportsToTranscript_ || !shown_) return;
  const QString caption = windowTitle();
  if (caption == reportedCaption_) return;
  reportedCaption_ = caption;
  transcript::Write("caption", caption.toStdString());
}

void SfForm::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    PlaceMenuBar();
    AddWhereAmIToMenus();
    for (QWidget* w : findChildren<QWidget*>()) Discover(w);
    if (remembersPlace_) RestoreWindowPlace(this, FormName());
    if (reportsToTranscript_) transcript::Write("open", FormName());
    ReportCaption();
    QPointer<SfForm> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->FormActivate();
    });
  }
  QDialog::showEvent(event);
}

void SfForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange) ReportCaption();
  QDialog::changeEvent(event);
}

void SfForm::done(int result) {
  if (closing_) return;
  if (!FormCloseQuery()) return;
  closing_ = true;
  if (remembersPlace_ && isVisible()) SaveWindowPlace(this, FormName());
  pending_->Cancel();
  QDialog::done(result);
  if (reportsToTranscript_ && shown_) transcript::Write("close", FormName());
  closing_ = false;
  shown_ = false;  // shown again later, it reports its opening and caption again
  reportedCaption_.clear();
  FormClose();
}

// --- the key hook and the controls -------------------------------------------------

bool SfForm::WMKEYDOWN(int, Qt::KeyboardModifiers) { return false; }

// --- standard keys -----------------------------------------------------------------

void SfForm::SetHelpOpener(HelpOpener opener) { TheHelpOpener() = std::move(opener); }

void SfForm::HelpKey() {
  if (const HelpOpener& open = TheHelpOpener()) open(this);
  AfterHelp();
}

QWidget* SfForm::EditField() const {
  QWidget* w = focusWidget();
  return qobject_cast<SfEdit*>(w) || qobject_cast<SfMemo*>(w) ? w : nullptr;
}

bool SfForm::ClearSelection() {
  QWidget* field = EditField();
  if (auto* edit = qobject_cast<SfEdit*>(field); edit && edit->hasSelectedText()) {
    edit->deselect();
  } else if (auto* memo = qobject_cast<SfMemo*>(field); memo && memo->textCursor().hasSelection()) {
    QTextCursor cursor = memo->textCursor();
    cursor.clearSelection();
    memo->setTextCursor(cursor);
  } else {
    return false;
  }
  Announce(std::string(kRangeClearWord));
  return true;
}

bool SfForm::EditCommandAvailable(EditCommand command) const {
  QWidget* field = EditField();
  auto* edit = qobject_cast<SfEdit*>(field);
  auto* memo = qobject_cast<SfMemo*>(field);
  if (!edit && !memo) return false;
  bool selection = false, readOnly = false, password = false, undo = false;
  qsizetype selected = 0, length = 0;
  if (edit) {
    selection = edit->hasSelectedText();
    readOnly = edit->isReadOnly();
    password = edit->PasswordMode();
    undo = edit->isUndoAvailable();
    selected = edit->selectedText().size();
    length = edit->text().size();
  } else {
    const QTextCursor cursor = memo->textCursor();
    selection = cursor.hasSelection();
    readOnly = memo->isReadOnly();
    undo = memo->document()->isUndoAvailable();
    selected = cursor.selectionEnd() - cursor.selectionStart();
    length = memo->document()->characterCount() - 1;  // without the closing paragraph mark
  }
  switch (command) {
    case EditCommand::Undo: return undo && !readOnly;
    case EditCommand::Cut: return selection && !readOnly && !password;
    case EditCommand::Copy: return selection && !password;
    case EditCommand::Paste: return !QApplication::clipboard()->text().isEmpty();
    case EditCommand::SelectAll: return selected < length;
  }
  return false;
}

void SfForm::PasteInto(QWidget* field) {
  if (auto* edit = qobject_cast<SfEdit*>(field)) edit->PasteChecked();
  if (auto* memo = qobject_cast<SfMemo*>(field)) memo->paste();  // insertFromMimeData keeps the rules
}

void SfForm::RunEditCommand(EditCommand command) {
  if (!EditCommandAvailable(command)) return;
  QWidget* field = EditField();
  auto* edit = qobject_cast<SfEdit*>(field);
  auto* memo = qobject_cast<SfMemo*>(field);
  // SfEdit and SfMemo share these names but no base class that has them.
  const auto on = [edit, memo](auto act) { edit ? act(*edit) : act(*memo); };
  switch (command) {
    case EditCommand::Undo: on([](auto& f) { f.undo(); }); break;
    case EditCommand::Cut: on([](auto& f) { f.cut(); }); break;
    case EditCommand::Copy: on([](auto& f) { f.copy(); }); break;
    case EditCommand::Paste:
      if (edit ? edit->isReadOnly() : memo->isReadOnly()) return;
      PasteInto(field);
      break;
    case EditCommand::SelectAll: on([](auto& f) { f.selectAll(); }); break;
  }
  // In the order of EditCommand.
  static constexpr std::string_view kWords[] = {kUndoWord, kCutWord, kCopyWord, kPasteWord, kSelectAllWord};
  Announce(std::string(kWords[static_cast<int>(command)]));
  EditCommandDone();
}

QAction* SfForm::AddEditCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                                EditCommand command, const QKeySequence& shortcut) {
  return AddCommand(menu, name, caption, tag, [this, command](int) { RunEditCommand(command); }, shortcut);
}

// --- where am I -------------------------------------------------------------------

bool SfForm::IsWhereAmIKey(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  return key == Qt::Key_W && held == (Qt::ControlModifier | Qt::ShiftModifier);
}

bool SfForm::WhereAmIKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  whereKeysHeld_ = IsWhereAmIKey(key, modifiers);
  if (!whereKeysHeld_) return false;
  SayWhereAmI();
  return true;
}

bool SfForm::WhereAmIKeyUp(int key) {
  // The releases of W, Ctrl and Shift after asking are not keys of the window:
  // a window that reads its line again on a key's release would cut the answer
  // off. The next key pressed ends it.
  return whereKeysHeld_ && (key == Qt::Key_W || key == Qt::Key_Control || key == Qt::Key_Shift);
}

void SfForm::SayWhereAmI() {
  const std::string text = WhereAmIText(WhereAmIParts());
  if (!text.empty()) Announce(text);
}

QAction* SfForm::AddWhereAmICommand(QMenu* menu) {
  return AddCommand(menu, QStringLiteral("WhereAmI"),
                    QString::fromUtf8(kWhereAmICaption.data(), static_cast<qsizetype>(kWhereAmICaption.size())), 0,
                    CommandHandler([this](int) { SayWhereAmI(); }));
}

void SfForm::AddWhereAmIToMenus() {
  // A window that placed the item itself keeps its place; any other window with
  // menus gets it at the end of its first menu, so every item above it keeps
  // the place a user's fingers know.
  if (!menuBar_ || Command(QStringLiteral("WhereAmI"))) return;
  for (QAction* top : menuBar_->actions()) {
    if (QMenu* menu = top->menu()) {
      AddWhereAmICommand(menu);
      return;
    }
  }
}

WhereAmI SfForm::WhereAmIParts() const {
  WhereAmI parts;
  parts.cashBook = SharedSettings().cashBookName;
  parts.window = WhereAmIWindowName(Caption());
  WherePlace(parts);
  return parts;
}

void SfForm::WherePlace(WhereAmI& parts) const {
  QWidget* focused = focusWidget();
  auto* grid = qobject_cast<SfGrid*>(focused);
  auto* list = grid ? nullptr : qobject_cast<QAbstractItemView*>(focused);
  if (!grid && !list) {
    const QList<SfGrid*> grids = findChildren<SfGrid*>();
    if (grids.size() == 1) grid = grids.front();
  }
  if (grid) {
    parts.hasRows = true;
    parts.row = grid->Row();
    parts.rows = grid->RowCount() - 1;
    parts.column = grid->CellText(grid->BaseCell(grid->Col(), grid->Row()).first, 0);
  } else if (list && list->model()) {
    parts.hasRows = true;
    parts.rows = list->model()->rowCount(list->rootIndex());
    parts.row = list->currentIndex().isValid() ? list->currentIndex().row() + 1 : 0;
  }
}

bool SfForm::StandardKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
    std::optional<EditCommand> command;
    const bool edits = standardKeys_ & kEditKeys;
    switch (key) {
      case Qt::Key_Z:
        // Ctrl+Shift+Z stays the field's own redo.
        if ((standardKeys_ & kUndoKey) && !(modifiers & Qt::ShiftModifier)) command = EditCommand::Undo;
        break;
      case Qt::Key_X: if (edits) command = EditCommand::Cut; break;
      case Qt::Key_C: if (edits) command = EditCommand::Copy; break;
      case Qt::Key_V: if (edits) command = EditCommand::Paste; break;
      case Qt::Key_A: if (edits) command = EditCommand::SelectAll; break;
      default: break;
    }
    if (command && EditField()) {
      RunEditCommand(*command);
      return true;
    }
  }
  switch (key) {
    case Qt::Key_Return:
      // Enter on a button presses it, as Space does: what a keyboard user expects.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget());
          button && button->isVisible() && button->isEnabled() && !(modifiers & Qt::AltModifier)) {
        button->click();
        return true;
      }
      return false;
    case Qt::Key_Escape:
      if (!(standardKeys_ & kEscCloses)) return false;
      if ((standardKeys_ & kEscClearsSelection) && ClearSelection()) return true;
      Cancel();
      return true;
    case Qt::Key_F1:
      if (!(standardKeys_ & kHelpKey)) return false;
      HelpKey();
      return true;
    default:
      return false;
  }
}
bool SfForm::WMKEYUP(int, Qt::KeyboardModifiers) { return false; }

void SfForm::Hook(QWidget* widget) {
  widget->installEventFilter(this);
  for (QObject* child : widget->children())
    if (auto* w = qobject_cast<QWidget*>(child)) Hook(w);
}

// Accessible names, buttons that Enter must not press, check-box voicing.
void SfForm::Discover(QWidget* widget) {
  if (widget->window() != this || widget->property(kDiscoveredProperty).toBool()) return;
  widget->setProperty(kDiscoveredProperty, true);
  if (auto* edit = qobject_cast<SfEdit*>(widget)) {
    if (widget->accessibleName().isEmpty() && !edit->Label().isEmpty()) widget->setAccessibleName(edit->Label());
  } else if (auto* memo = qobject_cast<SfMemo*>(widget)) {
    if (widget->accessibleName().isEmpty() && !memo->Label().isEmpty()) widget->setAccessibleName(memo->Label());
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (widget->accessibleName().isEmpty()) widget->setAccessibleName(CleanCaption(button->text()));
    if (auto* push = qobject_cast<QPushButton*>(widget)) push->setAutoDefault(false);
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      QPointer<QCheckBox> guard(check);
      connect(check, &QCheckBox::toggled, this, [this, guard](bool on) {
        // The screen reader says the new state itself when the program leaves controls to it.
        if (guard && guard->hasFocus() && autoFocusVoicing_ && VoicesControls()) Announce(CheckWord(on));
      });
    }
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (widget->accessibleName().isEmpty()) widget->setAccessibleName(CleanCaption(label->text()));
  }
  // A control without a caption or label of its own is named by the label that
  // names it on the screen; a grid is named by the window's caption as it is at
  // the time (grid_accessible.h). Never the object name: a screen reader would
  // read an English identifier.
  if (widget->focusPolicy() == Qt::NoFocus || qobject_cast<SfGrid*>(widget) || qobject_cast<QAbstractButton*>(widget))
    return;
  QLabel* label = LabelOnScreen(widget);
  // The label beside a control becomes its buddy, so that Orca hears it as the
  // control's label (a combo box's name on Linux is its value). Not a label
  // with an access key: that would bind a new key.
  if (label && !label->buddy() && !label->text().contains(QLatin1Char('&'))) label->setBuddy(widget);
  if (!widget->accessibleName().isEmpty()) return;
  if (label && !label->text().isEmpty()) widget->setAccessibleName(CleanCaption(label->text()));
  else if (qobject_cast<QAbstractItemView*>(widget) || qobject_cast<SfMemo*>(widget))
    widget->setAccessibleName(windowTitle());
}

void SfForm::VoiceFocus(QWidget* w) {
  if (auto* edit = qobject_cast<SfEdit*>(w)) {
    if (edit->Label().isEmpty()) return;
    edit->deselect();
    Announce(edit->EntryText());
  } else if (auto* memo = qobject_cast<SfMemo*>(w)) {
    if (memo->Label().isEmpty()) return;
    Announce(memo->EntryText());
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (combo->accessibleName().isEmpty()) return;
    Announce(ListEntryText(combo->accessibleName().toStdString(), combo->currentText().toStdString()));
  } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<SfGrid*>(w)) {
    if (view->accessibleName().isEmpty()) return;
    Announce(ListEntryText(view->accessibleName().toStdString(),
                           view->currentIndex().data().toString().toStdString()));
  } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
    const std::string text = CheckBoxEntryText(CleanCaption(check->text()).toStdString(), check->isChecked());
    if (!text.empty()) Announce(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const std::string text = ButtonEntryText(CleanCaption(button->text()).toStdString());
    if (!text.empty()) Announce(text);
  }
}

bool SfForm::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == this) FitMenuBarLater();
      break;
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
      if (watched == menuBar_) FitMenuBarLater();
      break;
    case QEvent::ChildAdded: {
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (auto* w = qobject_cast<QWidget*>(child)) Hook(w);
      break;
    }
    case QEvent::ChildPolished: {
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (auto* w = qobject_cast<QWidget*>(child); w && shown_) Discover(w);
      break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* w = qobject_cast<QWidget*>(watched);
      // Keys in the menu bar belong to the menus, as in a menu loop.
      if (!w || w->window() != this || qobject_cast<QMenuBar*>(w)) break;
      auto* key = static_cast<QKeyEvent*>(event);
      // The same event handed on to a parent control is not a second key.
      if (event == lastKeyEvent_ && lastKeyType_ == event->type() && lastKey_ == key->key() &&
          IsAncestor(watched, lastKeyReceiver_.data()))
        break;
      lastKeyEvent_ = event;
      lastKeyType_ = event->type();
      lastKey_ = key->key();
      lastKeyReceiver_ = watched;
      int k = key->key() == Qt::Key_Enter ? int(Qt::Key_Return) : key->key();
      const bool handled = event->type() == QEvent::KeyPress
                               ? WhereAmIKeyDown(k, key->modifiers()) || WMKEYDOWN(k, key->modifiers()) ||
                                     BoundKeyDown(k) ||
                                     StandardKeyDown(k, key->modifiers())
                               : WhereAmIKeyUp(k) || WMKEYUP(k, key->modifiers());
      if (handled) {
        event->accept();
        return true;
      }
      break;
    }
    case QEvent::FocusIn: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w == this || w->window() != this || !autoFocusVoicing_) break;
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      VoiceFocus(w);
      break;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace sf
