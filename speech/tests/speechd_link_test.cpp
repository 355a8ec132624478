// speech-dispatcher through the program's own connection, against a stand-in
// server: what is sent and in which order, priorities, settings, and what
// happens when the server stalls, dies and comes back.

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/speech_service.h"
#include "speech/ssip_connection.h"
#include "speech/tests/fake_ssip_server.h"
#include "speech/tests/speech_test_support.h"

namespace sf::test {
namespace {

using namespace std::chrono_literals;

class SpeechdLinkTest : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    server = std::make_unique<FakeSsipServer>(Home() / "speechd.sock");
    SetEnv("SPEECHD_ADDRESS", "unix_socket:" + (Home() / "speechd.sock").string());
    SetEnv("SAIFUNA2_SPEECH", "speechd");
  }
  void TearDown() override {
    ShutdownSpeech();
    server.reset();
    SpeechTest::TearDown();
  }
  // Starts speech; the stderr of the start (and of what follows) is kept.
  void Start() {
    InitSpeech();
    ASSERT_EQ(CurrentSpeechBackend(), SpeechBackendKind::Speechd);
  }
  // What the server received from the first CANCEL / SPEAK / CHAR on, after
  // everything asked has been sent.
  std::vector<std::string> Sent() {
    EXPECT_TRUE(WaitSpeechSent(10s));
    auto notes = server->Notes();
    auto first = std::find_if(notes.begin(), notes.end(), [](const std::string& n) {
      return n == "CANCEL SELF" || n.rfind("SPEAK", 0) == 0 || n.rfind("CHAR", 0) == 0 ||
             n.rfind("SOUND_ICON", 0) == 0;
    });
    return std::vector<std::string>(first, notes.end());
  }
  bool Received(const std::string& note) {
    return server->WaitFor([&](const auto& n) { return FakeSsipServer::Find(n, note) >= 0; });
  }

  std::unique_ptr<FakeSsipServer> server;
};

TEST_F(SpeechdLinkTest, ConnectsInJapaneseWithTheOpenJTalkModuleAndSpeaksInOrder) {
  Start();
  ResetSpeech();
  Speak("2011年 4月 5日 火曜　現金 ");
  SpeakReader("ﾁｪｯｸ ");
  EXPECT_TRUE(WaitSpeechSent(10s));
  auto notes = server->Notes();
  ASSERT_GE(notes.size(), 8u);
  EXPECT_EQ(notes[0].rfind("SET SELF CLIENT_NAME ", 0), 0u) << notes[0];
  EXPECT_NE(notes[0].find(":saifuna2:main"), std::string::npos) << notes[0];
  EXPECT_EQ(std::vector<std::string>(notes.begin() + 1, notes.end()),
            (std::vector<std::string>{"SET SELF NOTIFICATION ALL on", "SET SELF LANGUAGE ja",
                                      "LIST OUTPUT_MODULES", "SET SELF OUTPUT_MODULE openjtalk-generic",
                                      "SET SELF RATE 0", "SET SELF VOLUME 100", "SET SELF PRIORITY text",
                                      "CANCEL SELF", "SPEAK 2011年 4月 5日 火曜　現金 ", "SPEAK ﾁｪｯｸ "}));
}

