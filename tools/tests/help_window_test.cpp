// The help viewer under the offscreen platform, heard through the log backend.
#include <QApplication>
#include <QTest>

#include <filesystem>

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "tools/HelpPF.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/message_box.h"

namespace fs = std::filesystem;
using namespace sf::test;

namespace {

// Gives three grid rows: 最初 and パスワード under 起動, 矢印 under 移動. 移動 has no text of its own, and the
// blank and ● lines must not show up in any text.
const std::vector<std::string> kSmallHelp = {
    "Saifuna2 ヘルプ", "■起動", "起動の本文", "", "◆最初", "最初の本文", "●隠す行",
    "◆パスワード",   "パスワードの本文", "■移動", "◆矢印", "矢印の本文1", "矢印の本文2"};

}  // namespace

// Drives the help viewer with keys and compares the logged speech and the text pane after each
// move. The first slot hands the window a parsed book directly; the others go through OpenHelp,
// which finds the file, reports a missing or unreadable one by message, or shows the window
// modally. Those slots depend on init() having removed the program folder's copy.
class HelpWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    fs::remove(sf::ProgramFolder() / "sf2help.txt");
    TakeTranscript();
  }

  void movesThroughTheContentsAndTheText() {
    sf::THelpF help(sf::ParseHelp(kSmallHelp));
    ShowAndFocus(&help);
    QCOMPARE(TakeSpoken(), (std::vector<std::string>{"ヘルプ 大目次　起動"}));
    QVERIFY(help.Grid1()->hasFocus());
    QCOMPARE(help.Memo1()->toPlainText(), QStringLiteral("起動の本文"));

    // Looks up the focus at each call, because Enter and Esc move it between the contents and the
    // text.
    auto key = [&](Qt::Key k) {
      QTest::keyClick(QApplication::focusWidget(), k);
      return TakeSpoken();
    };
    using V = std::vector<std::string>;
    QCOMPARE(key(Qt::Key_Up), (V{"ｳｴﾊｼ 大目次　起動"}));
    QCOMPARE(key(Qt::Key_Right), (V{"小目次 最初"}));
    QCOMPARE(help.Memo1()->toPlainText(), QStringLiteral("最初の本文"));
    QCOMPARE(key(Qt::Key_Right), (V{"ﾐｷﾞﾊｼ 小目次 最初"}));
    QCOMPARE(key(Qt::Key_Down), (V{"パスワード"}));
    QCOMPARE(help.Memo1()->toPlainText(), QStringLiteral("パスワードの本文"));
    QCOMPARE(key(Qt::Key_Down), (V{"大目次　移動 矢印"}));
    QCOMPARE(key(Qt::Key_Down), (V{"ｼﾀﾊｼ 小目次　矢印"}));
    // The grid counts the title row, so the third sub-section is row 3 here but row 2 in the book.
    QCOMPARE(help.Grid1()->Row(), 3);
    QCOMPARE(key(Qt::Key_Left), (V{"大目次 移動"}));
    QCOMPARE(help.Memo1()->toPlainText(), QString());  // 移動 has no text of its own
    QCOMPARE(key(Qt::Key_Right), (V{"小目次 矢印"}));

    // Enter reads the whole text; Esc there returns to the contents.
    // The transcript writes a line break as the two characters \n.
    QCOMPARE(key(Qt::Key_Return), (V{"矢印の本文1\\n矢印の本文2"}));
    QVERIFY(help.Memo1()->hasFocus());
    // In the text, Esc only goes back to the contents and names the current cell; the next Esc, in
    // the grid, closes the window.
    QCOMPARE(key(Qt::Key_Escape), (V{"小目次　矢印"}));
    QVERIFY(help.Grid1()->hasFocus());
    QVERIFY(help.isVisible());
    QTest::keyClick(help.Grid1(), Qt::Key_Escape);
    QVERIFY(!help.isVisible());
    QVERIFY(Contains(TakeTranscript(), "close\tHelpF"));
  }

  void missingFileIsReported() {
    {
      // init() has removed the program folder's copy and this hides the shared one, so no help
      // file can be found. The block keeps the override from the slots that follow.
      ScopedEnv noShare("SAIFUNA2_SHARE", "/nonexistent-share");
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      QVERIFY(!sf::OpenHelp(nullptr));
    }
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\tヘルプファイル(sf2help)がありません\tok"));
  }

  void unreadableFileIsReportedNotShown() {
    // These bytes do not read as CP932. The file lies in the program folder, so OpenHelp finds it
    // and fails at reading.
    sf::WriteFileAtomically(sf::ProgramFolder() / "sf2help.txt", "\xff\xff\xff\n");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QVERIFY(!sf::OpenHelp(nullptr));
    const auto lines = TakeTranscript();
    QVERIFY2(!Contains(lines, "open\tHelpF"), Joined(lines).c_str());
    // The message is the only line logged. rfind from position 0 tests the beginning, so anything
    // may follow the fixed words.
    QVERIFY(lines.size() == 1 && lines[0].rfind("msg\t確認\tヘルプファイル(sf2help)を読めません", 0) == 0);
  }

  // The shipped help text is copied into the program folder and opened.
  void shippedHelpOpensModally() {
    std::string opening;
    WhenModalOpens([&](QWidget* w) {
      auto* help = qobject_cast<sf::THelpF*>(w);
      QVERIFY(help);
      // Taken from the book on show, so the shipped text may change without breaking this test.
      opening = sf::HelpOpeningText(help->Book());
      SettleSpeech();
      QTest::keyClick(help->Grid1(), Qt::Key_Escape);
    });
    QVERIFY(sf::OpenHelp(nullptr));
    // init() removed this file, so its presence shows that OpenHelp copied it.
    QVERIFY(fs::exists(sf::ProgramFolder() / "sf2help.txt"));
    const auto lines = TakeTranscript();
    QVERIFY2(Contains(lines, "open\tHelpF") && Contains(lines, "caption\tヘルプ") &&
                 Contains(lines, "speak\t" + opening) && Contains(lines, "close\tHelpF"),
             Joined(lines).c_str());
    // The expected speech came from HelpOpeningText itself, so its fixed head is checked here and,
    // by length, that a section name follows.
    QCOMPARE(opening.substr(0, std::string("ヘルプ 大目次　").size()), std::string("ヘルプ 大目次　"));
    QVERIFY(opening.size() > std::string("ヘルプ 大目次　").size());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new HelpWindowTests; });
}

#include "help_window_test.moc"
