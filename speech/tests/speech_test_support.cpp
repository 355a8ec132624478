/*
 * Cuts each test off from the machine's own speech settings, then lets it pick a backend. SetUp
 * clears the variables and redirects the reader log and server address into the temporary home, so
 * StartLog or StartReaders must come after it. TearDown stops speech and closes the transcript
 * before the base fixture finishes.
 */
#include "speech/tests/speech_test_support.h"

#include "speech/speech_service.h"
#include "speech/transcript.h"

namespace sf::test {

void SpeechTest::SetUp() {
  TempHome::SetUp();
  for (const char* name : {"SAIFUNA2_SPEECH", "SAIFUNA2_SPEECH_LOG", "SAIFUNA2_SPEECH_READER",
                           "SAIFUNA2_READER1_LIB", "SAIFUNA2_READER2_LIB", "FAKE_READER_STATUS",
                           "FAKE_READER_PAUSE"}) {
    UnsetEnv(name);
  }
  SetEnv("FAKE_READER_LOG", readerLog().string());
  SetEnv("SAIFUNA2_SPEECHD_AUTOSPAWN", "0");
  SetEnv("SPEECHD_ADDRESS", "unix_socket:" + (Home() / "no-server.sock").string());
}

void SpeechTest::TearDown() {
  logSpeech_.reset();
  ShutdownSpeech();
  transcript::Close();
  SetSpeechMessageHandler(nullptr);
  TempHome::TearDown();
}

// Emplacing again destroys the earlier LogSpeech first, so one test can switch readerOn midway.
void SpeechTest::StartLog(bool readerOn) { logSpeech_.emplace(log(), readerOn); }

void SpeechTest::StartReaders(const std::string& second, int status) {
  SetEnv("SAIFUNA2_SPEECH", "reader");
  SetEnv("SAIFUNA2_READER1_LIB", FAKE_READER_LIB);
  SetEnv("SAIFUNA2_READER2_LIB", second.empty() ? (Home() / "libNoSuchReader.so").string() : second);
  SetEnv("FAKE_READER_STATUS", std::to_string(status));
  InitSpeech();
  TakeLines(readerLog());  // the status query at start is not what a test looks at
}

}  // namespace sf::test
