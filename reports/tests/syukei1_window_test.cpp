// The income and expense statement window under the offscreen platform: its
// opening and readings, Page Up / Page Down, the amount filter, the export, the
// print preview, and the ranges and figures it refuses before opening.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <limits>
#include <memory>
#include <optional>

#include "foundation/codepage.h"
#include "reports/Syukei1PF.h"
#include "reports/plPrevFormPF.h"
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

// One book, catalogue and label set serve all the tests below, so a test that adds entries has to
// remove them again. The optional lets the book be opened in initTestCase and closed in
// cleanupTestCase.
std::optional<sf::CashBookDb> gDb;
sf::Catalogue gCatalogue;
sf::LabelDefinitions gLabels;

const std::string kMarch = "入金出金計算書 月間集計 2011年 3月 1日火曜 ～ 2011年 3月31日木曜  - Saifuna2";

// Opens a window the way a test needs it: prepare first, and show it when there is no problem to
// report. A test that expects a good range can go straight to the keys; the unique_ptr removes the
// window at the end of the scope.
struct Opened {
  Opened(int kind, sf::DateNumber first, sf::DateNumber last)
      : window(std::make_unique<sf::TSyukei1F>(nullptr, *gDb, gCatalogue, gLabels, kind, first, last)) {
    problem = window->Prepare();
    if (problem.empty()) ShowAndFocus(window.get());
  }
  // Keys go to the grid, which is where the moves are handled.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window->Grid1(), key, mods); }
  std::string problem;
  std::unique_ptr<sf::TSyukei1F> window;
};

}  // namespace