TEST_F(SpeechdLinkTest, SettingsOfHasetIni) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> ini;
    std::vector<std::string> modules;
    std::vector<std::string> sent;     // among the notes, in this order
    std::vector<std::string> notSent;  // nowhere in the notes
    const char* warning;               // in stderr, "" for none
    int warnings;                      // lines on stderr
  };
  const std::vector<Case> cases = {
      {"rate, volume and voice",
       {{"音声速度", "40"}, {"音量", "-20"}, {"音声名", "mei_normal"}},
       {"openjtalk-generic"},
       {"SET SELF SYNTHESIS_VOICE mei_normal", "SET SELF RATE 40", "SET SELF VOLUME -20"},
       {},
       "",
       0},
      {"out of range and not a number",
       {{"音声速度", "101"}, {"音量", "loud"}},
       {"openjtalk-generic"},
       {"SET SELF RATE 0", "SET SELF VOLUME 100"},
       {},
       "音声速度",
       2},
      {"the server's own default module",
       {{"音声モジュール", "既定"}},
       {"espeak-ng"},
       {"SET SELF LANGUAGE ja", "SET SELF RATE 0"},
       {"LIST OUTPUT_MODULES"},
       "",
       0},
      {"Open JTalk not installed",
       {},
       {"espeak-ng", "dummy"},
       {"LIST OUTPUT_MODULES", "SET SELF RATE 0"},
       {"SET SELF OUTPUT_MODULE openjtalk-generic"},
       "openjtalk-generic",
       1},
      {"another module",
       {{"音声モジュール", "espeak-ng"}},
       {"espeak-ng", "openjtalk-generic"},
       {"SET SELF OUTPUT_MODULE espeak-ng"},
       {},
       "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ProgramFolder() / "Haset.ini");
    for (const auto& [key, value] : c.ini) WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", key, value);
    server.reset();
    server = std::make_unique<FakeSsipServer>(Home() / "speechd.sock");
    server->SetModules(c.modules);
    testing::internal::CaptureStderr();
    Start();
    Speak("確かめ");
    EXPECT_TRUE(Received("SPEAK 確かめ"));
    ShutdownSpeech();
    std::string said = testing::internal::GetCapturedStderr();
    auto notes = server->Notes();
    int at = 0;
    for (const std::string& s : c.sent) {
      at = FakeSsipServer::Find(notes, s, at);
      EXPECT_GE(at, 0) << s;
    }
    for (const std::string& s : c.notSent) EXPECT_EQ(FakeSsipServer::Find(notes, s), -1) << s;
    EXPECT_NE(said.find(c.warning), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.warnings) << said;
  }
}

TEST_F(SpeechdLinkTest, AMessageIsHeardWholeAndTextWaitsBehindIt) {
  Start();
  ResetSpeech();
  Speak("確認 削除しますか はい いいえ はいの　確認", SpeechPriority::Message);
  // The next moves must not cancel the question. (Each is sent before the next
  // is made: a cancel drops the texts still queued before it.)
  EXPECT_TRUE(WaitSpeechSent(10s));
  ResetSpeech();
  Speak("ﾐｷﾞﾊｼ 金額 1,000");
  EXPECT_TRUE(WaitSpeechSent(10s));
  ResetSpeech();
  Speak("　2 　品目 食費 ");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CANCEL SELF", "SET SELF PRIORITY message",
                                              "SPEAK 確認 削除しますか はい いいえ はいの　確認",
                                              "SET SELF PRIORITY text", "SPEAK ﾐｷﾞﾊｼ 金額 1,000",
                                              "SPEAK 　2 　品目 食費 "}));
  // Once it has been said, the next announcement cuts off what is spoken again.
  server->EndMessages();
  ResetSpeech();
  Speak("繰越残高");
  auto sent = Sent();
  EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
            (std::vector<std::string>{"CANCEL SELF", "SPEAK 繰越残高"}));
}

TEST_F(SpeechdLinkTest, ATextIsNotInterruptedBeforeItHasBegun) {
  // speech-dispatcher's generic modules miss a stop that comes too early.
  Start();
  server->HoldBegins(true);
  Speak("一件目");
  ASSERT_TRUE(Received("SPEAK 一件目"));
  ResetSpeech();
  Speak("二件目");
  EXPECT_FALSE(server->WaitFor([](const auto& n) { return n.back() != "SPEAK 一件目"; }, 60ms))
      << "interrupted before it began";
  server->ReleaseBegins();
  ASSERT_TRUE(Received("SPEAK 二件目"));
  auto notes = server->Notes();
  EXPECT_EQ(std::vector<std::string>(notes.end() - 2, notes.end()),
            (std::vector<std::string>{"CANCEL SELF", "SPEAK 二件目"}));
  // A text that never begins holds nothing up for long.
  ResetSpeech();
  Speak("三件目");
  ASSERT_TRUE(Received("SPEAK 三件目"));
}

