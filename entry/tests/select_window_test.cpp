// The selection list dialog under the offscreen platform: keys in ListBox1, what
// was spoken (log backend) and the dialog result text afterwards.
#include <QListView>
#include <QTest>

#include <filesystem>

#include "entry/SELECTPF.h"
#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Hands the window its input through the dialog records, since its constructor takes no arguments.
// The request picks the use, and the result carries the lines or dates to offer. Both must be set
// before the window is built. The result field is also where the answer appears, so after closing
// it no longer holds what was handed in.
struct Opened {
  Opened(const char* request, const char* handed) {
    sf::Dialog().request = request;
    sf::Dialog().result = handed;
    dialog = std::make_unique<sf::TSELECTF>();
    ShowAndFocus(dialog.get());
  }
  void Key(Qt::Key key) { QTest::keyClick(dialog->ListBox1(), key); }
  std::unique_ptr<sf::TSELECTF> dialog;
};

// The user's word list, which the window looks for in the program folder.
fs::path WordFile() { return sf::ProgramFolder() / "tango.txt"; }

}  // namespace

class SelectWindowTests : public QObject {
  Q_OBJECT

 private slots:
  // The word file is not removed here, so it lasts from one test to the next; each test that
  // depends on it writes or deletes it first.
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    TakeTranscript();
  }

  // Runs through the plain case: the list opens on the first word, Down moves to the second, and
  // Return closes the window with that word as the result, without a question.
  void wordListSpeaksEachLineAndAnswersTheChosenOne() {
    sf::WriteCp932File(WordFile(), "散髪\r\n灯油\r\n年賀状\r\n");
    Opened o("単語リスト", "");
    // Nothing is chosen yet, so the result must be empty while the list is open.
    QCOMPARE(sf::Dialog().result, std::string());
    QCOMPARE(o.dialog->Caption(), std::string("単語リスト - Saifuna2"));
    QVERIFY(o.dialog->windowState() & Qt::WindowMaximized);
    QCOMPARE(o.dialog->ListBox1()->model()->rowCount(), 3);
    QCOMPARE(o.dialog->CurrentLine(), 0);
    QCOMPARE(TakeSpoken(), (V{"単語リスト - Saifuna2の 選択"}));

    o.Key(Qt::Key_Down);
    // The line is read after the key has been released, so the transcript is taken once the speech
    // has settled.
    SettleSpeech();
    const V lines = TakeTranscript();
    // Moving in the list goes to the second reader, logged as reader; the window's own
    // announcements are logged as speak.
    QVERIFY2(Contains(lines, "reader\t灯油"), Joined(lines).c_str());
    o.Key(Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    QCOMPARE(sf::Dialog().result, std::string("灯油"));
  }

  void whereAmINamesTheLineAndIsNotCutOffByTheKeysRelease() {
    sf::WriteCp932File(WordFile(), "散髪\r\n灯油\r\n年賀状\r\n");
    Opened o("単語リスト", "");
    o.Key(Qt::Key_Down);
    SettleSpeech();
    // Clears what the Down key caused, so the checks below concern the question alone.
    TakeTranscript();
    // The list reads its line to the second reader on every key's release; not
    // on the releases of the keys that asked.
    QTest::keyClick(o.dialog->ListBox1(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Payloads(lines, "speak") == V{"単語リスト　2行目 / 3行"}, Joined(lines).c_str());
    // A line read to the second reader at this point would cut off the answer just spoken.
    QVERIFY2(Payloads(lines, "reader").empty(), Joined(lines).c_str());
    QCOMPARE(o.dialog->CurrentLine(), 1);
    QCOMPARE(sf::Dialog().result, std::string());
    // The silence applies to that one request; the next key must have its line read again.
    o.Key(Qt::Key_Down);
    SettleSpeech();
    QVERIFY(Contains(TakeTranscript(), "reader\t年賀状"));
  }

  void emptyWordListSaysSoAndEscapeLeavesEmpty() {
    sf::WriteCp932File(WordFile(), "\r\n");
    // Queued before the window is built, because the message comes up while it opens. An answer
    // queued afterwards would be too late.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Opened o("単語リスト", "");
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t単語データがありません\tok"), Joined(lines).c_str());
    // The list is announced even when it has no lines, so the user hears which window is open.
    QVERIFY2(Contains(lines, "speak\t単語リスト - Saifuna2の 選択"), Joined(lines).c_str());
    o.Key(Qt::Key_Return);                     // no line: nothing happens
    QVERIFY(o.dialog->isVisible());
    o.Key(Qt::Key_Escape);
    QVERIFY(!o.dialog->isVisible());
    QCOMPARE(sf::Dialog().result, std::string());
  }

  void starterWordListIsCopiedWhenTheUserHasNone() {
    // Removes the file that earlier tests wrote, so that the window has to supply one itself.
    fs::remove(WordFile());
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);  // in case the starter is missing
    Opened o("単語リスト", "");
    const V lines = TakeTranscript();
    QVERIFY2(!Contains(lines, "msg\t確認\t単語ファイルがありません\tok"), Joined(lines).c_str());
    // The starter list is written to the user's place and not merely shown, so it is there to be
    // edited later.
    QVERIFY(fs::exists(WordFile()));
    QVERIFY(o.dialog->ListBox1()->model()->rowCount() > 10);
    QCOMPARE(o.dialog->ListBox1()->model()->index(0, 0).data().toString(), QStringLiteral("食料品"));
  }

  void itemMoveAsksAndNoKeepsTheDialogOpen() {
    Opened o("ソート", "住居費 の上,食費 の上,交通費 現在の位置,医療費 の上,雑費 の上");
    QCOMPARE(o.dialog->Caption(), std::string("移動先"));
    QCOMPARE(TakeSpoken(), (V{"並び替えの選択 交通費 現在の位置"}));
    // The list opens on the marked third line, so two steps up lead to the first, and the distance
    // from index 2 to index 0 is -2.
    o.Key(Qt::Key_Up);
    o.Key(Qt::Key_Up);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.Key(Qt::Key_Return);
    // After No the selection stays where it was, so the same Return can ask again and be answered
    // with Yes.
    QVERIFY(o.dialog->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t交通費 現在の位置を住居費 の上に 移動しますか\tno"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    QCOMPARE(sf::Dialog().result, std::string("-2"));
  }

  void itemMoveOntoItselfLeavesTheItemWhereItIs() {
    Opened o("ソート", "住居費 の上,交通費 現在の位置");
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // The list already stands on the marked line, so Return without moving picks the item's own
    // place. Yes closes the window with an empty result, which leaves the order unchanged.
    o.Key(Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t交通費 を 現在の位置のままにしますか\tyes"));
    QCOMPARE(sf::Dialog().result, std::string());
  }

  void groupMoveAnswersThePositionFromOne() {
    Opened o("grouupsort3", "日常 現在の位置,趣味 の上,特別 の上");
    // Goes to the third line, and the answer is its position counted from 1, not its distance of 2
    // from the marked line.
    o.Key(Qt::Key_End);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_Return);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t日常 現在の位置を 特別 の上に移動しますか\tyes"));
    QCOMPARE(sf::Dialog().result, std::string("3"));
  }

  // The ledger's one call, modal; F1 opens the help on the way.
  void choosePasteDateReturnsTheDateOfTheLine() {
    // Both are filled in by the functions below. Capturing them by reference works because
    // ChoosePasteDate returns after those functions have run.
    bool helpSeen = false;
    V opening;
    WhenModalOpens([&](QWidget* w) {
      auto* select = qobject_cast<sf::TSELECTF*>(w);
      QVERIFY(select);
      // Taken before the first key, so that it holds the opening announcement and nothing from the
      // help window.
      opening = TakeSpoken();
      // Has to be set up before F1: the help is modal too, and the key press does not return until
      // it is closed.
      WhenModalOpens([&](QWidget* help) {
        helpSeen = help->objectName() == QLatin1String("HelpF");
        QTest::keyClick(help, Qt::Key_Escape);
      });
      QTest::keyClick(select->ListBox1(), Qt::Key_F1);
      // The list must still react after the help has closed. End selects the last day of the
      // period, and Return answers with it.
      QTest::keyClick(select->ListBox1(), Qt::Key_End);
      QTest::keyClick(select->ListBox1(), Qt::Key_Return);
    });
    const auto date = sf::ChoosePasteDate(nullptr, 20110430, 20110503);
    QVERIFY(helpSeen);
    // With value_or a missing date fails the comparison instead of reading an empty optional.
    QCOMPARE(date.value_or(0), 20110503);
    QCOMPARE(opening, (V{"データの貼り付け先の選択 2011年 4月30日"}));

    // Sent to the window itself and not to the list: Escape must give no date and leave the result
    // text empty.
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!sf::ChoosePasteDate(nullptr, 20110430, 20110503));
    QCOMPARE(sf::Dialog().result, std::string());
  }

  void unknownRequestIsRefused() {
    // Set directly, without Opened, as the exception is expected from the constructor and there is
    // no window to show.
    sf::Dialog().request = "何か";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sf::TSELECTF());
  }
};

// The test object is made through the function passed in, after RunWindowTests has been entered.
int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new SelectWindowTests; });
}

#include "select_window_test.moc"
