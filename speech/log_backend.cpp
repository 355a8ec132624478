// The recording backend of scripted runs and tests, and the silent one.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "speech/speech_backends.h"
#include "speech/transcript.h"

namespace sf {
namespace {

// Turns each call into one transcript line. It owns the file and closes it at the end; a null file
// is allowed and drops the lines unless a transcript is open.
class LogBackend : public SpeechBackend {
 public:
  explicit LogBackend(std::FILE* file) : file_(file) {}
  ~LogBackend() override {
    if (file_) std::fclose(file_);
  }

  // Speak is one line for both readers, so a transcript shows each announcement once.
  void Speak(std::string_view text, bool, SpeechPriority) override { Record("speak", text); }
  void ReaderMessage(std::string_view text) override { Record("reader", text); }
  void ReaderCharacter(std::string_view ch) override { Record("char", ch); }
  // Pause and Reset report success, so the service never switches the reader off during a recorded
  // run.
  bool ReaderPause() override {
    Record("stop", "");
    return true;
  }
  bool Reset(bool) override {
    Record("reset", "");
    return true;
  }
  void Sound(SoundCue cue) override { Record("sound", SoundCueWord(cue)); }

 private:
  void Record(std::string_view kind, std::string_view payload) {
    // Asked anew for each line, so a transcript opened or closed in mid-run takes effect at once.
    // A line goes to the transcript or to the file, not to both.
    if (transcript::IsOpen()) {
      transcript::Write(kind, payload);
      return;
    }
    if (!file_) return;
    std::string line = TranscriptLine(kind, payload);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed line by line, so what was recorded is not left in the buffer if the program ends
    // abruptly.
    std::fflush(file_);
  }

  std::FILE* file_;
};

// Accepts every call and does nothing; Sound and WaitIdle keep the base class's versions, so
// waiting ends at once.
class NoneBackend : public SpeechBackend {
 public:
  void Speak(std::string_view, bool, SpeechPriority) override {}
  void ReaderMessage(std::string_view) override {}
  void ReaderCharacter(std::string_view) override {}
  bool ReaderPause() override { return true; }
  bool Reset(bool) override { return true; }
};

}  // namespace

BackendStart StartLogBackend() {
  BackendStart start;
  std::FILE* file = nullptr;
  const char* name = std::getenv("SAIFUNA2_SPEECH_LOG");
  if (name && *name) {
    // Append mode keeps the lines of earlier runs, and binary mode writes line breaks unchanged.
    file = std::fopen(name, "ab");
    // Still a log backend: a transcript opened later receives the lines.
    if (!file) SpeechNotice(std::string("音声の記録ファイルを開けません: ") + name);
  }
  const char* reader = std::getenv("SAIFUNA2_SPEECH_READER");
  // Only the exact text 0 turns the simulated reader off; an unset or empty variable leaves it on.
  bool readerOn = !(reader && std::string(reader) == "0");
  start.backend = std::make_unique<LogBackend>(file);
  start.readerAvailable = readerOn;
  start.readerActive = readerOn;
  return start;
}

BackendStart StartNoneBackend() {
  // Both reader flags stay false, so the service stops second-reader calls before they get here.
  BackendStart start;
  start.backend = std::make_unique<NoneBackend>();
  return start;
}

}  // namespace sf
