/*
 * Holds the rules of the mail window and sends its mail. The window's choices, sizes and spoken
 * texts come from small functions without shared state. CheckBeforeSend yields either a refusal or
 * the question to confirm, and SendDeveloperMail builds the message with BuildMail and passes it
 * to SendMail, turning a failure of either into a text beginning with "Error: ".
 */
#include "online/mail_rules.h"

#include <chrono>
#include <ctime>
#include <random>

#include "foundation/folders.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "online/mail_message.h"
#include "online/smtp_send.h"
#include "speech/words.h"
#include "storage/DbisamDb_K.h"

namespace sf {

const std::vector<std::string>& OsList() {
  static const std::vector<std::string> list = {"不明",      "Windows98", "Windows98SE", "WindowsMe",
                                                "WindowsXp", "Windows2000", "WindowsNT", "WindowsVista"};
  return list;
}

std::vector<std::string> MailDataList() {
  std::vector<std::string> list = {std::string(kNoAttachment)};
  const std::string books = ListSubfolders(DataFolder());
  // Field counts from 1, so the loop runs from 1 through n; with no books only the "no attachment"
  // entry remains.
  for (int i = 1, n = FieldCount(books); i <= n; ++i) list.push_back(Field(books, i));
  return list;
}

namespace {
// Maps zoom 1 to 8 onto index 0 to 7 and anything else onto 0, which keeps the table lookups in
// range. Zoom 5 reads index 4, a body height of 300; zoom 9 is treated as 1 and gives 100. The
// tables need eight entries each.
int Level(int zoom) { return zoom < 1 || zoom > 8 ? 0 : zoom - 1; }
}  // namespace

int MailBodyHeight(int zoom) {
  static const int h[] = {100, 200, 200, 250, 300, 350, 500, 600};
  return h[Level(zoom)];
}

int MailDataListHeight(int zoom) {
  static const int h[] = {100, 200, 200, 200, 250, 280, 300, 350};
  return h[Level(zoom)];
}

int MailListWidth(int zoom) {
  // Adding 1 turns the index back into a zoom already limited to 1 to 8, so zoom 0 gives 200, 4
  // gives 300 and 6 gives 650.
  const int level = Level(zoom) + 1;
  return level <= 3 ? 200 : level <= 5 ? 300 : 650;
}

SendCheck CheckBeforeSend(std::string_view name, std::string_view email, std::string_view subject,
                          std::string_view body, bool attach) {
  // The first rule broken decides the refusal, and question is filled only when none is. With an
  // attachment, subject and body may be empty; empty text also passes the conversion test below.
  SendCheck check;
  if (name.empty() || email.empty()) {
    check.refusal = "名前とメールアドレスは返信のとき必要ですので入力してください";
    return check;
  }
  if (!attach && (subject.empty() || body.empty())) {
    check.refusal = "件名と本文を入力してください";
    return check;
  }
  if (!PlainMailAddress(email)) {
    check.refusal = "E_Mail のメールアドレス「" + std::string(email) + "」は使えません";
    return check;
  }
  const std::pair<std::string_view, std::string_view> fields[] = {{"名前", name}, {"件名", subject}, {"本文", body}};
  for (const auto& [label, text] : fields) {
    std::string refused;
    // The same conversion BuildMail uses, so an unsendable character is reported before the user
    // is asked to confirm.
    if (!ToIso2022Jp(text, &refused)) {
      check.refusal = std::string(label) + "の「" + refused + "」はメールで送れない文字です";
      return check;
    }
  }
  check.question =
      attach ? "データを開発元に送りますか（データは暗号化しています）" : "開発元にメールを送りますか";
  return check;
}

std::string MailHeaderBlock(std::string_view name, std::string_view email, std::string_view os, int version) {
  return "ソフト名 " + std::string(kProductTitle) + "\r\n" + "バージョン " + std::to_string(version) + "\r\n" +
         "名前 " + std::string(name) + "\r\n" + "E_Mail " + std::string(email) + "\r\n" + "OS " + std::string(os) +
         "\r\n";
}

std::string EditEntrySpeech(std::string_view label, std::string_view text) {
  return std::string(label) + std::string(kEditEntryWord) + std::string(text);
}

std::string ListEntrySpeech(std::string_view label, std::string_view entry) {
  return std::string(label) + std::string(kListEntryWord) + std::string(entry);
}

std::string MailOpeningSpeech(std::string_view caption, std::string_view name) {
  return std::string(caption) + "\u3000" + EditEntrySpeech("名前", name);
}

MailSendOutcome SendDeveloperMail(const OnlineSettings& settings, const ServerInfo& server, const MailSend& mail,
                                  const KeepGoing& keepGoing) {
  MailSendOutcome outcome;
  MailFields fields;
  fields.senderName = std::string(kMailSenderName);
  fields.from = mail.from;
  fields.to = settings.supportMailbox;
  fields.subject = mail.subject;
  fields.body = mail.body;
  fields.attachment = mail.attachment;
  // One reading of the clock serves both the Date header and the tag. The random number keeps tags
  // apart when two mails fall on the same microsecond.
  const auto now = std::chrono::system_clock::now();
  std::random_device random;
  const std::string tag = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                             now.time_since_epoch()).count()) +
                          "." + std::to_string(random());
  const BuiltMail built = BuildMail(fields, std::chrono::system_clock::to_time_t(now), tag);
  // BuildMail reports a refusal by leaving the message empty, with the reason in problem.
  if (built.message.empty()) {
    outcome.message = "Error: " + built.problem;
    return outcome;
  }
  SmtpParams params;
  // A server name from the ids file takes precedence over the one in the settings.
  params.server = server.server.empty() ? settings.smtpServer : server.server;
  params.tls = settings.tls;
  params.from = mail.from;
  params.to = settings.supportMailbox;
  // The digit, empty and length tests come before std::stoi, which throws on text without a number
  // or beyond int. "587" gives 587; an empty text or "abc" gives 0.
  params.port = AllDigits(mail.portText) && !mail.portText.empty() && mail.portText.size() <= 5
                    ? std::stoi(mail.portText)
                    : 0;
  const SendOutcome sent = SendMail(params, built.message, keepGoing);
  if (!sent.ok) {
    outcome.message = "Error: " + sent.error;
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace sf