// Qt Test runs the private slots as tests, with initTestCase once before them, init before each
// and cleanupTestCase at the end.
class Syukei1WindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    gDb.emplace(sf::OpenCashBook("家計簿"));
    // The order matters: the catalogue is loaded from the book the fixture has filled, and
    // AddEntry needs the loaded catalogue.
    FillEntryFixture(*gDb);
    gCatalogue.Load(*gDb);
    auto add = [](sf::DateNumber d, int kari, int kasi, sf::Amount a) { AddEntry(*gDb, gCatalogue, d, kari, kasi, a); };
    // The March entries add up to 251,000 income and 71,500 expense. April has a single expense
    // and February a single income, so paging to either month shows one class and not the other.
    add(20110305, 1, 1003, 200000);
    add(20110310, 1, 1001, 50000);
    add(20110301, 1, 1004, 1000);
    add(20110307, 2002, 1, 3000);
    add(20110315, 2001, 1, 7000);
    add(20110320, 2004, 2, 60000);
    add(20110331, 2003, 1, 1500);
    add(20110402, 2002, 1, 800);
    add(20110210, 1, 1003, 190000);
  }
  void cleanupTestCase() { gDb.reset(); }
  void init() {
    // Answers still queued from an earlier test would be given to the wrong dialog in this one,
    // and old transcript lines would satisfy its checks.
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    sf::ResetDialogRecords();
    TakeTranscript();
  }

  void opensOnTheFirstRowAndReadsTheMoves() {
    Opened o(3, 20110301, 20110331);
    QCOMPARE(o.window->Caption(), kMarch);
    QCOMPARE(o.window->Grid1()->RowCount(), 13);
    // The sixth column holds the row's code; it is in the grid but not shown.
    QCOMPARE(o.window->Grid1()->ColCount(), 6);
    QCOMPARE(o.window->Grid1()->VisibleColCount(), 5);
    QCOMPARE(TakeSpoken(), (V{kMarch + " 種別 入金"}));

    // In column 0 the cursor steps over the whole income label, from row 1 to the class total in
    // row 4.
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{" 入金合計 251,000"}));
    QCOMPARE(o.window->Grid1()->Row(), 4);
    o.Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"入金合計 251,000"}));
    // In column 1 the first step goes from row 4 to row 5, a group of one item, and the second to
    // row 6, where the group 食べ物 begins.
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{" グループ名 食べ物 グループ合計 11,500"}));
    QCOMPARE(o.window->Grid1()->Row(), 6);
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{" グループ名 住まい グループ合計 60,000"}));
    // From row 9 the cursor returns to row 6, not to row 8, because the group is one merged cell.
    o.Key(Qt::Key_Up);
    QCOMPARE(TakeSpoken(), (V{" グループ名 食べ物 グループ合計 11,500"}));
    QCOMPARE(o.window->Grid1()->Row(), 6);  // the merged group's first row
    o.Key(Qt::Key_End);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 金額 3,000"}));
    QCOMPARE(o.window->Grid1()->Col(), 4);
    o.Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 金額 3,000"}));
    o.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(o.window->Grid1()->Row(), 12);
    o.Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"ｼﾀﾊｼ  入金合計251,000 - 出金合計71,500= 差額 179,500"}));
    // Ctrl+Home goes to row 1, the first row below the heading.
    o.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ 種別 入金"}));
    QCOMPARE(o.window->Grid1()->Row(), 1);
    o.Key(Qt::Key_Up);
    QCOMPARE(TakeSpoken(), (V{"ｳｴﾊｼ  種別 入金"}));
  }

  void whereAmISaysTheReportAndThePlaceAndMovesNothing() {
    // The settings are shared by the whole program, so the name of the book is kept here and put
    // back at the end of the test.
    const std::string book = sf::SharedSettings().cashBookName;
    sf::SharedSettings().cashBookName = "家計簿";
    Opened o(3, 20110301, 20110331);
    // Row 1 to the total in row 4, on to row 5, then three columns to the right: row 5, column 3.
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    TakeSpoken();
    const int row = o.window->Row(), col = o.window->Col();
    QCOMPARE(o.window->Grid1()->Row(), row);
    QCOMPARE(row, 5);
    QCOMPARE(col, 3);
    // The heading is not counted: the grid has 13 rows and the text says 12, so grid row 5 is the
    // fifth row.
    const std::string said =
        "出納ファイル 家計簿　入金出金計算書 月間集計 2011年 3月 1日火曜 ～ 2011年 3月31日木曜　5行目 / 12行　品目名の列";
    o.Key(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(TakeSpoken(), (V{said}));
    // The item at the end of 集計(&F) says the same.
    QAction* item = o.window->Command(QStringLiteral("WhereAmI"));
    QVERIFY(item);
    QCOMPARE(o.window->Menu(QStringLiteral("SyukeiClick"))->actions().back(), item);
    item->trigger();
    QCOMPARE(TakeSpoken(), (V{said}));
    QCOMPARE(o.window->Row(), row);
    QCOMPARE(o.window->Col(), col);
    QCOMPARE(o.window->First(), 20110301);
    QCOMPARE(o.window->Caption(), kMarch);
    // The next move goes on from where the cursor stood.
    o.Key(Qt::Key_Left);
    // If saying the place had moved the cursor, this step would not end one column to the left of
    // where it stood.
    QCOMPARE(o.window->Col(), col - 1);
    sf::SharedSettings().cashBookName = book;
  }

  void pageKeysStepTheMonthAndKindZeroRefuses() {
    Opened o(3, 20110301, 20110331);
    TakeSpoken();
    o.Key(Qt::Key_PageDown);
    const std::string april = "入金出金計算書 月間集計 2011年 4月 1日金曜 ～ 2011年 4月30日土曜  - Saifuna2";
    QCOMPARE(o.window->Caption(), april);
    // April has no income entry, so its first row already belongs to the expenses.
    QCOMPARE(TakeSpoken(), (V{april + " 種別 出金"}));
    // Column 4, row 2: row 1 is 雑費 with 0, and 外食 comes after it.
    QCOMPARE(o.window->Grid1()->CellText(4, 2), std::string("800"));  // 外食
    // Twice, from April through March to February, where the one income of 190,000 stands in row 2
    // below 賞与 with 0.
    o.Key(Qt::Key_PageUp);
    o.Key(Qt::Key_PageUp);
    QCOMPARE(o.window->First(), 20110201);
    QCOMPARE(o.window->Last(), 20110228);
    QCOMPARE(o.window->Grid1()->CellText(4, 2), std::string("190,000"));

    Opened p(0, 20110305, 20110310);
    QCOMPARE(p.window->Caption(),
             std::string("入金出金計算書  期間指定集計　2011年 3月 5日土曜 ～ 2011年 3月10日木曜  - Saifuna2"));
    TakeSpoken();
    TakeTranscript();
    // The three income items have rows in this range too, so the class total is again in row 4.
    // Its 250,000 is 200,000 + 50,000; the 1,000 of 1 March lies before the range.
    p.Key(Qt::Key_Down);
    // The answer has to be queued before the key, because the message box opens while the key is
    // being handled.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    p.Key(Qt::Key_PageDown);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t期間集計では移動は出来ません\tok"));
    // After the refusal the range and the row are unchanged, and the first column of that row is
    // read again.
    QCOMPARE(p.window->First(), 20110305);
    QCOMPARE(p.window->Grid1()->Row(), 4);
    QCOMPARE(TakeSpoken(), (V{"入金合計 250,000"}));
  }

  void amountFilterShowsOnlyItemsWithAnAmount() {
    Opened o(3, 20110301, 20110331);
    QAction* all = o.window->Command(QStringLiteral("allItem"));
    QAction* some = o.window->Command(QStringLiteral("amountItem"));
    QVERIFY(all->isChecked());
    some->trigger();
    QVERIFY(o.window->AmountFilter());
    QVERIFY(!all->isChecked() && some->isChecked());
    QCOMPARE(o.window->Grid1()->RowCount(), 11);  // 雑費 and 古い (0) left out
    // Row 5 was 雑費 before the filter. With that row gone, 外食 moves up into its place.
    QCOMPARE(o.window->Grid1()->CellText(3, 5), std::string("外食"));
    all->trigger();
    QCOMPARE(o.window->Grid1()->RowCount(), 13);
  }

  void exportsCsvAndTextAndCancelWritesNothing() {
    TempFolder folder;
    sf::SharedSettings().exportFolder = folder.path().string();
    Opened o(3, 20110301, 20110331);
    TakeSpoken();
    const auto csv = folder / "収支.csv";
    // Queued before the command, which asks for the file name while it runs.
    sf::QueueChooserAnswer(csv);
    o.window->Command(QStringLiteral("csvSave"))->trigger();
    const std::vector<std::string> lines = sf::SplitLines(sf::FromCp932(ReadBytes(csv)));
    // At least 15, so that a line break at the end of the file, which may split off one more empty
    // line, does not matter.
    QVERIFY(lines.size() >= 15);
    QCOMPARE(lines[0], std::string("入金出金計算書 月間集計"));
    QCOMPARE(lines[3], std::string(R"("入金","登録なし","50,000","賞与","50,000")"));
    QCOMPARE(lines[14], std::string("入金合計251,000 - 出金合計71,500= 差額 179,500"));
    QVERIFY(ReadBytes(csv).find("\r\n") != std::string::npos);
    QCOMPARE(TakeSpoken(), (V{"保存終わり 種別 入金"}));

    const auto txt = folder / "収支.txt";
    sf::QueueChooserAnswer(txt);
    o.window->Command(QStringLiteral("textSave"))->trigger();
    QVERIFY(sf::FromCp932(ReadBytes(txt)).find("     品目名      ") != std::string::npos);

    const auto html = folder / "収支.html";
    sf::QueueChooserAnswer(html);
    o.window->Command(QStringLiteral("htmlSave"))->trigger();
    // Searched as the bytes stand in the file, while the CSV and text files are converted from
    // code page 932 first.
    const std::string page = ReadBytes(html);
    QVERIFY2(page.find("<caption>入金出金計算書 月間集計 2011年 3月 1日火曜 ～ 2011年 3月31日木曜</caption>") !=
                 std::string::npos,
             page.c_str());
    QVERIFY2(page.find("<th scope=\"row\">給料</th><td class=\"num\">200,000</td>") != std::string::npos, page.c_str());
    QCOMPARE(TakeSpoken(), (V{"保存終わり 種別 入金"}));

    // Counts files in subfolders too, so a file written to an unexpected place under the folder
    // would also be noticed.
    auto files = [&] {
      int n = 0;
      for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path())) n += e.is_regular_file();
      return n;
    };
    const int before = files();
    // An empty answer stands for a cancelled chooser. The reading afterwards is the row's first
    // column without the words that report a save.
    sf::QueueChooserAnswer(std::nullopt);
    o.window->Command(QStringLiteral("csvSave"))->trigger();
    QCOMPARE(files(), before);
    QCOMPARE(TakeSpoken().back(), std::string("種別 入金"));

    // A folder that cannot take the file: told with the file's name, the window stays.
    sf::QueueChooserAnswer(folder / "無い" / "a.csv");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.window->Command(QStringLiteral("csvSave"))->trigger();
    const V lines2 = TakeTranscript();
    QVERIFY2(std::any_of(lines2.begin(), lines2.end(),
                         [](const std::string& l) { return l.rfind("msg\t確認\t", 0) == 0 && l.find("a.csv") != std::string::npos; }),
             Joined(lines2).c_str());
    QVERIFY(o.window->isVisible());
  }

  void columnWidthsKeptInGridSize() {
    const std::string keys = "syu,group,grokei,hinmoku,kingaku,c";
    // Widths stored earlier would hide the default of 80 that is checked first.
    std::filesystem::remove(sf::GridSizePath());
    {
      // The inner block ends the first window before the second one opens, so the 150 found there
      // must come from the stored widths.
      Opened o(3, 20110301, 20110331);
      for (int c = 0; c < 5; ++c) QCOMPARE(o.window->Grid1()->ColWidth(c), 80);  // none stored
      QCOMPARE(o.window->Grid1()->ColWidth(5), 0);
      o.window->Grid1()->SetColWidth(3, 150);
      o.window->Grid1()->SaveColumnWidths();  // what the end of a user's resize does
    }
    const std::string stored = sf::LoadColumnWidths("syusikeisansyo", keys, sf::SharedSettings().zoom);
    // Compares just the beginning, which leaves open how the hidden sixth column is stored.
    QVERIFY2(stored.rfind("80,80,80,150,80", 0) == 0, stored.c_str());
    Opened o(3, 20110301, 20110331);
    QCOMPARE(o.window->Grid1()->ColWidth(3), 150);
    QCOMPARE(o.window->Grid1()->ColWidth(5), 0);
  }

  void helpThenReadsTheRowsFirstColumn() {
    Opened o(3, 20110301, 20110331);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Down);
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    o.Key(Qt::Key_Right);
    TakeSpoken();
    // Set up before F1, since the key does not return until the help has been closed.
    WhenModalOpens([](QWidget* modal) { modal->close(); });
    o.Key(Qt::Key_F1);
    const V spoken = TakeSpoken();
    QVERIFY(!spoken.empty());
    // The cursor is in column 3 of row 5, but what is read after the help is column 0 of that row.
    // Other speech may come before it, so the last text is the one compared.
    QCOMPARE(spoken.back(), std::string("種別 出金"));
  }

  void printOpensThePreviewWithTheStatement() {
    Opened o(3, 20110301, 20110331);
    TakeSpoken();
    int pages = 0;
    std::string caption;
    // The handler runs while the preview is open, so it copies what it sees into locals that are
    // checked after the key returns. A failed QVERIFY leaves just the handler; pages would then
    // still be 0 and fail the check below.
    WhenModalOpens([&](QWidget* modal) {
      auto* preview = qobject_cast<sf::TplPrevForm1*>(modal);
      QVERIFY(preview);
      pages = preview->PageCount();
      caption = preview->Caption();
      preview->close();
    });
    QTest::keyClick(o.window->Grid1(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(pages, 1);
    QVERIFY2(caption.rfind("データ一覧表(A4縦) 1/1", 0) == 0, caption.c_str());
    const V spoken = TakeSpoken();
    QVERIFY(!spoken.empty());
    QCOMPARE(spoken.back(), std::string("種別 入金"));
  }

  // RunStatement checks the range and computes the figures before a window exists. A refusal must
  // leave a message in the transcript and no line for an opened window.
  void refusesBadRangesAndTooLargeSumsBeforeOpening() {
    struct Case {
      int kind;
      sf::DateNumber first, last;
      const char* message;
    } cases[] = {
        {0, 20110331, 20110301, "開始日が終了日より後になっています"},
        {0, 20110230, 20110331, "開始日が日付ではありません"},
        {0, 20110301, 2011033, "終了日が日付ではありません"},
        {3, 0, 0, "開始日が日付ではありません"},
    };
    for (const Case& c : cases) {
      TakeTranscript();
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      sf::RunStatement(nullptr, *gDb, gCatalogue, gLabels, c.kind, c.first, c.last);
      const V lines = TakeTranscript();
      QVERIFY2(Contains(lines, std::string("msg\t確認\t") + c.message + "\tok"), Joined(lines).c_str());
      QVERIFY2(!Contains(lines, "open\tSyukei1F"), Joined(lines).c_str());
    }

    // 2^62 for a 64-bit Amount. The January and February entries fit one by one, but the year 2010
    // adds them up to 2^63, one more than the largest value.
    const sf::Amount big = std::numeric_limits<sf::Amount>::max() / 2 + 1;
    AddEntry(*gDb, gCatalogue, 20100105, 2002, 1, big);
    AddEntry(*gDb, gCatalogue, 20100205, 2002, 1, big);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // The last date is 0 because the year kind works out its end from the first.
    sf::RunStatement(nullptr, *gDb, gCatalogue, gLabels, 4, 20100101, 0);
    V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t金額の合計が大きすぎるため集計できません\tok"), Joined(lines).c_str());
    QVERIFY(!Contains(lines, "open\tSyukei1F"));

    // Stepping into that year is refused too, and the month shown stays.
    Opened o(4, 20110101, 0);
    QCOMPARE(o.window->Last(), 20111231);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // Going back from 2011 would load the year that holds the two large entries.
    o.Key(Qt::Key_PageUp);
    QCOMPARE(o.window->First(), 20110101);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t金額の合計が大きすぎるため集計できません\tok"));
    // Takes the two large entries out of the shared book again, so that later openings do not meet
    // them.
    gDb->Exec("DELETE FROM SiwakeTable WHERE Hizuke<20110101");

    // A good range opens the window.
    WhenModalOpens([](QWidget* modal) { modal->close(); });
    sf::RunStatement(nullptr, *gDb, gCatalogue, gLabels, 3, 20110301, 0);
    lines = TakeTranscript();
    QVERIFY2(Contains(lines, "open\tSyukei1F"), Joined(lines).c_str());
  }
};

int main(int argc, char** argv) {
  // Hands over a function that makes the test object, so the object is created inside
  // RunWindowTests and not before it.
  return RunWindowTests(argc, argv, [] { return new Syukei1WindowTests; });
}

#include "syukei1_window_test.moc"
