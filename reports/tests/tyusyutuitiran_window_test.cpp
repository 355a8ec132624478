// The extraction results window under the offscreen platform: its opening and
// readings, the marks and the menu availability, the export of the marked rows,
// deletion (refused, some rows, all rows) and a correction through the entry
// dialog seen in the row and the totals.
#include <QAction>
#include <QApplication>
#include <QTest>

#include <limits>
#include <memory>
#include <optional>

#include "entry/AddPF.h"
#include "foundation/codepage.h"
#include "reports/TyusyutuitiranPF.h"
#include "reports/extraction.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Shared by Fill, Opened and the tests. It is optional because the cash book is opened in
// initTestCase, and cleanupTestCase closes it before the program's static objects are destroyed.
std::optional<sf::CashBookDb> gDb;
sf::Catalogue gCatalogue;

// First day, last day and number of the entries Fill finds. After a deletion or in an export the
// window works these out again from the rows concerned.
const std::string kCaption = "抽出結果 2024年 4月 1日月曜 ～ 2024年 4月 5日金曜 4件";

// 1 salary into cash, 2 food paid in cash, 3 cash to the bank, 4 between two
// items, found by their dates as the criteria find them.
sf::FoundEntries Fill() {
  // Emptying the table first gives each test the same five entries, whatever the test before it
  // deleted or corrected.
  gDb->Exec("DELETE FROM SiwakeTable");
  AddEntry(*gDb, gCatalogue, 20240401, 1, 1003, 300000, "給料");
  AddEntry(*gDb, gCatalogue, 20240402, 2001, 1, 1200, "やさい");
  AddEntry(*gDb, gCatalogue, 20240403, 2, 1, 5000, "");
  AddEntry(*gDb, gCatalogue, 20240405, 2002, 1001, 700, "振替");
  // One day past lastDay, so it is in the cash book but not in the results. Deletion tests use it
  // to see that entries outside the list are left alone.
  AddEntry(*gDb, gCatalogue, 20240406, 2002, 1, 999, "結果の外");
  const sf::ExtractionPlan plan = sf::BuildExtractionStatement({.firstDay = "2024/4/1", .lastDay = "2024/4/5"});
  return sf::RunExtractionStatement(*gDb, *plan.statement, "");
}

// Counts the whole table, so it is 5 after Fill although the window lists 4.
std::int64_t EntryCount() { return *gDb->QueryInt("SELECT COUNT(*) FROM SiwakeTable"); }

// A window over fresh results. The default argument is evaluated at each construction, so a plain
// "Opened o;" refills the cash book before the window is built; pass results explicitly to keep
// changes made since Fill.
struct Opened {
  explicit Opened(sf::FoundEntries found = Fill())
      : window(std::make_unique<sf::TTyusyutuitiranF>(nullptr, *gDb, gCatalogue, std::move(found))) {
    ShowAndFocus(window.get());
  }
  // Sends the keys to the grid itself, wherever the focus may be.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(window->Grid1(), key, mods);
  }
  bool Enabled(const char* name) const { return window->Command(QString::fromUtf8(name))->isEnabled(); }
  // Expected readings take the column names from the list, so they do not depend on the wording of
  // the headers.
  std::string H(int col) const { return window->List().Headers()[col]; }
  std::unique_ptr<sf::TTyusyutuitiranF> window;
};

}  // namespace

class TyusyutuitiranWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    gDb.emplace(sf::OpenCashBook("家計簿"));
    FillEntryFixture(*gDb);
    gCatalogue.Load(*gDb);
    // The expected texts below are those of the full reading, with column names.
    sf::SharedSettings().simpleReading = false;
  }
  void cleanupTestCase() { gDb.reset(); }
  // The message and chooser answers are queues shared by the whole program; one left over from a
  // failed test would answer the wrong question in the next.
  void init() {
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    sf::ResetDialogRecords();
    TakeTranscript();
  }

  void opensAndReadsTheMoves() {
    Opened o;
    QCOMPARE(o.window->Caption(), kCaption);
    // The header, four entries and the total row. CellText takes the column first, then the row,
    // and row 0 is the header.
    QCOMPARE(o.window->Grid1()->RowCount(), 6);
    QCOMPARE(o.window->Grid1()->CellText(2, 3), std::string("普通預金"));
    QCOMPARE(o.window->Grid1()->CellText(0, 5), std::string("金額合計"));
    // Money in less money out: 300,000 + 5,000 - 1,200. The 700 between two items touches no
    // account and counts on neither side.
    QCOMPARE(o.window->Grid1()->CellText(4, 5), std::string("303,800"));
    const std::string row1 = "1 2024年 4月 1日 月曜 " + o.H(2) + " 現金 " + o.H(3) + " 給料 " + o.H(4) + " 給料 " +
                             o.H(5) + " 300,000";
    QCOMPARE(TakeSpoken(), (V{kCaption + " " + row1}));
    // Already on the first row: the edge is announced and the row is read again in full.
    o.Key(Qt::Key_Up);
    QCOMPARE(TakeSpoken(), (V{"ｳｴﾊｼ  " + row1}));
    // A sideways move reads the single cell it lands on.
    o.Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"2024年 4月 1日 月曜"}));
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    TakeSpoken();
    o.Key(Qt::Key_Down);  // the total row, from column 1
    QCOMPARE(o.window->Row(), 5);
    QCOMPARE(TakeSpoken(), (V{" 金額合計 入金合計と出金合計の差額 303,800 入金合計 305,000出金合計 1,200"}));
    // Columns 0 to 3 of the total row act as one label, so a step to the right from column 1 lands
    // on column 4.
    o.Key(Qt::Key_Right);
    QCOMPARE(o.window->Col(), 4);
    QCOMPARE(TakeSpoken(), (V{" 入金合計と出金合計の差額 303,800"}));
    o.Key(Qt::Key_Left);
    QCOMPARE(TakeSpoken(), (V{"金額合計"}));
    o.Key(Qt::Key_Left);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ 金額合計"}));
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"ｼﾀﾊｼ  金額合計 入金合計と出金合計の差額 303,800 入金合計 305,000出金合計 1,200"}));

    // F1: after the help the row is read from column 0.
    o.Key(Qt::Key_Up);
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    TakeSpoken();
    // Set up before F1, because the key press returns after the help has been closed.
    WhenModalOpens([](QWidget* modal) { modal->close(); });
    o.Key(Qt::Key_F1);
    const V spoken = TakeSpoken();
    QVERIFY(!spoken.empty());
    // The last text is compared, since opening the help may speak as well. The entry between two
    // items has empty account, item and amount cells, and empty cells are skipped in the reading.
    QCOMPARE(spoken.back(), std::string("4 2024年 4月 5日 金曜 ") + o.H(4) + " 振替");
    o.Key(Qt::Key_Escape);
    QVERIFY(!o.window->isVisible());
  }

  void marksSetTheMenus() {
    Opened o;
    TakeSpoken();
    // With nothing marked, the commands that work on marks are off, while selecting all and
    // correcting stay on.
    QVERIFY(!o.Enabled("sakujo"));
    QVERIFY(!o.Enabled("allUnselect"));
    QVERIFY(!o.Enabled("SaveClick"));
    QVERIFY(o.Enabled("allSelect"));
    QVERIFY(o.Enabled("teisei"));
    o.Key(Qt::Key_Space);
    QCOMPARE(TakeSpoken(), (V{"ﾁｪｯｸ"}));
    // A mark shows as a C behind the row number.
    QCOMPARE(o.window->Grid1()->CellText(0, 1), std::string("1C"));
    QVERIFY(o.Enabled("sakujo"));
    QVERIFY(o.Enabled("SaveClick"));
    o.Key(Qt::Key_Space);
    QCOMPARE(TakeSpoken(), (V{"ﾁｪｯｸ ﾅｼ"}));
    QVERIFY(!o.Enabled("sakujo"));
    o.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"全行選択"}));
    QCOMPARE(o.window->Grid1()->CellText(0, 4), std::string("4C"));
    QCOMPARE(o.window->Grid1()->CellText(0, 5), std::string("金額合計"));
    QVERIFY(!o.Enabled("allSelect"));
    // The total row cannot be marked.
    for (int i = 0; i < 4; ++i) o.Key(Qt::Key_Down);
    TakeSpoken();
    o.Key(Qt::Key_Space);
    QCOMPARE(TakeSpoken(), V{});
    QCOMPARE(o.window->List().MarkCount(), 4);
    o.window->Command(QStringLiteral("allUnselect"))->trigger();
    QCOMPARE(TakeSpoken(), (V{"全行選択解除"}));
    QCOMPARE(o.window->Grid1()->CellText(0, 4), std::string("4"));
    QVERIFY(!o.Enabled("allUnselect"));
  }

  void exportsTheMarkedRows() {
    TempFolder folder;
    // Set before the window opens. The folder object is declared ahead of the window, so it is
    // removed after the window is gone.
    sf::SharedSettings().exportFolder = folder.path().string();
    Opened o;
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Space);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Space);
    TakeSpoken();
    const auto csv = folder / "抽出.csv";
    sf::QueueChooserAnswer(csv);
    o.window->Command(QStringLiteral("csvSave"))->trigger();
    const std::string bytes = ReadBytes(csv);
    // Rows keep their number and mark from the list, and amounts are quoted for their thousands
    // comma. The totals cover the marked rows alone: 5,000 - 1,200 = 3,800, not the window's
    // 303,800.
    QCOMPARE(sf::FromCp932(bytes),
             o.H(0) + "," + o.H(1) + "," + o.H(2) + "," + o.H(3) + "," + o.H(4) + "," + o.H(5) + "," + o.H(6) +
                 "\r\n2C,2024/4/2(火),現金,食材,やさい,\"\",\"1,200\"\r\n"
                 "3C,2024/4/3(水),普通預金,現金,\"\",\"5,000\",\"\"\r\n"
                 "金額合計,金額合計,金額合計,金額合計,\"3,800\",\"5,000\",\"1,200\"\r\n");
    const V spoken = TakeSpoken();
    QCOMPARE(spoken.back().substr(0, std::string("保存終わり 抽出結果").size()), std::string("保存終わり 抽出結果"));

    const auto page = folder / "抽出.html";
    sf::QueueChooserAnswer(page);
    o.window->Command(QStringLiteral("htmlSave"))->trigger();
    const std::string html = ReadBytes(page);
    // The caption is also narrowed to the marked rows: 2 to 3 April, 2 entries.
    QVERIFY2(html.find("<caption>抽出結果 2024年 4月 2日火曜 ～ 2024年 4月 3日水曜 2件</caption>") != std::string::npos,
             html.c_str());
    QVERIFY2(html.find("<tr class=\"total\"><th scope=\"row\" colspan=\"4\">金額合計</th><td class=\"num\">3,800</td>"
                       "<td class=\"num\">5,000</td><td class=\"num\">1,200</td></tr>") != std::string::npos,
             html.c_str());
    QCOMPARE(TakeSpoken().back(), spoken.back());

    // No path chosen: nothing written, the caption and the row are read again.
    sf::QueueChooserAnswer(std::nullopt);
    o.window->Command(QStringLiteral("textSave"))->trigger();
    QVERIFY(!std::filesystem::exists(folder / "txt" / "抽出.txt"));
    QCOMPARE(TakeSpoken().back().substr(0, std::string("抽出結果").size()), std::string("抽出結果"));
  }

  void missingExportFolderIsSaid() {
    TempFolder folder;
    // A subfolder that is not created, so the path is sure not to exist.
    sf::SharedSettings().exportFolder = (folder / "無い").string();
    Opened o;
    TakeSpoken();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.window->Command(QStringLiteral("textfolderopen"))->trigger();
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\tファイル保存先フォルダがありません\tok"));
    QCOMPARE(TakeSpoken().back().substr(0, 2), std::string("1 "));
  }

  void deletesTheMarkedEntriesOnly() {
    Opened o;
    o.Key(Qt::Key_Space);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Space);
    TakeSpoken();
    // Answering no must leave both the entries and the marks, as the second Ctrl+D relies on the
    // same two marks.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.Key(Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t削除しますか\tno"));
    QCOMPARE(EntryCount(), 5);
    QCOMPARE(o.window->List().MarkCount(), 2);

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_D, Qt::ControlModifier);
    // Rows 1 and 3 are gone from the five entries. The two left in the list are numbered anew from
    // 1, and the third is the one outside the results.
    QCOMPARE(EntryCount(), 3);
    QVERIFY(o.window->isVisible());
    QCOMPARE(o.window->Caption(), std::string("抽出結果 2024年 4月 2日火曜 ～ 2024年 4月 5日金曜 2件"));
    QCOMPARE(o.window->Grid1()->RowCount(), 4);
    QCOMPARE(o.window->Grid1()->CellText(0, 1), std::string("1"));
    QCOMPARE(o.window->Grid1()->CellText(3, 1), std::string("食材"));
    QCOMPARE(o.window->Grid1()->CellText(6, 3), std::string("1,200"));
    QVERIFY(!o.Enabled("sakujo"));
    QCOMPARE(TakeSpoken().back().substr(0, 2), std::string("1 "));

    // A delete the cash book refuses halfway: nothing is gone, the list stays.
    o.Key(Qt::Key_A, Qt::ControlModifier);
    // Just the 振替 entry sets off the trigger, so the count can stay at 3 only if the やさい entry is
    // kept too: the deletion is all or nothing.
    gDb->Exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON SiwakeTable WHEN old.Tekiyou='振替' "
              "BEGIN SELECT RAISE(ABORT,'refused'); END");
    // Yes confirms the deletion, Ok then closes the message about the refusal; answers are used in
    // the order queued.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Key(Qt::Key_D, Qt::ControlModifier);
    // Dropped ahead of the checks: a failing check leaves the test at once, and the trigger would
    // then abort the DELETE in Fill for the tests that follow.
    gDb->Exec("DROP TRIGGER refuse");
    QCOMPARE(EntryCount(), 3);
    QCOMPARE(o.window->List().Count(), 2);
    QVERIFY(o.window->isVisible());

    // All deleted: the window closes; the entry outside the results stays.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // The marks outlast the refused deletion, so the same key deletes both rows without marking
    // them again.
    o.Key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(EntryCount(), 1);
    QVERIFY(!o.window->isVisible());
  }

  void correctionIsSeenInTheRow() {
    Opened o;
    // Row 3 (cash to the bank) from column 3: the entry is corrected from 現金's side.
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    for (int i = 0; i < 3; ++i) o.Key(Qt::Key_Right);
    QCOMPARE(o.window->Col(), 3);
    TakeSpoken();
    // Copied while the entry dialog is open, to check what the window handed over rather than what
    // the dialog left behind.
    sf::EntryHandOver seen;
    WhenModalOpens([&seen](QWidget* modal) {
      QVERIFY(qobject_cast<sf::TADDF*>(modal));
      seen = sf::Dialog().entry;
      // The focus widget is asked for at each step because every Tab moves it. The fourth Tab
      // reaches the amount, and End puts the cursor behind 5000.
      for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
      TypeKeys(nullptr, "0");  // 5000 -> 50000
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    });
    o.Key(Qt::Key_F3);
    QCOMPARE(sf::Dialog().request, std::string("訂正"));
    // Column 3 of this row shows 現金, so account 1 is the side being corrected and the bank, 2,
    // stands as its item. Cash was credited, hence not the debit side.
    QCOMPARE(seen.accountId, 1);
    QCOMPARE(seen.itemId, 2);
    QVERIFY(!seen.accountIsDebit);
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    QCOMPARE(*gDb->QueryInt("SELECT Kingaku FROM SiwakeTable WHERE Hizuke=20240403"), 50000);
    QCOMPARE(o.window->Grid1()->CellText(5, 3), std::string("50,000"));
    // Money in is now 300,000 + 50,000, and less the 1,200 paid out the difference is 348,800.
    QCOMPARE(o.window->Grid1()->CellText(5, 5), std::string("350,000"));
    QCOMPARE(o.window->Grid1()->CellText(4, 5), std::string("348,800"));
    // The row is read from the current column 3 onward; the empty description is skipped.
    QCOMPARE(TakeSpoken().back(), " " + o.H(3) + " 現金 " + o.H(5) + " 50,000");

    // Left without registering: the row is unchanged.
    WhenModalOpens([](QWidget*) {
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    o.Key(Qt::Key_F3);
    QCOMPARE(o.window->Grid1()->CellText(5, 3), std::string("50,000"));
  }

  void totalsBeyondSixtyFourBitsAreSaidInTheTotalRow() {
    // The results are taken before the huge entry is added, so the list keeps four rows and the
    // total row stays row 5.
    sf::FoundEntries found = Fill();
    const sf::Amount max = std::numeric_limits<sf::Amount>::max();
    AddEntry(*gDb, gCatalogue, 20240404, 1, 1003, max, "大");
    // Handing over the results keeps Fill from running again, which would delete the huge entry.
    Opened o(std::move(found));
    o.Key(Qt::Key_Down, Qt::NoModifier, 3);
    TakeSpoken();
    o.Key(Qt::Key_Down);
    QCOMPARE(o.window->Row(), 5);
    // The largest sf::Amount plus the 300,000 salary no longer fits the type. The difference cell
    // then carries this text, and the in and out totals are read with no figure.
    QCOMPARE(o.window->Grid1()->CellText(4, 5), std::string("金額合計が大きすぎて計算できません"));
    QCOMPARE(TakeSpoken(), (V{" 金額合計 入金合計と出金合計の差額 金額合計が大きすぎて計算できません 入金合計 出金合計 "}));
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new TyusyutuitiranWindowTests; });
}

#include "tyusyutuitiran_window_test.moc"
