#pragma once
// The display settings on the widgets: the colour schemes and zoom levels are
// the storage layer's tables (storage/settings.h: SchemeColours, ZoomFontSize,
// ZoomRowHeight); this puts them onto Qt widgets.
//
// What must hold in every scheme and zoom level (a low-vision user finds the
// cursor at a glance): the current cell and the focused control are drawn in
// the inverse of their usual colours, inside a ring of their usual background
// (CursorRingWidth: at least 3 px, growing with the zoom), so they differ from
// every neighbour, be it a plain, a fixed (already inverted) or a merged cell,
// by at least 4.5:1 (WCAG contrast ratio); beside a neighbour of the fill's own
// colour the ring is twice as thick. The green schemes' own pair reaches only
// 4.1:1; there the cursor is white (MarkColour), which stands out from both of
// their colours. Scroll bars, check boxes, radio buttons and menu bars are in
// the scheme too, and every menu of a menu bar stays in view.

#include <QColor>
#include <QFont>
#include <QString>

class QMenuBar;
class QWidget;

namespace sf {

struct SchemeQColours {
  QColor font;
  QColor background;
};

// Scheme 1..8 (any other value gives the default scheme 2, 白黒反転).
SchemeQColours ColourScheme(int scheme);

// WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// The fill of the current cell and the focused control, and the borders of the
// fields: the scheme's font colour when it contrasts with the background by
// 4.5:1, else white (or whichever of white, yellow, black contrasts best with both).
QColor MarkColour(int scheme);
// The text written on MarkColour.
QColor MarkTextColour(int scheme);

// The one Japanese font family for kanji, kana and digits, whatever the locale
// (Noto Sans CJK JP when installed): glyphs of one family sit on one baseline.
QString JapaneseFontFamily();
// That family at the zoom level's point size.
QFont ZoomFont(int zoom);

// Thickness in pixels of the ring around the current cell and the focused
// control at a zoom level: 3 at the normal size, an eighth of the font's height
// above it (17 at the largest level).
int CursorRingWidth(int zoom);
// Thickness in pixels of a scroll bar at a zoom level: it grows with the font,
// so that the thumb stays easy to see and to hit.
int ScrollBarWidth(int zoom);

// The scheme's colours on the widget and everything inside it: text and window
// colours, and the cursor drawn in the inverse colours so it stays visible.
void ApplySchemeColours(QWidget* widget, int scheme);

// The fields, lists, buttons and check boxes of a window in the scheme: a
// visible border also on an empty field, and the focused control inverted with
// a thick border; check boxes and radio buttons with marks as large as the font;
// scroll bars in the scheme's colours, the thumb in the font colour on a track
// of the background. Set on the window, it reaches every control inside.
QString ControlStyleSheet(int scheme, int zoom);

// The font of a menu bar at a zoom level: the zoom's own font, made smaller
// (never below the normal size) until every menu of the bar fits `width`
// pixels side by side. The bar's menus open in the zoom's own font: at the large
// levels a bar that hid menus behind an overflow mark would leave them out of
// sight, and a bar on several lines would break Left and Right moving from menu
// to menu.
QFont MenuBarFont(const QMenuBar* bar, int zoom, int width);

// A window of the kit's own (message box, chooser) and its menus in the current
// scheme and zoom level: colours, the zoom font, the control style.
void ApplyDisplay(QWidget* widget, int scheme, int zoom);
// The same with the shared settings record's scheme and zoom level.
void ApplySharedDisplay(QWidget* widget);

}  // namespace sf
