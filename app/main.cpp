// saifuna2 entry point: the normal start, or a scripted run (ui/script_runner.h).
// The ledger window is not built yet: the normal start shows a window that says
// so plainly, so nobody mistakes it for the cash book.
#include <QApplication>

#include "app/placeholder_window.h"
#include "speech/speech_service.h"
#include "ui/script_runner.h"
#include "ui/ui_init.h"

int main(int argc, char** argv) {
  const sf::MainWindowFactory mainWindow = [] { return new sf::PlaceholderWindow(); };
  if (sf::IsScriptedRun(argc, argv)) return sf::RunScriptedProgram(argc, argv, mainWindow);
  if (argc > 1) {
    std::fprintf(stderr, "usage: saifuna2 [--script FILE --transcript FILE]\n");
    return 2;
  }
  QApplication app(argc, argv);
  sf::InitUi();
  sf::InitSpeech();
  QWidget* window = mainWindow();
  window->show();
  const int code = app.exec();
  delete window;
  sf::ShutdownSpeech();
  return code;
}
