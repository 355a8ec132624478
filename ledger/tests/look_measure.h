#pragma once
// Measuring a rendered picture of a window (QWidget::grab) as a low-vision user
// sees it: WCAG contrast ratios between the colours found there, and whether a
// marked area stands out from what surrounds it. Shared by the look tests.
//
// SF_LOOK_PICTURES=folder keeps every judged picture there (PNG), to look at.

#include <QDir>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/display.h"

namespace sf::test {

inline double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double Contrast(QRgb a, QRgb b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// The most frequent colour in the area (text strokes are the minority).
inline std::optional<QRgb> Mode(const QImage& img, const QRect& area) {
  const QRect a = area.intersected(img.rect());
  if (a.isEmpty()) return std::nullopt;
  QHash<QRgb, int> counts;
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x) ++counts[img.pixel(x, y) & 0xffffff];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) best = it.key(), most = it.value();
  return best;
}

inline QString Hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

// Keeps the picture when SF_LOOK_PICTURES names a folder.
inline void KeepPicture(const QImage& img, const QString& what) {
  const QString folder = qEnvironmentVariable("SF_LOOK_PICTURES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  QString name = what;
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
  img.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

enum class Side { Left, Right, Top, Bottom };
inline const char* SideName(Side s) {
  switch (s) {
    case Side::Left: return "left";
    case Side::Right: return "right";
    case Side::Top: return "top";
    case Side::Bottom: return "bottom";
  }
  return "";
}
constexpr Side kSides[] = {Side::Left, Side::Right, Side::Top, Side::Bottom};

// The one-pixel line `depth` pixels inside r along a side (its ends left out),
// and the two-pixel strip just outside it beyond a one-pixel grid line.
inline QRect Inside(const QRect& r, Side s, int depth = 0) {
  switch (s) {
    case Side::Left: return QRect(r.left() + depth, r.top() + 3, 1, r.height() - 6);
    case Side::Right: return QRect(r.right() - depth, r.top() + 3, 1, r.height() - 6);
    case Side::Top: return QRect(r.left() + 3, r.top() + depth, r.width() - 6, 1);
    case Side::Bottom: return QRect(r.left() + 3, r.bottom() - depth, r.width() - 6, 1);
  }
  return {};
}
inline QRect Outside(const QRect& r, Side s) {
  switch (s) {
    case Side::Left: return QRect(r.left() - 4, r.top() + 3, 2, r.height() - 6);
    case Side::Right: return QRect(r.right() + 3, r.top() + 3, 2, r.height() - 6);
    case Side::Top: return QRect(r.left() + 3, r.top() - 4, r.width() - 6, 2);
    case Side::Bottom: return QRect(r.left() + 3, r.bottom() + 3, r.width() - 6, 2);
  }
  return {};
}

// How many lines from a side inward have the side's own colour (a ring or a
// border drawn along it).
inline int BandWidth(const QImage& img, const QRect& r, Side s) {
  const QRgb edge = *Mode(img, Inside(r, s));
  const int most = (s == Side::Left || s == Side::Right ? r.width() : r.height()) / 2;
  int depth = 1;
  while (depth < most && Mode(img, Inside(r, s, depth)) == edge) ++depth;
  return depth;
}

// The area `r` (picture coordinates) must stand out from the four strips just
// outside it (beyond a one-pixel grid line) within `visible`: its fill or its
// edge at a contrast of at least 4.5:1 against each.
inline void ExpectStandsOut(const QImage& img, const QRect& r, const QRect& visible, const QString& what) {
  const std::optional<QRgb> fill = Mode(img, r.adjusted(3, 3, -3, -3));
  QVERIFY2(fill, qPrintable(what + ": nothing to see"));
  int compared = 0;
  for (Side s : kSides) {
    if (!visible.contains(Outside(r, s))) continue;  // the edge of the view: no neighbour shown
    const QRgb edge = *Mode(img, Inside(r, s));
    const QRgb next = *Mode(img, Outside(r, s));
    const double best = std::max(Contrast(*fill, next), Contrast(edge, next));
    QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1, %2 side: fill %3, edge %4, neighbour %5: %6:1")
                                         .arg(what, QLatin1String(SideName(s)), Hex(*fill), Hex(edge), Hex(next))
                                         .arg(best, 0, 'f', 2)));
    ++compared;
  }
  QVERIFY2(compared > 0, qPrintable(what + ": no neighbour in view"));
}

