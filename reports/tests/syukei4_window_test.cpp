// The totals window under the offscreen platform: opening and readings, the
// period keys, save and print with their menu states, and what RunTotals
// refuses before any window opens.
#include <QAction>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "reports/Syukei4PF.h"
#include "reports/plPrevFormPF.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "speech/words.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

using namespace sf::test;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Shared by the tests and filled in initTestCase. The windows are built on these objects, so each
// test's window must be gone before cleanupTestCase closes the database.
std::optional<sf::CashBookDb> gDb;
sf::Catalogue gCatalogue;
sf::LabelDefinitions gLabels;

// Builds a totals window the way a test needs it: construct, let Prepare compute the period, and
// show it only when Prepare reports no problem. The window is destroyed with the object at the end
// of the test.
struct Opened {
  Opened(sf::TotalsScope scope, sf::TotalsKind kind, int account, sf::DateNumber start)
      : window(std::make_unique<sf::TSyukei4F>(nullptr, *gDb, gCatalogue, gLabels, scope, kind, account)) {
    // Prepare answers with a message, or with an empty text when the period can be shown. Tests
    // check problem first, since a refused window is never shown and would hear no keys as
    // intended.
    problem = window->Prepare(start);
    if (problem.empty()) ShowAndFocus(window.get());
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window->Grid1(), key, mods);
  }
  // Grid row 0 is the header, so row 1 is the top row of the report and the first day stands in
  // row 2.
  std::string Cell(int col, int row) const { return window->Grid1()->CellText(col, row); }
  bool Enabled(const char* name) const { return window->Command(QString::fromUtf8(name))->isEnabled(); }
  std::unique_ptr<sf::TSyukei4F> window;
  std::string problem;
};

