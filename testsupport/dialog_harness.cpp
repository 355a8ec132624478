#include "testsupport/dialog_harness.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "speech/speech_service.h"
#include "speech/transcript.h"
#include "tools/HelpPF.h"
#include "ui/announcer.h"
#include "ui/control_voicing.h"
#include "ui/ui_init.h"

namespace fs = std::filesystem;

namespace sf::test {

namespace {

fs::path gTranscript;

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

int RunWindowTests(int argc, char** argv, const std::function<QObject*()>& makeTests) {
  QTemporaryDir home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("LANG", "C.UTF-8");
  qputenv("SAIFUNA2_HOME", home.path().toUtf8());
  qputenv("SAIFUNA2_TODAY", "20110428");
  qputenv("SAIFUNA2_SPEECH", "log");
  qputenv("SAIFUNA2_SPEECH_READER", "1");
  gTranscript = fs::path(home.path().toStdString()) / "transcript.txt";
  QApplication app(argc, argv);
  OverrideControlVoicing(true);
  InitUi();
  SfForm::SetHelpOpener(OpenHelp);
  InitSpeech();
  transcript::Open(gTranscript);
  std::unique_ptr<QObject> tests(makeTests());
  const int rc = QTest::qExec(tests.get(), argc, argv);
  tests.reset();
  transcript::Close();
  ShutdownSpeech();
  return rc;
}

std::vector<std::string> TakeTranscript() {
  transcript::Close();
  auto lines = ReadLines(gTranscript);
  transcript::Open(gTranscript);
  return lines;
}

void SettleSpeech() {
  QTest::qWait(PendingAnnouncement::kDelayMs + 30);
  PendingAnnouncement::FlushAll();
}

std::vector<std::string> TakeSpoken() {
  SettleSpeech();
  std::vector<std::string> spoken;
  for (const std::string& line : TakeTranscript())
    if (line.rfind("speak\t", 0) == 0) spoken.push_back(line.substr(6));
  return spoken;
}

void ShowAndFocus(QWidget* w) {
  w->show();
  w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w));
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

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
