/*
 * Sends one finished message over SMTP with libcurl and blocks until it is done, fails or is
 * cancelled. SendMail refuses an empty server or an impossible port first, then sets up one
 * transfer whose callbacks share an Upload on its stack. Read feeds the message, Progress asks
 * whether to go on, Socket notes the connection and Debug keeps the last server reply. Afterwards
 * the curl result, the cancel flag and that reply decide the outcome.
 */
#include "online/smtp_send.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

namespace sf {

namespace {

// Points at the caller's message and keepGoing without owning them; both must outlive the
// transfer, which they do because SendMail blocks.
struct Upload {
  const std::string* message = nullptr;
  size_t sent = 0;
  const KeepGoing* keepGoing = nullptr;
  bool cancelled = false;
  curl_socket_t socket = CURL_SOCKET_BAD;
};

// Notes the descriptor so that SendMail can shut the connection down after a failure.
int Socket(void* user, curl_socket_t fd, curlsocktype) {
  static_cast<Upload*>(user)->socket = fd;
  return CURL_SOCKOPT_OK;
}

// Copies the next piece and moves sent on. With room for 16384 bytes, a message of 20000 goes as
// 16384, then 3616, then 0, and the 0 tells libcurl that the data has ended.
size_t Read(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  const size_t room = size * count;
  const size_t n = std::min(room, up->message->size() - up->sent);
  std::memcpy(buffer, up->message->data() + up->sent, n);
  up->sent += n;
  return n;
}

// The server's last reply line, to say why it refused.
int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // Only what the server sent is of interest; the other trace types are dropped. Each new reply
  // replaces the one before.
  if (type != CURLINFO_HEADER_IN) return 0;
  auto* last = static_cast<std::string*>(user);
  last->assign(data, size);
  while (!last->empty() && (last->back() == '\n' || last->back() == '\r')) last->pop_back();
  return 0;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* up = static_cast<Upload*>(user);
  // An empty keepGoing, the default of SendMail, means go on; calling it would throw.
  if (up->keepGoing && *up->keepGoing && !(*up->keepGoing)()) {
    // The nonzero return makes libcurl abort. The flag lets SendMail tell this from a real
    // failure.
    up->cancelled = true;
    return 1;
  }
  return 0;
}

}  // namespace

SendOutcome SendMail(const SmtpParams& p, const std::string& message, const KeepGoing& keepGoing) {
  SendOutcome outcome;
  if (p.server.empty()) {
    outcome.error = "送信サーバーが設定されていません";
    return outcome;
  }
  if (p.port <= 0 || p.port > 65535) {
    outcome.error = "ポート番号 " + std::to_string(p.port) + " は使えません";
    return outcome;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    outcome.error = "通信の準備ができません";
    return outcome;
  }
  CURL* c = curl.get();
  char detail[CURL_ERROR_SIZE] = {0};
  const std::string url = "smtp://" + p.server + ":" + std::to_string(p.port);
  const std::string from = "<" + p.from + ">", to = "<" + p.to + ">";
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(curl_slist_append(nullptr, to.c_str()),
                                                                     curl_slist_free_all);
  Upload up;
  up.message = &message;
  up.keepGoing = &keepGoing;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, Read);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  curl_easy_setopt(c, CURLOPT_USE_SSL, p.tls == TlsUse::Required ? static_cast<long>(CURLUSESSL_ALL)
                                       : p.tls == TlsUse::Never  ? static_cast<long>(CURLUSESSL_NONE)
                                                                 : static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(p.connectSeconds));
  // Less than 1 byte a second for stallSeconds ends the transfer as timed out, so a silent server
  // cannot hold it forever.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(p.stallSeconds));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  // libcurl calls Progress only when NOPROGRESS is 0.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &up);
  std::string lastReply;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Debug);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &lastReply);
  // Debug is called only in verbose mode; with it set, the trace goes there and not to stderr.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, Socket);
  curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &up);
  const CURLcode rc = curl_easy_perform(c);
  // A transfer that ended badly must not wait for a polite QUIT on closing:
  // the server that did not answer would hold the window as long again.
  if (rc != CURLE_OK && up.socket != CURL_SOCKET_BAD) shutdown(up.socket, SHUT_RDWR);
  if (rc == CURLE_OK) {
    outcome.ok = true;
    return outcome;
  }
  if (up.cancelled) {
    outcome.cancelled = true;
    outcome.error = "送信を取り消しました";
    return outcome;
  }
  // detail stays empty when libcurl has nothing specific to say; its general text for the code
  // then serves.
  outcome.error = *detail ? std::string(detail) : std::string(curl_easy_strerror(rc));
  // A timeout gets a Japanese lead-in. For other failures the last reply is added only if it
  // starts with 4 or 5, the SMTP classes for refusals: "554 ..." is shown, "250 ..." is not.
  if (rc == CURLE_OPERATION_TIMEDOUT) outcome.error = "サーバーの応答がありません（時間切れ） " + outcome.error;
  else if (!lastReply.empty() && (lastReply[0] == '4' || lastReply[0] == '5'))
    outcome.error += " (" + lastReply + ")";
  return outcome;
}

}  // namespace sf
