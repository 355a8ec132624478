// tobiraki2: the setup program on the installation medium. It shows the
// launcher menu of the products in the folder it was started from; with
// --script it plays a scripted run as saifuna2 does (ui/script_runner.h).
#include <cstdio>
#include <filesystem>

#include <QApplication>

#include "setup/mainmenuPF.h"
#include "speech/speech_service.h"
#include "ui/script_runner.h"
#include "ui/ui_init.h"

namespace {

// The products are the folders beside the program itself, wherever the medium is.
std::filesystem::path SetupFolder() { return QCoreApplication::applicationDirPath().toStdString(); }

}  // namespace

int main(int argc, char** argv) {
  if (sf::IsScriptedRun(argc, argv))
    return sf::RunScriptedProgram(argc, argv, [] { return new sf::setup::Tmainf(SetupFolder()); });
  if (argc > 1) {
    std::fprintf(stderr, "usage: tobiraki2 [--script FILE --transcript FILE]\n");
    return 2;
  }
  sf::WatchScreenOpening();
  QApplication app(argc, argv);
  sf::InitUi();
  sf::InitSpeech();
  int code = 0;
  {
    sf::setup::Tmainf menu(SetupFolder());
    menu.show();
    code = app.exec();
  }
  sf::WaitSpeechSent(std::chrono::milliseconds(500));
  sf::ShutdownSpeech();
  return code;
}
