/*
 * Keeps each window's position, size and maximized state in an ini file, one section per form
 * name, and puts them back later. Saving goes from the widget through a WindowPlace to five keys.
 * Restoring reads those keys, fits the rectangle to a screen that exists now, then applies
 * geometry and state. Read and write must agree on key names and on the State values.
 */
#include "ui/window_place.h"

#include <exception>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtDebug>

#include "foundation/folders.h"
#include "foundation/ini.h"

namespace sf {
namespace {

std::filesystem::path FormIni() { return ProgramFolder() / "form.ini"; }

}  // namespace

std::optional<WindowPlace> ReadWindowPlace(const std::string& formName) {
  try {
    const auto file = FormIni();
    const std::int64_t w = ReadIniInteger(file, formName, "Width", 0);
    const std::int64_t h = ReadIniInteger(file, formName, "Height", 0);
    // Missing keys read as 0, so a form that was never saved ends here too.
    if (w <= 0 || h <= 0) return std::nullopt;
    // Left and Top may be negative (a screen left of the primary one).
    const std::string left = ReadIniString(file, formName, "Left", "0");
    const std::string top = ReadIniString(file, formName, "Top", "0");
    WindowPlace place;
    // stoi throws on text that is not a number or does not fit an int; the catch below turns that
    // into no place.
    place.geometry = QRect(std::stoi(left), std::stoi(top), static_cast<int>(w), static_cast<int>(h));
    place.maximized = ReadIniInteger(file, formName, "State", 0) == 2;
    return place;
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable value: the window keeps its own place
  }
}

void WriteWindowPlace(const std::string& formName, const WindowPlace& place) {
  const auto file = FormIni();
  WriteIniString(file, formName, "Left", std::to_string(place.geometry.x()));
  WriteIniString(file, formName, "Top", std::to_string(place.geometry.y()));
  WriteIniString(file, formName, "Width", std::to_string(place.geometry.width()));
  WriteIniString(file, formName, "Height", std::to_string(place.geometry.height()));
  WriteIniString(file, formName, "State", place.maximized ? "2" : "0");
}

// Shrinks first, then moves, so that pulling in one edge cannot push the opposite one out. With
// 1920 wide available from x 0, a place at x 1800 and 800 wide has its right edge moved to 1919
// and lands at x 1120.
QRect KeepInside(const QRect& place, const QRect& available) {
  // No screen was found, so there is nothing to fit to.
  if (available.isEmpty()) return place;
  QRect r = place;
  if (r.width() > available.width()) r.setWidth(available.width());
  if (r.height() > available.height()) r.setHeight(available.height());
  // Wholly off screen, for instance after a monitor was removed: centred rather than pushed to an
  // edge.
  if (!available.intersects(place)) {
    r.moveCenter(available.center());
    return r;
  }
  if (r.right() > available.right()) r.moveRight(available.right());
  if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
  if (r.left() < available.left()) r.moveLeft(available.left());
  if (r.top() < available.top()) r.moveTop(available.top());
  return r;
}

void RestoreWindowPlace(QWidget* window, const std::string& formName) {
  if (!window || formName.empty()) return;
  const auto place = ReadWindowPlace(formName);
  if (!place) return;
  QRect available;
  // The screen holding the centre of the kept place is used, else the primary one.
  if (QScreen* s = QGuiApplication::screenAt(place->geometry.center())) available = s->availableGeometry();
  else if (QScreen* p = QGuiApplication::primaryScreen()) available = p->availableGeometry();
  window->setGeometry(KeepInside(place->geometry, available));
  // The kept state wins over a window's own default (some open maximized).
  window->setWindowState(place->maximized ? window->windowState() | Qt::WindowMaximized
                                          : window->windowState() & ~Qt::WindowMaximized);
}

void SaveWindowPlace(const QWidget* window, const std::string& formName) {
  if (!window || formName.empty()) return;
  WindowPlace place;
  place.maximized = window->isMaximized();
  // While maximized, geometry() is the enlarged size; the normal one is what un-maximizing should
  // return to.
  place.geometry = place.maximized ? window->normalGeometry() : window->geometry();
  // ReadWindowPlace rejects such sizes, so the earlier entry is left as it was.
  if (place.geometry.width() <= 0 || place.geometry.height() <= 0) return;
  try {
    WriteWindowPlace(formName, place);
  } catch (const std::exception& e) {
    qWarning("form.ini: %s", e.what());
  }
}

}  // namespace sf
