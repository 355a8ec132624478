#pragma once
// The program's own voicing of standard controls: menus while the user moves
// through them, message boxes, and the file and folder choosers. Linux has no
// screen reader that reads these for us unless Orca runs; Orca users switch this
// voicing off (Haset.ini, section "音声設定", key "標準部品読み上げ" = "しない") and
// then hear only the program's own announcements, Orca reading the rest from the
// accessibility tree. Any other value, and no value, means on. The setting itself
// (ControlVoicing, ReloadControlVoicing, OverrideControlVoicing) lives in the
// speech service, which also keeps the button, check-box, caret and list-line
// words to itself while it is off (VoicesControls).
//
// Words (spoken texts; the trailing blanks are part of them):
//   menu item          its caption without "&"
//   checked item       "ﾁｪｯｸ " + caption (the grid's check word)
//   unavailable item   caption + " 使用不可"
//   item with submenu  caption + " サブメニュー" (not for the menu bar's own
//                      items, which are all menus)
//   message box        caption + " " + text + " " + button captions joined by " "
//                      + " " + focused button caption + "の　確認"
//   focus moves to a box's button   caption + "の　確認"
//   chooser            see file_chooser.h

#include <optional>
#include <string>

#include <QString>

#include "speech/speech_service.h"

class QAction;

namespace sf {

inline constexpr const char* kMenuUnavailableWord = " 使用不可";
inline constexpr const char* kMenuSubmenuWord = " サブメニュー";

// A caption without its access-key marks: "データ追加(&A)" -> "データ追加(A)",
// "&&" -> "&".
QString CleanCaption(const QString& caption);
// What is spoken when the menu item becomes highlighted.
std::string MenuItemSpeech(const QAction* item, bool inMenuBar = false);

}  // namespace sf
