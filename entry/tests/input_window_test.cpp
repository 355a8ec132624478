// The input dialog under the offscreen platform: keys typed into Edit1, what was
// spoken (log backend) and what the dialog records hold afterwards.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include "entry/InputPF.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Opens the dialog in a mode, shown (not modal) so the test can type into it.
struct Opened {
  // The records are filled before the dialog is built, because its constructor already reads the
  // request and throws on an unknown one.
  explicit Opened(const char* request, const char* initial = "", const char* prompt = "") {
    sf::Dialog().request = request;
    sf::Dialog().result = initial;
    sf::Dialog().prompt = prompt;
    sf::Dialog().accepted = true;  // the dialog must clear it
    dialog = std::make_unique<sf::TInputF>();
    ShowAndFocus(dialog.get());
  }
  // Sends keys instead of setting the text, so the field's own filters and limits take part.
  void Type(const QString& text) { TypeKeys(dialog->Edit1(), text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(dialog->Edit1(), key, mods);
  }
  // Owned here, so the dialog is destroyed with the test's Opened even when a failed check returns
  // early.
  std::unique_ptr<sf::TInputF> dialog;
};

}  // namespace

class InputWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    // The settings are shared by the whole program; a password left from one test would otherwise
    // still be set in the next.
    sf::SharedSettings().startPassword.clear();
    TakeTranscript();
  }

  void dateJumpRefusesAnUnreadableDateAndStays() {
    Opened o("年月日指定ジャンプ", "20110428");
    QVERIFY(!sf::Dialog().accepted);
    QCOMPARE(o.dialog->Caption(), std::string("年月日指定ジャンプ - Saifuna2"));
    // The passed date is not shown. It supplies the year, which is how 101 below becomes 20110101.
    QCOMPARE(o.dialog->Edit1()->text(), QString());
    QCOMPARE(TakeSpoken(), (V{"年月日指定ジャンプの　文字入力 "}));

    o.Key(Qt::Key_Return);  // empty: nothing happens
    QVERIFY(o.dialog->isVisible());
    // Queued before Return, which does not come back until the message is answered. 1232 would be
    // day 32 of December.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Type("1232");
    o.Key(Qt::Key_Return);
    QVERIFY(o.dialog->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t日付確認\t日付入力エラー\tok"));
    QCOMPARE(o.dialog->Edit1()->text(), QStringLiteral("1232"));  // kept for correction

    // The refused text is still in the field, and 101 would be added to it.
    o.dialog->Edit1()->clear();
    o.Type("101");
    o.Key(Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    QVERIFY(sf::Dialog().accepted);
    QCOMPARE(sf::Dialog().result, std::string("20110101"));
  }

  // Runs once for each row of the _data function below. An empty message column means that the
  // answer is accepted; otherwise the dialog must stay open with its message.
  void dayOffsetFromThePassedDate() {
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    Opened o("日にち指定ジャンプ", "20110428");
    if (!message.isEmpty()) sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Type(typed);
    o.Key(Qt::Key_Return);
    if (message.isEmpty()) {
      QVERIFY(sf::Dialog().accepted);
      QCOMPARE(QString::fromStdString(sf::Dialog().result), answer);
    } else {
      QVERIFY(o.dialog->isVisible());
      QVERIFY(!sf::Dialog().accepted);
      // A refusal leaves the passed date in the result, so the next try counts from the same day.
      QCOMPARE(QString::fromStdString(sf::Dialog().result), QStringLiteral("20110428"));
      QVERIFY(Contains(TakeTranscript(), "msg\t日付確認\t" + message.toStdString() + "\tok"));
    }
  }
  void dayOffsetFromThePassedDate_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("five days later") << "5" << "20110503" << "";
    QTest::newRow("into the month before") << "-28" << "20110331" << "";
    QTest::newRow("minus inside the digits")
        << "1-2" << "" << "日数は数字で入力してください（前の日へはマイナスを先頭に付けます）";
  }

  void passwordIsNeverSpoken() {
    // Differs from the first try, kagi8, in the last character alone.
    sf::SharedSettings().startPassword = "kagi9";
    Opened o("password");
    QCOMPARE(o.dialog->Caption(), std::string("パスワード - Saifuna2"));
    QVERIFY(o.dialog->Edit1()->PasswordMode());
    QCOMPARE(TakeSpoken(), (V{"パスワードの　文字入力 "}));

    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Type("kagi8");
    // In a plain field these keys would read out a character, the selection or the copy. Here they
    // must give nothing away.
    o.Key(Qt::Key_Left);
    o.Key(Qt::Key_Left);
    o.Key(Qt::Key_A, Qt::ControlModifier);
    o.Key(Qt::Key_C, Qt::ControlModifier);
    o.Key(Qt::Key_Return);
    QVERIFY(o.dialog->isVisible());
    QCOMPARE(o.dialog->Edit1()->text(), QString());  // emptied for another try
    // Waits for speech still under way, so that late lines are searched as well.
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\tパスワードが違います\tok"), Joined(lines).c_str());
    for (const std::string& line : lines) {
      // Message lines are left out because they are not typed text, and the ok at their end would
      // match the letter k.
      if (line.rfind("msg\t", 0) == 0) continue;
      // Skips the kind in front, since a word like speak itself contains a and k. A line without a
      // tab is searched whole, as npos + 1 is 0.
      const std::string payload = line.substr(line.find('\t') + 1);
      for (const char* secret : {"k", "a", "g", "i", "8"})
        QVERIFY2(payload.find(secret) == std::string::npos, line.c_str());
    }
    QVERIFY2(!Contains(lines, "speak\tコピー"), Joined(lines).c_str());

    // The blanks around the password are ignored in the comparison.
    o.Type(" kagi9 ");
    o.Key(Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    QVERIFY(sf::Dialog().accepted);
    // The result is a fixed text, so the password itself does not reach the dialog records.
    QCOMPARE(sf::Dialog().result, std::string("パスワードが一致しました "));
  }

  void escapeClearsASelectionFirst() {
    Opened o("hinmoku", "食費", "出金品目名");
    QCOMPARE(o.dialog->Caption(), std::string("出金品目名 - Saifuna2"));
    QCOMPARE(o.dialog->Label1()->text(), QStringLiteral("出金品目名"));
    QCOMPARE(TakeSpoken(), (V{"出金品目名の　文字入力 食費"}));
    o.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"全て選択"}));
    // The first Esc is used up by the selection. Only an Esc with nothing selected, as after
    // typing 代, closes the dialog.
    o.Key(Qt::Key_Escape);
    QCOMPARE(TakeSpoken(), (V{"範囲　クリア "}));
    QVERIFY(o.dialog->isVisible());
    QVERIFY(!o.dialog->Edit1()->hasSelectedText());
    o.Type("代");
    o.Key(Qt::Key_Escape);
    QVERIFY(!o.dialog->isVisible());
    QVERIFY(!sf::Dialog().accepted);
    QCOMPARE(sf::Dialog().result, std::string("食費"));  // the initial text
  }

  void editCommandsAreAnnounced() {
    Opened o("項目名", "入金");
    QCOMPARE(o.dialog->Caption(), std::string("定義設定 項目名 - Saifuna2"));
    // Throws away the opening announcement, so that the empty list below speaks for Ctrl+C alone.
    TakeSpoken();
    o.Key(Qt::Key_C, Qt::ControlModifier);  // no selection: nothing
    QCOMPARE(TakeSpoken(), V{});
    o.Key(Qt::Key_A, Qt::ControlModifier);
    // Select all and cut follow each other without a look in between, and just the later
    // announcement is expected.
    o.Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"切り取り"}));
    QCOMPARE(o.dialog->Edit1()->text(), QString());
    // The paste below takes its text from this clipboard entry.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("入金"));
    o.Key(Qt::Key_A, Qt::ControlModifier);  // empty text: nothing to select
    o.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"貼り付け"}));
    QCOMPARE(o.dialog->Edit1()->text(), QStringLiteral("入金"));
  }

  void namesAreHeldToTheRulesAndTheByteLimit() {
    QFETCH(QString, request);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    Opened o(request.toUtf8().constData(), "", "品目名");
    if (!message.isEmpty()) sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Type(typed);
    // The byte limit works while typing, so the surplus character never gets into the field. The
    // name rules come later, with Return.
    QCOMPARE(o.dialog->Edit1()->text(), kept);
    o.Key(Qt::Key_Return);
    if (message.isEmpty()) {
      QVERIFY(sf::Dialog().accepted);
      QCOMPARE(QString::fromStdString(sf::Dialog().result), kept);
    } else {
      QVERIFY(o.dialog->isVisible());
      QVERIFY(Contains(TakeTranscript(), "msg\t確認\t" + message.toStdString() + "\tok"));
    }
  }
  void namesAreHeldToTheRulesAndTheByteLimit_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    // Limits count two bytes for a double-byte character: 16 bytes hold eight of them for an item
    // or group, and the 8 bytes of a label hold four, so 入金額計算 loses its last one.
    const QString blank = QStringLiteral("空欄(何も入力していない状態)及び空白は登録できません");
    QTest::newRow("ninth double-byte character of an item")
        << "hinmoku" << "一二三四五六七八九" << "一二三四五六七八" << "";
    QTest::newRow("17th byte of a group") << "group" << "ABCDEFGHIJKLMNOPQ" << "ABCDEFGHIJKLMNOP" << "";
    QTest::newRow("fifth double-byte character of a label") << "項目名" << "入金額計算" << "入金額計" << "";
    QTest::newRow("one ideographic space") << "hinmoku" << "\u3000" << "\u3000" << blank;
    QTest::newRow("two blanks") << "group" << "  " << "  " << blank;
    QTest::newRow("comma") << "hinmoku" << "食費,雑費" << "食費,雑費"
                           << QStringLiteral("半角のカンマを取り除いてください");
    QTest::newRow("ideographic space inside") << "hinmoku" << "食\u3000費" << "食\u3000費" << "";
  }

  void openingBalanceTakesDigitsAndMinusOnly() {
    Opened o("期首金額設定", "1000");
    QCOMPARE(TakeSpoken(), (V{"期首金額設定の　文字入力 1000"}));
    o.Key(Qt::Key_End);
    // The letters and the blank are dropped, which makes 10005-2, and Backspace takes the 2 away.
    o.Type("5a -x2");
    o.Key(Qt::Key_Backspace);
    QCOMPARE(o.dialog->Edit1()->text(), QStringLiteral("10005-"));
    o.Key(Qt::Key_Return);
    // The dialog accepts a misplaced minus, as it checks characters and not the number. Refusing
    // it is left to the window that asked.
    QVERIFY(sf::Dialog().accepted);
    QCOMPARE(sf::Dialog().result, std::string("10005-"));
  }

  // The opener's one call, modal, with F1 opening the help on the way.
  void runInputDialogReturnsTheAnswer() {
    bool helpSeen = false;
    // Has to be in place before RunInputDialog, which blocks in its modal loop. Within it the help
    // handler is likewise set before F1.
    WhenModalOpens([&](QWidget* w) {
      auto* input = qobject_cast<sf::TInputF*>(w);
      // Inside the lambda a failed check leaves only the lambda, so helpSeen is tested again after
      // the dialog has returned.
      QVERIFY(input);
      WhenModalOpens([&](QWidget* help) {
        helpSeen = help->objectName() == QLatin1String("HelpF");
        QTest::keyClick(help, Qt::Key_Escape);
      });
      QTest::keyClick(input->Edit1(), Qt::Key_F1);
      QTest::keyClick(input->Edit1(), Qt::Key_Minus);
      QTest::keyClick(input->Edit1(), Qt::Key_1);
      QTest::keyClick(input->Edit1(), Qt::Key_Return);
    });
    const auto answer = sf::RunInputDialog(nullptr, "日にち指定ジャンプ", "20110301");
    QVERIFY(helpSeen);
    // One day before 1 March 2011 is 28 February, as 2011 is no leap year.
    QCOMPARE(answer.value_or("none"), std::string("20110228"));

    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // After Esc the returned optional is empty, while the records still hold the text that was
    // passed in.
    QVERIFY(!sf::RunInputDialog(nullptr, "group", "旅行", "グループ名"));
    QCOMPARE(sf::Dialog().result, std::string("旅行"));
  }

  void unknownRequestIsRefused() {
    sf::Dialog().request = "何か";
    // The constructor itself throws, so no dialog comes into being for a request it does not know.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sf::TInputF());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new InputWindowTests; });
}

#include "input_window_test.moc"
