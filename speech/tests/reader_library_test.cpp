// The reader backend against stand-in libraries that record what they receive.

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/speech_service.h"
#include "speech/tests/speech_test_support.h"

namespace sf::test {
namespace {

// Collects the messages the speech service would show, as "caption|text". The handler is set
// before a test starts the readers, so messages raised during the start are caught as well.
class ReaderLibraryTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    SetSpeechMessageHandler([this](std::string caption, std::string text) {
      messages.push_back(caption + "|" + text);
    });
  }
  std::vector<std::string> messages;
};

// Builds a log line in the form the fake library writes it: name, arguments and text with tabs
// between. The text is converted because the log holds the bytes as the reader received them.
std::string Line(const std::string& name, const std::string& args, const std::string& utf8) {
  return name + "\t" + args + "\t" + ToCp932(utf8);
}

TEST_F(ReaderLibraryTest, BothReadersReceiveCp932Text) {
  StartReaders(FAKE_READER_LIB);
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Reader);
  EXPECT_TRUE(ReaderAvailable());
  EXPECT_TRUE(ReaderActive());

  // Speak reaches both readers, while a single character goes to the second one only, with mode 8
  // instead of 0. ResetSpeech resets the first reader and pauses the second; SpeakReaderAfterStop
  // pauses once more before its text, which gives the two SoundPause lines in a row.
  Speak("現金の　選択 ");
  SpeakCharacter("ｱ");
  ResetSpeech();
  SpeakReaderAfterStop("ﾁｪｯｸ ﾅｼ ");
  EXPECT_EQ(TakeLines(readerLog()), (std::vector<std::string>{
                                        Line("PCTKPRead", "0,1", "現金の　選択 "),
                                        Line("SoundMessage", "0", "現金の　選択 "),
                                        Line("SoundMessage", "8", "ｱ"),
                                        Line("PCTKVReset", "", ""),
                                        Line("SoundPause", "0", ""),
                                        Line("SoundPause", "0", ""),
                                        Line("SoundMessage", "0", "ﾁｪｯｸ ﾅｼ "),
                                    }));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ReaderLibraryTest, SoundCuesReachNeitherReader) {
  WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", "効果音", "する");
  StartReaders(FAKE_READER_LIB);
  // Without this the test could pass merely because cues were off.
  ASSERT_TRUE(SoundCuesOn());
  PlaySound(SoundCue::Refusal);
  Speak("ｳｴﾊｼ ");
  EXPECT_EQ(TakeLines(readerLog()), (std::vector<std::string>{Line("PCTKPRead", "0,1", "ｳｴﾊｼ "),
                                                              Line("SoundMessage", "0", "ｳｴﾊｼ ")}));
}

TEST_F(ReaderLibraryTest, TextWithoutCp932FormIsStillSpoken) {
  StartReaders(FAKE_READER_LIB);
  // The emoji has no CP932 form and arrives as one space; the characters around it are kept.
  Speak("A😀B");
  auto lines = TakeLines(readerLog());
  // Stops the test here if a line is missing, before lines[0] is read.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "PCTKPRead\t0,1\tA B");
}

TEST_F(ReaderLibraryTest, SecondReaderNotRunningAtStartGetsNothing) {
  // The 0 makes the second reader report that it is not running. Its library is loaded, so it is
  // available but not active, and neither SpeakReader nor StopSpeech calls it.
  StartReaders(FAKE_READER_LIB, 0);
  EXPECT_TRUE(ReaderAvailable());
  EXPECT_FALSE(ReaderActive());
  Speak("一");
  SpeakReader("二");
  StopSpeech();
  EXPECT_EQ(TakeLines(readerLog()), std::vector<std::string>{Line("PCTKPRead", "0,1", "一")});
}

TEST_F(ReaderLibraryTest, MissingSecondLibraryIsSilent) {
  StartReaders("");
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Reader);
  EXPECT_FALSE(ReaderAvailable());
  EXPECT_FALSE(ReaderActive());
  // The first reader gets whole texts and resets; the single character leaves no line because it
  // is meant for the second reader.
  Speak("一");
  SpeakCharacter("あ");
  ResetSpeech();
  EXPECT_EQ(TakeLines(readerLog()), (std::vector<std::string>{Line("PCTKPRead", "0,1", "一"),
                                                              Line("PCTKVReset", "", "")}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ReaderLibraryTest, SecondLibraryWithoutSoundMessageShowsTheMessage) {
  // This build of the fake lacks SoundMessage. The library is then given up as a whole: StopSpeech
  // does not call its SoundPause either, and the first reader goes on alone.
  StartReaders(FAKE_READER_NOMESSAGE_LIB);
  EXPECT_EQ(messages, std::vector<std::string>{"確認|XPRederDllの取得に失敗しました。"});
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Reader);
  EXPECT_FALSE(ReaderAvailable());
  Speak("一");
  StopSpeech();
  EXPECT_EQ(TakeLines(readerLog()), std::vector<std::string>{Line("PCTKPRead", "0,1", "一")});
}

TEST_F(ReaderLibraryTest, MessageGoesToStderrWithoutAHandler) {
  // Takes back the handler set in SetUp, so that the text goes to stderr with ": " after the
  // caption.
  SetSpeechMessageHandler(nullptr);
  testing::internal::CaptureStderr();
  StartReaders(FAKE_READER_NOMESSAGE_LIB);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("確認: XPRederDllの取得に失敗しました。"), std::string::npos) << said;
}

TEST_F(ReaderLibraryTest, FailingPauseTurnsTheSecondReaderOffForGood) {
  StartReaders(FAKE_READER_LIB);
  // The fake reads the variable at each call, so the change works without a new start.
  SetEnv("FAKE_READER_PAUSE", "-1");
  StopSpeech();
  EXPECT_TRUE(ReaderAvailable());
  EXPECT_FALSE(ReaderActive());
  // Pausing would succeed again from here on, but the second reader stays off: the log shows the
  // one failed SoundPause and then only the first reader's text. It still counts as available,
  // since its library is loaded.
  SetEnv("FAKE_READER_PAUSE", "0");
  SpeakReader("二");
  StopSpeech();
  Speak("三");
  EXPECT_EQ(TakeLines(readerLog()), (std::vector<std::string>{Line("SoundPause", "0", ""),
                                                              Line("PCTKPRead", "0,1", "三")}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ReaderLibraryTest, FailingPauseInsideResetAlsoTurnsItOff) {
  StartReaders(FAKE_READER_LIB);
  SetEnv("FAKE_READER_PAUSE", "-1");
  // ResetSpeech pauses the second reader too, so a failure there has the same effect as in
  // StopSpeech.
  ResetSpeech();
  EXPECT_FALSE(ReaderActive());
}

TEST_F(ReaderLibraryTest, SecondReaderAloneSpeaksWhenTheFirstIsMissing) {
  SetEnv("SAIFUNA2_SPEECH", "reader");
  // No library exists at this path; the start reports that in a single line and keeps the reader
  // backend with the second reader alone.
  SetEnv("SAIFUNA2_READER1_LIB", (Home() / "libNoFirst.so").string());
  SetEnv("SAIFUNA2_READER2_LIB", FAKE_READER_LIB);
  testing::internal::CaptureStderr();
  InitSpeech();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Reader);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // Drops what the start itself logged, such as the SoundStatus call, so that the next lines come
  // from Speak only.
  TakeLines(readerLog());
  Speak("一");
  EXPECT_EQ(TakeLines(readerLog()), std::vector<std::string>{Line("SoundMessage", "0", "一")});
}

}  // namespace
}  // namespace sf::test
