// tobiraki2: the setup program on the installation medium. It shows the
// launcher menu of the products in the folder it was started from.
#include <cstdio>
#include <filesystem>

#include <QApplication>

#include "setup/mainmenuPF.h"
#include "speech/speech_service.h"
#include "ui/ui_init.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: tobiraki2\n");
    return 2;
  }
  sf::WatchScreenOpening();
  QApplication app(argc, argv);
  sf::InitUi();
  sf::InitSpeech();
  const std::filesystem::path setupFolder = QCoreApplication::applicationDirPath().toStdString();
  int code = 0;
  {
    sf::setup::Tmainf menu(setupFolder);
    menu.show();
    code = app.exec();
  }
  sf::WaitSpeechSent(std::chrono::milliseconds(500));
  sf::ShutdownSpeech();
  return code;
}
