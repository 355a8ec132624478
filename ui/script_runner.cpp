/*
 * Plays a parsed script against the program's own widgets from inside Qt's event loop. ParseScript
 * turns the text into commands before anything runs, and Run then shows the main window and lets a
 * single-shot timer call Step once per command. A command that opens a modal window does not
 * return until that window closes, so the timer is armed first and Step carries on inside the
 * nested loop; executing_ records loop levels to tell that case from a command merely processing
 * events. Fail and Finish both end the run through finished_, exitCode_ and loop_.
 * RunScriptedProgram wraps this with the environment, transcript and speech set-up, whose order
 * matters.
 */
#include "ui/script_runner.h"

#include <cctype>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include "speech/speech_service.h"
#include "speech/transcript.h"
#include "ui/announcer.h"
#include "ui/modal_prompt.h"
#include "ui/ui_init.h"

// Qt's own way of letting a key reach the shortcut map first (what a real key
// press does before the key event is delivered); exported by QtGui.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace sf {
namespace {

// Registered with Qt so that the number cannot clash with another custom event type in the
// process; event() relies on this when it casts to ReleaseEvent.
const QEvent::Type kReleaseEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The release of a key sent by the runner: delivered to whatever has the focus
// when it is handled, as a real key-up is.
class ReleaseEvent : public QEvent {
 public:
  explicit ReleaseEvent(NamedKey key) : QEvent(kReleaseEvent), key(std::move(key)) {}
  NamedKey key;
};

// Walks the bytes sequence by sequence: the lead byte gives the number of continuation bytes, each
// of which must look like 10xxxxxx. A stray continuation byte fits no lead pattern and is refused,
// and so are the leads C0 and C1, which could only start overlong forms. An empty string passes.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (c < 0x80) extra = 0;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2) extra = 1;
    else if ((c & 0xF0) == 0xE0) extra = 2;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    // A sequence cut off by the end is refused before its bytes are read: a three-byte lead at
    // index 1 of a 3-byte string gives 1 + 2 >= 3.
    if (extra > 0 && i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Blanks and tabs only; a string of nothing else ends with a == b and gives "".
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for a negative char, which bytes of non-ASCII text
  // can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Keeps a quoted text on one line of the error output. CR is dropped and LF becomes the two
// characters \n, so CR LF also gives a single \n.
std::string Escaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') out += "\\n";
    else out += text[i];
  }
  return out;
}

std::string Quote(const ModalPrompt& p) {
  switch (p.kind) {
    case ModalPrompt::Kind::Message:
      return "the message box \"" + p.caption + "\" \"" + Escaped(p.text) + "\"";
    case ModalPrompt::Kind::File:
      return "the file chooser \"" + p.caption + "\"";
    case ModalPrompt::Kind::Folder:
      return "the folder chooser \"" + p.caption + "\"";
  }
  return "a box";
}

}  // namespace

