#pragma once
// Scripted runs: the program driven by a script of keys, typed text and answers,
// writing a transcript of everything it says and shows. Used by the project's
// end-to-end tests and by any acceptance test.
//
// Command line
//   saifuna2 --script FILE --transcript FILE   (the setup program tobiraki2 alike;
//   its messages then begin "tobiraki2:")
// Runs with the offscreen platform (no screen needed; SAIFUNA2_SCRIPT_PLATFORM
// names another, e.g. xcb under Xvfb for screenshots), the speech backend "log"
// unless SAIFUNA2_SPEECH names another, the data root SAIFUNA2_HOME and the date
// SAIFUNA2_TODAY when they are set. Exit status: 0 when the whole script was
// played and the main window closed; 2 when the script could not be read or
// carried out (one line on standard error: "saifuna2: FILE line N: reason");
// 1 when the transcript could not be created.
//
// Script format
//   UTF-8 text (a byte-order mark is allowed), one command per line, CR LF or
//   LF. Blank lines are skipped; a line whose first non-blank character is "#"
//   is a comment. Leading blanks are ignored; the command word is separated from
//   its argument by one blank. Commands:
//     key NAME      one key press and release. NAME is a key with optional
//                   modifiers "Ctrl+", "Shift+", "Alt+" (any order, any letter
//                   case): F1..F12, PageUp, PageDown, Home, End, Up, Down, Left,
//                   Right, Enter, Esc, Space, Tab, Backspace, Delete, Insert, A..Z,
//                   0..9, or a modifier alone (Ctrl, Shift, Alt; "key Alt" enters
//                   the menu bar). Examples: key F2, key Ctrl+PageDown,
//                   key Shift+Right, key Ctrl+Shift+Home, key Alt+PageUp.
//                   The key goes to the open menu if one is open, else to the
//                   focused control of the active modal window, else to the
//                   focused control of the main window. A key bound as a menu
//                   shortcut runs its command, as on the keyboard.
//     type TEXT     types TEXT (everything after "type ", trailing blanks
//                   included) into the focused control: printable ASCII as key
//                   presses, one at a time; each run of other characters as one
//                   text committed by an input method (as after a conversion),
//                   which the field speaks once.
//     answer WORD   answers the message box that is open now: yes, no, ok or
//                   cancel (also a box that opened at start-up, before the first
//                   line). The box must have that button.
//     file PATH     answers the file or folder chooser that is open now with
//                   PATH (relative paths are taken from the data root), or
//     file cancel   cancels it.
//     wait MS       lets MS milliseconds (0..600000) pass with all timers running.
//     shot PATH     saves a picture (PNG) of the window on top (an open message
//                   box, chooser or dialog, else the main window) at PATH
//                   (relative paths from the current folder); allowed while a
//                   box is open, it writes nothing into the transcript. For the
//                   README's screenshots (scripts/screenshots.sh).
//   After every command the runner lets the program settle: every event is
//   processed and every pending announcement is spoken at once (as if its 50 ms
//   had passed), and handed to the speech server (speechd) before the next line,
//   as at a person's pace (a server that is away is not waited for). A message
//   box or chooser that is open when the next line is not its answer / file
//   ends the run with an error quoting the box; an answer or
//   file line with nothing open ends it too, as does any line after the main
//   window has closed. An unknown command or key name, a malformed number and a
//   line that is not UTF-8 stop the run before anything runs. Every error names
//   the line number. After the last line the runner closes the
//   topmost window as a user would, until the main window has closed (a question
//   that closing asks must therefore be answered by the script's last lines or
//   the run fails), and the program ends.
//
// Transcript format
//   UTF-8, one event per line, KIND<TAB>PAYLOAD, in the order they happened.
//   Payloads are written exactly as handed over (trailing blanks kept); a line
//   break inside a payload (CR LF or LF) is written as the two characters \n.
//     speak<TAB>text       Speak: both readers
//     reader<TAB>text      SpeakReader: the second reader (also caret speech)
//     char<TAB>c           the second reader's one-character mode at the caret
//     stop<TAB>            StopSpeech
//     reset<TAB>           ResetSpeech
//     sound<TAB>cue        a sound cue before the words that follow: edge,
//                          refusal, negative (only while Haset.ini 効果音=する)
//     msg<TAB>caption<TAB>text<TAB>answer     a message box when it closed;
//                          answer yes, no, ok, cancel (none: ended unanswered)
//     file<TAB>caption<TAB>answer             a file or folder chooser when it
//                          closed; answer the path (as the script gave it) or cancel
//     open<TAB>form        a window was first shown (form name, e.g. MainFormF)
//     caption<TAB>text     a window's caption, at its opening and on each change
//     close<TAB>form       a window has closed
//   Speech lines come from the speech service's log backend (speech_service.h)
//   and exist only while the second reader counts as active for reader/char/stop
//   (SAIFUNA2_SPEECH_READER, default 1).

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "ui/keys.h"

class QEventLoop;
class QWidget;

namespace sf {

struct ScriptCommand {
  enum class Kind { Key, Type, Answer, File, Wait, Shot };
  Kind kind = Kind::Key;
  int line = 0;
  std::string source;    // the line as written
  std::string argument;  // after the command word
  NamedKey key;          // Key
  int waitMs = 0;        // Wait
};

// False with "line N: reason" in *error when a line cannot be read.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>* commands, std::string* error);

using MainWindowFactory = std::function<QWidget*()>;

class ScriptRunner : public QObject {
  Q_OBJECT

 public:
  // errors: where the reason of a failed run goes; "program: scriptName" prefixes it.
  ScriptRunner(std::vector<ScriptCommand> commands, MainWindowFactory factory, std::ostream& errors,
               std::string scriptName = "script", std::string programName = "saifuna2");
  ~ScriptRunner() override;

  // Needs a QApplication. Creates and shows the main window, plays the commands,
  // closes the main window and deletes it. 0 when played, 2 when failed.
  int Run();

  // Every event processed and every pending announcement spoken.
  static void Settle();

 protected:
  bool event(QEvent* event) override;

 private:
  void Step();
  void Finish();
  void Fail(int line, const std::string& reason);
  void Unwind();
  bool MainAlive() const;
  QWidget* KeyTarget() const;
  void SendKey(const NamedKey& key);
  void TypeText(const std::string& text);
  void SaveShot(const ScriptCommand& cmd);

  std::vector<ScriptCommand> commands_;
  MainWindowFactory factory_;
  std::ostream& errors_;
  std::string scriptName_;
  std::string programName_;
  size_t next_ = 0;
  int lastLine_ = 0;
  QPointer<QWidget> main_;
  QEventLoop* loop_ = nullptr;
  QTimer stepTimer_;
  QTimer unwindTimer_;
  std::vector<int> executing_;  // event-loop levels of the commands still running
  bool finished_ = false;
  int exitCode_ = 0;
  int closeAttempts_ = 0;
  unsigned long timestamp_ = 1;
};

// The scripted program: true when the command line asks for a scripted run.
bool IsScriptedRun(int argc, char** argv);
// Sets the offscreen platform and the log speech backend, creates the
// QApplication, opens the transcript, runs the script. The exit status above.
int RunScriptedProgram(int argc, char** argv, const MainWindowFactory& factory);

}  // namespace sf
