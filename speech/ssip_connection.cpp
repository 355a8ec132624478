/*
 * Carries one SSIP exchange at a time over a non-blocking socket. Command and Speak write through
 * SendAll and then enter ReadReply, which alternates ParseLines over buffer_ with WaitFor and
 * ReadOnce until a whole reply is there. Events met on the way are set aside in events_ until
 * TakeEvents. A failure inside an exchange goes through Fail, which notes the cause and closes the
 * socket, so Connect must succeed again before the next command. Nothing here is locked: one
 * thread has to own the object.
 */
#include "speech/ssip_connection.h"

#include <libspeechd.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sf {
namespace {

// A negative timeout would make poll wait without end, so a deadline already past becomes 0; poll
// then still reports a socket that is ready at that moment.
int MillisLeft(SsipConnection::Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SsipConnection::Clock::now()).count();
  if (left <= 0) return 0;
  return left > 60000 ? 60000 : static_cast<int>(left);
}

// "NNN-text" or "NNN text": the code, or 0 when the line is not of that form.
int LineCode(const std::string& line) {
  // Three digits alone pass as a code: "230", "230 x" and "230-x" all give 230, while "2300" gives
  // 0 because its fourth character is no separator.
  if (line.size() < 3) return 0;
  for (int i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return 0;
  if (line.size() > 3 && line[3] != '-' && line[3] != ' ') return 0;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

}  // namespace

std::string SsipAddress::Describe() const {
  if (unixSocket) return path;
  return host + ":" + std::to_string(port);
}

SsipAddress DefaultSsipAddress() {
  SsipAddress a;
  char* error = nullptr;
  // Both the address and the error text are ours to release; free accepts null, so the error needs
  // no test.
  SPDConnectionAddress* found = spd_get_default_address(&error);
  std::free(error);
  if (found) {
    if (found->method == SPD_METHOD_INET_SOCKET) {
      a.unixSocket = false;
      a.host = found->inet_socket_host ? found->inet_socket_host : "127.0.0.1";
      a.port = found->inet_socket_port;
    } else if (found->unix_socket_name) {
      a.path = found->unix_socket_name;
    }
    SPDConnectionAddress__free(found);
  }
  // Reached with an empty path when the library found nothing or named no socket; an inet address
  // has cleared unixSocket and skips this. With XDG_RUNTIME_DIR=/run/user/1000 the path is
  // /run/user/1000/speech-dispatcher/speechd.sock.
  if (a.unixSocket && a.path.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    a.path = std::string(runtime && *runtime ? runtime : "/tmp") + "/speech-dispatcher/speechd.sock";
  }
  return a;
}

SsipConnection::~SsipConnection() { Close(); }

// Half-received input goes too, or its tail would be joined to the first line of the next
// connection. events_ and lastWait_ stay, so events parsed before a loss can still be taken and
// the cause still read.
void SsipConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  partialReply_ = SsipReply{};
  partialEvent_ = SsipEvent{};
  eventLines_ = 0;
}

void SsipConnection::Fail(SsipWait why) {
  lastWait_ = why;
  // A wake-up leaves the connection as it was only between calls; inside a call
  // the reply would be half read, so every unfinished call closes it.
  Close();
}

bool SsipConnection::Connect(const SsipAddress& address, Clock::time_point deadline, std::string* why, int* errnoOut) {
  Close();
  // The error number comes in as an argument, so it is read before Close can change errno.
  auto failed = [&](const std::string& what, int err) {
    if (why) *why = what + (err ? std::string(": ") + std::strerror(err) : std::string());
    if (errnoOut) *errnoOut = err;
    Close();
    return false;
  };
  if (address.unixSocket) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The >= keeps one byte for the terminating zero, which the memcpy below copies along with the
    // path.
    if (address.path.size() >= sizeof sa.sun_path) return failed("ソケットのパスが長すぎます " + address.path, 0);
    std::memcpy(sa.sun_path, address.path.c_str(), address.path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return failed("socket", errno);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
      // A full backlog (EAGAIN) is a server that does not accept: as good as none.
      return failed(address.path, errno);
    }
  } else {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string port = std::to_string(address.port);
    int rc = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &list);
    if (rc != 0 || !list) return failed(address.Describe() + ": " + gai_strerror(rc), 0);
    fd_ = ::socket(list->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
      ::freeaddrinfo(list);
      return failed("socket", errno);
    }
    rc = ::connect(fd_, list->ai_addr, list->ai_addrlen);
    // Saved at once, because freeaddrinfo may change errno before the test below.
    int err = errno;
    ::freeaddrinfo(list);
    if (rc != 0 && err != EINPROGRESS) return failed(address.Describe(), err);
  }
  // Finished when writable; the outcome is in SO_ERROR.
  SsipWait w = WaitFor(POLLOUT, deadline);
  if (w != SsipWait::Done) {
    // Close leaves lastWait_ alone, so the owner can still tell a timeout from a wake-up after the
    // failure.
    lastWait_ = w;
    return failed(address.Describe() + (w == SsipWait::Timeout ? " (応答なし)" : ""), 0);
  }
  int soError = 0;
  socklen_t len = sizeof soError;
  // A refused connection makes the socket writable as well, so only a zero SO_ERROR means that it
  // is up.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
    return failed(address.Describe(), soError);
  lastWait_ = SsipWait::Done;
  return true;
}