// Stops at the first bad line. *error is written only then, and *commands may still hold the lines
// read before it, so a caller must not use them after false.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>* commands, std::string* error) {
  commands->clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  size_t start = 0;
  // start == size is still a line (the empty one after a final line break, or an empty script);
  // size + 1 is the end mark. For "a\n" start goes 0, 2, 3: the line "a", an empty line that is
  // skipped, then the end.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNo;
    // Without this a CR LF script would hand the CR to "type", whose text is not trimmed.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (!ValidUtf8(raw)) return fail("the line is not UTF-8 text");
    size_t lead = 0;
    while (lead < raw.size() && (raw[lead] == ' ' || raw[lead] == '\t')) ++lead;
    const std::string_view line = raw.substr(lead);
    if (line.empty() || line[0] == '#') continue;
    // Only a blank ends the command word, so a tab after "key" becomes part of the word and the
    // command is unknown. Just one blank is taken away: "type  a" with two blanks types a blank
    // and then "a".
    const size_t space = line.find(' ');
    const std::string word = Lower(std::string(line.substr(0, space)));
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    ScriptCommand cmd;
    cmd.line = lineNo;
    cmd.source = std::string(raw);
    if (word == "key") {
      cmd.kind = ScriptCommand::Kind::Key;
      cmd.argument = Trim(rest);
      const auto key = ParseKeyName(cmd.argument);
      if (!key) return fail("unknown key name \"" + cmd.argument + "\"");
      cmd.key = *key;
    } else if (word == "type") {
      cmd.kind = ScriptCommand::Kind::Type;
      // Not trimmed, unlike the other arguments, because blanks at either end are part of what is
      // typed.
      cmd.argument = std::string(rest);
      if (cmd.argument.empty()) return fail("type needs the text to type");
    } else if (word == "answer") {
      cmd.kind = ScriptCommand::Kind::Answer;
      // Only the word is checked here; whether the open box accepts it is found out when Step
      // passes it to the prompt.
      cmd.argument = Lower(Trim(rest));
      if (cmd.argument != "yes" && cmd.argument != "no" && cmd.argument != "ok" && cmd.argument != "cancel")
        return fail("answer takes yes, no, ok or cancel, not \"" + cmd.argument + "\"");
    } else if (word == "file") {
      cmd.kind = ScriptCommand::Kind::File;
      cmd.argument = Trim(rest);
      if (cmd.argument.empty()) return fail("file needs a path or cancel");
    } else if (word == "wait") {
      cmd.kind = ScriptCommand::Kind::Wait;
      cmd.argument = Trim(rest);
      // The limit of six characters keeps std::stoi in range (at most 999999), and the digit check
      // comes first so that it never sees text it would throw on.
      bool digits = !cmd.argument.empty() && cmd.argument.size() <= 6;
      for (char c : cmd.argument) digits = digits && std::isdigit(static_cast<unsigned char>(c));
      if (!digits || std::stoi(cmd.argument) > 600000)
        return fail("wait takes milliseconds from 0 to 600000, not \"" + cmd.argument + "\"");
      cmd.waitMs = std::stoi(cmd.argument);
    } else if (word == "shot") {
      cmd.kind = ScriptCommand::Kind::Shot;
      cmd.argument = Trim(rest);
      if (cmd.argument.empty()) return fail("shot needs the path of the picture");
    } else {
      return fail("unknown command \"" + word + "\"");
    }
    commands->push_back(std::move(cmd));
  }
  return true;
}

// --- the runner -------------------------------------------------------------------------

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, MainWindowFactory factory, std::ostream& errors,
                           std::string scriptName, std::string programName)
    : commands_(std::move(commands)),
      factory_(std::move(factory)),
      errors_(errors),
      scriptName_(std::move(scriptName)),
      programName_(std::move(programName)) {
  // Single shot, so that one arming gives one Step: the next command cannot start until the code
  // has armed the timer again. The unwind timer below repeats instead.
  stepTimer_.setSingleShot(true);
  stepTimer_.setInterval(0);
  connect(&stepTimer_, &QTimer::timeout, this, &ScriptRunner::Step);
  unwindTimer_.setInterval(0);
  connect(&unwindTimer_, &QTimer::timeout, this, &ScriptRunner::Unwind);
}

ScriptRunner::~ScriptRunner() = default;

// Repeats because handling an event can post others or queue an announcement, and speaking one can
// cause events in turn; it ends at the first round that finds nothing to do. The limit of 1000
// rounds ends it even if something, such as a repeating zero timer, keeps the loop busy.
void ScriptRunner::Settle() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  for (int round = 0; round < 1000; ++round) {
    QCoreApplication::sendPostedEvents();
    bool busy = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
    if (PendingAnnouncement::AnyPending()) {
      PendingAnnouncement::FlushAll();
      busy = true;
    }
    if (!busy) break;
  }
  // At a person's pace: what was said has left the program before the next key
  // (a server that is away is not waited for).
  WaitSpeechSent(std::chrono::seconds(2));
}

// A hidden main window counts as closed, as does a deleted one, for which the QPointer is null.
bool ScriptRunner::MainAlive() const { return main_ && main_->isVisible(); }

// Quitting on the last closed window is switched off during the run, so that closing the main
// window does not end the application's loops before Finish has set the result; the former setting
// is put back at the end.
int ScriptRunner::Run() {
  const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QEventLoop loop;
  loop_ = &loop;
  // Armed before the window exists, so a box it shows at once can be answered.
  stepTimer_.start();
  main_ = factory_ ? factory_() : nullptr;
  if (!main_) {
    Fail(0, "there is no main window to drive");
  } else {
    main_->show();
    main_->activateWindow();
  }
  // The run may be over already: the factory gave no window, or a box it opened ran its own loop
  // in which a Step failed. An exit() asked of a loop that is not yet running is forgotten, so
  // exec() would then not return.
  if (!finished_) loop.exec();
  loop_ = nullptr;
  stepTimer_.stop();
  unwindTimer_.stop();
  // The window made by the factory belongs to the runner from here on. The check covers one that
  // has deleted itself on closing.
  if (main_) {
    main_->hide();
    delete main_.data();
  }
  QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
  return exitCode_;
}

