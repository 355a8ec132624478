/*
 * Carries speech requests to speech-dispatcher on a thread of its own, so that callers only append
 * to a queue under the mutex and write a byte to a pipe. The thread swaps the queue into a batch
 * while connected and executes it in order; replies give message ids, and later events on those
 * ids say when a text, message or cue has begun or ended, which decides how long the next request
 * must wait. A request that gets no reply goes back into the queue, the connection is closed, and
 * it is opened again after growing pauses. The connection and the id bookkeeping belong to the
 * thread while it runs.
 */
#include "speech/speechd_link.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <vector>

#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/speech_backends.h"

extern char** environ;

namespace sf {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMessageGivesUp = std::chrono::seconds(30);  // an END that never comes
constexpr auto kSpawnWait = std::chrono::seconds(5);
// When Push exceeds this, it drops one request, preferring the oldest that is not a MESSAGE.
constexpr std::size_t kQueueLimit = 256;
// speech-dispatcher 0.11's generic modules (Open JTalk among them) miss a stop
// that comes before the synthesizer process has been started: the text then
// plays to its end and the server answers no client meanwhile. So nothing
// interrupts a text until it has begun and a moment more has passed (or it has
// ended, or long enough has passed that it never will).
constexpr auto kAfterBegin = std::chrono::milliseconds(50);
constexpr auto kSettleLimit = std::chrono::milliseconds(300);
// The cues are short (0.1 to 0.3 s); a player that is slow to start, or a
// module that never says END, holds speech up no longer than this.
constexpr auto kIconLimit = std::chrono::milliseconds(1000);

// Pauses between attempts to reach the server: quick at first, then every 3 s.
std::chrono::milliseconds RetryPause(int failures) {
  // Callers pass failures_++, so the first failure after a success waits 100 ms, the second 250
  // ms, and the sixth and later ones 3000 ms.
  static const int steps[] = {100, 250, 500, 1000, 2000, 3000};
  int i = std::min<int>(failures, static_cast<int>(std::size(steps)) - 1);
  return std::chrono::milliseconds(steps[i < 0 ? 0 : i]);
}

// The result goes to poll as its timeout, where a negative number would mean waiting forever, so a
// time already past gives 0. Fractions are cut off: 0.4 ms left also gives 0, which is why the
// settling loops raise it to at least 1.
int MillisUntil(Clock::time_point t) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  if (ms < 0) return 0;
  return ms > 60000 ? 60000 : static_cast<int>(ms);
}

// A client name part: SSIP separates with ":" and ends at a blank.
std::string NamePart(std::string s) {
  // For example "a b:c" becomes "a_b_c"; a blank or colon left in would split the name into wrong
  // parts.
  for (char& c : s)
    if (c == ':' || c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
  return s.empty() ? std::string("unknown") : s;
}

// Decides what survives a cancel, a full queue and an outage. The priority field of other
// operations does not count.
bool IsMessage(const SpeechdLink::Request& r) {
  return r.op == SpeechdLink::Op::Say && r.priority == SpeechPriority::Message;
}

}  // namespace

