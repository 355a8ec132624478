// Choosing the backend, its fallbacks, and the lines of the recording backend.

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/speech_service.h"
#include "speech/tests/speech_test_support.h"
#include "speech/transcript.h"

namespace sf::test {
namespace {

using SpeechBackendTest = SpeechTest;

// Makes each kind of speech call once, in a fixed order that the expected logs below follow. The
// last text has a line break to show how the log keeps it on one line.
void EveryCall() {
  Speak("残高 1,000 ");
  SpeakReader("ﾁｪｯｸ ");
  SpeakCharacter("あ");
  StopSpeech();
  ResetSpeech();
  SpeakReaderAfterStop("一行目\n二行目");
}

TEST_F(SpeechBackendTest, LogRecordsEachCallAsOneLine) {
  StartLog(true);
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Log);
  EXPECT_TRUE(ReaderAvailable());
  EXPECT_TRUE(ReaderActive());
  EveryCall();
  // Six calls leave seven lines, because the stop before the last text has a line of its own. The
  // break in that text is written as a backslash and n.
  EXPECT_EQ(FileLines(log()), (std::vector<std::string>{
                                  "speak\t残高 1,000 ",
                                  "reader\tﾁｪｯｸ ",
                                  "char\tあ",
                                  "stop\t",
                                  "reset\t",
                                  "stop\t",
                                  "reader\t一行目\\n二行目",
                              }));
}

TEST_F(SpeechBackendTest, LogWithoutSecondReaderRecordsOnlyWhatTheFirstHears) {
  StartLog(false);
  EXPECT_FALSE(ReaderAvailable());
  EXPECT_FALSE(ReaderActive());
  EveryCall();
  // Texts, characters and stops meant for the second reader leave no line when there is none; only
  // Speak and ResetSpeech remain.
  EXPECT_EQ(FileLines(log()), (std::vector<std::string>{"speak\t残高 1,000 ", "reset\t"}));
}

TEST_F(SpeechBackendTest, LogGoesToTheTranscriptWhileOneIsOpen) {
  StartLog(true);
  auto run = Home() / "run.txt";
  // The target is chosen at each call: opening the transcript diverts the lines and closing it
  // sends them back to the log, without a new InitSpeech.
  transcript::Open(run);
  Speak("一件目");
  transcript::Close();
  Speak("二件目");
  EXPECT_EQ(FileLines(run), std::vector<std::string>{"speak\t一件目"});
  EXPECT_EQ(FileLines(log()), std::vector<std::string>{"speak\t二件目"});
}

TEST_F(SpeechBackendTest, LogRecordsSoundCuesOnlyWhileTheSettingIsOn) {
  struct Case {
    const char* name;
    const char* setting;  // 効果音; nullptr: not written
    std::vector<std::string> lines;
  };
  // With no setting, cues are off as with しない. When on, a cue takes its place among the texts in
  // call order, so five calls give five lines. The Message priority does not show in the log.
  const std::vector<Case> cases = {
      {"not set", nullptr, {"speak\tｳｴﾊｼ ", "speak\t確認 OK"}},
      {"off", "しない", {"speak\tｳｴﾊｼ ", "speak\t確認 OK"}},
      {"on", "する", {"sound\tedge", "sound\tnegative", "speak\tｳｴﾊｼ ", "sound\trefusal", "speak\t確認 OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's setting, so that the case with nullptr really runs without one.
    std::filesystem::remove(ProgramFolder() / "Haset.ini");
    if (c.setting) WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", "効果音", c.setting);
    StartLog(true);
    // Empties the log of lines from before this case.
    TakeLines(log());
    PlaySound(SoundCue::Edge);
    PlaySound(SoundCue::Negative);
    Speak("ｳｴﾊｼ ");
    PlaySound(SoundCue::Refusal);
    Speak("確認 OK", SpeechPriority::Message);
    EXPECT_EQ(TakeLines(log()), c.lines);
  }
  // Silent backends have nothing to play.
  WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", "音声出力", "none");
  SetEnv("SAIFUNA2_SPEECH", "none");
  InitSpeech();
  // The last case left 効果音 on, so the cue below is silent because of the backend and not the
  // setting.
  EXPECT_TRUE(SoundCuesOn());
  PlaySound(SoundCue::Edge);
  EXPECT_TRUE(TakeLines(log()).empty());
}

TEST_F(SpeechBackendTest, HasetIniChoosesAndTheEnvironmentOverrides) {
  WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", "音声出力", "none");
  InitSpeech();
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::None);
  EXPECT_FALSE(ReaderAvailable());

  // The ini file still says none, so only the variable can bring about the change.
  SetEnv("SAIFUNA2_SPEECH", "log");
  InitSpeech();
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Log);
}

TEST_F(SpeechBackendTest, UnreachableSpeechdFallsBackAndSaysWhyOnce) {
  struct Case {
    const char* name;
    bool logSet;
    SpeechBackendKind expected;
  };
  // Where the fallback ends depends on SAIFUNA2_SPEECH_LOG: with a path set it is the log, without
  // one it is none. Both cases ask for speechd, which cannot be reached here.
  for (const Case& c : {Case{"to none", false, SpeechBackendKind::None},
                        Case{"to log", true, SpeechBackendKind::Log}}) {
    SCOPED_TRACE(c.name);
    if (c.logSet) {
      SetEnv("SAIFUNA2_SPEECH_LOG", log().string());
    } else {
      UnsetEnv("SAIFUNA2_SPEECH_LOG");
    }
    SetEnv("SAIFUNA2_SPEECH", "speechd");
    testing::internal::CaptureStderr();
    InitSpeech();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentSpeechBackend(), c.expected);
    EXPECT_NE(said.find("speech-dispatcher"), std::string::npos) << said;
    // One line break means the reason was given once and in one line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    Speak("聞こえますか");  // never fails, whatever the backend
  }
}

