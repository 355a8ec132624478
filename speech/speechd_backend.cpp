// speech-dispatcher as the second reader: one client connection for the program.

#include <libspeechd.h>

#include <cstdlib>
#include <string>

#include "speech/speech_backends.h"

namespace sf {
namespace {

class SpeechdBackend : public SpeechBackend {
 public:
  explicit SpeechdBackend(SPDConnection* connection) : connection_(connection) {}
  ~SpeechdBackend() override { spd_close(connection_); }

  // The newest announcement wins: whatever is still being said is cancelled first.
  void Speak(std::string_view text, bool toReader) override {
    if (!toReader) return;
    spd_cancel(connection_);
    Say(text);
  }
  // Queued behind what is being said ("行頭 " and then the character).
  void ReaderMessage(std::string_view text) override { Say(text); }
  void ReaderCharacter(std::string_view ch) override {
    if (ch.empty()) return;
    std::string one(ch);
    if (spd_char(connection_, SPD_TEXT, one.c_str()) != 0) Say(ch);
  }
  bool ReaderPause() override { return spd_cancel(connection_) == 0; }
  bool Reset(bool toReader) override { return !toReader || ReaderPause(); }

 private:
  void Say(std::string_view text) {
    if (text.empty()) return;
    std::string t(text);
    spd_say(connection_, SPD_TEXT, t.c_str());
  }

  SPDConnection* connection_;
};

}  // namespace

BackendStart StartSpeechdBackend() {
  BackendStart start;
  char* error = nullptr;
  // Tests switch the server start-up off so that they never start a real server.
  const char* spawn = std::getenv("SAIFUNA2_SPEECHD_AUTOSPAWN");
  int autospawn = (spawn && std::string(spawn) == "0") ? 0 : 1;
  SPDConnection* connection =
      spd_open2("saifuna2", "main", nullptr, SPD_MODE_SINGLE, nullptr, autospawn, &error);
  if (!connection) {
    std::string why = error ? error : "理由不明";
    std::free(error);
    start.failure = "speech-dispatcher に接続できません (" + why + ")";
    return start;
  }
  std::free(error);
  spd_set_language(connection, "ja");
  start.backend = std::make_unique<SpeechdBackend>(connection);
  start.readerAvailable = true;
  start.readerActive = true;
  return start;
}

}  // namespace sf
