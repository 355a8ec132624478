// Caret announcements of one-line and multi-line fields, observed through the
// recording backend: "reader" lines are normal speech, "char" lines the
// one-character mode.

#include <gtest/gtest.h>

#include "speech/speech_service.h"
#include "speech/tests/speech_test_support.h"

namespace sf::test {
namespace {

// Chooses between SpeakEditCaret and SpeakMemoCaret in the parameterised test.
enum class Field { Edit, Memo };

// One call and what it must say. The tables fill it by position, so a new member has to go at the
// end or into every row. caret counts characters from the start of the text, not bytes: in "あいう" 3
// is the end. Line breaks count too, CR LF as two, so in "ab\r\ncd" 4 stands before "c".
struct CaretCase {
  const char* name;
  Field field;
  const char* text;
  int caret;
  const char* selected;
  // The selection before the key; its length against that of selected tells growing from
  // shrinking.
  const char* previous;
  int key;
  std::vector<std::string> spoken;  // after the "stop" line every call starts with
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const CaretCase& c, std::ostream* os) { *os << c.name; }

class CaretTest : public SpeechTest, public testing::WithParamInterface<CaretCase> {};

TEST_P(CaretTest, SpeaksWhatTheCaretMetAfterSilencingTheReader) {
  const CaretCase& c = GetParam();
  StartLog(true);
  EditCaretState state{c.text, c.caret, c.selected, c.previous};
  if (c.field == Field::Edit) {
    SpeakEditCaret(state, c.key);
  } else {
    SpeakMemoCaret(state, c.key);
  }
  // The whole log is compared, so a case with an empty spoken list proves that the key silenced
  // the reader and said nothing more.
  std::vector<std::string> expected{"stop\t"};
  expected.insert(expected.end(), c.spoken.begin(), c.spoken.end());
  EXPECT_EQ(FileLines(log()), expected);
}

constexpr int kTab = 9, kEnter = 13, kShift = 16, kCtrl = 17, kAlt = 18, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
              kF3 = 114, kA = 65, kBack = 8;

// Without a selection, Left and Right speak the character after the caret as "char", Up as
// "reader". A typed key echoes the character before the caret ("12あ" at 3 gives あ), or the first
// one at 0. With a selection the change in length decides. Left says the first character when it
// grew ("c" to "bc" gives b) and the last when it shrank ("abc" to "ab" gives b); Right does the
// reverse.
INSTANTIATE_TEST_SUITE_P(
    Edit, CaretTest,
    testing::Values(
        CaretCase{"LeftAtStartIsLineStartThenCharacterMode", Field::Edit, "あいう", 0, "", "", kLeft,
                  {"reader\t行頭 ", "char\tあ"}},
        CaretCase{"LeftInsideIsCharacterOnly", Field::Edit, "あいう", 1, "", "", kLeft, {"char\tい"}},
        CaretCase{"RightAtEndIsLineEndAndNoCharacter", Field::Edit, "あいう", 3, "", "", kRight,
                  {"reader\t行末 "}},
        CaretCase{"RightInsideIsTheCharacterAfterTheCaret", Field::Edit, "aｱb", 1, "", "", kRight,
                  {"char\tｱ"}},
        CaretCase{"UpIsTheCharacterInNormalMode", Field::Edit, "abc", 1, "", "", kUp, {"reader\tb"}},
        CaretCase{"DownAtEndSaysNothingMore", Field::Edit, "abc", 3, "", "", kDown, {}},
        CaretCase{"LeftOnEmptyFieldIsLineStart", Field::Edit, "", 0, "", "", kLeft,
                  {"reader\t行頭 "}},
        CaretCase{"TypedCharacterIsEchoed", Field::Edit, "12あ", 3, "", "", kA, {"reader\tあ"}},
        CaretCase{"DeleteAtStartEchoesTheFirstCharacter", Field::Edit, "xyz", 0, "", "", kBack,
                  {"reader\tx"}},
        CaretCase{"TabOnlySilences", Field::Edit, "abc", 1, "", "", kTab, {}},
        CaretCase{"EnterOnlySilences", Field::Edit, "abc", 1, "", "", kEnter, {}},
        CaretCase{"F3OnlySilences", Field::Edit, "abc", 1, "", "", kF3, {}},
        CaretCase{"ShiftRightOverDoubleByteCharacter", Field::Edit, "aあb", 2, "あ", "", kRight,
                  {"reader\tあ"}},
        CaretCase{"ShiftLeftGrowingSaysTheFirstCharacter", Field::Edit, "abcd", 1, "bc", "c",
                  kLeft, {"reader\tb"}},
        CaretCase{"ShiftLeftShrinkingSaysTheLastCharacter", Field::Edit, "abcd", 0, "ab", "abc",
                  kLeft, {"reader\tb"}},
        CaretCase{"ShiftRightShrinkingSaysTheFirstCharacter", Field::Edit, "abcd", 1, "bc", "abc",
                  kRight, {"reader\tb"}},
        CaretCase{"ShiftRightGrowingSaysTheLastCharacter", Field::Edit, "abcd", 3, "abc", "ab",
                  kRight, {"reader\tc"}},
        // Three bytes each: not shorter in bytes although fewer characters.
        CaretCase{"SelectionLengthsCompareInBytes", Field::Edit, "あbc", 2, "あb", "abc", kRight,
                  {"reader\tb"}},
        // Two half-width katakana weigh as much as one kanji: not longer.
        CaretCase{"HalfWidthKatakanaCountsOneByte", Field::Edit, "ｱｲ", 0, "ｱｲ", "あ", kUp,
                  {"reader\tｲ"}},
        CaretCase{"ShiftKeyReadsTheWholeSelection", Field::Edit, "あいう", 2, "あい", "", kShift,
                  {"reader\tあい"}},
        CaretCase{"OtherKeyWithSelectionOnlySilences", Field::Edit, "abc", 2, "ab", "", kTab, {}},
        // A modifier released alone moved nothing: no echo of the text again.
        CaretCase{"ShiftAloneOnlySilences", Field::Edit, "12あ", 3, "", "", kShift, {}},
        CaretCase{"CtrlAloneOnlySilences", Field::Edit, "12あ", 3, "", "", kCtrl, {}},
        CaretCase{"AltAloneOnlySilences", Field::Edit, "12あ", 1, "", "", kAlt, {}}));

// In "abc\nあいう\nxyz" the second line starts at 4 and ends at 7. Up and Down read from the caret to
// the end of that line, so 5 gives いう; at its start 行頭 and the text share one "reader" line,
// whereas Left sends two lines. Enter, which only silences in a one-line field, echoes here like a
// typed key: at 4 no character of the line precedes the caret, so its first one, あ, is said.
INSTANTIATE_TEST_SUITE_P(
    Memo, CaretTest,
    testing::Values(
        CaretCase{"DownToLineStartReadsTheWholeLine", Field::Memo, "abc\nあいう\nxyz", 4, "", "",
                  kDown, {"reader\t行頭 あいう"}},
        CaretCase{"UpInsideReadsTheRestOfTheLine", Field::Memo, "abc\nあいう\nxyz", 5, "", "", kUp,
                  {"reader\tいう"}},
        CaretCase{"UpAtLineEndIsLineEndAlone", Field::Memo, "abc\nあいう\nxyz", 7, "", "", kUp,
                  {"reader\t行末 "}},
        CaretCase{"LeftAtLineStartIsLineStartThenCharacter", Field::Memo, "abc\nあいう", 4, "", "",
                  kLeft, {"reader\t行頭 ", "char\tあ"}},
        CaretCase{"RightAtLineEndIsLineEnd", Field::Memo, "abc\nあいう", 3, "", "", kRight,
                  {"reader\t行末 "}},
        CaretCase{"LeftInsideIsTheCharacterAfterTheCaret", Field::Memo, "abc\nあいう", 5, "", "",
                  kLeft, {"char\tい"}},
        CaretCase{"CrLfLineBreaksBelongToNoLine", Field::Memo, "ab\r\ncd", 4, "", "", kDown,
                  {"reader\t行頭 cd"}},
        CaretCase{"CrLfLineEndBeforeTheBreak", Field::Memo, "ab\r\ncd", 2, "", "", kRight,
                  {"reader\t行末 "}},
        CaretCase{"EmptyLineIsLineStart", Field::Memo, "a\n\nb", 2, "", "", kDown,
                  {"reader\t行頭 "}},
        CaretCase{"TypedCharacterIsEchoedFromTheLine", Field::Memo, "abc\nあいう", 6, "", "", kA,
                  {"reader\tい"}},
        CaretCase{"EnterIsAnOrdinaryKey", Field::Memo, "abc\nあいう", 4, "", "", kEnter,
                  {"reader\tあ"}},
        CaretCase{"TabOnlySilences", Field::Memo, "abc\nあいう", 5, "", "", kTab, {}},
        CaretCase{"CtrlAloneOnlySilences", Field::Memo, "abc\nあいう", 6, "", "", kCtrl, {}},
        CaretCase{"SelectionRulesAsInOneLineFields", Field::Memo, "abc\nあいう", 6, "あい", "あ",
                  kRight, {"reader\tい"}}));

// Has no parameter: these cases vary the state of the reader and of the composition rather than
// the text and the key.
class CaretConditionsTest : public SpeechTest {};

TEST_F(CaretConditionsTest, CommittedTextIsSpokenOnceAfterSilencing) {
  StartLog(true);
  SpeakCommittedText("お年玉");
  SpeakCommittedText("");  // nothing landed (refused or cut to nothing)
  // Two calls but a single "stop": an empty text must not even silence the reader.
  EXPECT_EQ(TakeLines(log()), (std::vector<std::string>{"stop\t", "reader\tお年玉"}));
  StartLog(false);
  SpeakCommittedText("お年玉");
  EXPECT_TRUE(FileLines(log()).empty());
}

TEST_F(CaretConditionsTest, NothingWhileComposing) {
  StartLog(true);
  SetComposing(true);
  EXPECT_TRUE(Composing());
  SpeakEditCaret({"あいう", 0, "", ""}, kLeft);
  SpeakMemoCaret({"あいう", 0, "", ""}, kLeft);
  // Not even a "stop" is allowed here, for either field. Without the composition both calls would
  // give 行頭 and あ.
  EXPECT_TRUE(FileLines(log()).empty());
  // The key-up of Enter that ends the composition only silences the reader.
  SetComposing(false);
  SpeakEditCaret({"あいう", 3, "", ""}, kEnter);
  // Composition is over, so the call gets through again, and Enter adds nothing to the "stop" in a
  // one-line field.
  EXPECT_EQ(FileLines(log()), std::vector<std::string>{"stop\t"});
}

TEST_F(CaretConditionsTest, NothingWhenTheSecondReaderIsOff) {
  StartLog(false);
  SpeakEditCaret({"あいう", 0, "", ""}, kLeft);
  SpeakMemoCaret({"あいう", 1, "", ""}, kA);
  // With the reader on, the first call would say 行頭 and あ and the second would echo あ, so an empty
  // log shows that the switch holds back speech and "stop" alike.
  EXPECT_TRUE(FileLines(log()).empty());
}

TEST_F(CaretConditionsTest, ReaderStartedAfterTheProgramIsNotUsed) {
  StartReaders(FAKE_READER_LIB, 0);
  // The status becomes 1 only after StartReaders has run with 0, which plays a reader that comes
  // up late. The empty log below shows that neither caret function calls it.
  SetEnv("FAKE_READER_STATUS", "1");
  SpeakEditCaret({"あいう", 0, "", ""}, kLeft);
  SpeakMemoCaret({"あいう", 0, "", ""}, kDown);
  EXPECT_TRUE(TakeLines(readerLog()).empty());
}

TEST_F(CaretConditionsTest, PauseFailingAtTheCaretEndsCaretSpeech) {
  StartReaders(FAKE_READER_LIB);
  SetEnv("FAKE_READER_PAUSE", "-1");
  SpeakEditCaret({"あいう", 0, "", ""}, kLeft);
  // The failed pause is the only call logged: neither 行頭 nor あ is sent after it.
  EXPECT_EQ(TakeLines(readerLog()), std::vector<std::string>{"SoundPause\t0\t"});
  // Pausing would work again from here, yet the same caret call leaves the log empty. One failure
  // is therefore remembered and not tried anew at the next key.
  SetEnv("FAKE_READER_PAUSE", "0");
  SpeakEditCaret({"あいう", 0, "", ""}, kLeft);
  EXPECT_TRUE(TakeLines(readerLog()).empty());
}

TEST_F(CaretConditionsTest, CaretOutsideTheTextIsHeldToIt) {
  StartLog(true);
  // 9 is held to 2, the end of "ab", so Right says 行末 and no character.
  SpeakEditCaret({"ab", 9, "", ""}, kRight);
  // -3 is held to 0, so Left says 行頭 and then the first character, as it would for a caret really
  // at the start.
  SpeakMemoCaret({"ab", -3, "", ""}, kLeft);
  EXPECT_EQ(FileLines(log()), (std::vector<std::string>{"stop\t", "reader\t行末 ", "stop\t",
                                                        "reader\t行頭 ", "char\ta"}));
}

}  // namespace
}  // namespace sf::test
