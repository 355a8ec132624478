#pragma once
// The speech service on its log backend for one test: each call to it a line in
// a file, where a test reads what would have been said.

#include <filesystem>
#include <string>

#include "speech/speech_service.h"
#include "testsupport/temp_folder.h"

namespace sf::test {

// Starts the log backend writing to `log`; `readerOn` is whether the second
// reader counts as running. Ends speech and puts the environment back when it
// goes; to switch the reader, let it go and start another.
class LogSpeech {
 public:
  LogSpeech(const std::filesystem::path& log, bool readerOn)
      : backend_("SAIFUNA2_SPEECH", "log"),
        log_("SAIFUNA2_SPEECH_LOG", log.string()),
        reader_("SAIFUNA2_SPEECH_READER", readerOn ? "1" : "0") {
    InitSpeech();
  }
  ~LogSpeech() { ShutdownSpeech(); }
  LogSpeech(const LogSpeech&) = delete;
  LogSpeech& operator=(const LogSpeech&) = delete;

 private:
  ScopedEnv backend_, log_, reader_;
};

}  // namespace sf::test
