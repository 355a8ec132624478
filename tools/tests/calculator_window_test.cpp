// The calculator window under the offscreen platform: keys typed into its boxes,
// what was spoken (log backend), the rounding menu and what is handed back.
#include <QAction>
#include <QApplication>
#include <QTest>

#include "foundation/ini.h"
#include "storage/settings.h"
#include "tools/KANIDENTAKUPF.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// The window writes to the memory when it hands an amount back, so the memory must outlive it. The
// tests declare the memory first, which makes it the last to be destroyed.
struct Opened {
  explicit Opened(sf::CalculatorMemory& memory) {
    calc = std::make_unique<sf::TKANIDENTAKUF>(memory);
    ShowAndFocus(calc.get());
  }
  // Looked up afresh for each key, so after a Tab the next typing goes to the box that now has the
  // focus.
  QWidget* Focused() const { return QApplication::focusWidget(); }
  void Type(const char* text) { QTest::keyClicks(Focused(), text); }
  void Key(Qt::Key key) { QTest::keyClick(Focused(), key); }
  std::unique_ptr<sf::TKANIDENTAKUF> calc;
};

// Reads the rule from the file and not from the window, to show that the choice was really stored;
// a missing key gives "".
std::string HasetRule() {
  return sf::ReadIniString(sf::HasetIniPath(), sf::kKeyRounding.section, sf::kKeyRounding.key, "");
}

}  // namespace

