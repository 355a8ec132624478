#pragma once
// The program's one connection to speech-dispatcher, owned by a thread of its
// own so that the window's thread never waits for the server.
//
// The window's thread only queues requests (Push returns at once); the link's
// thread carries them out in order over an SsipConnection whose every reply has
// a deadline. What must hold:
// - Order: requests reach the server in the order they were pushed. A cancel
//   makes the text requests queued before it pointless, so they are dropped
//   (messages of priority MESSAGE never are).
// - A text is not interrupted (by a cancel or the next text) until it has
//   begun plus 50 ms, has ended, or 300 ms have passed: speech-dispatcher's
//   generic modules miss an earlier stop and then hold the server up.
// - A sound icon is heard whole: whatever follows it (a cancel, a text, the
//   next icon) waits for its end, at most kIconLimit after it was sent; the
//   generic modules drop a text that reaches them while they play an icon.
// - A MESSAGE is heard whole: while one of ours is unfinished (no END or
//   CANCELED event yet), cancels are skipped; the server itself makes later
//   TEXT wait behind it.
// - Faults: a reply that misses its deadline, a closed socket or garbage drop
//   the connection. The link reconnects with growing pauses (the server started
//   once per outage when autospawn is on), keeps the MESSAGE requests and the
//   newest text meanwhile, says the loss once on stderr, and when it is back
//   and something was asked for meanwhile, speaks kLostSpeechWords (MESSAGE)
//   before what it kept.
// - On connecting: client name, notifications, language "ja", the output module
//   when the server has it (else one warning and the server's default), voice,
//   rate and volume.
// - Destroying the link ends its thread at once, whatever the server does.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "speech/speech_service.h"
#include "speech/ssip_connection.h"

namespace sf {

inline constexpr const char* kLostSpeechWords = "音声が途切れていました ";

struct SpeechdSettings {
  SsipAddress address;
  bool autospawn = true;
  std::string module;  // empty: the server's default
  std::string voice;   // empty: the module's default
  int rate = 0;        // -100 .. 100
  int volume = 100;    // -100 .. 100
  std::string user;    // for the client name
  std::chrono::milliseconds replyDeadline{2000};
};

class SpeechdLink {
 public:
  // Icon: SOUND_ICON with the text as the icon's name.
  enum class Op { Cancel, Say, Char, Icon };
  struct Request {
    Op op = Op::Say;
    std::string text;
    SpeechPriority priority = SpeechPriority::Text;
  };

  explicit SpeechdLink(SpeechdSettings settings);
  ~SpeechdLink();
  SpeechdLink(const SpeechdLink&) = delete;
  SpeechdLink& operator=(const SpeechdLink&) = delete;

  void Push(Request request);

  // Waits until every pushed request has been carried out or dropped, or the
  // server is away (nothing to wait for then), or the time is up; true when
  // the queue is empty.
  bool WaitIdle(std::chrono::milliseconds limit);
  bool Connected() const;

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  bool Open();
  bool Handshake();
  bool SpawnServer();
  bool Execute(const Request& request);
  bool SetPriority(SpeechPriority priority);
  void ApplyEvents();
  // Waits (reading events) until the last TEXT sent may be interrupted safely;
  // false when the connection broke or the link is stopping.
  bool LetLastTextSettle();
  // Waits (reading events) until the last sound icon sent has ended; false as
  // LetLastTextSettle.
  bool LetIconFinish();
  void NoteText(const std::optional<SsipReply>& reply);
  bool MessageUnfinished();
  void Lost(const std::string& why);
  void SetAway(bool away);
  // While the server is away: only MESSAGE requests and the newest text stay.
  void KeepWhileAway(std::deque<Request>& queue);
  void Wake(int pipe[2]);
  void DrainWake();
  // Waits for new requests, a stop, or (when open) the connection until `until`.
  void Sleep(Clock::time_point until);
  Clock::time_point Deadline() const { return Clock::now() + settings_.replyDeadline; }

  const SpeechdSettings settings_;
  SsipConnection connection_;
  int work_[2] = {-1, -1};  // a byte: new requests
  int stopPipe_[2] = {-1, -1};  // a byte: the link is being destroyed; ends every wait

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Request> queue_;  // guarded by mutex_
  bool busy_ = false;          // guarded: a request taken off the queue is being carried out
  bool stop_ = false;          // guarded
  bool connected_ = false;     // guarded
  bool awayShared_ = false;    // guarded: away_, for WaitIdle

  // The thread's own state.
  bool away_ = false;        // the server could not be reached or was lost
  bool lostSpeech_ = false;  // something went unsaid since the last good connection
  bool outageSaid_ = false;
  bool spawnedThisOutage_ = false;
  int failures_ = 0;
  Clock::time_point nextAttempt_{};
  SpeechPriority priority_ = SpeechPriority::Text;
  std::map<long, Clock::time_point> unfinishedMessages_;
  struct SentText {
    long id = -1;
    Clock::time_point sent;
    std::optional<Clock::time_point> begun;
  };
  std::optional<SentText> lastText_;  // the last TEXT or CHAR, until it may be interrupted
  std::optional<SentText> lastIcon_;  // the last sound icon, until it has ended
  std::thread thread_;
};

// Haset.ini [音声設定]: 音声モジュール (default "openjtalk-generic"; "既定" for the
// server's default), 音声名, 音声速度 (-100..100, default 0), 音量 (-100..100,
// default 100). A value out of range or not a number is replaced by its default
// and said once on stderr.
SpeechdSettings ReadSpeechdSettings();
inline constexpr const char* kDefaultSpeechModule = "openjtalk-generic";

}  // namespace sf
