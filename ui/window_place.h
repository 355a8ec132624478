#pragma once
// Window places in form.ini (program folder), one section per window named after
// the form (MainFormF, InputF, ...), keys Left, Top, Width, Height and State
// (0 normal, 2 maximized; a minimized window is stored as normal, so it never
// comes back invisible). A restored place is kept inside the available area of
// a screen: a window whose place lies off every screen comes back centred on the
// primary screen, one larger than the screen is shrunk to it.

#include <optional>
#include <string>

#include <QRect>

class QWidget;

namespace sf {

struct WindowPlace {
  QRect geometry;  // frame-less geometry: position and size of the client area
  bool maximized = false;
};

std::optional<WindowPlace> ReadWindowPlace(const std::string& formName);
void WriteWindowPlace(const std::string& formName, const WindowPlace& place);

// The place moved and shrunk so that it lies within `available`.
QRect KeepInside(const QRect& place, const QRect& available);

// Restores the widget's stored place (nothing when none is stored) / stores it.
// Saving never fails loudly: a read-only folder only loses the place.
void RestoreWindowPlace(QWidget* window, const std::string& formName);
void SaveWindowPlace(const QWidget* window, const std::string& formName);

}  // namespace sf
