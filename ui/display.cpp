#include "ui/display.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include "storage/settings.h"

namespace sf {

SchemeQColours ColourScheme(int scheme) {
  const ColourPair pair = SchemeColours(scheme);
  return {QColor::fromRgb(pair.font), QColor::fromRgb(pair.background)};
}

double ContrastRatio(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

QColor MarkColour(int scheme) {
  const SchemeQColours c = ColourScheme(scheme);
  if (ContrastRatio(c.font, c.background) >= 4.5) return c.font;
  QColor best = Qt::white;
  double bestMin = 0;
  for (const QColor& m : {QColor(Qt::white), QColor(Qt::yellow), QColor(Qt::black)}) {
    const double worst = std::min(ContrastRatio(m, c.font), ContrastRatio(m, c.background));
    if (worst > bestMin) best = m, bestMin = worst;
  }
  return best;
}

QColor MarkTextColour(int scheme) {
  const SchemeQColours c = ColourScheme(scheme);
  const QColor mark = MarkColour(scheme);
  if (mark == c.font) return c.background;
  QColor best = c.font;
  for (const QColor& t : {c.background, QColor(Qt::black), QColor(Qt::white)})
    if (ContrastRatio(t, mark) > ContrastRatio(best, mark)) best = t;
  return best;
}

QString JapaneseFontFamily() {
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    for (const char* name : {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic", "IPAGothic", "TakaoGothic",
                             "VL Gothic"}) {
      if (installed.contains(QLatin1String(name))) return QString::fromLatin1(name);
    }
    return QString();  // none of them: the platform's own choice
  }();
  return family;
}

QFont ZoomFont(int zoom) {
  QFont f;
  const QString family = JapaneseFontFamily();
  if (!family.isEmpty()) f.setFamilies({family});
  f.setPointSize(ZoomFontSize(zoom));
  return f;
}

int CursorRingWidth(int zoom) {
  // 3 px at the normal size, about a tenth of the font's height above it.
  return std::max(3, ZoomFontSize(zoom) * 4 / 30);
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
    p.setColor(g, QPalette::ToolTipBase, c.background);
    p.setColor(g, QPalette::ToolTipText, c.font);
    // Frames and grid lines drawn from these stay visible on the background.
    p.setColor(g, QPalette::Light, c.font);
    p.setColor(g, QPalette::Midlight, c.font);
    p.setColor(g, QPalette::Mid, c.font);
    p.setColor(g, QPalette::Dark, c.font);
    p.setColor(g, QPalette::Shadow, c.font);
    p.setColor(g, QPalette::PlaceholderText, c.font);
  }
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

QString ControlStyleSheet(int scheme, int zoom) {
  const SchemeQColours c = ColourScheme(scheme);
  const QString fg = c.font.name();
  const QString bg = c.background.name();
  const QString mark = MarkColour(scheme).name();
  const QString markText = MarkTextColour(scheme).name();
  const int ring = CursorRingWidth(zoom);
  const int thin = std::max(2, ring / 2);
  // Every control keeps room for the thick border, so focus moving does not
  // shift the window's layout: the unfocused border is the thin one plus a
  // margin in the background colour.
  return QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QListView, QListWidget, QPushButton, "
             "QSpinBox {"
             " color: %1; background-color: %2; border: %5px solid %3; margin: %6px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QListView:focus,"
             " QListWidget:focus, QPushButton:focus, QSpinBox:focus {"
             " color: %4; background-color: %3; border: %7px solid %3; margin: 0px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {"
             " selection-color: %3; selection-background-color: %4; }"
             "QListView::item:selected, QListWidget::item:selected, QComboBox QAbstractItemView::item:selected {"
             " color: %4; background-color: %3; }"
             "QListView:focus::item:selected, QListWidget:focus::item:selected {"
             " color: %3; background-color: %4; }"
             "QPushButton { padding: 2px 10px; }"
             "QTableView { color: %1; background-color: %2; gridline-color: %1; }"
             "QCheckBox, QRadioButton, QLabel { color: %1; background-color: %2; }"
             "QCheckBox:focus, QRadioButton:focus { color: %4; background-color: %3; }"
             "QMenuBar, QMenu { color: %1; background-color: %2; }"
             "QMenu { border: %5px solid %3; }"
             "QMenuBar::item:selected, QMenu::item:selected {"
             " color: %4; background-color: %3; }"
             "QMenu::item:disabled { color: %1; }")
      .arg(fg, bg, mark, markText)
      .arg(thin)
      .arg(ring - thin)
      .arg(ring);
}

void ApplyDisplay(QWidget* widget, int scheme, int zoom) {
  if (!widget) return;
  ApplySchemeColours(widget, scheme);
  const QFont f = ZoomFont(zoom);
  widget->setFont(f);
  // Under a window's style sheet a set font does not reach the children: the
  // sheet names it too.
  widget->setStyleSheet(ControlStyleSheet(scheme, zoom) +
                        QStringLiteral("* { font-family: \"%1\"; font-size: %2pt; }")
                            .arg(f.family())
                            .arg(f.pointSize()));
}

void ApplySharedDisplay(QWidget* widget) {
  const Seti_r& s = SharedSettings();
  ApplyDisplay(widget, s.colourScheme, s.zoom);
}

}  // namespace sf