// The thread starts last because it uses both pipes and the wake descriptor at once. A pipe that
// cannot be made is left at -1, which poll ignores; the thread then notices new work when its
// sleep times out.
SpeechdLink::SpeechdLink(SpeechdSettings settings) : settings_(std::move(settings)) {
  if (::pipe2(work_, O_NONBLOCK | O_CLOEXEC) != 0) work_[0] = work_[1] = -1;
  if (::pipe2(stopPipe_, O_NONBLOCK | O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  connection_.SetWakeFd(stopPipe_[0]);
  thread_ = std::thread([this] { Run(); });
}

// Requests still queued are discarded, so call WaitIdle first if they must be sent. The byte in
// the stop pipe is never read, so every later poll on that pipe returns at once. The descriptors
// may be closed only after the join, since the thread polls them until then.
SpeechdLink::~SpeechdLink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  Wake(stopPipe_);
  if (thread_.joinable()) thread_.join();
  connection_.Close();
  for (int fd : {work_[0], work_[1], stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) ::close(fd);
}

void SpeechdLink::Wake(int pipe[2]) {
  if (pipe[1] < 0) return;
  char one = 1;
  // A full pipe already wakes the thread.
  [[maybe_unused]] ssize_t n = ::write(pipe[1], &one, 1);
}

void SpeechdLink::DrainWake() {
  if (work_[0] < 0) return;
  char buf[64];
  while (::read(work_[0], buf, sizeof buf) > 0) {
  }
}

// With text A and MESSAGE B queued, a Cancel leaves B followed by the Cancel. Earlier cancels,
// characters and cues are removed as well.
void SpeechdLink::Push(Request request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (request.op == Op::Cancel) {
      // Whatever a cancel would cut off need not be sent at all.
      queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const Request& r) { return !IsMessage(r); }),
                   queue_.end());
    }
    queue_.push_back(std::move(request));
    // With 256 MESSAGEs waiting, a newly pushed text is itself the oldest non-MESSAGE and is
    // dropped; a MESSAGE is lost only when nothing else is queued.
    if (queue_.size() > kQueueLimit) {
      auto oldest = std::find_if(queue_.begin(), queue_.end(), [](const Request& r) { return !IsMessage(r); });
      queue_.erase(oldest != queue_.end() ? oldest : queue_.begin());
    }
  }
  Wake(work_);
}

// Returns early while the server is away, because nothing can be sent then; the result is false if
// requests are still queued. busy_ covers a batch that has left the queue but is not yet carried
// out.
bool SpeechdLink::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait_for(lock, limit, [this] { return (queue_.empty() && !busy_) || awayShared_; });
  return queue_.empty() && !busy_;
}

bool SpeechdLink::Connected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connected_;
}

// Ends at the given time or when either pipe or the connection becomes readable. Only the
// connection is handled here; the pipes merely return control to Run, which looks at the queue and
// stop_ itself.
void SpeechdLink::Sleep(Clock::time_point until) {
  pollfd fds[3] = {{work_[0], POLLIN, 0}, {stopPipe_[0], POLLIN, 0}, {connection_.Fd(), POLLIN, 0}};
  int n = connection_.IsOpen() ? 3 : 2;
  if (::poll(fds, n, MillisUntil(until)) > 0 && n == 3 && (fds[2].revents & (POLLIN | POLLERR | POLLHUP))) {
    if (!connection_.ReadAvailable()) {
      Lost("speech-dispatcher との接続が切れました");
      return;
    }
    ApplyEvents();
  }
}

void SpeechdLink::Run() {
  for (;;) {
    // Must come before the queue is read: a Push after this point leaves its byte in the pipe, so
    // the next Sleep returns at once. Draining later could swallow the wake-up of a request not
    // yet seen.
    DrainWake();
    std::deque<Request> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      if (away_) KeepWhileAway(queue_);
      // While disconnected, requests stay in the queue, where KeepWhileAway trims them on each
      // turn. busy_ is set under the same lock, so WaitIdle cannot see an empty queue while a
      // batch is pending.
      if (connection_.IsOpen()) batch.swap(queue_);
      busy_ = !batch.empty();
      if (batch.empty() && connection_.IsOpen()) idle_.notify_all();
    }

    if (!connection_.IsOpen()) {
      if (Clock::now() >= nextAttempt_ && Open()) continue;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        // Nothing can be carried out while away: the queue counts as done.
        if (queue_.empty()) idle_.notify_all();
      }
      // A Push can end this sleep early, but the check of nextAttempt_ above still holds back the
      // next attempt until it is due.
      Sleep(nextAttempt_);
      continue;
    }

    if (batch.empty()) {
      auto until = Clock::now() + std::chrono::seconds(1);
      for (const auto& [id, since] : unfinishedMessages_) until = std::min(until, since + kMessageGivesUp);
      Sleep(until);
      continue;
    }

    while (!batch.empty()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
      }
      if (!Execute(batch.front())) {
        {
          // A wait ended by the stop comes here too: the link is going anyway.
          std::lock_guard<std::mutex> lock(mutex_);
          if (stop_) return;
          // Not sent: back in front of what came meanwhile, in order.
          queue_.insert(queue_.begin(), batch.begin(), batch.end());
          lostSpeech_ = true;
        }
        // The lock must be released by now, because Lost takes the same mutex. LastWait is read
        // before Lost closes the connection.
        Lost(connection_.LastWait() == SsipWait::Timeout ? "speech-dispatcher が応答しません"
                                                        : "speech-dispatcher との接続が切れました");
        break;
      }
      batch.pop_front();
      ApplyEvents();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

