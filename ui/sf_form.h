#pragma once
// The base of every window of the program (the form of the original platform).
//
// What a window gets from it:
// - the key hook: WMKEYDOWN / WMKEYUP see every key pressed in the window's own
//   controls before the control acts on it (not the keys of another window, the
//   menu bar, a menu or a message box); returning true marks the key handled and the control
//   never sees it. Enter from the keypad arrives as Qt::Key_Return. A key bound
//   as the shortcut of a menu command runs that command instead and is not seen.
// - menu commands by Tag: AddMenu / AddCommand build the menus, every item carries
//   an int Tag, and choosing an item (or its shortcut) calls MenuClick(handler,
//   tag, item) once, handler being the object name of the item's menu unless the
//   item names another. Menus are voiced while the user moves through them
//   (control_voicing.h).
// - the pending announcement with its 50 ms Timer1 (announcer.h); a closing window
//   drops its unspoken announcement.
// - the colour scheme and zoom level of the display settings (display.h): the
//   grids, the menus, and the borders of the controls (thick and inverted on the
//   focused one).
// - its place in form.ini under the form name (window_place.h), restored at the
//   first show and stored when it closes.
// - modal opening (ShowModal) and FormCloseQuery, which may keep it open; the
//   process-wide dialog request / result texts and hand-overs are in
//   dialog_records.h, message boxes in message_box.h, choosers in file_chooser.h.
// - transcript lines: open<TAB>form name when it is shown (each opening),
//   caption<TAB>caption then and whenever the caption changes while it is open,
//   close<TAB>form name when it has closed.
// - focus voicing of standard controls: a button or check box announces its entry
//   word, an SfEdit / SfMemo with a label, and a combo box with an accessible
//   name, announce theirs (speech/words.h) when the focus moves to them by key or
//   program; SetAutoFocusVoicing(false) leaves it all to the window.
// - an accessible name on every control that has a caption or a label.

#include <string>
#include <string_view>

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QPointer>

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
  PendingAnnouncement& Pending() { return *pending_; }

  // --- menus -------------------------------------------------------------------
  QMenuBar* MenuBar();  // created on first use, placed above the window's layout
  // A menu in the menu bar, or a submenu of parent. Its object name is the
  // handler name of the commands added to it.
  QMenu* AddMenu(const QString& name, const QString& caption, QMenu* parent = nullptr);
  QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption, int tag,
                      const QKeySequence& shortcut = QKeySequence());
  QAction* Command(const QString& name) const;  // an item or a menu's own item
  QMenu* Menu(const QString& name) const;
  static int Tag(const QAction* item);
  static void SetTag(QAction* item, int tag);
  static void SetHandler(QAction* item, const QString& handler);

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

 protected:
  // key: Qt::Key. True: handled, the control does not receive the key.
  virtual bool WMKEYDOWN(int key, Qt::KeyboardModifiers modifiers);
  virtual bool WMKEYUP(int key, Qt::KeyboardModifiers modifiers);
  virtual void MenuClick(const QString& handler, int tag, QAction* item);
  // Right after the window was shown, once per opening (the opening announcement).
  virtual void FormActivate() {}
  // Asked before the window closes by any way; false keeps it open.
  virtual bool FormCloseQuery() { return true; }
  // After the window has closed.
  virtual void FormClose() {}

  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Hook(QWidget* widget);
  void Discover(QWidget* widget);
  void VoiceFocus(QWidget* widget);
  void VoiceMenuItem(QAction* item);
  void Dispatch(QAction* item);
  void PlaceMenuBar();
  void ApplyControlLook();
  void ReportCaption();

  PendingAnnouncement* pending_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QHash<QString, QPointer<QAction>> commands_;
  QHash<QString, QPointer<QMenu>> menus_;
  int scheme_ = 0;
  int zoom_ = 0;
  bool shown_ = false;
  bool closing_ = false;
  bool remembersPlace_ = true;
  bool reportsToTranscript_ = true;
  bool autoFocusVoicing_ = true;
  QString reportedCaption_;
  // The key event last given to the hook, so that its propagation to the parent
  // controls is not taken for a second key.
  const QEvent* lastKeyEvent_ = nullptr;
  QPointer<QObject> lastKeyReceiver_;
  int lastKey_ = 0;
  int lastKeyType_ = 0;
};

}  // namespace sf
