// speech-dispatcher as the second reader, through the link's own thread: every
// call here only queues a request.

#include <memory>
#include <string>
#include <utility>

#include "speech/speech_backends.h"
#include "speech/speechd_link.h"
#include "speech/ssip_connection.h"

namespace sf {
namespace {

class SpeechdBackend : public SpeechBackend {
 public:
  explicit SpeechdBackend(SpeechdSettings settings) : link_(std::move(settings)) {}

  // The newest announcement wins: whatever is still being said is cancelled first
  // (unless it is a MESSAGE, see the link).
  void Speak(std::string_view text, bool toReader, SpeechPriority priority) override {
    if (!toReader) return;
    // After a cue the cancel has been sent already; a second one would drop the cue.
    if (!std::exchange(afterCue_, false)) link_.Push({SpeechdLink::Op::Cancel, {}, SpeechPriority::Text});
    Say(text, priority);
  }
  // A cue starts an announcement: what was being said stops, the sound plays
  // whole, and the words follow it.
  void Sound(SoundCue cue) override {
    if (!afterCue_) link_.Push({SpeechdLink::Op::Cancel, {}, SpeechPriority::Text});
    link_.Push({SpeechdLink::Op::Icon, std::string(SoundIconName(cue)), SpeechPriority::Text});
    afterCue_ = true;
  }
  void ReaderMessage(std::string_view text) override { Say(text, SpeechPriority::Text); }
  void ReaderCharacter(std::string_view ch) override {
    if (ch.empty()) return;
    if (OneCharacter(ch)) {
      link_.Push({SpeechdLink::Op::Char, std::string(ch), SpeechPriority::Text});
    } else {
      Say(ch, SpeechPriority::Text);
    }
  }
  // One text: a second TEXT message would cut the prefix off.
  void ReaderPrefixAndCharacter(std::string_view prefix, std::string_view ch) override {
    if (prefix.empty()) {
      ReaderCharacter(ch);
    } else {
      Say(std::string(prefix) + std::string(ch), SpeechPriority::Text);
    }
  }
  // Queued, so it cannot fail here; a lost server is the link's business.
  bool ReaderPause() override {
    link_.Push({SpeechdLink::Op::Cancel, {}, SpeechPriority::Text});
    afterCue_ = false;  // a cue that had no words (a box Orca reads) is over
    return true;
  }
  bool Reset(bool toReader) override { return !toReader || ReaderPause(); }

  bool WaitIdle(std::chrono::milliseconds limit) override { return link_.WaitIdle(limit); }

 private:
  void Say(std::string_view text, SpeechPriority priority) {
    if (text.empty()) return;
    link_.Push({SpeechdLink::Op::Say, std::string(text), priority});
  }
  // CHAR takes one printable character; a control character goes as text.
  static bool OneCharacter(std::string_view ch) {
    if (static_cast<unsigned char>(ch[0]) < 0x20) return false;
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(ch[0]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    return ch.size() == len;
  }

  SpeechdLink link_;
  bool afterCue_ = false;  // a cue was queued and its words have not come yet
};

}  // namespace

BackendStart StartSpeechdBackend() {
  BackendStart start;
  SpeechdSettings settings = ReadSpeechdSettings();
  // Without autospawn nobody will start a missing server: say so now and let the
  // caller choose a simpler backend. The check never waits: a unix socket
  // connects or fails at once.
  if (!settings.autospawn && settings.address.unixSocket) {
    SsipConnection probe;
    std::string why;
    if (!probe.Connect(settings.address, SsipConnection::Clock::now() + std::chrono::milliseconds(50), &why)) {
      start.failure = "speech-dispatcher に接続できません (" + why + ")";
      return start;
    }
  }
  start.backend = std::make_unique<SpeechdBackend>(std::move(settings));
  start.readerAvailable = true;
  start.readerActive = true;
  return start;
}

}  // namespace sf