// The caller holds mutex_. Cancel, text A, MESSAGE M, a character and text B shrink to M, B: every
// MESSAGE and the newest text stay in order, the rest is stale. Running it again on the result
// changes nothing.
void SpeechdLink::KeepWhileAway(std::deque<Request>& queue) {
  // Whatever the user asked for while the server was away went unsaid, or late.
  if (!queue.empty()) lostSpeech_ = true;
  std::deque<Request> kept;
  const Request* newestText = nullptr;
  for (const Request& r : queue)
    if (r.op == Op::Say && !IsMessage(r)) newestText = &r;
  for (const Request& r : queue)
    if (IsMessage(r) || &r == newestText) kept.push_back(r);
  queue.swap(kept);
}

// Message ids belong to the closed connection and no event for them will come any more. A MESSAGE
// left in the map would keep cancels from being sent on the next connection until it expired.
void SpeechdLink::Lost(const std::string& why) {
  SetAway(true);
  connection_.Close();
  unfinishedMessages_.clear();
  lastText_.reset();
  lastIcon_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = false;
  }
  if (!outageSaid_) {
    outageSaid_ = true;
    SpeechNotice(why + " (" + settings_.address.Describe() + ")。音声は接続が戻りしだい再開します。");
  }
  // Lets Open start the server once for this outage.
  spawnedThisOutage_ = false;
  nextAttempt_ = Clock::now() + RetryPause(failures_++);
}

// away_ is the thread's own copy, read without the lock; awayShared_ is the copy WaitIdle reads
// under it. Waiters are notified so that they do not sit out their limit.
void SpeechdLink::SetAway(bool away) {
  away_ = away;
  std::lock_guard<std::mutex> lock(mutex_);
  awayShared_ = away;
  if (away) idle_.notify_all();
}

// Returns true only after both the connection and the handshake succeed. A missing socket file or
// a refused connection suggests that no server is running, so one is started, at most once per
// outage, and the connection is tried again.
bool SpeechdLink::Open() {
  std::string why;
  int err = 0;
  bool ok = connection_.Connect(settings_.address, Deadline(), &why, &err);
  if (!ok && settings_.autospawn && settings_.address.unixSocket && !spawnedThisOutage_ &&
      (err == ENOENT || err == ECONNREFUSED)) {
    spawnedThisOutage_ = true;
    if (SpawnServer()) ok = connection_.Connect(settings_.address, Deadline(), &why, &err);
  }
  if (ok && !Handshake()) {
    why = connection_.LastWait() == SsipWait::Timeout ? "speech-dispatcher が応答しません"
                                                      : "speech-dispatcher と話せません";
    ok = false;
    // Woken means the link is being stopped, so there is no notice and no further attempt to plan.
    if (connection_.LastWait() == SsipWait::Woken) {
      connection_.Close();
      return false;
    }
  }
  if (!ok) {
    SetAway(true);
    connection_.Close();
    if (!outageSaid_) {
      outageSaid_ = true;
      SpeechNotice((why.rfind("speech-dispatcher", 0) == 0 ? why : "speech-dispatcher に接続できません (" + why + ")") +
                   "。音声は接続できしだい始めます。");
    }
    nextAttempt_ = Clock::now() + RetryPause(failures_++);
    return false;
  }

  {
    // The words go in front of the requests kept during the outage, and as a MESSAGE, so that a
    // following Cancel does not remove them from the queue.
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = true;
    // Announced before what was kept: the user learns that something went unsaid.
    if (lostSpeech_ && outageSaid_)
      queue_.push_front(Request{Op::Say, kLostSpeechWords, SpeechPriority::Message});
  }
  SetAway(false);
  // Reset only after a complete handshake. A server that accepts connections but never answers
  // properly therefore keeps lengthening the pauses and is reported once.
  failures_ = 0;
  outageSaid_ = false;
  spawnedThisOutage_ = false;
  lostSpeech_ = false;
  return true;
}