// The current cell `cell` (picture coordinates, perhaps wider than the view):
// on every side of it in `visible`, a band at least `ring` pixels thick in a
// colour that contrasts with the inverted fill by 4.5:1; at the left and right,
// where the fill's own colour lies outside (the ring alone parts them), at
// least twice that.
inline void ExpectRing(const QImage& img, const QRect& cell, const QRect& visible, int ring, const QString& what) {
  const QRect r = cell.intersected(visible);
  const QRgb fill = *Mode(img, r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4));
  auto real = [&](Side s) {  // the cell's own edge, not the edge of the view
    switch (s) {
      case Side::Left: return r.left() == cell.left();
      case Side::Right: return r.right() == cell.right();
      case Side::Top: return r.top() == cell.top();
      case Side::Bottom: return r.bottom() == cell.bottom();
    }
    return false;
  };
  int checked = 0;
  for (Side s : kSides) {
    if (!real(s)) continue;
    const QRgb band = *Mode(img, Inside(r, s));
    const double c = Contrast(band, fill);
    QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1, %2 side: ring %3 on fill %4: %5:1")
                                      .arg(what, QLatin1String(SideName(s)), Hex(band), Hex(fill))
                                      .arg(c, 0, 'f', 2)));
    int wanted = ring;
    const bool sideways = s == Side::Left || s == Side::Right;
    if (sideways && visible.contains(Outside(r, s)) && Contrast(*Mode(img, Outside(r, s)), fill) < 4.5 &&
        cell.width() >= 8 * ring)
      wanted = 2 * ring;
    const int width = BandWidth(img, r, s);
    QVERIFY2(width >= wanted, qPrintable(QStringLiteral("%1, %2 side: a ring of %3 px, wanted %4")
                                             .arg(what, QLatin1String(SideName(s)))
                                             .arg(width)
                                             .arg(wanted)));
    ++checked;
  }
  QVERIFY2(checked >= 2, qPrintable(what + ": the ring is out of view"));
}

// The non-text contrast of two areas (a thumb on its track, a mark in its box):
// at least 3:1.
inline void ExpectApart(const QImage& img, const QRect& a, const QRect& b, const QString& what) {
  const std::optional<QRgb> ca = Mode(img, a), cb = Mode(img, b);
  QVERIFY2(ca && cb, qPrintable(what + ": nothing to see"));
  const double c = Contrast(*ca, *cb);
  QVERIFY2(c >= 3.0, qPrintable(QStringLiteral("%1: %2 on %3: %4:1").arg(what, Hex(*ca), Hex(*cb)).arg(c, 0, 'f', 2)));
}

// Where a scroll bar's thumb and the longer part of its track beside it are
// (`window` coordinates, the middle third across, away from the frame), and its
// thickness; taken while the bar is shown.
struct ScrollBarLook {
  QRect thumb, track;
  int thickness = 0;
};
inline ScrollBarLook ScrollBarAreas(QScrollBar* bar, QWidget* window) {
  const bool vertical = bar->orientation() == Qt::Vertical;
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  if (!vertical) opt.state |= QStyle::State_Horizontal;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  opt.subControls = QStyle::SC_All;
  QStyle* style = bar->style();
  const QPoint at = bar->mapTo(window, QPoint(0, 0));
  const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).translated(at);
  const QRect groove = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar).translated(at);
  QRect before = groove, after = groove;
  if (vertical) {
    before.setBottom(thumb.top() - 1);
    after.setTop(thumb.bottom() + 1);
  } else {
    before.setRight(thumb.left() - 1);
    after.setLeft(thumb.right() + 1);
  }
  const QRect track = (vertical ? before.height() > after.height() : before.width() > after.width()) ? before : after;
  auto middle = [vertical](const QRect& r) {
    return vertical ? QRect(r.left() + r.width() / 3, r.top() + 3, r.width() / 3, r.height() - 6)
                    : QRect(r.left() + 3, r.top() + r.height() / 3, r.width() - 6, r.height() / 3);
  };
  return {thumb.isEmpty() || !groove.contains(thumb) ? QRect() : middle(thumb), middle(track),
          vertical ? bar->width() : bar->height()};
}

// A scroll bar as thick as the zoom asks (display.h ScrollBarWidth), its thumb
// standing out from its track by 3:1.
inline void ExpectScrollBar(const QImage& img, const ScrollBarLook& bar, int zoom, const QString& what) {
  QVERIFY2(bar.thickness == ScrollBarWidth(zoom),
           qPrintable(QStringLiteral("%1: a scroll bar %2 px thick").arg(what).arg(bar.thickness)));
  QVERIFY2(!bar.thumb.isEmpty(), qPrintable(what + ": no thumb in the scroll bar"));
  ExpectApart(img, bar.thumb, bar.track, what + " scroll bar thumb on its track");
}

}  // namespace sf::test
