#pragma once
// One client connection to speech-dispatcher (its SSIP text protocol) in which no
// call waits longer than the deadline it is given.
//
// The socket is non-blocking; every write and read polls the socket together with
// a wake-up descriptor, so a server that accepts and never answers, stops reading,
// or dies mid-reply costs the caller at most its deadline, and a stop request
// ends any wait at once. Writes never raise SIGPIPE. A call that fails for any
// reason other than the server's own refusal (an error reply) closes the
// connection; the owner then opens a new one.
//
// Events (the 7xx notifications of BEGIN, END, CANCELED … for a message id) may
// arrive between any two replies; they are collected and handed out by
// TakeEvents, never mistaken for a reply.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct SsipAddress {
  bool unixSocket = true;
  std::string path;  // unix socket
  std::string host;  // inet socket
  int port = 0;
  std::string Describe() const;
};

// The address every speech-dispatcher client of this user uses: $SPEECHD_ADDRESS
// ("unix_socket:PATH", "inet_socket:HOST:PORT") or the per-user default socket.
SsipAddress DefaultSsipAddress();

struct SsipReply {
  int code = 0;
  std::vector<std::string> lines;  // the text after "NNN-" / "NNN " of every line
  bool Ok() const { return code >= 200 && code < 300; }
};

struct SsipEvent {
  int code = 0;         // 700 index mark, 701 begin, 702 end, 703 canceled, 704 paused, 705 resumed
  long messageId = -1;
};

// How a wait ended.
enum class SsipWait { Done, Timeout, Broken, Woken };

class SsipConnection {
 public:
  using Clock = std::chrono::steady_clock;

  SsipConnection() = default;
  ~SsipConnection();
  SsipConnection(const SsipConnection&) = delete;
  SsipConnection& operator=(const SsipConnection&) = delete;

  // A descriptor whose readability ends every wait early (SsipWait::Woken). The
  // caller drains it.
  void SetWakeFd(int fd) { wakeFd_ = fd; }

  // Connects; on failure *why says what went wrong and errnoOut the error number
  // (ENOENT, ECONNREFUSED: nobody listens).
  bool Connect(const SsipAddress& address, Clock::time_point deadline, std::string* why, int* errnoOut = nullptr);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  // One command line (without CR LF) and its reply. nullopt: no whole reply
  // before the deadline, a broken connection or a wake-up; LastWait() tells which.
  std::optional<SsipReply> Command(std::string_view line, Clock::time_point deadline);
  // SPEAK with the text as its data block (line breaks become CR LF, a line that
  // starts with "." is escaped). The reply's first line is the message id.
  std::optional<SsipReply> Speak(std::string_view text, Clock::time_point deadline);
  // Reads what has arrived without waiting (events). False when the connection broke.
  bool ReadAvailable();
  std::vector<SsipEvent> TakeEvents();
  SsipWait LastWait() const { return lastWait_; }

  // The data block of SPEAK for a text, terminator included.
  static std::string SpeakData(std::string_view text);

 private:
  bool SendAll(std::string_view data, Clock::time_point deadline);
  std::optional<SsipReply> ReadReply(Clock::time_point deadline);
  // Waits until the socket is ready for `events` (POLLIN / POLLOUT).
  SsipWait WaitFor(short events, Clock::time_point deadline);
  // Reads once into the buffer; false when the connection broke.
  bool ReadOnce();
  // Takes whole lines off the buffer into replies or events; a finished reply is
  // moved into *reply.
  bool ParseLines(std::optional<SsipReply>* reply);
  void Fail(SsipWait why);

  int fd_ = -1;
  int wakeFd_ = -1;
  std::string buffer_;
  SsipReply partialReply_;
  SsipEvent partialEvent_;
  int eventLines_ = 0;
  std::vector<SsipEvent> events_;
  SsipWait lastWait_ = SsipWait::Done;
};

}  // namespace sf