TEST_F(SpeechdLinkTest, SoundCuesAreIconsBeforeTheirWordsOnlyWhenSwitchedOn) {
  struct Case {
    const char* name;
    const char* setting;  // 効果音; nullptr: not written
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"not set", nullptr, {"CANCEL SELF", "SPEAK ｳｴﾊｼ  　1 ", "CANCEL SELF", "SET SELF PRIORITY message",
                            "SPEAK 確認 範囲外です OK"}},
      {"off", "しない", {"CANCEL SELF", "SPEAK ｳｴﾊｼ  　1 ", "CANCEL SELF", "SET SELF PRIORITY message",
                        "SPEAK 確認 範囲外です OK"}},
      {"another word", "yes", {"CANCEL SELF", "SPEAK ｳｴﾊｼ  　1 ", "CANCEL SELF", "SET SELF PRIORITY message",
                               "SPEAK 確認 範囲外です OK"}},
      // One cancel starts the announcement; the words follow the icon, never cancel it.
      {"on", "する", {"CANCEL SELF", "SOUND_ICON percussion-12.wav", "SOUND_ICON cembalo-11.wav",
                      "SPEAK ｳｴﾊｼ  　1 ", "CANCEL SELF", "SOUND_ICON chord-7.wav", "SET SELF PRIORITY message",
                      "SPEAK 確認 範囲外です OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reset();  // a fresh server, its notes empty; the old one removes the socket as it goes
    server = std::make_unique<FakeSsipServer>(Home() / "speechd.sock");
    std::filesystem::remove(ProgramFolder() / "Haset.ini");
    if (c.setting) WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", "効果音", c.setting);
    Start();
    EXPECT_EQ(SoundCuesOn(), c.setting && std::string(c.setting) == "する");
    PlaySound(SoundCue::Edge);
    PlaySound(SoundCue::Negative);
    Speak("ｳｴﾊｼ  　1 ");
    EXPECT_TRUE(WaitSpeechSent(10s));
    PlaySound(SoundCue::Refusal);
    Speak("確認 範囲外です OK", SpeechPriority::Message);
    EXPECT_EQ(Sent(), c.sent);
    ShutdownSpeech();
  }
}

TEST_F(SpeechdLinkTest, TheWordsWaitForTheIconsEndButNotForever) {
  WriteIniString(ProgramFolder() / "Haset.ini", "音声設定", "効果音", "する");
  Start();
  server->HoldBegins(true);  // the icon neither begins nor ends
  // The words come only when the icon's second is over, however busy the
  // machine (a later arrival only lengthens the wait), and then they do come.
  const auto before = std::chrono::steady_clock::now();
  PlaySound(SoundCue::Edge);
  Speak("ｼﾀﾊｼ ");
  ASSERT_TRUE(Received("SOUND_ICON percussion-12.wav"));
  ASSERT_TRUE(Received("SPEAK ｼﾀﾊｼ ")) << "the words never came";
  EXPECT_GE(std::chrono::steady_clock::now() - before, 1000ms) << "the words cut the icon off";
  // An icon that ends lets the words go.
  server->HoldBegins(false);
  PlaySound(SoundCue::Edge);
  Speak("ﾐｷﾞﾊｼ ");
  auto sent = Sent();
  EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
            (std::vector<std::string>{"CANCEL SELF", "SOUND_ICON percussion-12.wav", "SPEAK ﾐｷﾞﾊｼ "}));
}

TEST_F(SpeechdLinkTest, CaretCharactersAndPrefixes) {
  Start();
  EditCaretState field;
  field.text = "あい う";
  // Each is sent before the next is made (the cancel of the next would drop it).
  field.caret = 0;
  SpeakEditCaret(field, 37);  // Left at the start: the prefix and the character together
  EXPECT_TRUE(WaitSpeechSent(10s));
  field.caret = 1;
  SpeakEditCaret(field, 39);  // Right: the character alone
  EXPECT_TRUE(WaitSpeechSent(10s));
  field.caret = 2;
  SpeakEditCaret(field, 39);  // a blank
  EXPECT_TRUE(WaitSpeechSent(10s));
  SpeakEditCaret(field, 17);  // Ctrl released alone: only the silence
  EXPECT_TRUE(WaitSpeechSent(10s));
  SpeakCommittedText("お年玉");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CANCEL SELF", "SPEAK 行頭 あ", "CANCEL SELF", "CHAR い",
                                              "CANCEL SELF", "CHAR space", "CANCEL SELF", "CANCEL SELF",
                                              "SPEAK お年玉"}));
}

