#pragma once
// Sets up the window layer once the QApplication exists: the grid's
// accessibility, the menu bar reachable with the Alt key alone, and the speech
// service's messages shown as message boxes.

namespace sf {

// The words said when no screen can be opened (no X display, no Wayland).
inline constexpr const char* kNoScreenText =
    "画面を開けませんでした。Saifuna2 は画面のあるデスクトップで起動してください";

// Called before the QApplication is made: when the platform cannot open a screen,
// the program ends with exit status 1 after saying kNoScreenText on standard
// error and through the speech service (waiting briefly for it to be sent),
// instead of Qt's English message and an abort. InitUi ends this watch.
void WatchScreenOpening();

void InitUi();

}  // namespace sf
