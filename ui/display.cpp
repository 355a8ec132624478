#include "ui/display.h"

#include <QPalette>
#include <QWidget>

#include "storage/settings.h"

namespace sf {

SchemeQColours ColourScheme(int scheme) {
  const ColourPair pair = SchemeColours(scheme);
  return {QColor::fromRgb(pair.font), QColor::fromRgb(pair.background)};
}

void ApplySchemeColours(QWidget* widget, int scheme) {
  if (!widget) return;
  const SchemeQColours c = ColourScheme(scheme);
  QPalette p = widget->palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, c.background);
    p.setColor(g, QPalette::Base, c.background);
    p.setColor(g, QPalette::AlternateBase, c.background);
    p.setColor(g, QPalette::Button, c.background);
    p.setColor(g, QPalette::WindowText, c.font);
    p.setColor(g, QPalette::Text, c.font);
    p.setColor(g, QPalette::ButtonText, c.font);
    p.setColor(g, QPalette::Highlight, c.font);
    p.setColor(g, QPalette::HighlightedText, c.background);
  }
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

}  // namespace sf
