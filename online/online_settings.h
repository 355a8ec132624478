#pragma once
// The installation's settings for the online commands, in Haset.ini. The
// addresses are empty until the installation fills them in: a command whose
// address is missing says so and does nothing.
//
// Section "オンライン":
//   ホームページ   the maker's software home page (menu: ホームページを開く)
//   掲示板         the bulletin-board page
//   ダウンロード   the download area: a base address to which file names are
//                  appended (set.ini, the version-up program, sf2help.cab and
//                  their signatures "<name>.sig")
//   宛先           the support mailbox the mail goes to
//   SMTPサーバー   the mail server when ids.dat names none
//   TLS            "する" (default): STARTTLS when the server offers it;
//                  "必須": refuse a server without it; "しない": never
//   署名公開鍵     the maker's Ed25519 public key, 64 hex digits; without it
//                  nothing fetched is ever trusted
//   データ暗号キー the key that scrambles the attached cash book
//   サーバー情報キー the key of ids.dat
// Section "発信設定" (the mail window's own): Name, Mail, OS, ポート.
//
// Keys are secrets: they are read here and handed to the routines that use
// them, never shown, logged or written back.

#include <filesystem>
#include <string>

#include "storage/settings.h"

namespace sf {

inline constexpr IniKey kKeyHomePage{"オンライン", "ホームページ", ""};
inline constexpr IniKey kKeyBoardPage{"オンライン", "掲示板", ""};
inline constexpr IniKey kKeyDownloadBase{"オンライン", "ダウンロード", ""};
inline constexpr IniKey kKeySupportMailbox{"オンライン", "宛先", ""};
inline constexpr IniKey kKeySmtpServer{"オンライン", "SMTPサーバー", ""};
inline constexpr IniKey kKeySmtpTls{"オンライン", "TLS", "する"};
inline constexpr IniKey kKeySigningKey{"オンライン", "署名公開鍵", ""};
inline constexpr IniKey kKeyArchiveKey{"オンライン", "データ暗号キー", "wolpemira"};
inline constexpr IniKey kKeyIdsKey{"オンライン", "サーバー情報キー", "pomu3za"};

inline constexpr IniKey kKeySenderName{"発信設定", "Name", ""};
inline constexpr IniKey kKeySenderMail{"発信設定", "Mail", ""};
inline constexpr IniKey kKeySenderOs{"発信設定", "OS", "0"};
inline constexpr IniKey kKeySmtpPort{"発信設定", "ポート", "587"};

enum class TlsUse { IfOffered, Required, Never };

struct OnlineSettings {
  std::string homePage;
  std::string boardPage;
  std::string downloadBase;
  std::string supportMailbox;
  std::string smtpServer;
  TlsUse tls = TlsUse::IfOffered;
  std::string signingKeyHex;
  std::string archiveKey;
  std::string idsKey;
};

OnlineSettings ReadOnlineSettings(const std::filesystem::path& haset);
OnlineSettings ReadOnlineSettings();  // HasetIniPath()

// The address of a file in the download area: the base with "/" between.
std::string DownloadAddress(const std::string& base, const std::string& file);

}  // namespace sf
