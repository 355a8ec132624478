#include "ui/ui_init.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QProxyStyle>

#include "speech/speech_service.h"
#include "ui/display.h"
#include "ui/grid_accessible.h"
#include "ui/message_box.h"

namespace sf {
namespace {

// Alt alone moves into the menu bar, as keyboard users expect on every desktop.
class KeyboardStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QtMessageHandler gBeforeWatch = nullptr;
bool gWatching = false;

// While the QApplication is being made, a fatal message can only be the
// platform failing to open a screen.
void ScreenOpeningHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (gBeforeWatch) gBeforeWatch(type, context, text);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    return;
  }
  std::fprintf(stderr, "saifuna2: %s\n", kNoScreenText);
  std::fflush(stderr);
  InitSpeech();
  Speak(kNoScreenText, SpeechPriority::Message);
  WaitSpeechSent(std::chrono::seconds(2));
  std::_Exit(1);  // Qt is half made: nothing more of it may run
}

}  // namespace

void WatchScreenOpening() {
  gBeforeWatch = qInstallMessageHandler(ScreenOpeningHandler);
  gWatching = true;
}

void InitUi() {
  static bool done = false;
  if (done) return;
  done = true;
  if (gWatching) qInstallMessageHandler(gBeforeWatch);  // the screen is open
  gWatching = false;
  InstallGridAccessibility();
  QApplication::setStyle(new KeyboardStyle);
  // One Japanese family for kanji, kana and digits, whatever the locale: with
  // the locale's own choice digits came from another font and sat higher.
  const QString family = JapaneseFontFamily();
  if (!family.isEmpty()) {
    QFont f = QApplication::font();
    f.setFamilies({family});
    QApplication::setFont(f);
  }
  SetSpeechMessageHandler([](std::string caption, std::string text) {
    ShowMessage(nullptr, caption, text, MsgButtons::Ok);
  });
}

}  // namespace sf
