// The items-by-period window under the offscreen platform: what is said at
// opening and for each key, the period moves, the amount filter, the export,
// printing and a request that cannot be shown.
//
// Expense entries of April 2009 on the entry fixture: 菓子 250 on Tuesday 4/7,
// 家賃 80,000 on Tuesday 4/14; weeks start on Sunday.
#include <QAction>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>

#include "foundation/codepage.h"
#include "reports/Syukei2PF.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "speech/words.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/column_widths.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

using namespace sf::test;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// Only the table kind and the displayed day vary between tests. Weeks begin on Sunday (1) and
// years in April (4), so a wanted day of 8 April 2009 gives the week of 5 to 11 April.
sf::ItemsByPeriodRequest Request(int tag, sf::DateNumber start) {
  sf::ItemsByPeriodRequest q;
  q.tag = tag;
  q.displayedStart = start;
  q.weekStart = 1;
  q.firstMonth = 4;
  return q;
}

// Binary mode keeps the \r\n line ends, and the conversion from CP932 lets the result be compared
// with the UTF-8 literals of the tests.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return sf::FromCp932(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The book is opened once and shared by all tests, while each test opens its own window. Tests
// therefore must not add entries, or the row counts and sums in the others would change.
class Syukei2WindowTests : public QObject {
  Q_OBJECT

 private slots:
  // The catalogue is loaded before the entries because AddEntry takes it. Simple reading is a
  // shared setting and stays on for the whole run; the spoken lines expected below depend on it.
  void initTestCase() {
    db_.emplace(sf::OpenCashBook("一覧"));
    FillEntryFixture(*db_);
    catalogue_.Load(*db_);
    AddEntry(*db_, catalogue_, 20090407, 2003, 1, 250);
    AddEntry(*db_, catalogue_, 20090414, 2004, 1, 80000);
    sf::SharedSettings().simpleReading = true;
  }
  // Answers left over from an earlier test would be given to the wrong dialog, and old transcript
  // lines could satisfy a later check.
  void init() {
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    TakeTranscript();
  }
  void cleanup() { window_.reset(); }

