#include "speech/tests/speech_test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "speech/speech_service.h"
#include "speech/transcript.h"

namespace sf::test {

void SetEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void UnsetEnv(const char* name) { ::unsetenv(name); }

std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> TakeLines(const std::filesystem::path& file) {
  auto lines = FileLines(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc);
  return lines;
}

void SpeechTest::SetUp() {
  std::random_device rd;
  dir = std::filesystem::temp_directory_path() /
        ("sf-speech-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  SetEnv("SAIFUNA2_HOME", dir.string());
  for (const char* name : {"SAIFUNA2_SPEECH", "SAIFUNA2_SPEECH_LOG", "SAIFUNA2_SPEECH_READER",
                           "SAIFUNA2_READER1_LIB", "SAIFUNA2_READER2_LIB", "FAKE_READER_STATUS",
                           "FAKE_READER_PAUSE"}) {
    UnsetEnv(name);
  }
  SetEnv("FAKE_READER_LOG", readerLog().string());
  SetEnv("SAIFUNA2_SPEECHD_AUTOSPAWN", "0");
  SetEnv("SPEECHD_ADDRESS", "unix_socket:" + (dir / "no-server.sock").string());
}

void SpeechTest::TearDown() {
  ShutdownSpeech();
  transcript::Close();
  SetSpeechMessageHandler(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void SpeechTest::StartLog(bool readerOn) {
  SetEnv("SAIFUNA2_SPEECH", "log");
  SetEnv("SAIFUNA2_SPEECH_LOG", log().string());
  SetEnv("SAIFUNA2_SPEECH_READER", readerOn ? "1" : "0");
  InitSpeech();
}

void SpeechTest::StartReaders(const std::string& second, int status) {
  SetEnv("SAIFUNA2_SPEECH", "reader");
  SetEnv("SAIFUNA2_READER1_LIB", FAKE_READER_LIB);
  SetEnv("SAIFUNA2_READER2_LIB", second.empty() ? (dir / "libNoSuchReader.so").string() : second);
  SetEnv("FAKE_READER_STATUS", std::to_string(status));
  InitSpeech();
  TakeLines(readerLog());  // the status query at start is not what a test looks at
}

}  // namespace sf::test
