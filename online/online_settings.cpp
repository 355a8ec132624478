/*
 * Reads the online settings out of Haset.ini into one struct and joins download addresses. Nothing
 * is cached, so each call sees the file as it is then.
 */
#include "online/online_settings.h"

namespace sf {

OnlineSettings ReadOnlineSettings(const std::filesystem::path& haset) {
  OnlineSettings s;
  s.homePage = ReadSetting(haset, kKeyHomePage);
  s.boardPage = ReadSetting(haset, kKeyBoardPage);
  s.downloadBase = ReadSetting(haset, kKeyDownloadBase);
  s.supportMailbox = ReadSetting(haset, kKeySupportMailbox);
  s.smtpServer = ReadSetting(haset, kKeySmtpServer);
  const std::string tls = ReadSetting(haset, kKeySmtpTls);
  // Only these two exact words change the mode; する or anything else gives IfOffered.
  s.tls = tls == "必須" ? TlsUse::Required : tls == "しない" ? TlsUse::Never : TlsUse::IfOffered;
  s.signingKeyHex = ReadSetting(haset, kKeySigningKey);
  s.archiveKey = ReadSetting(haset, kKeyArchiveKey);
  s.idsKey = ReadSetting(haset, kKeyIdsKey);
  return s;
}

OnlineSettings ReadOnlineSettings() { return ReadOnlineSettings(HasetIniPath()); }

std::string DownloadAddress(const std::string& base, const std::string& file) {
  // An empty base stays empty, so that a bare file name is never taken for an address.
  if (base.empty()) return {};
  return base.back() == '/' ? base + file : base + "/" + file;
}

}  // namespace sf