// False means that no reply came or that the client name was refused. Other refused settings are
// tolerated, so speech still works with the server's own values.
bool SpeechdLink::Handshake() {
  // The optional is empty when no reply came and holds false when the server refused. Hence
  // !ok(...) tests only for a missing reply; a refusal has to be read with *.
  auto ok = [&](const std::string& line) {
    auto r = connection_.Command(line, Deadline());
    return r.has_value() ? std::optional<bool>(r->Ok()) : std::nullopt;
  };
  const char* userEnv = std::getenv("USER");
  std::string user = settings_.user.empty() ? (userEnv ? userEnv : "") : settings_.user;
  auto named = ok("SET SELF CLIENT_NAME " + NamePart(user) + ":saifuna2:main");
  if (!named || !*named) return false;
  // The begin, end and cancel events asked for here drive ApplyEvents; without them each wait
  // would run to its time limit.
  if (!ok("SET SELF NOTIFICATION ALL on")) return false;
  if (!ok("SET SELF LANGUAGE ja")) return false;

  if (!settings_.module.empty()) {
    auto list = connection_.Command("LIST OUTPUT_MODULES", Deadline());
    if (!list) return false;
    bool present = list->Ok() && std::find(list->lines.begin(), list->lines.end(), settings_.module) != list->lines.end();
    if (present) {
      if (!ok("SET SELF OUTPUT_MODULE " + settings_.module)) return false;
    } else {
      SpeechNotice("speech-dispatcher に音声モジュール \"" + settings_.module +
                   "\" がありません。speech-dispatcher の既定の声で話します"
                   " (漢字が読めないことがあります。scripts/setup.sh が Open JTalk を入れます)。");
    }
  }
  if (!settings_.voice.empty()) {
    auto set = ok("SET SELF SYNTHESIS_VOICE " + NamePart(settings_.voice));
    if (!set) return false;
    if (!*set) SpeechNotice("音声名 \"" + settings_.voice + "\" は使えません。モジュールの既定の声で話します。");
  }
  if (!ok("SET SELF RATE " + std::to_string(settings_.rate))) return false;
  if (!ok("SET SELF VOLUME " + std::to_string(settings_.volume))) return false;
  if (!ok("SET SELF PRIORITY text")) return false;
  // The new connection starts from this value, so SetPriority's remembered state must match it.
  priority_ = SpeechPriority::Text;
  return true;
}

bool SpeechdLink::SpawnServer() {
  std::vector<std::string> args = {"speech-dispatcher", "--spawn", "--communication-method", "unix_socket",
                                   "--socket-path", settings_.address.path};
  // The pointers refer to the strings in args, which must stay unchanged until the process has
  // been started.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "speech-dispatcher", nullptr, nullptr, argv.data(), environ) != 0) {
    SpeechNotice("speech-dispatcher を起動できません。");
    return false;
  }
  // The starter returns once the server is ready (or refuses to start).
  auto until = Clock::now() + kSpawnWait;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Exit status 0 makes Open try the socket again; any other end counts as a failed start.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 || Clock::now() >= until) return true;  // try the socket anyway
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return false;
    }
    // Serves as a 20 ms pause between checks that a stop cuts short.
    pollfd p{stopPipe_[0], POLLIN, 0};
    ::poll(&p, 1, 20);
  }
}

