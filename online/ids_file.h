#pragma once
// The mail-server file ids.dat of the program folder: settings text enciphered
// with Blowfish under a text key (an installation setting). The cipher library
// of the earlier generation prepared a text key by hashing it (MD5) into the
// Blowfish key, started from the encrypted all-ones block as the vector, and
// chained blocks by its "CTS" feedback (next feedback = cipher block XOR
// feedback; a short last block XORed with the encrypted feedback). This is
// that scheme, byte for byte as the library describes it.
//
// The password inside is a secret: it is kept in memory only, never shown,
// logged or written anywhere.

#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

inline constexpr std::string_view kIdsFileName = "ids.dat";

struct ServerInfo {
  std::string server;    // サーバー情報 / サーバー: the SMTP server name
  std::string password;  // サーバー情報 / パスワード: kept, not used for sending
};

std::string DecipherIds(std::string_view bytes, std::string_view textKey);
std::string EncipherIds(std::string_view bytes, std::string_view textKey);
// Reads programFolder/ids.dat; a missing or unreadable file gives empty fields.
ServerInfo ReadServerInfo(const std::filesystem::path& file, std::string_view textKey);

}  // namespace sf
