#pragma once
// The base of every window of the program (the form of the original platform).
//
// What a window gets from it:
// - the key hook: WMKEYDOWN / WMKEYUP see every key pressed in the window's own
//   controls before the control acts on it (not the keys of another window, the
//   menu bar, a menu or a message box); returning true marks the key handled and the control
//   never sees it. Enter from the keypad arrives as Qt::Key_Return. A key bound
//   as the shortcut of a menu command runs that command instead and is not seen.
// - menu commands by Tag: AddMenu / AddCommand build the menus. Every command
//   carries an int Tag and is bound to its handler (a member function of the
//   window or a callable) when it is added, so a misspelt handler does not
//   compile; choosing the item (or its shortcut) runs the handler once with the
//   Tag, through RunCommand. Menus are voiced while the user moves through them
//   (control_voicing.h).
// - the pending announcement with its 50 ms Timer1 (announcer.h); a closing window
//   drops its unspoken announcement.
// - the colour scheme and zoom level of the display settings (display.h): the
//   grids, the menus, and the borders of the controls (thick and inverted on the
//   focused one); the menu bar keeps every menu in view, its font made smaller
//   where the zoom's would not fit the window's width.
// - its place in form.ini under the form name (window_place.h), restored at the
//   first show and stored when it closes.
// - modal opening (ShowModal) and FormCloseQuery, which may keep it open; the
//   process-wide dialog request / result texts and hand-overs are in
//   dialog_records.h, message boxes in message_box.h, choosers in file_chooser.h.
// - the standard keys, which a window does not write again (SetStandardKeys picks
//   them; Esc and F1 by default). A key the window's WMKEYDOWN leaves comes to them:
//   Esc first clears the selection of the text field it works on (EditField),
//   saying kRangeClearWord (speech/words.h), and with nothing selected calls
//   Cancel() (closing by default); F1 opens the help (the process-wide viewer of
//   SetHelpOpener) and then AfterHelp(), where a window says again where the
//   user is. Modifiers held with Esc or F1 do not matter. A window that takes
//   the edit keys (kEditKeys, kUndoKey) gets Ctrl+X, C, V, A (Shift may be held,
//   Alt not) and Ctrl+Z alone as RunEditCommand on EditField(); with no field
//   they go on to the focused control.
// - transcript lines: open<TAB>form name when it is shown (each opening),
//   caption<TAB>caption then and whenever the caption changes while it is open,
//   close<TAB>form name when it has closed.
// - keys bound to menu commands (BindKey): the F-key a caption names runs its
//   command only while the command is enabled, wired once here.
// - focus voicing of standard controls: a button or check box announces its entry
//   word, an SfEdit / SfMemo with a label, and a combo box with an accessible
//   name, announce theirs (speech/words.h) when the focus moves to them by key or
//   program; SetAutoFocusVoicing(false) leaves it all to the window.
// - an accessible name on every control: its caption or label, else the label
//   beside it on the screen (which becomes its buddy unless it has an access
//   key: the label relation is what Orca reads for a combo box), else, for a
//   list or memo, the window's caption; a grid is named by the window's caption
//   as it is at the time. Never the object name.
// - with 標準部品読み上げ=しない, buttons, check boxes and their toggling are
//   not voiced (VoicesControls in speech_service.h): Orca reads them.
// - "where am I": Ctrl+Shift+W in every control of every window (before the
//   window's WMKEYDOWN, so no window or text field can take it) and the menu
//   item 現在位置 (AddWhereAmICommand where the window wants it, else added at
//   the end of its first menu when it is first shown) say
//   WhereAmIText(WhereAmIParts()) (speech/where_am_i.h). It only reads: no
//   cursor moves, no mark, selection or window state changes, nothing is written.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QPointer>

#include "speech/speech_service.h"
#include "speech/where_am_i.h"

class QAction;
class QMenu;
class QMenuBar;

namespace sf {

class PendingAnnouncement;

class SfForm : public QDialog {
  Q_OBJECT

 public:
  // formName: the window's object name, its form.ini section and transcript name.
  explicit SfForm(const QString& formName, QWidget* parent = nullptr);
  ~SfForm() override;

  std::string FormName() const;

  // --- pending announcement -------------------------------------------------
  void Announce(std::string text);
  // With sound cues heard before the text (announcer.h).
  void Announce(std::string text, std::vector<SoundCue> cues);
  PendingAnnouncement& Pending() { return *pending_; }

