/*
 * Runs a size- and time-bounded GET through libcurl and delivers the body into a string or a file.
 * Both entry points prepare a Sink and pass it to Fetch, which configures an easy handle and
 * blocks until the transfer ends. Meanwhile libcurl calls back into Write with body data and into
 * Progress for cancelling, and both note in the Sink why they stopped. Reason looks at those notes
 * before the libcurl code, because a stop by a callback reaches Fetch only as a general error
 * code.
 */
#include "online/http_fetch.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <system_error>

namespace sf {

namespace {

namespace fs = std::filesystem;

struct GlobalCurl {
  GlobalCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// The function-local static runs curl_global_init on the first call only; later calls find it
// constructed.
void EnsureCurl() { static GlobalCurl once; }

// State shared by the two callbacks for one transfer. FetchText sets text and FetchFile sets file;
// the pointers are borrowed, so their targets must outlive Fetch.
struct Sink {
  std::string* text = nullptr;
  std::FILE* file = nullptr;
  std::int64_t received = 0;
  std::int64_t maxBytes = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  const KeepGoing* keepGoing = nullptr;
  bool cancelled = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Counted before storing, so the block that crosses the limit is dropped whole: with maxBytes
  // 1000 and 900 received, a block of 200 makes 1100 and none of it is kept. Exactly 1000 still
  // passes.
  sink->received += static_cast<std::int64_t>(n);
  if (sink->received > sink->maxBytes) {
    sink->tooLarge = true;
    return 0;  // ends the transfer
  }
  if (sink->text) sink->text->append(data, n);
  if (sink->file && std::fwrite(data, 1, n, sink->file) != n) {
    sink->writeFailed = true;
    // A count other than n makes libcurl end the transfer with an error.
    return 0;
  }
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  // The second test is needed because the default KeepGoing is empty, and calling an empty
  // std::function throws.
  if (sink->keepGoing && *sink->keepGoing && !(*sink->keepGoing)()) {
    sink->cancelled = true;
    return 1;
  }
  return 0;
}

std::string Reason(CURLcode rc, const Sink& sink, long status, const char* detail) {
  if (sink.cancelled) return "取り消しました";
  if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return "受信するデータが大きすぎます";
  if (sink.writeFailed) return "受信したデータを保存できません";
  switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
      return "サーバーの応答がありません（時間切れ）";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "サーバーが見つかりません";
    case CURLE_COULDNT_CONNECT:
      return "サーバーに接続できません";
    case CURLE_TOO_MANY_REDIRECTS:
      return "転送が多すぎます";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "アドレスが正しくありません";
    case CURLE_HTTP_RETURNED_ERROR:
      return "サーバーがエラーを返しました（" + std::to_string(status) + "）";
    default:
      break;
  }
  // The detail buffer stays empty when libcurl has nothing specific to add; its general text for
  // the code then serves.
  std::string text = detail && *detail ? detail : curl_easy_strerror(rc);
  return "通信エラー（" + text + "）";
}

FetchResult Fetch(const std::string& address, Sink& sink, const FetchLimits& limits) {
  FetchResult result;
  if (address.empty()) {
    result.error = "アドレスが設定されていません";
    return result;
  }
  EnsureCurl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "通信の準備ができません";
    return result;
  }
  char detail[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(limits.maxRedirects));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectSeconds));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallSeconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limits.totalSeconds));
  // This acts on an announced length; a body of unannounced length is caught by the count in
  // Write.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  // Without this libcurl does not call the progress function, and keepGoing would go unasked.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Saifuna2");
  sink.maxBytes = limits.maxBytes;
  const CURLcode rc = curl_easy_perform(c);
  // Read after failures too, since Reason puts the status into its message for an HTTP error.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  if (rc == CURLE_OK && !sink.tooLarge && !sink.writeFailed) {
    result.ok = true;
    return result;
  }
  result.error = Reason(rc, sink, result.status, detail);
  return result;
}

}  // namespace

FetchResult FetchText(const std::string& address, const FetchLimits& limits, const KeepGoing& keepGoing) {
  std::string body;
  Sink sink;
  sink.text = &body;
  sink.keepGoing = &keepGoing;
  FetchResult result = Fetch(address, sink, limits);
  if (result.ok) result.body = std::move(body);
  return result;
}

FetchResult FetchFile(const std::string& address, const fs::path& file, const FetchLimits& limits,
                      const KeepGoing& keepGoing) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    FetchResult result;
    result.error = "ファイル " + file.string() + " を作れません";
    return result;
  }
  Sink sink;
  sink.file = out;
  sink.keepGoing = &keepGoing;
  FetchResult result = Fetch(address, sink, limits);
  // fclose writes out what stdio still buffers, so a full disk may show only here, after a
  // transfer that looked complete.
  if (std::fclose(out) != 0 && result.ok) {
    result.ok = false;
    result.error = "受信したデータを保存できません";
  }
  if (!result.ok) {
    // The error_code overload does not throw, so the fetch error still reaches the caller when
    // removal fails.
    std::error_code ec;
    fs::remove(file, ec);
  }
  return result;
}

}  // namespace sf