// Sends nothing when the priority is already in force. A refusal still returns true but leaves
// priority_ as it was, so the next request tries again; false means no reply.
bool SpeechdLink::SetPriority(SpeechPriority priority) {
  if (priority == priority_) return true;
  auto r = connection_.Command(priority == SpeechPriority::Message ? "SET SELF PRIORITY message"
                                                                   : "SET SELF PRIORITY text",
                               Deadline());
  if (!r) return false;
  if (r->Ok()) priority_ = priority;
  return true;
}

// Forgets MESSAGEs older than the limit first, so one whose end is never reported blocks cancels
// for about 30 s and not for the rest of the run.
bool SpeechdLink::MessageUnfinished() {
  auto now = Clock::now();
  for (auto it = unfinishedMessages_.begin(); it != unfinishedMessages_.end();)
    it = (now - it->second > kMessageGivesUp) ? unfinishedMessages_.erase(it) : std::next(it);
  return !unfinishedMessages_.empty();
}

void SpeechdLink::ApplyEvents() {
  for (const SsipEvent& e : connection_.TakeEvents()) {
    // SSIP reports 701 when a message begins, 702 when it ends and 703 when it is cancelled; the
    // last two both finish it.
    if (e.code == 702 || e.code == 703) unfinishedMessages_.erase(e.messageId);
    if (lastIcon_ && e.messageId == lastIcon_->id && (e.code == 702 || e.code == 703)) lastIcon_.reset();
    if (lastText_ && e.messageId == lastText_->id) {
      if (e.code == 701) lastText_->begun = Clock::now();
      if (e.code == 702 || e.code == 703) lastText_.reset();
    }
  }
}

// A text sent at 0 ms that begins at 120 ms may be interrupted from 170 ms; without a begin event,
// from 300 ms. A begin at 280 ms still gives 300, the earlier of the two. False means a lost
// connection or a stop.
bool SpeechdLink::LetLastTextSettle() {
  for (;;) {
    if (!connection_.ReadAvailable()) return false;
    ApplyEvents();
    // Held behind a MESSAGE, the text has not reached the synthesizer.
    if (!lastText_ || MessageUnfinished()) return true;
    auto now = Clock::now();
    auto until = lastText_->sent + kSettleLimit;
    if (lastText_->begun) until = std::min(until, *lastText_->begun + kAfterBegin);
    if (now >= until) {
      lastText_.reset();
      return true;
    }
    pollfd fds[2] = {{connection_.Fd(), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, std::max(1, MillisUntil(until))) > 0 && (fds[1].revents & POLLIN)) return false;
  }
}

// Execute calls this before every request, a cancel included, which is what keeps a cue from being
// cut off. The wait ends with the cue's end or cancel event, or 1000 ms after it was noted.
bool SpeechdLink::LetIconFinish() {
  for (;;) {
    if (!lastIcon_) return true;
    if (!connection_.ReadAvailable()) return false;
    ApplyEvents();
    if (!lastIcon_) return true;
    auto until = lastIcon_->sent + kIconLimit;
    if (Clock::now() >= until) {
      lastIcon_.reset();
      return true;
    }
    pollfd fds[2] = {{connection_.Fd(), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, std::max(1, MillisUntil(until))) > 0 && (fds[1].revents & POLLIN)) return false;
  }
}

// The first line of a successful reply carries the message id that later events refer to. A
// refused text gets no id and is not waited for.
void SpeechdLink::NoteText(const std::optional<SsipReply>& reply) {
  if (!reply || !reply->Ok() || reply->lines.empty()) return;
  lastText_ = SentText{std::strtol(reply->lines.front().c_str(), nullptr, 10), Clock::now(), std::nullopt};
}