// The first failure wins; later calls change nothing. finished_ is set before Unwind because
// closing windows lets suspended commands return, and they must not arm another Step. The loop's
// exit takes effect only once the nested loops have returned, hence the repeating timer.
void ScriptRunner::Fail(int line, const std::string& reason) {
  if (finished_) return;
  finished_ = true;
  exitCode_ = 2;
  errors_ << programName_ << ": " << scriptName_ << " line " << line << ": " << reason << std::endl;
  stepTimer_.stop();
  Unwind();
  unwindTimer_.start();
  if (loop_) loop_->exit(2);
}

// Closes every modal window without asking, so that their loops return and the
// run can end; keeps doing so while the unwinding code opens new ones.
void ScriptRunner::Unwind() {
  // Bounded so that a window that will not go cannot hold the program here; the timer brings it
  // back for another try.
  for (int round = 0; round < 64; ++round) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      // Looks for modal windows that are visible but not the active one. The main window is left
      // out, since Run hides and deletes it itself.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal() && w != main_) modal = w;
    }
    if (!modal) return;
    modal->hide();
  }
}

// An open popup comes first, then the active modal window, then the focus. With a modal window
// open, a focus left in another window is passed over for the control the modal window itself
// remembers. Null means that nothing can take a key.
QWidget* ScriptRunner::KeyTarget() const {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  QWidget* focus = QApplication::focusWidget();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (focus && focus->window() == modal) return focus;
    return modal->focusWidget() ? modal->focusWidget() : modal;
  }
  if (focus) return focus;
  QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : main_.data();
  if (!window) return nullptr;
  return window->focusWidget() ? window->focusWidget() : window;
}

