/*
 * Brings up Qt, the window kit and logged speech for a test program, then helps its tests type
 * keys and read back what was said. RunKitTests fills the two paths that the transcript helpers
 * share, so it has to run first. TakeSpoken settles pending announcements, takes the transcript's
 * lines and keeps the "speak" payloads.
 */
#include "testsupport/window_harness.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "speech/speech_service.h"
#include "speech/transcript.h"
#include "testsupport/temp_folder.h"
#include "ui/announcer.h"
#include "ui/control_voicing.h"
#include "ui/ui_init.h"

namespace fs = std::filesystem;

namespace sf::test {

namespace {

fs::path gHome;
fs::path gTranscript;

}  // namespace

int RunKitTests(int argc, char** argv, const std::function<QObject*()>& makeTests,
                const std::function<void()>& prepare) {
  // Declared before the application, so the folder is deleted after it; the path kept in gHome
  // names a real folder only during this call.
  QTemporaryDir home;
  // Set before QApplication is built, which picks its platform plugin then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LANG", "C.UTF-8");
  qputenv("SAIFUNA2_HOME", home.path().toUtf8());
  qputenv("SAIFUNA2_TODAY", "20110428");
  qputenv("SAIFUNA2_SPEECH", "log");
  qputenv("SAIFUNA2_SPEECH_READER", "1");
  gHome = fs::path(home.path().toStdString());
  gTranscript = gHome / "transcript.txt";
  QApplication app(argc, argv);
  OverrideControlVoicing(true);
  InitUi();
  if (prepare) prepare();
  InitSpeech();
  transcript::Open(gTranscript);
  std::unique_ptr<QObject> tests(makeTests());
  const int rc = QTest::qExec(tests.get(), argc, argv);
  // The tests go while QApplication is still up, since widgets they own can't outlive it.
  tests.reset();
  transcript::Close();
  ShutdownSpeech();
  return rc;
}

const fs::path& WindowTestHome() { return gHome; }

std::vector<std::string> TakeTranscript() {
  transcript::Close();
  auto lines = FileLines(gTranscript);
  transcript::Open(gTranscript);
  return lines;
}

void SettleSpeech() {
  QTest::qWait(PendingAnnouncement::kDelayMs + 30);
  PendingAnnouncement::FlushAll();
}

// The tab is part of the match: with kind "speak", a line of "speak", tab, "abc" gives "abc", and
// a longer kind such as "speaker" is passed over.
std::vector<std::string> Payloads(const std::vector<std::string>& lines, const std::string& kind) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind(kind + "\t", 0) == 0) out.push_back(line.substr(kind.size() + 1));
  return out;
}

std::vector<std::string> TakeSpoken() {
  SettleSpeech();
  return Payloads(TakeTranscript(), "speak");
}

void ShowAndFocus(QWidget* w) {
  w->show();
  w->activateWindow();
  // QVERIFY returns only from this helper: a failed wait marks the test as failed, but the caller
  // runs on.
  QVERIFY(QTest::qWaitForWindowActive(w));
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& head) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

namespace {

void SendCharacter(QWidget* w, QChar ch) {
  QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

void TypeCharacters(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    if (ch == QLatin1Char('\n')) QTest::keyClick(w, Qt::Key_Return);
    else SendCharacter(w, ch);
  }
}

void TypeKeys(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    // Looked up for each character, as a key may move the focus.
    QWidget* target = w ? w : QApplication::focusWidget();
    if (ch.unicode() < 0x80) QTest::keyClick(target, ch.toLatin1());
    else SendCharacter(target, ch);
  }
}

// Call it before the exec() that opens the window: the timers run inside that event loop, looking
// every 10 ms until a visible modal widget is there.
void WhenModalOpens(std::function<void(QWidget*)> action) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [action, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      QTimer::singleShot(0, [action, modal] { action(modal); });
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace sf::test
