// The opening balances window under the offscreen platform: its opening and
// readings, edits through the input dialog (refused ones included), the
// registration and its failure, and the leave question.
#include <QAction>
#include <QTest>

#include <optional>

#include "entry/InputPF.h"
#include "entry/KisyuKingakuSetPF.h"
#include "entry/tests/master_list_window.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Empty until initTestCase opens the book, and emptied again in cleanupTestCase, so the database
// does not live on into static destruction. The tests share this one book; init puts back the
// KisyuKingaku column and nothing else in it.
std::optional<sf::CashBookDb> gDb;
sf::Catalogue gCatalogue;

// Asks the table itself, past the window and the catalogue, so it tells what was really written.
std::optional<std::int64_t> Stored(int id) {
  return gDb->QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=?1", {id});
}

struct Opened : OpenedList<sf::TKisyuKingakuSetF> {
  Opened() : OpenedList(Answered::Typed, *gDb, gCatalogue) {}
};

}  // namespace

class BalancesWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    gDb.emplace(sf::OpenCashBook("家計簿"));
    FillEntryFixture(*gDb);
  }
  void cleanupTestCase() { gDb.reset(); }
  // Each test starts with 1000 on account 1, 0 on the others, and no queued answer or transcript
  // line left over.
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    gDb->Exec("UPDATE KamokuTable SET KisyuKingaku=0");
    gDb->Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    // Has to follow the two updates: a catalogue loaded earlier would still hold balances
    // registered by the previous test, such as -2500 on account 3.
    gCatalogue.Load(*gDb);
    TakeTranscript();
  }

  void opensOnTheLastAccountAndReadsTheGrid() {
    Opened o;
    QCOMPARE(o.window->Caption(), std::string("期首金額設定 - Saifuna2"));
    // Row 0 is the title row, so three accounts make four rows and the last account is row 3.
    QCOMPARE(o.window->Grid1()->RowCount(), 4);  // 現金, 普通預金 and the hidden 定期預金
    QCOMPARE(o.window->Grid1()->Row(), 3);
    QVERIFY(!o.RegisterAvailable());
    QCOMPARE(TakeSpoken(), (V{"期首金額設定 - Saifuna2 3 口座　定期預金  期首金額　0 "}));

    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"ｼﾀﾊｼ 3 口座　定期預金  期首金額　0 "}));
    o.Key(Qt::Key_Up);
    o.Key(Qt::Key_Up);
    // Two keys lead from row 3 to row 1, but one reading is expected: the one for row 2 in between
    // does not show up.
    QCOMPARE(TakeSpoken(), (V{"1 口座　現金  期首金額　1,000 "}));
    o.Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"口座 現金"}));
    o.Key(Qt::Key_Up);
    // In column 1 the reading leaves out the row number that it began with in column 0.
    QCOMPARE(TakeSpoken(), (V{"ｳｴﾊｼ  口座　現金  期首金額　1,000 "}));
    o.Key(Qt::Key_End);
    QCOMPARE(o.window->Grid1()->Col(), 2);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 期首金額 1,000"}));
    o.Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 期首金額 1,000"}));
    // Ctrl+End keeps column 2 and goes to the last row, while Ctrl+Home below goes to the first
    // account and to column 0.
    o.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(o.window->Grid1()->Row(), 3);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 期首金額 0"}));
    o.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(o.window->Grid1()->Row(), 1);
    QCOMPARE(o.window->Grid1()->Col(), 0);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ No 1"}));
    o.Key(Qt::Key_Left);
    // Every key first silences the second reader.
    SettleSpeech();
    // Transcript lines are tab-separated with the kind first: stop, speak or msg.
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "stop\t"), Joined(lines).c_str());
    QVERIFY2(Contains(lines, "speak\tﾋﾀﾞﾘﾊｼ 1"), Joined(lines).c_str());

    // F5 before any change does nothing; F1 reads the row again afterwards.
    o.Key(Qt::Key_F5);
    QVERIFY(o.window->isVisible());
    // Set up before the key is sent, because the click on F1 does not return until the modal help
    // has closed.
    WhenModalOpens([](QWidget* help) { QTest::keyClick(help, Qt::Key_Escape); });
    o.Key(Qt::Key_F1);
    QCOMPARE(TakeSpoken().back(), std::string("1 口座　現金  期首金額　1,000 "));
    QVERIFY(!Contains(TakeTranscript(), "msg\t登録確認\t期首金額を登録しますか\tyes"));
  }

  void negativeAndHiddenBalancesAreEditedAndRegisteredTogether() {
    Opened o;
    // The hidden account on the last row: a negative balance.
    QCOMPARE(o.Edit(QStringLiteral("-2500")), std::string("0"));
    QCOMPARE(o.Cell(2), std::string("-2,500"));
    QCOMPARE(o.Cell(4), std::string("変更"));
    QVERIFY(o.RegisterAvailable());
    // Just the last reading is compared, since the input dialog has spoken in between.
    QCOMPARE(TakeSpoken().back(), std::string("期首金額設定 - Saifuna2 3 口座　定期預金  期首金額　-2,500 "));
    o.Key(Qt::Key_Up);
    o.Key(Qt::Key_Up);
    // Cash: the cell's digits are offered without the separator.
    QCOMPARE(o.Edit(QStringLiteral("1234567")), std::string("1000"));
    QCOMPARE(o.Cell(2), std::string("1,234,567"));

    // No to the question reads the row again and writes nothing.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.Key(Qt::Key_F5);
    QVERIFY(o.window->isVisible());
    QCOMPARE(TakeSpoken().back(), std::string("期首金額設定 - Saifuna2 1 口座　現金  期首金額　1,234,567 "));
    // The cell already shows 1,234,567 while the table still has 1000: edits stay in the window
    // until they are registered.
    QCOMPARE(Stored(1), 1000);

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_F5);
    QVERIFY(!o.window->isVisible());
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t登録確認\t期首金額を登録しますか\tyes"), Joined(lines).c_str());
    QCOMPARE(sf::Dialog().result, std::string("更新"));
    QCOMPARE(Stored(1), 1234567);
    QCOMPARE(Stored(2), 0);
    QCOMPARE(Stored(3), -2500);
    // The test does not reload the catalogue itself, so the new balance shows that the
    // registration did.
    QCOMPARE(gCatalogue.ItemOpeningBalance(3), sf::Amount{-2500});
  }

  void refusedInputsChangeNothing() {
    struct Case {
      const char* typed;
      const char* message;
    } cases[] = {
        {"-", "期首金額が数字として読めません。マイナスは数字の前に1つだけ付けられます"},
        {"5-3", "期首金額が数字として読めません。マイナスは数字の前に1つだけ付けられます"},
        {"", "期首金額が入力されていません"},
        {"12345678901234", "期首金額は13桁までで入力してください"},
    };
    // One window takes all the cases in turn, so a change left behind by one refusal would show up
    // in the next. The last case has 14 digits, one more than the limit of 13.
    Opened o;
    for (const Case& c : cases) {
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      o.Edit(QString::fromUtf8(c.typed));
      const V lines = TakeTranscript();
      QVERIFY2(Contains(lines, std::string("msg\t確認\t") + c.message + "\tok"), Joined(lines).c_str());
      QCOMPARE(o.Cell(2), std::string("0"));
      QCOMPARE(o.Cell(4), std::string());
      QVERIFY(!o.RegisterAvailable());
    }
    // Esc in the input dialog changes nothing and says the row again.
    o.Edit(std::nullopt);
    QCOMPARE(o.Cell(2), std::string("0"));
    QVERIFY(!o.RegisterAvailable());
    QCOMPARE(TakeSpoken().back(), std::string("期首金額設定 - Saifuna2 3 口座　定期預金  期首金額　0 "));
  }

  void aFailedRegistrationKeepsTheWindowAndItsChanges() {
    // ABORT in SQLite takes back only the statement that fired the trigger. Account 1, written
    // before account 3, returns to 1000 only if the registration rolls back its whole transaction.
    gDb->Exec("CREATE TRIGGER refuse_term BEFORE UPDATE ON KamokuTable WHEN NEW.Kamokuid=3 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Opened o;
    o.Edit(QStringLiteral("700"));  // 定期預金, the last row: refused by the engine
    o.Key(Qt::Key_Home, Qt::ControlModifier);
    o.Edit(QStringLiteral("800"));  // 現金, the first row: written first
    // Taken in this order: Yes for the registration question, then Ok for the failure message.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Key(Qt::Key_F5);
    // Dropped before the first check. A failing QVERIFY returns from the test at once and would
    // leave the trigger in the shared book for the tests after it.
    gDb->Exec("DROP TRIGGER refuse_term");
    QVERIFY(o.window->isVisible());
    QVERIFY(o.RegisterAvailable());
    QCOMPARE(o.Cell(2), std::string("800"));
    QCOMPARE(Stored(1), 1000);  // all or nothing
    QCOMPARE(Stored(3), 0);
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t登録確認\t期首金額を登録しますか\tyes"), Joined(lines).c_str());
    // Looks for a message titled 確認 with the trigger's own text somewhere in it, so the wording
    // around the engine's error is left open.
    bool told = false;
    for (const std::string& l : lines)
      told = told || (l.rfind("msg\t確認\t", 0) == 0 && l.find("refused") != std::string::npos);
    QVERIFY2(told, Joined(lines).c_str());

    // Registered again once the engine takes it.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_F5);
    QVERIFY(!o.window->isVisible());
    QCOMPARE(Stored(1), 800);
    QCOMPARE(Stored(3), 700);
  }

  void leavingWithChangesAsksFirst() {
    Opened o;
    o.LeaveAfterAChange(QStringLiteral("5"));
    // A failed check inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(Stored(3), 0);

    // Without changes Esc closes at once.
    Opened again;
    again.Key(Qt::Key_Escape);
    QVERIFY(!again.window->isVisible());
    QVERIFY(!Contains(TakeTranscript(), "msg\t破棄確認\t編集中のデータを登録せずに終了しますか\tyes"));
  }

  // The opener's one call: the result text, and the catalogue it reloads.
  void runOpeningBalancesAnswersUpdatedOnlyAfterARegistration() {
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    QCOMPARE(sf::RunOpeningBalances(nullptr, *gDb, gCatalogue), std::string());
    // Handlers nest in the order the dialogs open: the outer one gets the balances window and sets
    // up the inner one before F3 opens the input dialog. The Yes is queued after that and before
    // F5.
    WhenModalOpens([](QWidget* w) {
      WhenModalOpens([](QWidget* input) {
        auto* in = qobject_cast<sf::TInputF*>(input);
        // Removes the offered balance, so that -1 is the whole answer and not an addition to it.
        in->Edit1()->clear();
        QTest::keyClicks(in->Edit1(), "-1");
        QTest::keyClick(in->Edit1(), Qt::Key_Return);
      });
      QTest::keyClick(w->focusWidget(), Qt::Key_F3);
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(w->focusWidget(), Qt::Key_F5);
    });
    QCOMPARE(sf::RunOpeningBalances(nullptr, *gDb, gCatalogue), std::string("更新"));
    // The window opens on its last row, so the -1 lands on account 3.
    QCOMPARE(gCatalogue.ItemOpeningBalance(3), sf::Amount{-1});
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new BalancesWindowTests; });
}

#include "balances_window_test.moc"
