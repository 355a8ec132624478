// saifuna2 entry point: the normal start, or a scripted run (ui/script_runner.h).
// Both open the ledger window with the real first-start and start-password
// dialogs handed in.
#include <cstdio>

#include <QApplication>
#include <QScreen>

#include "entry/InputPF.h"
#include "files/SinkiFormAddPF.h"
#include "files/file_commands.h"
#include "foundation/folders.h"
#include "ledger/MainFormPF.h"
#include "online/version_check.h"
#include "tools/HelpPF.h"
#include "speech/speech_service.h"
#include "ui/script_runner.h"
#include "ui/ui_init.h"
#include "ui/window_place.h"

namespace {

QWidget* NewLedgerWindow() {
  // A restore or a split that a killed program left half-way is finished or
  // undone before any cash book is listed.
  sf::RecoverFileOperations();
  // A version-up program fetched by an earlier run is not kept about.
  sf::RemoveVersionUpLeftovers(sf::ProgramFolder());
  auto* ledger = new sf::TMainFormF();
  ledger->SetCreateFirstCashBook([](QWidget* parent) { return sf::RunFirstCashBookDialog(parent); });
  // The dialog itself refuses a wrong password and lets the user try again;
  // Esc there means the password was not given.
  ledger->SetAskStartPassword([](QWidget* parent, const std::string&) {
    return sf::RunInputDialog(parent, sf::kPasswordRequest, "").has_value();
  });
  return ledger;
}

}  // namespace

int main(int argc, char** argv) {
  sf::SfForm::SetHelpOpener(sf::OpenHelp);
  if (sf::IsScriptedRun(argc, argv)) return sf::RunScriptedProgram(argc, argv, NewLedgerWindow);
  if (argc > 1) {
    std::fprintf(stderr, "usage: saifuna2 [--script FILE --transcript FILE]\n");
    return 2;
  }
  sf::WatchScreenOpening();
  QApplication app(argc, argv);
  sf::InitUi();
  sf::InitSpeech();
  QWidget* window = NewLedgerWindow();
  // The first start fills the screen, so the large zoom levels have room; later
  // starts come back where the user left the window.
  if (!sf::ReadWindowPlace("MainFormF")) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      window->setGeometry(screen->availableGeometry());
    window->setWindowState(Qt::WindowMaximized);
  }
  window->show();
  const int code = app.exec();
  delete window;
  sf::WaitSpeechSent(std::chrono::milliseconds(500));  // the last words, when the server answers
  sf::ShutdownSpeech();
  return code;
}