// Returns the bytes unconverted, so expectations on Japanese text must be written as CP932 bytes.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class Syukei4WindowTests : public QObject {
  Q_OBJECT

 private slots:
  // The opening balances go in before the catalogue is loaded, so that it holds them. Account 2
  // then runs 10,000 + 3,000 - 1,000 = 12,000 on 5 March and, with the 5,000 from cash, 17,000 on
  // 10 March. Cash goes from 2,000 to -3,000, which keeps both together at 14,000.
  void initTestCase() {
    gDb.emplace(sf::OpenCashBook("家計簿"));
    FillEntryFixture(*gDb);
    gDb->Exec("UPDATE KamokuTable SET KisyuKingaku=10000 WHERE Kamokuid=2");
    gDb->Exec("UPDATE KamokuTable SET KisyuKingaku=2000 WHERE Kamokuid=1");
    gCatalogue.Load(*gDb);
    AddRawEntry(*gDb, 20080305, 2, 1003, 3000);
    AddRawEntry(*gDb, 20080305, 2001, 2, 1000);
    AddRawEntry(*gDb, 20080310, 2, 1, 5000);  // cash to the bank
    // The readings and periods below rely on these shared settings: full reading gives the
    // weekday, and a first month of 1 makes the year run from January.
    sf::SharedSettings().simpleReading = false;
    sf::SharedSettings().weekStart = 1;
    sf::SharedSettings().firstMonth = 1;
  }
  void cleanupTestCase() { gDb.reset(); }
  void init() {
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    TakeTranscript();
  }

  void singleAccountOpensOnTheTopRowAndReads() {
    Opened o(sf::TotalsScope::Single, sf::TotalsKind::MonthByDay, 2, 20080315);
    QCOMPARE(o.problem, std::string());
    const std::string caption = o.window->Caption();
    QVERIFY2(caption.rfind("月の日別集計 2008年 3月 1日土曜 ～ 2008年 3月31日月曜 集計 普通預金", 0) == 0,
             caption.c_str());
    QCOMPARE(TakeSpoken(), (V{caption + " 2008年 3月度 普通預金 2008年 2月繰越残高 10,000"}));
    QCOMPARE(o.window->Grid1()->RowCount(), 5);  // title, top, two days, the sums
    // Column 6 holds the kind of the row as text; besides top, a subtotal has syukei and the sums
    // have last.
    QCOMPARE(o.Cell(6, 1), std::string("top"));
    // BaseCell names the first cell of the block a cell belongs to. The top row has the title in
    // columns 0 to 2, the label in 3 and 4 and the balance in 5; the sums row joins columns 0 and
    // 1 for its label.
    QCOMPARE(o.window->Grid1()->BaseCell(2, 1), std::make_pair(0, 1));
    QCOMPARE(o.window->Grid1()->BaseCell(4, 1), std::make_pair(3, 1));
    QCOMPARE(o.window->Grid1()->BaseCell(1, 4), std::make_pair(0, 4));

    // The top row in its blocks.
    o.Key(Qt::Key_End);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 残高 10,000"}));
    o.Key(Qt::Key_Left);
    QCOMPARE(TakeSpoken(), (V{"2008年 2月繰越残高"}));
    // The first press reaches the title block, the second hits the edge. Only the second is left
    // in the spoken lines.
    o.Key(Qt::Key_Left);
    o.Key(Qt::Key_Left);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ 2008年 3月度 普通預金"}));
    QCOMPARE(o.window->Col(), 0);
    o.Key(Qt::Key_Up);
    QCOMPARE(TakeSpoken(), (V{"ｳｴﾊｼ  2008年 3月度 普通預金 2008年 2月繰越残高 10,000"}));

    // The days, then the sums; the last row keeps the cursor.
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{" 1  3月 5日 水曜 入金 3,000 出金 1,000 差額 2,000 残高 12,000"}));
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{" 2  3月10日 月曜 入金 5,000 差額 5,000 残高 17,000"}));
    // Three columns from the number to the withdrawals, which are empty on 10 March.
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    // A blank cell as the active reader says it.
    QCOMPARE(TakeSpoken(), (V{"出金 " + sf::BlankWord("")}));
    // The column is kept, so the sums are read from the withdrawals on. The sums row has no
    // balance, hence the closing blank word.
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"  出金合計 1,000 差額合計 7,000 空欄 "}));
    o.Key(Qt::Key_Down);
    QCOMPARE(o.window->Row(), 4);
    QCOMPARE(TakeSpoken(), (V{"ｼﾀﾊｼ   出金合計 1,000 差額合計 7,000 空欄 "}));
    o.Key(Qt::Key_Home);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ  集計結果"}));
    // Back to row 1 and not 0, because the header is never a cursor row here.
    o.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(o.window->Row(), 1);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ 2008年 3月度 普通預金"}));

    // F1: the help, then the current row from column 0.
    o.Key(Qt::Key_Down);
    // The cursor is put on the balance so that the reading after the help shows that it starts
    // again at column 0.
    o.Key(Qt::Key_End);
    TakeSpoken();
    WhenModalOpens([](QWidget* help) { QTest::keyClick(help, Qt::Key_Escape); });
    o.Key(Qt::Key_F1);
    QCOMPARE(TakeSpoken().back(), std::string("1  3月 5日 水曜 入金 3,000 出金 1,000 差額 2,000 残高 12,000"));
  }

  void pageKeysMoveThePeriodAndTheMenusFollow() {
    Opened o(sf::TotalsScope::Single, sf::TotalsKind::MonthByDay, 2, 20080301);
    QVERIFY(o.Enabled("printClick"));
    TakeSpoken();
    o.Key(Qt::Key_PageDown);
    const std::string caption = o.window->Caption();
    // April is carried in with the 17,000 that March ended with.
    QVERIFY2(caption.rfind("月の日別集計 2008年 4月 1日火曜", 0) == 0, caption.c_str());
    // April has no entries: the top row only, nothing to save or print.
    QCOMPARE(TakeSpoken(), (V{caption + " 2008年 4月度 普通預金 2008年 3月繰越残高 17,000"}));
    QCOMPARE(o.Cell(0, 2), std::string());
    QVERIFY(!o.Enabled("printClick"));
    QVERIFY(!o.Enabled("csvSave"));
    QVERIFY(!o.Enabled("textSave"));
    QVERIFY(!o.Enabled("htmlSave"));
    // Two periods back from April is February, before the first entry: its carried balance is the
    // opening 10,000, and there is again nothing to print.
    o.Key(Qt::Key_PageUp);
    o.Key(Qt::Key_PageUp);
    QCOMPARE(o.Cell(5, 1), std::string("10,000"));
    QVERIFY(!o.Enabled("printClick"));
    o.Key(Qt::Key_PageDown);
    QVERIFY(o.Enabled("printClick"));
    QCOMPARE(o.Cell(5, 3), std::string("17,000"));

    // Up from the balance column to the top row and back keeps the column.
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_End);
    o.Key(Qt::Key_Left);
    o.Key(Qt::Key_Up);
    QCOMPARE(o.window->Row(), 1);
    QCOMPARE(o.window->Col(), 4);  // inside the label block
    o.Key(Qt::Key_Up);
    TakeSpoken();
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"  差額 2,000 残高 12,000"}));
  }

  void aMoveBeyondTheCalendarKeepsThePeriod() {
    Opened o(sf::TotalsScope::Combined, sf::TotalsKind::MonthByDay, 0, 99991215);
    QCOMPARE(o.problem, std::string());
    const std::string caption = o.window->Caption();
    TakeSpoken();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // December 9999 is the last month, so a further step is answered with a message. The old
    // period stays and is read again; its carried balance is 12,000 + 3,000 - 1,000, as the
    // transfer changes nothing.
    o.Key(Qt::Key_PageDown);
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\tこれより先の期間には移動できません。\tok"), Joined(lines).c_str());
    QCOMPARE(o.window->Caption(), caption);
    QCOMPARE(TakeSpoken().back(), caption + " 9999年12月度 現金・口座 9999年11月繰越残高 14,000");
  }

  void combinedTransferAndYearSubtotals() {
    // The account argument is 2, yet the combined scope counts cash as well, as the 12,000 carried
    // in shows.
    Opened o(sf::TotalsScope::Combined, sf::TotalsKind::YearByMonthAndDay, 2, 20080301);
    QCOMPARE(o.problem, std::string());
    // Cash 2,000 and the bank 10,000 carried in; the transfer on both sides.
    QCOMPARE(o.Cell(0, 1), std::string("2008年度 現金・口座 集計"));
    QCOMPARE(o.Cell(5, 1), std::string("12,000"));
    QCOMPARE(o.Cell(1, 3), std::string("3/10(月曜)"));
    QCOMPARE(o.Cell(2, 3), std::string("5,000"));
    QCOMPARE(o.Cell(3, 3), std::string("5,000"));
    // Both sides of the transfer are 5,000, and in a day row a difference of zero is left blank.
    QCOMPARE(o.Cell(4, 3), std::string());
    QCOMPARE(o.Cell(5, 3), std::string("14,000"));
    QCOMPARE(o.Cell(0, 4), std::string("2008年 3月集計"));
    QCOMPARE(o.Cell(6, 4), std::string("syukei"));
    QCOMPARE(o.Cell(5, 4), std::string("14,000"));
    QCOMPARE(o.Cell(6, 5), std::string("last"));
    TakeSpoken();
    // From the top row past the two days to the March subtotal in row 4. Its sums include the
    // transfer on both sides: 3,000 + 5,000 in and 1,000 + 5,000 out.
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken().back(),
             std::string(" 2008年 3月集計 入金合計 8,000 出金合計 6,000 差額合計 2,000 残高合計 14,000"));
  }

  void saveAndPrint() {
    Opened o(sf::TotalsScope::Single, sf::TotalsKind::MonthByDay, 2, 20080301);
    const std::string caption = o.window->Caption();
    TakeSpoken();
    const fs::path file = WindowTestHome() / "totals.csv";
    fs::remove(file);
    sf::QueueChooserAnswer(file);
    o.window->Command(QStringLiteral("csvSave"))->trigger();
    QCOMPARE(TakeSpoken(), (V{"保存終わり "}));
    const std::string text = FileText(file);
    QVERIFY2(text.rfind("\x8c\x8e\x82\xcc\x93\xfa\x95\xca\x8f\x57\x8c\x76,,,,,\r\n", 0) == 0, text.c_str());  // 月の日別集計 in CP932
    // The amounts contain thousands commas, so the quotes keep each one a single field. The
    // escaped bytes are the weekday in CP932.
    QVERIFY2(text.find("\r\n1,\"3/5(\x90\x85\x97\x6a)\",\"3,000\",\"1,000\",\"2,000\",\"12,000\"\r\n") !=
                 std::string::npos,
             text.c_str());

    const fs::path page = WindowTestHome() / "totals.html";
    fs::remove(page);
    sf::QueueChooserAnswer(page);
    o.window->Command(QStringLiteral("htmlSave"))->trigger();
    QCOMPARE(TakeSpoken(), (V{"保存終わり "}));
    const std::string html = ReadBytes(page);
    QVERIFY2(html.find("<tr><td class=\"num\">1</td><th scope=\"row\">3/5(水曜)</th><td class=\"num\">3,000</td>") !=
                 std::string::npos,
             html.c_str());

    // Cancelled: the caption and the current row again, nothing written.
    const fs::path other = WindowTestHome() / "totals.txt";
    fs::remove(other);
    sf::QueueChooserAnswer(std::nullopt);
    o.window->Command(QStringLiteral("textSave"))->trigger();
    QCOMPARE(TakeSpoken(), (V{caption + " 2008年 3月度 普通預金 2008年 2月繰越残高 10,000"}));
    QVERIFY(!fs::exists(other));

    // Stays 0 when no preview opens, so the check for one page also proves that the modal handler
    // ran.
    int pages = 0;
    WhenModalOpens([&](QWidget* modal) {
      auto* preview = qobject_cast<sf::TplPrevForm1*>(modal);
      QVERIFY(preview);
      pages = preview->PageCount();
      QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_Escape);
    });
    o.window->Command(QStringLiteral("printClick"))->trigger();
    QCOMPARE(pages, 1);
    QVERIFY(!o.window->isHidden());
    QCOMPARE(TakeSpoken().back(), caption + " 2008年 3月度 普通預金 2008年 2月繰越残高 10,000");
  }

  void runTotalsRefusesWhatItCannotShow() {
    struct Case {
      const char* scope;
      const char* tag;
      int account;
      sf::DateNumber start;
      const char* message;
    } cases[] = {
        {"単体", "2", 1003, 20080301, "口座を表示しているときに集計してください。"},
        {"単体", "9", 1, 20080301, "集計の種類が正しくありません。"},
        {"一部", "1", 1, 20080301, "集計の種類が正しくありません。"},
        {"総合", "1", 1, 20080230, "集計する期間の日付が正しくありません。"},
    };
    for (const Case& c : cases) {
      // One answer for each message. The transcript is taken inside the loop too, so a line from
      // one case cannot satisfy the next.
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      sf::RunTotals(nullptr, *gDb, gCatalogue, gLabels, c.scope, c.tag, c.account, c.start);
      const V lines = TakeTranscript();
      QVERIFY2(Contains(lines, std::string("msg\t確認\t") + c.message + "\tok"), Joined(lines).c_str());
      QVERIFY2(!Contains(lines, "open\tSyukei4F"), Joined(lines).c_str());
    }
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new Syukei4WindowTests; });
}

#include "syukei4_window_test.moc"