void ScriptRunner::SendKey(const NamedKey& key) {
  QWidget* target = KeyTarget();
  if (!target) return;
  // Keys reach the active window (its shortcuts work only there); a window
  // left inactive when a modal box closed is activated, as a click would.
  if (!QApplication::activePopupWidget() && target->window() != QApplication::activeWindow()) {
    target->window()->activateWindow();
    // Activation may arrive as an event, so it is waited for, in at most 20 rounds of up to 5 ms.
    // The target is then looked up again because those events can move the focus or delete the
    // widget.
    for (int i = 0; i < 20 && target->window() != QApplication::activeWindow(); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    target = KeyTarget();
    if (!target) return;
  }
  // The release is posted first: if the press opens a modal window, the
  // release reaches that window's focused control, as a real key-up would.
  QCoreApplication::postEvent(this, new ReleaseEvent(key));
  // The shortcut's command may delete the target, and the press must then not be sent.
  QPointer<QWidget> guard(target);
  // True means that a shortcut used the key; as on the keyboard, the control then gets no press.
  const bool shortcut =
      qt_sendShortcutOverrideEvent(target, timestamp_++, key.key, key.modifiers, key.text, false, 1);
  if (!shortcut && guard) {
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QCoreApplication::sendEvent(target, &press);
  }
  // Delivers the release now if no nested loop has done so; if one has, the queue holds none and
  // this does nothing.
  QCoreApplication::sendPostedEvents(this, kReleaseEvent);
}

bool ScriptRunner::event(QEvent* event) {
  if (event->type() != kReleaseEvent) return QObject::event(event);
  // The target is looked up now, not when the key was pressed, so the release can go to a
  // different control from the press.
  const NamedKey& key = static_cast<ReleaseEvent*>(event)->key;
  if (QWidget* target = KeyTarget()) {
    // A modifier key's own release no longer carries its modifier.
    Qt::KeyboardModifiers mods = key.modifiers;
    if (key.key == Qt::Key_Shift) mods &= ~Qt::ShiftModifier;
    if (key.key == Qt::Key_Control) mods &= ~Qt::ControlModifier;
    if (key.key == Qt::Key_Alt) mods &= ~Qt::AltModifier;
    QKeyEvent release(QEvent::KeyRelease, key.key, mods, key.text);
    QCoreApplication::sendEvent(target, &release);
  }
  return true;
}

// Splits the text into key presses and committed runs, keeping their order: "a漢字b" is the key A,
// one commit of 漢字, then the key B. Typing stops when nothing is left to receive it.
void ScriptRunner::TypeText(const std::string& text) {
  const QString all = QString::fromStdString(text);
  QString run;  // characters an input method commits together, as after a conversion
  auto commit = [&] {
    if (run.isEmpty()) return true;
    QWidget* target = KeyTarget();
    if (!target) return false;
    QInputMethodEvent event;
    event.setCommitString(run);
    run.clear();
    QCoreApplication::sendEvent(target, &event);
    return true;
  };
  for (qsizetype i = 0; i < all.size(); ++i) {
    QString ch(all[i]);
    // Keeps a surrogate pair together, so that a character outside the 16-bit range is not torn
    // apart.
    if (all[i].isHighSurrogate() && i + 1 < all.size()) ch += all[++i];
    const char16_t u = ch[0].unicode();
    if (ch.size() == 1 && u >= 0x20 && u < 0x7F) {
      // What was gathered so far must arrive before this key, or the characters would change
      // places.
      if (!commit()) return;
      NamedKey key;
      key.text = ch;
      // Qt has one key code for both cases, so the text and Shift make the difference: 'c' is
      // Key_A + 2 without Shift, 'C' the same code with it.
      if (u >= 'a' && u <= 'z') key.key = Qt::Key_A + (u - 'a');
      else if (u >= 'A' && u <= 'Z') {
        key.key = Qt::Key_A + (u - 'A');
        key.modifiers = Qt::ShiftModifier;
      } else {
        key.key = u;  // Qt's key codes of printable ASCII are the characters
      }
      SendKey(key);
    } else {
      run += ch;
    }
  }
  // A run at the end of the text has no key after it to send it off.
  commit();
}

void ScriptRunner::Step() {
  if (finished_) return;
  // Re-entered while a command still runs in this same loop (it processes
  // events itself): wait until it has returned or opened a window.
  if (!executing_.empty() && QThread::currentThread()->loopLevel() <= executing_.back()) {
    stepTimer_.start(1);
    return;
  }
  stepTimer_.setInterval(0);
  Settle();
  if (finished_) return;
  if (next_ >= commands_.size()) {
    Finish();
    return;
  }
  // Moves on before the command runs, so that a Step nested inside it takes the following line
  // rather than this one again.
  const ScriptCommand cmd = commands_[next_++];
  lastLine_ = cmd.line;
  ModalPrompt* prompt = OpenPrompt();
  const bool isAnswer = cmd.kind == ScriptCommand::Kind::Answer;
  const bool isFile = cmd.kind == ScriptCommand::Kind::File;
  // A picture may be taken with a box open; otherwise a message box takes only an answer line, and
  // a chooser only a file line.
  if (prompt && cmd.kind != ScriptCommand::Kind::Shot) {
    const bool message = prompt->kind == ModalPrompt::Kind::Message;
    if ((message && !isAnswer) || (!message && !isFile))
      return Fail(cmd.line, Quote(*prompt) + " is open, but the line is \"" + cmd.source + "\"");
  } else if (isAnswer) {
    return Fail(cmd.line, "no message box is open to answer \"" + cmd.argument + "\"");
  } else if (isFile) {
    return Fail(cmd.line, "no file or folder chooser is open for \"" + cmd.argument + "\"");
  }
  // An open prompt keeps the script going even without a visible main window, as with a box shown
  // before that window appears.
  if (!MainAlive() && !prompt) return Fail(cmd.line, "the main window has closed; nothing receives \"" + cmd.source + "\"");

  switch (cmd.kind) {
    case ScriptCommand::Kind::Key:
    case ScriptCommand::Kind::Type: {
      // Armed first: a key that opens a modal window carries the script on
      // inside that window's loop.
      stepTimer_.start(0);
      executing_.push_back(QThread::currentThread()->loopLevel());
      if (cmd.kind == ScriptCommand::Kind::Key) SendKey(cmd.key);
      else TypeText(cmd.argument);
      // Nested Steps have removed their own entries by now, so the last one is this command's.
      executing_.pop_back();
      break;
    }
    case ScriptCommand::Kind::Answer:
    case ScriptCommand::Kind::File: {
      std::string reason;
      if (!prompt->answer(cmd.argument, &reason)) return Fail(cmd.line, Quote(*prompt) + ": " + reason);
      // Set only after the prompt has accepted the argument; a refused one ends the run with the
      // prompt's reason.
      prompt->answered = true;
      stepTimer_.start(0);
      break;
    }
    case ScriptCommand::Kind::Shot:
      SaveShot(cmd);
      if (!finished_) stepTimer_.start(0);
      break;
    case ScriptCommand::Kind::Wait: {
      // Unlike a key, the step timer is armed only after this loop has ended, so the next line
      // cannot run during the wait.
      QEventLoop wait;
      QTimer::singleShot(cmd.waitMs, &wait, &QEventLoop::quit);
      wait.exec();
      if (!finished_) stepTimer_.start(0);
      break;
    }
  }
}

// A modal window is preferred to a popup here, the reverse of KeyTarget: with a menu open over a
// dialog, the picture shows the dialog.
void ScriptRunner::SaveShot(const ScriptCommand& cmd) {
  QWidget* top = QApplication::activeModalWidget();
  if (!top) top = QApplication::activePopupWidget();
  if (!top) top = main_;
  if (!top) return Fail(cmd.line, "no window to take a picture of");
  if (!top->grab().save(QString::fromStdString(cmd.argument), "PNG"))
    return Fail(cmd.line, "the picture could not be saved at \"" + cmd.argument + "\"");
}

// Called again by Step until the main window is gone, with one window asked to close each time. A
// box opened by such a close is met by the next call, and as no lines are left to answer it, the
// run fails.
void ScriptRunner::Finish() {
  if (ModalPrompt* prompt = OpenPrompt())
    return Fail(lastLine_, "the script has ended, but " + Quote(*prompt) + " is still open");
  if (!MainAlive()) {
    finished_ = true;
    exitCode_ = 0;
    if (loop_) loop_->exit(0);
    return;
  }
  // Eight close requests are made; the ninth call gives up, so a window that refuses to close
  // cannot keep the run going.
  if (++closeAttempts_ > 8) return Fail(lastLine_, "the main window does not close");
  QWidget* top = QApplication::activeModalWidget();
  // The main window may itself be the active modal one.
  QWidget* target = top && top != main_ ? top : main_.data();
  stepTimer_.start(0);  // back here after the close, also from inside a box it asks
  executing_.push_back(QThread::currentThread()->loopLevel());
  target->close();
  executing_.pop_back();
}

// --- the scripted program -------------------------------------------------------------------

bool IsScriptedRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--script") return true;
  return false;
}

