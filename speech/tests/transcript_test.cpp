/*
 * Runs the transcript against real files under the temporary home and reads them back line by
 * line. Together the tests fix the line format, the truncation on opening and the behaviour when
 * no file is open. The fixture's TearDown closes the transcript, so a test that stops early leaves
 * none open.
 */
#include "speech/transcript.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"
#include "speech/tests/speech_test_support.h"

namespace sf::test {
namespace {

using TranscriptTest = SpeechTest;

TEST_F(TranscriptTest, OneEventOneLineWithPayloadKeptExactly) {
  auto file = Home() / "run.txt";
  transcript::Open(file);
  EXPECT_TRUE(transcript::IsOpen());
  transcript::Write("speak", "現金の　選択  ");
  transcript::Write("message", "一行目\r\n二行目\n三行目");
  // An empty payload still gives a line, the kind followed by a bare tab.
  transcript::Write("caption", "");
  // Lines are flushed as they are written: a run that dies keeps them.
  EXPECT_EQ(FileLines(file).size(), 3u);
  transcript::Close();
  EXPECT_FALSE(transcript::IsOpen());
  transcript::Write("speak", "after close");

  EXPECT_EQ(FileLines(file), (std::vector<std::string>{
                                 "speak\t現金の　選択  ",
                                 "message\t一行目\\n二行目\\n三行目",
                                 "caption\t",
                             }));
}

TEST_F(TranscriptTest, OpenTruncatesAnEarlierTranscript) {
  auto file = Home() / "run.txt";
  transcript::Open(file);
  transcript::Write("speak", "old");
  transcript::Open(file);
  transcript::Write("speak", "new");
  transcript::Close();
  EXPECT_EQ(FileLines(file), std::vector<std::string>{"speak\tnew"});
}

TEST_F(TranscriptTest, OpenInAMissingFolderRaisesFileError) {
  // Open does not create the folder, so opening fails and the handle stays null.
  EXPECT_THROW(transcript::Open(Home() / "missing" / "run.txt"), FileError);
  EXPECT_FALSE(transcript::IsOpen());
}

}  // namespace
}  // namespace sf::test