TEST_F(SpeechdLinkTest, AStalledServerHoldsUpNothingAndIsLeftForAWorkingOne) {
  server->SetStalled(true);
  testing::internal::CaptureStderr();
  Start();
  // Every call returns at once although the server never answers; a call that
  // waited for it would hold this test up for minutes.
  for (int i = 0; i < 300; ++i) {
    ResetSpeech();
    Speak("移動 " + std::to_string(i));
    SpeakReader("a");
  }
  // The first attempt has waited its time and a second one is made.
  EXPECT_TRUE(server->WaitFor([](const auto& n) {
    return std::count_if(n.begin(), n.end(), [](const std::string& s) { return s.rfind("SET SELF CLIENT_NAME", 0) == 0; }) >= 2;
  }));
  // The server starts answering (restarted): the link reconnects, says that
  // speech was lost, then the newest announcement only.
  server->SetStalled(false);
  server->DropClients();
  ResetSpeech();
  Speak("最後の移動");
  ASSERT_TRUE(Received("SPEAK 最後の移動"));
  ShutdownSpeech();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("応答しません"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  auto notes = server->Notes();
  int lost = FakeSsipServer::Find(notes, std::string("SPEAK ") + "音声が途切れていました ");
  ASSERT_GE(lost, 1);
  EXPECT_EQ(notes[static_cast<size_t>(lost - 1)], "SET SELF PRIORITY message");
  EXPECT_GT(FakeSsipServer::Find(notes, "SPEAK 最後の移動"), lost);
  // Of the 300 moves made meanwhile, none is read out late.
  EXPECT_EQ(FakeSsipServer::Find(notes, "SPEAK 移動 299", lost), -1);
  EXPECT_EQ(FakeSsipServer::Find(notes, "CHAR a", lost), -1);
}

TEST_F(SpeechdLinkTest, AServerKilledMidRunIsReconnectedWhenItComesBack) {
  testing::internal::CaptureStderr();
  Start();
  Speak("一件目");
  ASSERT_TRUE(Received("SPEAK 一件目"));
  const int connections = server->Connections();
  server->GoDown();
  ResetSpeech();
  Speak("二件目");  // while nobody listens
  ResetSpeech();
  Speak("三件目");
  server->GoUp();
  ASSERT_TRUE(Received("SPEAK 三件目"));
  EXPECT_EQ(server->Connections(), connections + 1);
  Speak("四件目");
  ASSERT_TRUE(Received("SPEAK 四件目"));
  ShutdownSpeech();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("接続が切れました"), std::string::npos) << said;
  auto notes = server->Notes();
  int second = FakeSsipServer::Find(notes, "SET SELF LANGUAGE ja", FakeSsipServer::Find(notes, "SPEAK 一件目"));
  ASSERT_GT(second, 0) << "the settings are sent again on the new connection";
  int lost = FakeSsipServer::Find(notes, std::string("SPEAK ") + "音声が途切れていました ", second);
  EXPECT_GT(lost, second);
  EXPECT_EQ(FakeSsipServer::Find(notes, "SPEAK 二件目"), -1);
  EXPECT_GT(FakeSsipServer::Find(notes, "SPEAK 三件目"), lost);
}

TEST_F(SpeechdLinkTest, AServerRestartedWhileNothingIsSaidGoesUnremarked) {
  Start();
  Speak("一件目");
  ASSERT_TRUE(Received("SPEAK 一件目"));
  const int connections = server->Connections();
  server->DropClients();
  ASSERT_TRUE(server->WaitFor([&](const auto&) { return server->Connections() == connections + 1; }));
  Speak("二件目");
  ASSERT_TRUE(Received("SPEAK 二件目"));
  auto notes = server->Notes();
  EXPECT_EQ(FakeSsipServer::Find(notes, std::string("SPEAK ") + "音声が途切れていました "), -1);
}

TEST_F(SpeechdLinkTest, ShuttingDownDuringAStallEndsAtOnce) {
  server->SetStalled(true);
  testing::internal::CaptureStderr();
  Start();
  Speak("聞こえない");
  EXPECT_TRUE(server->WaitFor([](const auto& n) { return !n.empty(); }));
  ShutdownSpeech();  // would wait for the server if the link did
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentSpeechBackend(), SpeechBackendKind::None);
}

TEST(SsipConnectionTest, SpeakDataEscapesDotsAndEndsLinesWithCrLf) {
  struct Case {
    const char* name;
    std::string text;
    std::string data;
  };
  for (const Case& c : {Case{"plain", "現金", "現金\r\n.\r\n"},
                        Case{"a line that is a dot", "一\n.\n二", "一\r\n..\r\n二\r\n.\r\n"},
                        Case{"dot at the start", ".5", "..5\r\n.\r\n"},
                        Case{"CR LF and CR", "a\r\nb\rc", "a\r\nb\r\nc\r\n.\r\n"},
                        Case{"dot inside a line", "1.5", "1.5\r\n.\r\n"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SsipConnection::SpeakData(c.text), c.data);
  }
}

}  // namespace
}  // namespace sf::test