int RunScriptedProgram(int argc, char** argv, const MainWindowFactory& factory) {
  // Messages name the program that was started (saifuna2, tobiraki2).
  std::string program = argc > 0 && argv[0] ? argv[0] : "saifuna2";
  if (const size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
  const std::string usage = "usage: " + program + " --script FILE --transcript FILE";
  std::string script, transcriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // An option without a value fails the check on i + 1 and ends in the usage text, as does an
    // unknown argument. If an option is repeated, the last value counts.
    if (a == "--script" && i + 1 < argc) script = argv[++i];
    else if (a == "--transcript" && i + 1 < argc) transcriptPath = argv[++i];
    else {
      std::cerr << usage << std::endl;
      return 2;
    }
  }
  if (script.empty() || transcriptPath.empty()) {
    std::cerr << usage << std::endl;
    return 2;
  }
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << program << ": " << script << ": the script cannot be read" << std::endl;
    return 2;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::vector<ScriptCommand> commands;
  std::string error;
  // Done before the QApplication exists, so a script with a bad line ends without any window or
  // transcript. The message has the same shape as those of Fail, since the error begins with "line
  // N".
  if (!ParseScript(buffer.str(), &commands, &error)) {
    std::cerr << program << ": " << script << " " << error << std::endl;
    return 2;
  }

  const QByteArray platform = qgetenv("SAIFUNA2_SCRIPT_PLATFORM");
  // Must come before the QApplication, which picks its platform when constructed. A
  // QT_QPA_PLATFORM already set is overwritten, whereas a speech backend already named is kept.
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
  if (qgetenv("SAIFUNA2_SPEECH").isEmpty()) qputenv("SAIFUNA2_SPEECH", "log");
  QApplication app(argc, argv);
  InitUi();
  try {
    transcript::Open(transcriptPath);
  } catch (const std::exception& e) {
    std::cerr << program << ": " << transcriptPath << ": " << e.what() << std::endl;
    return 1;
  }
  InitSpeech();
  int code = 0;
  {
    // The inner block destroys the runner, with its timers, while speech and the transcript are
    // still open.
    ScriptRunner runner(std::move(commands), factory, std::cerr, script, program);
    code = runner.Run();
  }
  // What was said last still reaches a speech server that answers.
  WaitSpeechSent(std::chrono::seconds(3));
  ShutdownSpeech();
  transcript::Close();
  return code;
}

}  // namespace sf
