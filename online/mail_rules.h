#pragma once
// The rules and texts of the mail window TMailF (開発元に問い合わせ), apart
// from the window: its lists, sizes by zoom level, the checks before sending,
// the header block put in front of the body, the spoken entry texts, and the
// send itself (pack the chosen cash book, build, send).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "online/http_fetch.h"
#include "online/ids_file.h"
#include "online/online_settings.h"

namespace sf {

inline constexpr std::string_view kMailCaption = "開発元に問い合わせ";
inline constexpr std::string_view kNoAttachment = "添付しない";
inline constexpr std::string_view kMailSenderName = "Kumowata";
inline constexpr std::string_view kMailDoneMessage = "メールの送信が完了しました";
inline constexpr std::string_view kPortQuestion = "送信ポートを変更しますか";

const std::vector<std::string>& OsList();
// "添付しない" and the cash books of dat/.
std::vector<std::string> MailDataList();

// Sizes in pixels by zoom level 1..8.
int MailBodyHeight(int zoom);
int MailDataListHeight(int zoom);
int MailListWidth(int zoom);

// What 送信 says before anything is sent: a refusal (message) or the question.
struct SendCheck {
  std::string refusal;   // non-empty: show it (caption 確認) and stop
  std::string question;  // else ask it (caption 確認, Yes/No)
};
SendCheck CheckBeforeSend(std::string_view name, std::string_view email, std::string_view subject,
                          std::string_view body, bool attach);

// "ソフト名 Saifuna2", "バージョン 1061", "名前 …", "E_Mail …", "OS …", each
// followed by a line break.
std::string MailHeaderBlock(std::string_view name, std::string_view email, std::string_view os, int version);

// Spoken on entering a control.
std::string EditEntrySpeech(std::string_view label, std::string_view text);
std::string ListEntrySpeech(std::string_view label, std::string_view entry);
// On opening: the caption, "　", then the name box's entry.
std::string MailOpeningSpeech(std::string_view caption, std::string_view name);

struct MailSend {
  std::string from;
  std::string subject;
  std::string body;  // with the header block
  std::string portText;
  std::filesystem::path attachment;  // none when empty
};
struct MailSendOutcome {
  bool ok = false;
  std::string message;  // when !ok: "Error: " + the cause
};
// Server: ids.dat's, else the settings'. Never logs or shows the password.
MailSendOutcome SendDeveloperMail(const OnlineSettings& settings, const ServerInfo& server, const MailSend& mail,
                                  const KeepGoing& keepGoing);

}  // namespace sf
