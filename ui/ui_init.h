#pragma once
// Sets up the window layer once the QApplication exists: the grid's
// accessibility, the menu bar reachable with the Alt key alone, and the speech
// service's messages shown as message boxes.

namespace sf {

void InitUi();

}  // namespace sf