  void openingSaysTitlePeriodAndFirstRowAndKeysRead() {
    Open(4, 20090408);
    QCOMPARE(window_->Caption(),
             std::string("週間 出金一覧表 1週目 2009年 4月 5日日曜 ～ 2009年 4月11日土曜  - Saifuna2"));
    sf::SfGrid* g = window_->Grid1();
    // Column 0 is the item, 1 to 7 are Sunday to Saturday and 8 is the item total. Column 9 is not
    // visible and carries the item id, here 2003 for 菓子. Tuesday 4/7 is therefore column 3.
    QCOMPARE(g->ColCount(), 10);
    QCOMPARE(g->VisibleColCount(), 9);
    // The header, six items and the total row 7. Items without amounts are listed too, as no
    // filter is on yet.
    QCOMPARE(g->RowCount(), 8);
    QCOMPARE(g->CellText(3, 4), std::string("250"));
    QCOMPARE(g->CellText(9, 4), std::string("2003"));
    QCOMPARE(g->CellText(0, 7), std::string("合計"));
    QCOMPARE(g->CellAlignment(0, 4) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(g->CellAlignment(3, 4) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(TakeSpoken(),
             (V{"週間 出金一覧表 1週目 2009年 4月 5日日曜 ～ 2009年 4月11日土曜  品目 雑費 品目合計 0"}));

    // The cursor starts on row 1, the first below the header. Up cannot leave it, so the edge word
    // comes first and the row is read again.
    Key(Qt::Key_Up);
    QCOMPARE(TakeSpoken(), (V{"ｳｴﾊｼ   品目 雑費 品目合計 0"}));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);
    QCOMPARE(g->Row(), 4);
    QCOMPARE(TakeSpoken(), (V{"  品目 菓子  4月 7日 250 品目合計 250"}));  // only the last is heard
    // From column 0 to Sunday 4/5, which has no amount: the date is followed by the blank word.
    Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{" 4月 5日 " + sf::BlankWord("")}));
    // End stops at the total in column 8 and does not enter the invisible id column.
    Key(Qt::Key_End);
    QCOMPARE(g->Col(), 8);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 品目合計 250"}));
    Key(Qt::Key_Right);
    QCOMPARE(TakeSpoken(), (V{"ﾐｷﾞﾊｼ 品目合計 250"}));
    // Down is pressed on the last row with the cursor still in column 8, so after the edge word
    // only the item total is read, not the whole row.
    Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g->Row(), 7);
    Key(Qt::Key_Down);
    QCOMPARE(TakeSpoken(), (V{"ｼﾀﾊｼ   品目合計 250"}));
    Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), 0);
    QCOMPARE(TakeSpoken(), (V{"ﾋﾀﾞﾘﾊｼ 品目 雑費"}));
    Key(Qt::Key_Escape);
    QVERIFY(!window_->isVisible());
  }

  void pagingRebuildsColumnsAndCaption() {
    // The columns are the item, one for each day and the total: February 2009 gives 28 + 2 = 30,
    // March gives 31 + 2 = 33. Day n stands in column n, which is why 31 March is looked up in
    // column 31 and the rent of 14 April in column 14.
    Open(5, 20090214);
    QCOMPARE(window_->Grid1()->VisibleColCount(), 30);
    TakeSpoken();
    Key(Qt::Key_PageDown);
    QCOMPARE(window_->Grid1()->VisibleColCount(), 33);
    QCOMPARE(window_->Grid1()->CellText(31, 0), std::string("3/31(火)"));
    QCOMPARE(window_->Caption(),
             std::string("月間 出金一覧表 2009年 3月 1日日曜 ～ 2009年 3月31日火曜  - Saifuna2"));
    Key(Qt::Key_PageDown);
    QCOMPARE(window_->Grid1()->CellText(14, RowOf("家賃")), std::string("80,000"));
    QCOMPARE(TakeSpoken(),
             (V{"月間 出金一覧表 2009年 4月 1日水曜 ～ 2009年 4月30日木曜  品目 雑費 品目合計 0"}));
  }

  void filterShowsRowsWithAmountsAndFallsBackWhenThereAreNone() {
    Open(4, 20090408);
    QVERIFY(window_->Command(Q("AllRows"))->isChecked());
    window_->Command(Q("AmountRows"))->trigger();
    // The header, 菓子 and the total row remain.
    QCOMPARE(window_->Grid1()->RowCount(), 3);
    QCOMPARE(window_->Grid1()->CellText(0, 1), std::string("菓子"));
    QVERIFY(window_->Command(Q("AmountRows"))->isChecked());
    QVERIFY(!window_->Command(Q("AllRows"))->isChecked());
    TakeSpoken();

    Key(Qt::Key_PageDown);  // the week of 家賃
    QCOMPARE(window_->Grid1()->CellText(0, 1), std::string("家賃"));
    QCOMPARE(window_->Grid1()->CellText(3, 1), std::string("80,000"));
    // The answer has to be queued before the key, because the message appears while the key is
    // being handled.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // The week of 19 to 25 April has no entries. The window then shows all rows again and moves
    // the menu check back to AllRows, so the menu agrees with the grid.
    Key(Qt::Key_PageDown);  // no amounts
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t金額のある行がありませんでしたので全て表示します\tok"), Joined(lines).c_str());
    QCOMPARE(window_->Grid1()->RowCount(), 8);
    QVERIFY(window_->Command(Q("AllRows"))->isChecked());
    QVERIFY(!window_->Command(Q("AmountRows"))->isChecked());
  }

  void csvExportWritesTheShownRows() {
    const fs::path folder = WindowTestHome() / "書出";
    fs::create_directories(folder / "csv");
    sf::SharedSettings().exportFolder = folder.string();
    Open(4, 20090408);
    window_->Command(Q("AmountRows"))->trigger();
    const fs::path file = folder / "csv" / "週間.csv";
    sf::QueueChooserAnswer(file);
    window_->Command(Q("csvSave"))->trigger();
    // The export follows the filter, so only 菓子 and the total are written. Days without an amount
    // are quoted empty fields in the item row but 0 in the total row, and the item id is left out.
    QCOMPARE(ReadText(file), std::string("週間 出金一覧表,,,,,,,\r\n"
                                         "1週目 2009年 4月 5日日曜 ～ 2009年 4月11日土曜 ,,,,,,,\r\n"
                                         "\r\n"
                                         "品目,4/5(日),4/6(月),4/7(火),4/8(水),4/9(木),4/10(金),4/11(土),品目合計\r\n"
                                         "菓子,\"\",\"\",250,\"\",\"\",\"\",\"\",250\r\n"
                                         "合計,0,0,250,0,0,0,0,250\r\n"
                                         "\r\n"));
    QCOMPARE(TakeSpoken().back(), std::string("保存終わり  品目 菓子  4月 7日 250 品目合計 250"));

    const fs::path page = folder / "html" / "週間.html";
    sf::QueueChooserAnswer(page);
    window_->Command(Q("htmlSave"))->trigger();
    const std::string html = ReadBytes(page);
    QVERIFY2(html.find("<tr><th scope=\"row\">菓子</th><td class=\"num\"></td><td class=\"num\"></td>"
                       "<td class=\"num\">250</td>") != std::string::npos,
             html.c_str());
    QVERIFY2(html.find("<tr class=\"total\"><th scope=\"row\">合計</th>") != std::string::npos, html.c_str());
    QCOMPARE(TakeSpoken().back(), std::string("保存終わり  品目 菓子  4月 7日 250 品目合計 250"));

    sf::QueueChooserAnswer(std::nullopt);  // cancelled: nothing written
    // The first save left this file behind; it has to go first, or the check below could not tell
    // a cancelled save from a written one.
    fs::remove(file);
    window_->Command(Q("csvSave"))->trigger();
    QVERIFY(!fs::exists(file));
  }

  void monthTablesAreNotPrintedOthersOpenThePreview() {
    Open(2, 20090408);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    window_->Command(Q("printClick"))->trigger();
    V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t月間印刷は用紙を何枚にも分かれますので\\nファイル保存にてcsvで書き出しエクセルにて印刷してください\tok"),
             Joined(lines).c_str());
    QVERIFY(!Contains(lines, "open\tplPrevForm1"));
    window_.reset();

    Open(3, 20090408);
    QString caption;
    // The handler must be in place before the command is triggered: the preview is modal, and
    // trigger() does not return until Escape has closed it.
    WhenModalOpens([&](QWidget* w) {
      caption = w->windowTitle();
      QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    });
    window_->Command(Q("printClick"))->trigger();
    lines = TakeTranscript();
    QVERIFY2(Contains(lines, "open\tplPrevForm1"), Joined(lines).c_str());
    QVERIFY(window_->isVisible());
  }

  void storedWidthsApplyToColumnZeroAndEveryAmountColumn() {
    // The stored pair holds the width of column 0 and one width shared by the amount columns. The
    // 0 stands for no usable width, so columns 1 to 8 open with 100 instead.
    sf::SaveGridColumnWidths("Syusi2", "hinmoku,kingaku", {150, 0}, sf::SharedSettings().zoom);
    Open(1, 20090408);
    QCOMPARE(window_->Grid1()->ColWidth(0), 150);
    for (int c = 1; c <= 8; ++c) QCOMPARE(window_->Grid1()->ColWidth(c), 100);
    QCOMPARE(window_->Grid1()->ColWidth(9), 0);
    // Resizing one amount column resizes them all and keeps both widths.
    window_->Grid1()->SetColWidth(3, 120);
    // The signal is emitted by hand in place of a drag with the mouse. The window takes the 120 of
    // column 3, gives it to columns 1 to 8 and stores it next to the unchanged 150.
    emit window_->Grid1()->EndColumnSize(3);
    for (int c = 1; c <= 8; ++c) QCOMPARE(window_->Grid1()->ColWidth(c), 120);
    QCOMPARE(sf::LoadGridColumnWidths("Syusi2", "hinmoku,kingaku", sf::SharedSettings().zoom),
             (std::vector<int>{150, 120}));
  }

  void aRequestThatCannotBeShownIsToldAndNothingOpens() {
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // There is no 30 February. The false result and the absent open line together show that the
    // request ended at the message.
    QVERIFY(!sf::RunItemsByPeriod(nullptr, *db_, catalogue_, Request(2, 20090230)));
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t集計する期間の日付が正しくありません\tok"), Joined(lines).c_str());
    QVERIFY(!Contains(lines, "open\tSyukei2F"));
  }

 private:
  // The table is computed before the window is built from it. emplace also destroys a window that
  // is still there.
  void Open(int tag, sf::DateNumber start) {
    window_.emplace(*db_, sf::ItemsByPeriodTable(*db_, catalogue_, sf::SharedLabels(), Request(tag, start)));
    ShowAndFocus(&*window_);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(window_->Grid1(), key, m);
  }
  // Returns 0, the header row, when the name is not found; a comparison of an amount with that row
  // then fails.
  int RowOf(const char* name) const {
    for (int r = 1; r < window_->Grid1()->RowCount(); ++r)
      if (window_->Grid1()->CellText(0, r) == name) return r;
    return 0;
  }

  // Declared before window_, which was built on this database: members are destroyed in reverse
  // order, so the window goes first.
  std::optional<sf::CashBookDb> db_;
  sf::Catalogue catalogue_;
  std::optional<sf::TSyukei2F> window_;
};

}  // namespace

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new Syukei2WindowTests; });
}

#include "syukei2_window_test.moc"