TEST_F(SpeechBackendTest, ReadersWithoutLibrariesFallBackThroughSpeechdToNone) {
  SetEnv("SAIFUNA2_SPEECH", "reader");
  // Neither library exists, so the start takes two steps, from reader to speechd and from there to
  // none, and stderr must report both.
  SetEnv("SAIFUNA2_READER1_LIB", (Home() / "libNone1.so").string());
  SetEnv("SAIFUNA2_READER2_LIB", (Home() / "libNone2.so").string());
  testing::internal::CaptureStderr();
  InitSpeech();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::None);
  EXPECT_NE(said.find("speechd に切り替えます"), std::string::npos) << said;
  EXPECT_NE(said.find("none に切り替えます"), std::string::npos) << said;
}

TEST_F(SpeechBackendTest, UnknownWordIsTreatedAsSpeechd) {
  // An unknown word is named on stderr and then handled as speechd. That cannot be reached either,
  // and since a log path is set the choice ends at the log.
  SetEnv("SAIFUNA2_SPEECH", "espeak");
  SetEnv("SAIFUNA2_SPEECH_LOG", log().string());
  testing::internal::CaptureStderr();
  InitSpeech();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Log);
  EXPECT_NE(said.find("espeak"), std::string::npos) << said;
}

TEST_F(SpeechBackendTest, NothingIsSpokenBeforeInitOrAfterShutdown) {
  // The path is set before the first call, so an empty log at the end shows that Speak needs
  // InitSpeech and not just a place to write. ShutdownSpeech brings that state back: calls are
  // still allowed but do nothing, and no reader is available.
  SetEnv("SAIFUNA2_SPEECH_LOG", log().string());
  Speak("early");
  StartLog(true);
  ShutdownSpeech();
  EXPECT_FALSE(ReaderAvailable());
  Speak("late");
  ResetSpeech();
  EXPECT_TRUE(FileLines(log()).empty());
}

}  // namespace
}  // namespace sf::test