  // --- menus -------------------------------------------------------------------
  QMenuBar* MenuBar();  // created on first use, placed above the window's layout
  // A menu in the menu bar, or a submenu of parent. Its object name is the
  // handler name of the commands added to it.
  QMenu* AddMenu(const QString& name, const QString& caption, QMenu* parent = nullptr);
  // Runs with the Tag of the chosen item.
  using CommandHandler = std::function<void(int tag)>;
  // name: the item's object name (Command finds it by that); tag: its Tag.
  QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                      CommandHandler handler, const QKeySequence& shortcut = QKeySequence());
  // A member function of the window as the handler, with or without the Tag.
  template <class Window>
  QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                      void (Window::*handler)(int), const QKeySequence& shortcut = QKeySequence()) {
    Window* window = Self<Window>();
    return AddCommand(menu, name, caption, tag, CommandHandler([window, handler](int t) { (window->*handler)(t); }),
                      shortcut);
  }
  template <class Window>
  QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                      void (Window::*handler)(), const QKeySequence& shortcut = QKeySequence()) {
    Window* window = Self<Window>();
    return AddCommand(menu, name, caption, tag, CommandHandler([window, handler](int) { (window->*handler)(); }),
                      shortcut);
  }
  // An item that is only there to be read (its caption says something); choosing
  // it does nothing.
  QAction* AddInfoItem(QMenu* menu, const QString& name, const QString& caption, int tag);
  QAction* Command(const QString& name) const;  // an item or a menu's own item
  // A key that runs command as choosing it would, once the window's WMKEYDOWN has
  // left the key: while the command is disabled nothing runs, and the key is taken
  // either way, so no control sees it. Modifiers held with it do not matter. Unlike
  // a shortcut it adds nothing to the caption (which names the key itself).
  void BindKey(int key, QAction* command);
  QMenu* Menu(const QString& name) const;
  static int Tag(const QAction* item);
  static void SetTag(QAction* item, int tag);

  // --- display settings ----------------------------------------------------------
  void ApplyColourScheme(int scheme);
  void ApplyZoom(int level);  // the grids of the window: font, row heights
  // 0 until the first Apply: a window compares with these to skip a repeat, and
  // the first apply must always reach the widgets.
  int ColourSchemeNumber() const { return scheme_; }
  int ZoomLevel() const { return zoom_; }

  // --- caption and opening --------------------------------------------------------
  void SetCaption(std::string_view caption);
  std::string Caption() const;
  int ShowModal();  // opens modally; the dialog result code when it closed

  void SetRemembersPlace(bool on) { remembersPlace_ = on; }
  void SetReportsToTranscript(bool on) { reportsToTranscript_ = on; }
  void SetAutoFocusVoicing(bool on) { autoFocusVoicing_ = on; }

  // The window an object belongs to (nullptr when none is an SfForm).
  static SfForm* FormOf(const QObject* object);

  // --- standard keys -------------------------------------------------------------
  // Always: Enter on a focused, enabled button presses it (unless WMKEYDOWN took it).
  enum StandardKey {
    kNoStandardKeys = 0,
    kEscCloses = 1,           // Esc calls Cancel()
    kEscClearsSelection = 2,  // ... after clearing a selection first
    kHelpKey = 4,             // F1 calls HelpKey()
    kEditKeys = 8,            // Ctrl+X, C, V, A: cut, copy, paste, select all
    kUndoKey = 16,            // Ctrl+Z: undo
    kDialogKeys = kEscCloses | kEscClearsSelection | kHelpKey,  // the default
  };
  void SetStandardKeys(int keys) { standardKeys_ = keys; }
  // F1's work, also for a window's own help command: the help viewer, then
  // AfterHelp() (also when the viewer could not open).
  void HelpKey();
  // The help viewer every window's F1 opens (tools/HelpPF.h); the program
  // installs it once at start. Without one F1 only calls AfterHelp().
  using HelpOpener = std::function<bool(QWidget* parent)>;
  static void SetHelpOpener(HelpOpener opener);

  // --- where am I ----------------------------------------------------------------
  // Says where the user is, as Ctrl+Shift+W does.
  void SayWhereAmI();
  // The item that does the same, with the key in its caption (kWhereAmICaption).
  QAction* AddWhereAmICommand(QMenu* menu);
  static bool IsWhereAmIKey(int key, Qt::KeyboardModifiers modifiers);

 protected:
  // What SayWhereAmI says. By default: the open cash book, the caption, and the
  // row and column of the focused grid or list, else of the window's only grid
  // (WherePlace). A window that knows more (its item, view, period) adds it.
  virtual WhereAmI WhereAmIParts() const;
  // The grid or list part of WhereAmIParts: the cursor's row among the data rows
  // below the title row, their number and the cursor column's title.
  void WherePlace(WhereAmI& parts) const;

  // key: Qt::Key. True: handled, the control does not receive the key.
  virtual bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers);
  virtual bool WMKEYUP(int key, Qt::KeyboardModifiers modifiers);
  // Every chosen command comes here with its handler: a window that guards its
  // commands (a state to check, failures to catch) overrides this and calls
  // handler(tag) itself.
  virtual void RunCommand(const CommandHandler& handler, int tag, QAction* item);
  // Right after the window was shown, once per opening (the opening announcement).
  virtual void FormActivate() {}
  // Asked before the window closes by any way; false keeps it open.
  virtual bool FormCloseQuery() { return true; }
  // After the window has closed.
  virtual void FormClose() {}
  // Esc with no selection to clear.
  virtual void Cancel() { close(); }
  // Back from the help viewer.
  virtual void AfterHelp() {}
  // The focus moved from one of the window's controls to another (Tab, a click,
  // a control given the focus): by default the control's FocusWords are said.
  virtual void FocusMovedTo(QWidget* now) { SayFocusWords(now); }
  // What a window says when the focus enters one of its controls ("" nothing).
  virtual std::string FocusWords(QWidget*) const { return {}; }
  void SayFocusWords(QWidget* control);
  // The text field (SfEdit or SfMemo) Esc and the edit commands work on: the
  // focused one by default; nullptr when there is none.
  virtual QWidget* EditField() const;
  // Clears the selection of EditField() and says kRangeClearWord; false when
  // nothing was selected.
  bool ClearSelection();

  // --- edit commands on EditField() ------------------------------------------------
  enum class EditCommand { Undo, Cut, Copy, Paste, SelectAll };
  // Whether the command has something to act on: undo and cut need a writable
  // field, cut and copy a selection (never in a password field), paste text on
  // the clipboard, select all something not yet selected. The edit menus are
  // enabled by this.
  bool EditCommandAvailable(EditCommand command) const;
  // Runs an available command (paste only into a writable field), says its word
  // (speech/words.h) and calls EditCommandDone(); otherwise does nothing.
  void RunEditCommand(EditCommand command);
  // A menu item bound to RunEditCommand.
  QAction* AddEditCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                          EditCommand command, const QKeySequence& shortcut = QKeySequence());
  // Pastes the clipboard into the field by the field's own rules; a window whose
  // fields have more rules overrides.
  virtual void PasteInto(QWidget* field);
  // After an edit command ran: the window's edit menu follows.
  virtual void EditCommandDone() {}

  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Hook(QWidget* widget);
  void Discover(QWidget* widget);
  void VoiceFocus(QWidget* widget);
  void VoiceMenuItem(QAction* item);
  template <class Window>
  Window* Self() {
    static_assert(std::is_base_of_v<SfForm, Window>, "a command's handler is a member of its own window");
    return static_cast<Window*>(this);
  }
  QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, int tag,
                   const QKeySequence& shortcut);
  void PlaceMenuBar();
  void ApplyControlLook();
  // The menu bar's font: the zoom's, smaller where the menus would not all fit
  // the window's width (display.h MenuBarFont). Again after a resize or a
  // changed caption, once the events of the moment are done.
  void FitMenuBar();
  void FitMenuBarLater();
  void ReportCaption();
  bool StandardKeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool BoundKeyDown(int key);
  bool WhereAmIKeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool WhereAmIKeyUp(int key);
  void AddWhereAmIToMenus();

  PendingAnnouncement* pending_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QHash<QString, QPointer<QAction>> commands_;
  QHash<QString, QPointer<QMenu>> menus_;
  QHash<int, QPointer<QAction>> boundKeys_;
  int scheme_ = 0;
  int zoom_ = 0;
  bool menuBarFitPending_ = false;
  bool shown_ = false;
  bool closing_ = false;
  bool remembersPlace_ = true;
  bool reportsToTranscript_ = true;
  bool autoFocusVoicing_ = true;
  std::string menuItemSaid_;  // the last menu item's words handed to the announcement
  int standardKeys_ = kDialogKeys;
  QString reportedCaption_;
  // The key event last given to the hook, so that its propagation to the parent
  // controls is not taken for a second key.
  const QEvent* lastKeyEvent_ = nullptr;
  QPointer<QObject> lastKeyReceiver_;
  int lastKey_ = 0;
  int lastKeyType_ = 0;
  bool whereKeysHeld_ = false;  // since "where am I" was asked, until the next key
};

}  // namespace sf
