#include "ui/ui_init.h"

#include <QApplication>
#include <QProxyStyle>

#include "speech/speech_service.h"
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

}  // namespace

void InitUi() {
  static bool done = false;
  if (done) return;
  done = true;
  InstallGridAccessibility();
  QApplication::setStyle(new KeyboardStyle);
  SetSpeechMessageHandler([](std::string caption, std::string text) {
    ShowMessage(nullptr, caption, text, MsgButtons::Ok);
  });
}

}  // namespace sf
