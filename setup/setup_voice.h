#pragma once
// What the setup program says. It speaks through the second reader only, and its
// check words have a full-width space and no trailing space, unlike the ones of
// the cash-book program.

#include <string>
#include <string_view>

namespace sf::setup {

inline constexpr std::string_view kCheckOn = "ﾁｪｯｸ";
inline constexpr std::string_view kCheckOff = "ﾁｪｯｸ　ﾅｼ";

std::string ButtonEntryText(std::string_view caption);                 // caption + "の 確認"
std::string CheckEntryText(std::string_view caption, bool checked);   // caption + "の　切り替え " + check word
std::string CheckWord(bool checked);
std::string LicenceText(std::string_view caption, std::string_view licence);  // caption + " " + licence

// Captions and texts of the three windows.
inline constexpr const char* kMenuCaption = "メインメニュー Ver.3.02";
inline constexpr const char* kMenuVersionLabel = "Ver.2.03 2013/3/14";
inline constexpr const char* kEndButton = "終了";
inline constexpr const char* kLicenceCaption = "ライセンス ";
inline constexpr const char* kAgree = "同意する";
inline constexpr const char* kDisagree = "同意しない";
inline constexpr const char* kStandardButton = "標準インストール";
inline constexpr const char* kCustomButton = "カスタムインストール";
inline constexpr const char* kPlaceChecks[3] = {"デスクトップにショートカットを作成", "スタートメニューにショートカットを作成",
                                                "ｽﾀｰﾄﾒﾆｭｰのﾌﾟﾛｸﾞﾗﾑにショートカットを作成"};
inline constexpr const char* kFolderBrowserTitle = "インストールするドライブやフォルダの選択";
inline constexpr const char* kConfirm = "確認";

std::string InstallerCaption(std::string_view product);  // product + "のインストール "

}  // namespace sf::setup
