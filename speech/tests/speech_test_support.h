#pragma once
// A fixture that gives every speech test a temporary data root, an environment
// without speech settings, and no way to reach (or start) a real speech server.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sf::test {

class SpeechTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The log backend writing to log(); readerOn is $SAIFUNA2_SPEECH_READER.
  void StartLog(bool readerOn);
  // The reader backend with the fake libraries (second = "" leaves it missing).
  void StartReaders(const std::string& second, int status = 1);

  std::filesystem::path dir;
  std::filesystem::path log() const { return dir / "speech.log"; }
  std::filesystem::path readerLog() const { return dir / "reader.log"; }
};

void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);
// The lines of a file, without their LF; a missing file has none.
std::vector<std::string> FileLines(const std::filesystem::path& file);
// The file's lines and an empty file afterwards, to look at one step at a time.
std::vector<std::string> TakeLines(const std::filesystem::path& file);

}  // namespace sf::test