class CalculatorWindowTests : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function. The rule is put back to 1 because tests below
  // change it in the file, and the transcript is emptied so that no test sees the lines of the one
  // before.
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyRounding, "1");
    TakeTranscript();
  }

  void typingTaxAndHandingTheAmountBack() {
    sf::CalculatorMemory memory;
    // A leftover from an earlier dialog: opening the window has to clear it, or a cancelled
    // calculation would seem to return it.
    sf::Dialog().result = "stale";
    Opened o(memory);
    QCOMPARE(o.calc->Caption(), std::string("簡易電卓 - Saifuna2"));
    QVERIFY(sf::Dialog().result.empty());
    QCOMPARE(o.Focused(), o.calc->Edit1());
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("0"));  // an empty expression is 0
    QCOMPARE(TakeSpoken(), (V{"式の　文字入力 "}));

    o.Type("1000");
    o.Key(Qt::Key_Tab);
    QCOMPARE(o.Focused(), o.calc->Edit2());
    QCOMPARE(TakeSpoken(), (V{"消費税の　文字入力 "}));
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("1000"));  // computed on entry

    o.Type("8");
    // Enter in the tax box computes 1000 * 1.08 and speaks it but keeps the window open; only
    // Enter in the result box, further down, hands the amount back and closes.
    o.Key(Qt::Key_Return);
    QCOMPARE(TakeSpoken(), (V{"結果 1080"}));
    QVERIFY(o.calc->isVisible());

    o.Key(Qt::Key_Tab);
    QCOMPARE(o.Focused(), o.calc->Edit3());
    QCOMPARE(TakeSpoken(), (V{"結果 1080"}));
    o.Key(Qt::Key_Return);
    QVERIFY(!o.calc->isVisible());
    QCOMPARE(o.calc->HandedBack(), std::optional<std::int64_t>(1080));
    QCOMPARE(sf::Dialog().result, std::string("1080"));
    QVERIFY(memory.held);
    QCOMPARE(memory.expression, std::string("1000"));
    QCOMPARE(memory.tax, std::string("8"));
  }

  void reopeningFillsTheBoxesFromMemory() {
    sf::CalculatorMemory memory{true, "1234", "8"};
    Opened o(memory);
    QCOMPARE(o.calc->Edit1()->text(), QStringLiteral("1234"));
    QCOMPARE(o.calc->Edit2()->text(), QStringLiteral("8"));
    // 1234 * 1.08 = 1332.72, truncated under rule 1 from init(). The result is there at once,
    // before any key is pressed.
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("1332"));
    QCOMPARE(TakeSpoken(), (V{"式の　文字入力 1234"}));
    o.Key(Qt::Key_Escape);
    QVERIFY(!o.calc->isVisible());
    QVERIFY(!o.calc->HandedBack());
    QVERIFY(sf::Dialog().result.empty());
    QCOMPARE(memory.expression, std::string("1234"));  // Esc stores nothing
  }

  // The menu checks the chosen rule and keeps it in Haset.ini; the amount handed
  // back is computed under the rule chosen last, even when the result box shows
  // an older result.
  void roundingRuleFromTheMenu() {
    sf::CalculatorMemory memory{true, "1234", "8"};
    Opened o(memory);
    QVERIFY(o.calc->Command("H1")->isChecked());
    // Backtab from the first box wraps round to the result box, which computes on entry under the
    // old rule and shows 1332.
    o.Key(Qt::Key_Backtab);
    QCOMPARE(o.Focused(), o.calc->Edit3());
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("1332"));
    TakeSpoken();

    o.calc->Command("H2")->trigger();
    QCOMPARE(o.calc->Rule(), sf::RoundingRule::RoundUp);
    QVERIFY(o.calc->Command("H2")->isChecked());
    QVERIFY(!o.calc->Command("H1")->isChecked() && !o.calc->Command("H3")->isChecked());
    QCOMPARE(HasetRule(), std::string("2"));
    // No new computation was asked for since the menu choice, so Enter itself must compute again:
    // 1332.72 rounded up is 1333.
    o.Key(Qt::Key_Return);
    QCOMPARE(o.calc->HandedBack(), std::optional<std::int64_t>(1333));
    QCOMPARE(sf::Dialog().result, std::string("1333"));

    // A second window with an empty memory still starts with rule 2, so the rule comes from
    // Haset.ini and not from the memory.
    sf::CalculatorMemory empty;
    sf::TKANIDENTAKUF again(empty);
    QCOMPARE(again.Rule(), sf::RoundingRule::RoundUp);
    QVERIFY(again.Command("H2")->isChecked());
  }

  void anUnreadableRuleIsTruncation() {
    // 9 is no rule number. The expression is worth 0.5, which tells the rules apart: truncation
    // shows 0, and rule 3 shows 1 after the next computation.
    sf::WriteIniValue(sf::HasetIniPath(), sf::kKeyRounding, "9");
    sf::CalculatorMemory memory{true, "2^-1", ""};
    Opened o(memory);
    QCOMPARE(o.calc->Rule(), sf::RoundingRule::Truncate);
    QVERIFY(o.calc->Command("H1")->isChecked());
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("0"));
    o.calc->Command("H3")->trigger();
    o.calc->Edit1()->setFocus();  // the rule counts from the next computation
    o.Key(Qt::Key_Return);
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("1"));
    QCOMPARE(HasetRule(), std::string("3"));
  }

  void errorsKeepTheOldResult() {
    QFETCH(QString, expression);
    QFETCH(QString, tax);
    QFETCH(QString, message);
    sf::CalculatorMemory memory{true, "1000", ""};
    Opened o(memory);
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("1000"));
    o.Key(Qt::Key_Tab);
    // Set directly, so that the focus stays in the tax box, where the tax is typed next and where
    // Enter is pressed.
    o.calc->Edit1()->setText(expression);
    o.Type(tax.toUtf8().constData());
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Key(Qt::Key_Return);
    // An empty queue shows that the message box did open and took the answer prepared for it.
    QCOMPARE(sf::QueuedMessageAnswers(), std::size_t(0));
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("1000"));
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\tエラー確認\t" + message.toStdString() + "\tok"), Joined(lines).c_str());
    // Back in the box after the message, not a stale result.
    QVERIFY2(Contains(lines, "speak\t消費税の　文字入力 " + tax.toStdString()), Joined(lines).c_str());
  }
  // Qt Test calls this first and runs errorsKeepTheOldResult once per row. The column names and
  // types must match the QFETCH lines there.
  void errorsKeepTheOldResult_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("message");
    QTest::newRow("ends in an operator") << "5*" << "" << "syntax error";
    QTest::newRow("division by zero") << "1/0" << "" << "計算式の 入力エラー";
    QTest::newRow("undefined function") << "FOO(1)" << "" << "計算式の 入力エラー";
    QTest::newRow("rate with a point") << "1000" << "1.05" << "計算式のエラー";
    QTest::newRow("past thirteen digits") << "9999999999999" << "8"
                                          << "計算結果が金額の範囲（13桁）を超えています";
  }

  // A result box that could not be brought up to date hands nothing back.
  void enterInTheResultBoxAfterAnErrorStaysOpen() {
    sf::CalculatorMemory memory;
    Opened o(memory);
    o.Type("SQRT(-1)");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Key(Qt::Key_Backtab);  // entering the result box computes
    QCOMPARE(o.Focused(), o.calc->Edit3());
    QCOMPARE(o.calc->Edit3()->text(), QStringLiteral("0"));
    TakeTranscript();
    // A second answer is needed because Enter computes the faulty expression again and brings up
    // the message once more. The transcript was emptied just before, so the message found at the
    // end is this second one.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Key(Qt::Key_Return);
    QVERIFY(o.calc->isVisible());
    QVERIFY(!o.calc->HandedBack());
    QVERIFY(sf::Dialog().result.empty());
    QVERIFY(!memory.held);
    QVERIFY(Contains(TakeTranscript(), "msg\tエラー確認\t計算式の 入力エラー\tok"));
  }

  void cursorKeysSpeakTheCaret() {
    sf::CalculatorMemory memory{true, "12*3", ""};
    Opened o(memory);
    TakeSpoken();
    // Puts the caret behind the last character of "12*3". Left then moves it in front of the 3,
    // and the character to the right of the caret is the one spoken.
    o.calc->Edit1()->setCursorPosition(4);
    o.Key(Qt::Key_Left);
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "char\t3"), Joined(lines).c_str());
    QVERIFY2(!Contains(lines, "speak\t結果 36"), Joined(lines).c_str());  // moving computes nothing
  }

  void runCalculatorIsModalAndReturnsTheAmount() {
    sf::CalculatorMemory memory;
    // Has to be arranged before RunCalculator, which does not return until the window is closed;
    // the lambda does the typing while that call is waiting.
    WhenModalOpens([](QWidget* w) {
      auto* calc = qobject_cast<sf::TKANIDENTAKUF*>(w);
      QVERIFY(calc);
      QTest::keyClicks(calc->Edit1(), "(1+2)*3^2");
      QTest::keyClick(calc->Edit1(), Qt::Key_Return);
      calc->Edit3()->setFocus();
      QTest::keyClick(calc->Edit3(), Qt::Key_Return);
    });
    QCOMPARE(sf::RunCalculator(nullptr, memory), std::optional<std::int64_t>(27));
    QCOMPARE(memory.expression, std::string("(1+2)*3^2"));
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "open\tKANIDENTAKUF") && Contains(lines, "close\tKANIDENTAKUF"),
             Joined(lines).c_str());

    // The run before left 27 in the dialog result. Escape must return no amount and also leave
    // that result empty, so the caller cannot pick up the old one.
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    QCOMPARE(sf::RunCalculator(nullptr, memory), std::nullopt);
    QVERIFY(sf::Dialog().result.empty());
  }
};

int main(int argc, char** argv) {
  // Hands over a function that builds the test object instead of the object itself, so
  // RunWindowTests decides when it is created.
  return RunWindowTests(argc, argv, [] { return new CalculatorWindowTests; });
}

#include "calculator_window_test.moc"
