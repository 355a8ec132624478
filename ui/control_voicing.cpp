/*
 * Turns menu items into spoken text, joining state words to the caption once its access-key marks
 * are removed.
 */
#include "ui/control_voicing.h"

#include <QAction>
#include <QMenu>

#include "speech/words.h"

namespace sf {

QString CleanCaption(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      // Skipping the second mark keeps a pair as one literal: "A&&B" gives "A&B", while a lone or
      // trailing "&" vanishes.
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

std::string MenuItemSpeech(const QAction* item, bool inMenuBar) {
  if (!item || item->isSeparator()) return {};
  std::string text;
  if (item->isCheckable() && item->isChecked()) text += kCheckedWord;
  text += CleanCaption(item->text()).toStdString();
  if (!item->isEnabled()) text += kMenuUnavailableWord;
  if (item->menu() && !inMenuBar) text += kMenuSubmenuWord;
  return text;
}

}  // namespace sf
