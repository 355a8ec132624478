#include "ui/display.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QFontDatabase>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionMenuItem>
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

namespace {

// The zoom's font height in pixels at 96 dots per inch.
int FontPixels(int zoom) { return ZoomFontSize(zoom) * 4 / 3; }

}  // namespace

int CursorRingWidth(int zoom) {
  return std::max(3, (FontPixels(zoom) + 7) / 8);
}

int ScrollBarWidth(int zoom) {
  return 12 + FontPixels(zoom) / 3;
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
    // A list's current entry and selected text: inverted, as the cursor.
    p.setColor(g, QPalette::Highlight, MarkColour(scheme));
    p.setColor(g, QPalette::HighlightedText, MarkTextColour(scheme));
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
  const int bar = ScrollBarWidth(zoom);
  // Every control keeps room for the thick border, so focus moving does not
  // shift the window's layout: the unfocused border is the thin one plus a
  // margin in the background colour.
  QString sheet = QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QListView, QListWidget, QPushButton, "
             "QSpinBox {"
             " color: %1; background-color: %2; border: %5px solid %3; margin: %6px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus,"
             " QPushButton:focus, QSpinBox:focus {"
             " color: %4; background-color: %3; border: %7px solid %3; margin: 0px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus {"
             " selection-color: %3; selection-background-color: %4; }"
             // A list keeps its colours when focused, its current entry inverted
             // (the palette's highlight): focus thickens its border.
             "QListView:focus, QListWidget:focus { border: %7px solid %3; margin: 0px; }"
             "QListView::item:selected, QListWidget::item:selected, QComboBox QAbstractItemView::item:selected {"
             " color: %4; background-color: %3; }"
             "QPushButton { padding: 2px 10px; }"
             // The combo box's button: a triangle in the text's colour behind a line.
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
             " width: 1.2em; border: none; border-left: %5px solid %1; background: transparent; }"
             "QComboBox::drop-down:focus { border-left-color: %4; }"
             "QComboBox::down-arrow { width: 0px; height: 0px; border: 0.3em solid %2;"
             " border-top: 0.36em solid %1; border-bottom-width: 0px; }"
             "QComboBox::down-arrow:focus { border-color: %3; border-top-color: %4; }"
             "QTableView { color: %1; background-color: %2; gridline-color: %1; }"
             "QLabel { color: %1; background-color: %2; }"
             "QMenuBar, QMenu { color: %1; background-color: %2; }"
             "QMenu { border: %5px solid %3; }"
             "QMenuBar::item:selected, QMenu::item:selected {"
             " color: %4; background-color: %3; }"
             "QMenu::item:disabled { color: %1; }")
      .arg(fg, bg, mark, markText)
      .arg(thin)
      .arg(ring - thin)
      .arg(ring);
  // Check boxes and radio buttons: the focused one inverted inside its thick
  // border (room for it kept in the background colour, as above); the mark a
  // box (a ring for a radio button) as large as the text, with a thick edge,
  // filled when on. In the inverted control the mark is inverted too. The mark
  // is sized by the control's own font (em: the font's height).
  sheet += QStringLiteral(
               "QCheckBox, QRadioButton { color: %1; background-color: %2; border: %5px solid %2;"
               " padding: 2px; spacing: 0.3em; }"
               "QCheckBox:focus, QRadioButton:focus { color: %4; background-color: %3; border-color: %3; }"
               "QCheckBox::indicator, QRadioButton::indicator { width: 0.3em; height: 0.3em;"
               " border: 0.13em solid %1; padding: 0.13em; background-color: %2; background-clip: content; }"
               "QRadioButton::indicator { border-radius: 0.36em; }"
               "QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: %1; }"
               "QCheckBox::indicator:focus, QRadioButton::indicator:focus {"
               " border-color: %4; background-color: %3; }"
               "QCheckBox::indicator:checked:focus, QRadioButton::indicator:checked:focus {"
               " background-color: %4; }")
               .arg(fg, bg, mark, markText)
               .arg(ring);
  // Scroll bars: the thumb in the font colour on a track of the background
  // (the scheme's own pair, at least 4:1), as thick as the zoom's font asks;
  // arrow buttons at both ends, framed like the track.
  sheet += QStringLiteral(
               "QScrollBar { background-color: %2; border: 1px solid %1; }"
               "QScrollBar:vertical { width: %3px; margin: %3px 0px %3px 0px; }"
               "QScrollBar:horizontal { height: %3px; margin: 0px %3px 0px %3px; }"
               "QScrollBar::handle { background-color: %1; border: %4px solid %2; }"
               "QScrollBar::handle:vertical { min-height: %3px; }"
               "QScrollBar::handle:horizontal { min-width: %3px; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
               "QScrollBar::add-line, QScrollBar::sub-line { background-color: %2; border: 1px solid %1;"
               " subcontrol-origin: margin; }"
               "QScrollBar::add-line:vertical { height: %3px; subcontrol-position: bottom; }"
               "QScrollBar::sub-line:vertical { height: %3px; subcontrol-position: top; }"
               "QScrollBar::add-line:horizontal { width: %3px; subcontrol-position: right; }"
               "QScrollBar::sub-line:horizontal { width: %3px; subcontrol-position: left; }"
               // The arrows: triangles, one coloured border between borders of the background.
               "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow {"
               " width: 0px; height: 0px; background: none; border: %5px solid %2; }"
               "QScrollBar::up-arrow { border-bottom: %6px solid %1; border-top-width: 0px; }"
               "QScrollBar::down-arrow { border-top: %6px solid %1; border-bottom-width: 0px; }"
               "QScrollBar::left-arrow { border-right: %6px solid %1; border-left-width: 0px; }"
               "QScrollBar::right-arrow { border-left: %6px solid %1; border-right-width: 0px; }")
               .arg(fg, bg)
               .arg(bar)
               .arg(std::max(1, bar / 10))
               .arg(bar / 4)
               .arg(bar / 3);
  return sheet;
}

QFont MenuBarFont(const QMenuBar* bar, int zoom, int width) {
  QFont f = ZoomFont(zoom);
  if (!bar) return f;
  QStyle* style = bar->style();
  const int frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
  const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar);
  const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
  // The width the bar lays its menus out in, as the bar itself measures them.
  auto needed = [&](const QFont& font) {
    const QFontMetrics fm(font);
    int total = 2 * frame + 2 * margin;
    for (QAction* a : bar->actions()) {
      if (!a->isVisible() || a->isSeparator()) continue;
      QStyleOptionMenuItem opt;
      opt.initFrom(bar);
      opt.font = font;
      opt.fontMetrics = fm;
      opt.menuItemType = QStyleOptionMenuItem::Normal;
      opt.text = a->text();
      const QSize text = fm.size(Qt::TextShowMnemonic, a->text());
      total += style->sizeFromContents(QStyle::CT_MenuBarItem, &opt, text, bar).width() + spacing;
    }
    return total;
  };
  const int smallest = ZoomFontSize(1);
  while (f.pointSize() > smallest && needed(f) > width) f.setPointSize(f.pointSize() - 1);
  return f;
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
