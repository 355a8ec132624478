#pragma once
// The ledger's doors into the online functions, the オンライン(&O) submenu of
// the information menu (TMainFormF.OnLineClick by Tag):
//
//   Tag 1  online1  "ソフトウェア開発部　ホームページを開く(&W)"  OpenWebPage(parent, 1)
//   Tag 5  keiji    "掲示板を開く" (and the hidden tyumong)        OpenWebPage(parent, 5)
//   Tag 2  online2  "バージョンアップ(&V)"                          RunVersionCheck
//   Tag 3  online3  "ヘルプ更新(&H)"                                RunHelpUpdate
//   Tag 4  online4  "開発元に問い合わせ"                            RunMail
//
// OnLineClick(parent, tag) runs the one of the Tag. Each shows its own
// messages; afterwards the ledger re-announces its caption and current cell,
// unless the call answered true: then the ledger closes, which ends the
// program, so that the version-up program just started can replace its files.
// Every fetch and the mail run on the calling thread; the windows keep their
// events moving meanwhile.

class QWidget;

namespace sf {

// The submenu and its items, in menu order, for the ledger to build: the
// item's object name, caption and Tag. tyumong is hidden and has no caption.
inline constexpr const char* kOnlineMenuCaption = "オンライン(&O)";
struct OnlineMenuItem {
  const char* name;
  const char* caption;
  int tag;
  bool visible;
};
inline constexpr OnlineMenuItem kOnlineMenuItems[] = {
    {"online1", "ソフトウェア開発部\u3000ホームページを開く(&W)", 1, true},
    {"keiji", "掲示板を開く", 5, true},
    {"online2", "バージョンアップ(&V)", 2, true},
    {"online3", "ヘルプ更新(&H)", 3, true},
    {"online4", "開発元に問い合わせ", 4, true},
    {"tyumong", "", 5, false},
};

// Tag 1: the home page, tag 5: the bulletin board, in the desktop's browser
// (xdg-open, no shell). A missing address or a browser that does not start is
// said in a message.
void OpenWebPage(QWidget* parent, int tag);
// バージョンアップ: true when the version-up program was started.
bool RunVersionCheck(QWidget* parent);
// ヘルプ更新.
void RunHelpUpdate(QWidget* parent);
// 開発元に問い合わせ: the mail window, modally.
void RunMail(QWidget* parent);
// By Tag (1 to 5); true: close the ledger.
bool OnLineClick(QWidget* parent, int tag);

}  // namespace sf
