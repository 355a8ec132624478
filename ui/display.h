#pragma once
// The display settings on the widgets: the colour schemes and zoom levels are
// the storage layer's tables (storage/settings.h: SchemeColours, ZoomFontSize,
// ZoomRowHeight); this puts them onto Qt widgets.

#include <QColor>

class QWidget;

namespace sf {

struct SchemeQColours {
  QColor font;
  QColor background;
};

// Scheme 1..8 (any other value gives the default scheme 2, 白黒反転).
SchemeQColours ColourScheme(int scheme);

// The scheme's colours on the widget and everything inside it: text and window
// colours, and the cursor drawn in the inverse colours so it stays visible.
void ApplySchemeColours(QWidget* widget, int scheme);

}  // namespace sf
