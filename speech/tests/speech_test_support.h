#pragma once
// A fixture that gives every speech test a temporary data root, an environment
// without speech settings, and no way to reach (or start) a real speech server.

#include <filesystem>
#include <optional>
#include <string>

#include "testsupport/log_speech.h"
#include "testsupport/temp_home.h"

namespace sf::test {

class SpeechTest : public TempHome {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The log backend writing to log(); readerOn is $SAIFUNA2_SPEECH_READER.
  void StartLog(bool readerOn);
  // The reader backend with the fake libraries (second = "" leaves it missing).
  void StartReaders(const std::string& second, int status = 1);

  std::filesystem::path log() const { return Home() / "speech.log"; }
  std::filesystem::path readerLog() const { return Home() / "reader.log"; }

 private:
  std::optional<LogSpeech> logSpeech_;
};

}  // namespace sf::test