// True means the request is finished with, even if the server refused it or it was skipped; Run
// then removes it. False means a lost connection, a missing reply or a stop, and Run puts it back
// unless it is stopping.
bool SpeechdLink::Execute(const Request& request) {
  if (!LetIconFinish()) return false;
  switch (request.op) {
    case Op::Icon: {
      if (!LetLastTextSettle() || !SetPriority(SpeechPriority::Text)) return false;
      auto r = connection_.Command("SOUND_ICON " + request.text, Deadline());
      if (!r) return false;
      if (r->Ok() && !r->lines.empty())
        lastIcon_ = SentText{std::strtol(r->lines.front().c_str(), nullptr, 10), Clock::now(), std::nullopt};
      return true;
    }
    case Op::Cancel: {
      // The END of a MESSAGE may be waiting on the socket.
      if (!connection_.ReadAvailable()) return false;
      ApplyEvents();
      // Skipped, not postponed: the text that follows is sent anyway and waits in the server
      // behind the MESSAGE.
      if (MessageUnfinished()) return true;
      if (!LetLastTextSettle()) return false;
      return connection_.Command("CANCEL SELF", Deadline()).has_value();
    }
    case Op::Char: {
      if (!LetLastTextSettle() || !SetPriority(SpeechPriority::Text)) return false;
      // A bare blank would be lost as a separator in the command line, so SSIP has the word
      // "space" for it.
      std::string ch = request.text == " " ? std::string("space") : request.text;
      auto r = connection_.Command("CHAR " + ch, Deadline());
      if (!r) return false;
      NoteText(r);
      return true;
    }
    case Op::Say: {
      if (request.text.empty()) return true;
      if (!LetLastTextSettle() || !SetPriority(request.priority)) return false;
      auto r = connection_.Speak(request.text, Deadline());
      if (!r) return false;
      // MESSAGEs go into the map that holds back cancels; texts go into lastText_, which only
      // delays the next request briefly.
      if (request.priority == SpeechPriority::Message) {
        if (r->Ok() && !r->lines.empty())
          unfinishedMessages_[std::strtol(r->lines.front().c_str(), nullptr, 10)] = Clock::now();
      } else {
        NoteText(r);
      }
      return true;
    }
  }
  return true;
}

// Never fails for a bad setting: an unreadable folder or file gives the defaults.
SpeechdSettings ReadSpeechdSettings() {
  SpeechdSettings s;
  s.address = DefaultSsipAddress();
  const char* spawn = std::getenv("SAIFUNA2_SPEECHD_AUTOSPAWN");
  s.autospawn = !(spawn && std::string(spawn) == "0");
  std::filesystem::path ini;
  try {
    ini = ProgramFolder() / "Haset.ini";
  } catch (const std::exception&) {
  }
  auto text = [&](const char* key, const char* def) {
    try {
      return ini.empty() ? std::string(def) : ReadIniString(ini, "音声設定", key, def);
    } catch (const std::exception&) {
      return std::string(def);
    }
  };
  auto number = [&](const char* key, int def) {
    std::string v = text(key, "");
    if (v.empty()) return def;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // "50" is accepted; "50%" stops at the percent sign and "150" is out of range, so both give a
    // notice and the default. A number too large for long is clamped by strtol and fails the range
    // check too.
    if (*end != '\0' || n < -100 || n > 100) {
      SpeechNotice(std::string(key) + " の設定 \"" + v + "\" は -100 から 100 の数ではありません。" +
                   std::to_string(def) + " を使います。");
      return def;
    }
    return static_cast<int>(n);
  };
  s.module = text("音声モジュール", kDefaultSpeechModule);
  // An empty module makes Handshake send no OUTPUT_MODULE, which leaves the choice to the server.
  if (s.module == "既定") s.module.clear();
  s.voice = text("音声名", "");
  s.rate = number("音声速度", 0);
  s.volume = number("音量", 100);
  return s;
}

}  // namespace sf