SsipWait SsipConnection::WaitFor(short events, Clock::time_point deadline) {
  for (;;) {
    pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    int n = ::poll(fds, wakeFd_ >= 0 ? 2 : 1, MillisLeft(deadline));
    if (n < 0) {
      // The next round computes the time left afresh, so signals don't stretch the deadline.
      if (errno == EINTR) continue;
      return SsipWait::Broken;
    }
    // The wake-up wins even when the socket is ready too, so a server that keeps sending can't
    // hold off a stop.
    if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) return SsipWait::Woken;
    if (n == 0) return SsipWait::Timeout;
    // Readiness is tested before the error flags: a server that answers and then closes can raise
    // POLLIN and POLLHUP together, and its last bytes must still be read.
    if (fds[0].revents & events) return SsipWait::Done;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return SsipWait::Broken;
  }
}

bool SsipConnection::SendAll(std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      // The kernel may take only a part: of 10 bytes with n = 4, the other 6 go out in the next
      // round.
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      SsipWait w = WaitFor(POLLOUT, deadline);
      if (w == SsipWait::Done) continue;
      Fail(w);
      return false;
    }
    Fail(SsipWait::Broken);
    return false;
  }
  return true;
}

bool SsipConnection::ReadOnce() {
  char chunk[4096];
  for (;;) {
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer_.append(chunk, static_cast<size_t>(n));
      // A server that sends without end is not one we can talk to.
      if (buffer_.size() > (1u << 20)) return false;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // Having nothing to read is no failure. buffer_ is then unchanged, which is how ReadAvailable
    // knows to stop.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;  // closed by the server, or an error
  }
}

// With a reply pointer it stops after one whole reply and leaves the rest in buffer_ for the next
// call. True with *reply still empty means that more bytes are needed; the partial members keep
// what was parsed until then.
bool SsipConnection::ParseLines(std::optional<SsipReply>* reply) {
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end == std::string::npos) return true;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int code = LineCode(line);
    if (code == 0) return false;  // not SSIP
    bool last = line.size() <= 3 || line[3] == ' ';
    std::string text = line.size() > 4 ? line.substr(4) : std::string();
    // "701-21", "701-5", "701 BEGIN" become one event with code 701 and messageId 21; the later
    // lines only have to be passed over until the one with a space.
    if (code >= 700 && code < 800) {
      // The first line of an event is the message id.
      if (eventLines_++ == 0) partialEvent_.messageId = std::strtol(text.c_str(), nullptr, 10);
      if (last) {
        partialEvent_.code = code;
        events_.push_back(partialEvent_);
        partialEvent_ = SsipEvent{};
        eventLines_ = 0;
      }
      continue;
    }
    // The last line's text is kept as well: "225-17", "225 OK" give code 225 and the lines "17"
    // and "OK".
    partialReply_.lines.push_back(text);
    if (last) {
      partialReply_.code = code;
      if (reply) *reply = std::move(partialReply_);
      // A moved-from reply has no defined content, so it is reset before the next one is
      // collected.
      partialReply_ = SsipReply{};
      if (reply) return true;
    }
  }
}

std::optional<SsipReply> SsipConnection::ReadReply(Clock::time_point deadline) {
  std::optional<SsipReply> reply;
  for (;;) {
    // Parsing comes before waiting: an earlier read may have brought the whole reply already, and
    // poll would then wait for bytes that don't come.
    if (!ParseLines(&reply)) {
      Fail(SsipWait::Broken);
      return std::nullopt;
    }
    if (reply) {
      lastWait_ = SsipWait::Done;
      return reply;
    }
    SsipWait w = WaitFor(POLLIN, deadline);
    if (w != SsipWait::Done) {
      Fail(w);
      return std::nullopt;
    }
    if (!ReadOnce()) {
      Fail(SsipWait::Broken);
      return std::nullopt;
    }
  }
}

std::optional<SsipReply> SsipConnection::Command(std::string_view line, Clock::time_point deadline) {
  if (fd_ < 0) {
    // This replaces the cause of an earlier failure, so LastWait has to be read before the next
    // command is tried.
    lastWait_ = SsipWait::Broken;
    return std::nullopt;
  }
  std::string out(line);
  out += "\r\n";
  if (!SendAll(out, deadline)) return std::nullopt;
  return ReadReply(deadline);
}

// "a\n.b" becomes "a", "..b" and the closing ".", each ended by CR LF. A lone CR, a lone LF and
// the pair each count as one break.
std::string SsipConnection::SpeakData(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
      lineStart = true;
      continue;
    }
    // A line of a single "." would end the data block.
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = false;
  }
  out += "\r\n.\r\n";
  return out;
}

std::optional<SsipReply> SsipConnection::Speak(std::string_view text, Clock::time_point deadline) {
  std::optional<SsipReply> ready = Command("SPEAK", deadline);
  if (!ready) return std::nullopt;
  // The connection stays open and in step here. Text sent without the 230 would be read by the
  // server as commands.
  if (ready->code != 230) return ready;  // refused: nothing more is sent
  if (!SendAll(SpeakData(text), deadline)) return std::nullopt;
  return ReadReply(deadline);
}

bool SsipConnection::ReadAvailable() {
  if (fd_ < 0) return false;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int n = ::poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        Fail(SsipWait::Broken);
        return false;
      }
      break;
    }
    size_t before = buffer_.size();
    if (!ReadOnce()) {
      Fail(SsipWait::Broken);
      return false;
    }
    // Readable but nothing gained: leaving here keeps the loop from spinning.
    if (buffer_.size() == before) break;
  }
  // Only events can arrive unasked; a reply here would be out of step.
  std::optional<SsipReply> stray;
  if (!ParseLines(&stray) || stray) {
    Fail(SsipWait::Broken);
    return false;
  }
  return true;
}

std::vector<SsipEvent> SsipConnection::TakeEvents() {
  std::vector<SsipEvent> out;
  // The swap empties events_, so an event is handed out once.
  out.swap(events_);
  return out;
}

}  // namespace sf
