// The ledger's grid, captions and spoken texts on a small cash book with entries
// on known dates. Expected texts are written out in full: trailing and
// full-width spaces are part of what the readers say.

#include <fstream>

#include "foundation/codepage.h"
#include "foundation/ini.h"
#include "ledger/ledger_model.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/log_speech.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

// Runs the ledger model without a window: a test builds a model for one view, starts it on a date,
// moves it about and compares the grid, the captions and the exact spoken texts. The model works
// on the fixture's own cash book, catalogue, settings and calendar, so a test sets item, class or
// first month in settings_ and can read the model's changes there afterwards. Today is fixed at 5
// April 2011. The balances expected throughout follow from the entries made in SetUp.
class LedgerModelTest : public test::TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    UseEmptyShareFolder();
    // Captions leave out the year when it is today's, and going back to today needs a known day,
    // so the date may not come from the clock.
    SetEnv("SAIFUNA2_TODAY", "20110405");
    UseReader(false);
    db_.emplace(OpenCashBook("家計", "tarnobu"));
    test::FillSmallBook(*db_);
    // The catalogue must be loaded before the entries, as AddEntry takes it to register each one.
    cat_.Load(*db_);
    // Cash opens at 1,000. The entries take it to 1,400 on 31 March, 1,350 on 4 April, 3,350 and
    // 3,050 on 5 April, 2,050 on 20 April and 1,950 on 15 February 2012. AddEntry names the
    // receiving side first: item 1 before 1001 is money coming into cash.
    test::AddEntry(*db_, cat_, 20110331, 1, 1001, 400, "前月分");
    test::AddEntry(*db_, cat_, 20110404, 2001, 1, 50, "パン");
    test::AddEntry(*db_, cat_, 20110405, 2001, 1, 300, "昼食");  // lower entry number, listed after the deposit
    test::AddEntry(*db_, cat_, 20110405, 1, 1001, 2000, "給料");
    test::AddEntry(*db_, cat_, 20110420, 2, 1, 1000, "預け入れ");
    test::AddEntry(*db_, cat_, 20120215, 2001, 1, 100, "");
    settings_.cashBookName = "家計";
    settings_.myCalendarTitle = false;
    settings_.simpleReading = false;
  }
  void TearDown() override {
    // The model goes before the cash book it was built on, and both go before the base class ends
    // the temporary home.
    model_.reset();
    db_.reset();
    speech_.reset();
    TempHome::TearDown();
  }
  // The log backend; the second reader counts as available when on.
  void UseReader(bool on) {
    // Replaces the earlier backend at once. LeftRightHomeEnd does this under a living model and
    // the spoken words change with the next move.
    speech_.emplace(Home() / "speech.log", on);
  }
  // Builds the model anew and destroys the one from an earlier call, so a reference kept from
  // before no longer leads to that model. Item, class and restriction are best set before the
  // call.
  LedgerModel& Model(int viewKind = kViewDay, Restriction restriction = {}) {
    settings_.viewKind = viewKind;
    model_.emplace(*db_, cat_, labels_, settings_, restriction, calendar_);
    return *model_;
  }
  std::optional<CashBookDb> db_;
  Catalogue cat_;
  LabelDefinitions labels_;
  // Shared with the model, which changes it: after NextView from the day view, viewKind here is
  // kViewWeek.
  Seti_r settings_;
  MyCalendar calendar_;
  std::optional<LedgerModel> model_;
  std::optional<test::LogSpeech> speech_;
};

// --- Grid contents -----------------------------------------------------------------

TEST_F(LedgerModelTest, DayViewOfAnAccountHasMemoCarriedEntriesAndTotals) {
  LedgerModel& m = Model();
  m.Start(20110405);
  const LedgerGrid& g = m.Grid();
  EXPECT_EQ(g.keyList, "no,hinmoku,tekiyo,kari,kasi,zan");
  EXPECT_EQ(g.titles, (std::vector<std::string>{"No", "品目", "摘要", "入金", "出金", "残高"}));
  // Row 0 holds the titles, row 1 the memo, row 2 the balance carried over, rows 3 and 4 the
  // entries and row 5 the totals. The memo row exists in the day view only, so in other views the
  // rows after it move up by one.
  ASSERT_EQ(g.RowCount(), 6);
  // 1,000 + 400 - 50: everything before the displayed day.
  EXPECT_EQ(g.cells[2], (std::vector<std::string>{"繰越残高", "", "", "", "", "1,350"}));
  EXPECT_EQ(g.cells[3], (std::vector<std::string>{"1", "給与", "給料", "2,000", "", "3,350"}));
  EXPECT_EQ(g.cells[4], (std::vector<std::string>{"2", "食費", "昼食", "", "300", "3,050"}));
  // The last cell is the day's difference, 2,000 - 300 = 1,700, and not the balance, which is
  // 3,050.
  EXPECT_EQ(g.cells[5], (std::vector<std::string>{"本日集計", "", "", "2,000", "300", "1,700"}));
  // The memo text runs to the last column; the carried-over label stops before the balance in
  // column 5, and the totals label before the incoming amounts in column 3.
  ASSERT_EQ(g.spans.size(), 3u);
  EXPECT_EQ(g.spans[0].row, 1);
  EXPECT_EQ(g.spans[0].lastCol, 5);
  EXPECT_EQ(g.spans[1].row, 2);
  EXPECT_EQ(g.spans[1].lastCol, 4);
  EXPECT_EQ(g.spans[2].row, 5);
  EXPECT_EQ(g.spans[2].lastCol, 2);
  // The cursor starts on the carried-over row, not on the first entry.
  EXPECT_EQ(m.Row(), 2);
  EXPECT_EQ(m.Caption(), "2011年 4月 5日 火曜 2件 ");
  EXPECT_EQ(m.WindowCaption(), "2011年 4月 5日 火曜 2件  現金   - [家計] Saifuna2");
}

// Rows are written as fixed rows plus entries. An account's month is titles and carried-over row
// (2), four April entries and one totals row, 7 in all. An empty account period has no totals row,
// and an item ledger has none even with entries.
TEST_F(LedgerModelTest, RowCountsAndKeysByViewAndItem) {
  struct Case {
    const char* name;
    int view;
    int item;
    DateNumber day;
    int rows;
    const char* keys;
    bool totals;
  } cases[] = {
      {"empty account day", kViewDay, 1, 20110410, 3, "no,hinmoku,tekiyo,kari,kasi,zan", false},
      {"empty account week", kViewWeek, 2, 20110403, 2, "no,hizuke,hinmoku,tekiyo,kari,kasi,zan", false},
      {"account month", kViewMonth, 1, 20110405, 2 + 4 + 1, "no,hizuke,hinmoku,tekiyo,kari,kasi,zan", true},
      {"income item day", kViewDay, 1001, 20110405, 3 + 1, "no,hinmoku,tekiyo,kingaku,zan", false},
      {"expense item year", kViewYear, 2001, 20110405, 2 + 2, "no,hizuke,hinmoku,tekiyo,kingaku,zan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.currentItem = c.item;
    // The class has to match the item: accounts up to 1000 give 0, income items from 1001 give 1,
    // expense items from 2001 give 2.
    settings_.classIndex = c.item <= 1000 ? 0 : (c.item < 2001 ? 1 : 2);
    LedgerModel& m = Model(c.view);
    m.Start(c.day);
    EXPECT_EQ(m.Grid().RowCount(), c.rows);
    EXPECT_EQ(m.Grid().keyList, c.keys);
    EXPECT_EQ(m.Grid().totalsRow >= 0, c.totals);
    // In this table only the empty periods have three rows or fewer, as the next smallest case has
    // four.
    if (c.rows <= 3) EXPECT_NE(m.Caption().find("0件 "), std::string::npos);
  }
}

TEST_F(LedgerModelTest, ItemLedgerAndWeekCells) {
  // Seen from an expense item, spending adds up: 50, then 50 + 300 = 350. There is one amount
  // column in place of the incoming and outgoing pair, and the item column names the account that
  // paid.
  settings_.currentItem = 2001;
  settings_.classIndex = 2;
  LedgerModel& m = Model(kViewWeek);
  m.Start(20110405);
  const LedgerGrid& g = m.Grid();
  EXPECT_EQ(g.titles[4], "金額");
  EXPECT_EQ(g.cells[1], (std::vector<std::string>{"繰越残高", "", "", "", "", "0"}));
  EXPECT_EQ(g.cells[2], (std::vector<std::string>{"1", "4/4(月)", "現金", "パン", "50", "50"}));
  EXPECT_EQ(g.cells[3], (std::vector<std::string>{"2", "4/5(火)", "現金", "昼食", "300", "350"}));
  EXPECT_EQ(m.Caption(), "1週目 2011年 4月 3日 日曜 ～ 2011年 4月 9日 土曜 2件 ");
  // Item ledger: amounts right, texts left, the rest centred; carried-over row.
  EXPECT_EQ(g.Alignment(4, 2), CellAlign::Right);
  EXPECT_EQ(g.Alignment(5, 3), CellAlign::Right);
  // Alignment takes the column first and the row second, the reverse of cells[row][column]; (2, 2)
  // is the item name of the first entry.
  EXPECT_EQ(g.Alignment(2, 2), CellAlign::Left);
  EXPECT_EQ(g.Alignment(1, 2), CellAlign::Centre);
  EXPECT_EQ(g.Alignment(0, 1), CellAlign::Centre);
  EXPECT_EQ(g.Alignment(5, 1), CellAlign::Right);
  EXPECT_EQ(g.Alignment(3, 0), CellAlign::Centre);
}

// The same column-then-row order applies here. The day view has the memo in row 1, so its first
// entry is row 3, one lower than in the week view above.
TEST_F(LedgerModelTest, AccountAlignment) {
  LedgerModel& m = Model();
  m.Start(20110405);
  const LedgerGrid& g = m.Grid();
  EXPECT_EQ(g.Alignment(0, 1), CellAlign::Left);     // memo
  EXPECT_EQ(g.Alignment(5, 2), CellAlign::Right);    // carried-over balance
  EXPECT_EQ(g.Alignment(0, 2), CellAlign::Centre);
  EXPECT_EQ(g.Alignment(3, 3), CellAlign::Right);
  EXPECT_EQ(g.Alignment(1, 3), CellAlign::Left);
  EXPECT_EQ(g.Alignment(0, 3), CellAlign::Centre);
  EXPECT_EQ(g.Alignment(0, 5), CellAlign::Centre);   // totals label
  EXPECT_EQ(g.Alignment(4, 5), CellAlign::Right);
}

TEST_F(LedgerModelTest, CaptionsOfTheFourViews) {
  // The year then runs from April 2011 to March 2012. It leaves out the entry of 31 March 2011 and
  // takes in the one of 15 February 2012, which makes five.
  settings_.firstMonth = 4;
  const char* expected[] = {
      "2011年 4月 5日 火曜 2件 ",
      "1週目 2011年 4月 3日 日曜 ～ 2011年 4月 9日 土曜 3件 ",
      "2011年 4月度 4件 ",
      "2011年 4月 1日 金曜 ～ 2012年 3月31日 土曜 5件 ",
  };
  // The view kinds are the numbers 1 to 4 in the order day, week, month, year, hence the index
  // view - 1.
  for (int view = 1; view <= 4; ++view) {
    SCOPED_TRACE(view);
    LedgerModel& m = Model(view);
    m.Start(20110405);
    EXPECT_EQ(m.Caption(), expected[view - 1]);
  }
}

TEST_F(LedgerModelTest, MyCalendarNotesInTheDayCaptionOnly) {
  // Found without regard to letter case; yearly note, then the year's note.
  WriteCp932Lines(Home() / "MyCalender.TXT",
                  {"*説明", "[共通]", "0405=記念日", "0405=二つ目は無視", "説明行", "[END]",
                   "[2011]", "0405=花見", "0406=" + std::string(30, 'a') + "あいうえおかきくけこ"});
  // The date 0405 appears twice under the yearly notes and the first one counts. The caption then
  // joins the yearly note and the 2011 note with a space.
  calendar_.Load(Home());
  settings_.myCalendarTitle = true;
  LedgerModel& m = Model();
  m.Start(20110405);
  EXPECT_EQ(m.Caption(), "2011年 4月 5日 火曜 2件 記念日 花見");
  m.PageStep(true, false);
  // 30 + 10 double-byte characters: cut at 50 bytes on a character boundary.
  EXPECT_EQ(m.Caption(), "2011年 4月 6日 水曜 0件  " + std::string(30, 'a') + "あいうえおかきくけこ");
  m.PageStep(true, false);
  // A day without notes still ends in one more space while notes are on; switching them off
  // removes it.
  EXPECT_EQ(m.Caption(), "2011年 4月 7日 木曜 0件  ");
  // Takes effect on the displayed caption at once and is also written to Haset.ini.
  m.SetMyCalendarTitle(false);
  EXPECT_EQ(m.Caption(), "2011年 4月 7日 木曜 0件 ");
  EXPECT_EQ(ReadIniString(HasetIniPath(), "カレンダー", "マイカレンダー", ""), "しない");
  LedgerModel& w = Model(kViewWeek);
  // Switched on after the model was built but before Start, and 5 April lies in this week, yet the
  // week caption carries no note.
  settings_.myCalendarTitle = true;
  w.Start(20110405);
  EXPECT_EQ(w.Caption(), "1週目 2011年 4月 3日 日曜 ～ 2011年 4月 9日 土曜 3件 ");
}

// あ takes two bytes in code page 932, so the note is 49 + 2 = 51 bytes, one over the limit of 50.
// The character is dropped whole, which leaves 49. The leading space is the separator after the
// missing yearly note.
TEST_F(LedgerModelTest, LongCalendarNoteIsCut) {
  WriteCp932Lines(Home() / "mycalender.txt",
                  {"[2011]", "0405=" + std::string(49, 'x') + "あ"});
  calendar_.Load(Home());
  EXPECT_EQ(calendar_.TitleText(20110405), " " + std::string(49, 'x'));
}

// --- Spoken texts -----------------------------------------------------------------

TEST_F(LedgerModelTest, StartAnnouncesCaptionAndCarriedOverRow) {
  EXPECT_EQ(Model().Start(20110405).announcement, "2011年 4月 5日 火曜 2件  繰越残高 1,350 現金");
  // With the second reader available the carried-over label is spoken in kana; the text in the
  // grid is not what is read here.
  UseReader(true);
  EXPECT_EQ(Model().Start(20110405).announcement,
            "2011年 4月 5日 火曜 2件  くりこしざんだか 1,350 現金");
}

TEST_F(LedgerModelTest, UpAndDownThroughTheDayView) {
  LedgerModel& m = Model();
  m.Start(20110405);
  const char* downs[] = {
      " 　1 　品目 給与 　摘要 給料 　入金 2,000 　残高 3,350 ",
      " 　2 　品目 食費 　摘要 昼食 　出金 300 　残高 3,050 ",
      " 本日集計   入金合計 2,000 出金合計 300 差額 1,700",
      "ｼﾀﾊｼ  本日集計   入金合計 2,000 出金合計 300 差額 1,700",
  };
  // From row 2 the moves reach rows 3, 4 and 5. The fourth finds no row below, so it puts the edge
  // word in front and reads row 5 again. Empty amount cells are passed over.
  for (const char* text : downs) EXPECT_EQ(m.UpDown(true).announcement, text);
  EXPECT_EQ(m.Row(), 5);
  // SetCursor takes the row first and then the column, unlike Cell and Alignment.
  m.SetCursor(2, 0);
  EXPECT_EQ(m.UpDown(false).announcement, " メモ  空欄 ");
  // Row 1 is the top stop: the title row cannot be reached with the arrow.
  EXPECT_EQ(m.UpDown(false).announcement, "ｳｴﾊｼ  メモ  空欄 ");
  EXPECT_EQ(m.Row(), 1);
  // Read from the current column: the first columns are not spoken.
  m.SetCursor(2, 3);
  EXPECT_EQ(m.UpDown(true).announcement, " 　入金 2,000 　残高 3,350 ");
  // The label 本日集計 sits in the columns left of the cursor, so only the sums are spoken.
  m.SetCursor(4, 3);
  EXPECT_EQ(m.UpDown(true).announcement, " 入金合計 2,000 出金合計 300 差額 1,700");
}

TEST_F(LedgerModelTest, LeftRightHomeEnd) {
  LedgerModel& m = Model();
  m.Start(20110405);
  m.SetCursor(3, 0);
  // At the left edge the arrow gives the bare number, whereas Home below puts the title No in
  // front of it.
  EXPECT_EQ(m.LeftRight(false).announcement, "ﾋﾀﾞﾘﾊｼ 1");
  EXPECT_EQ(m.LeftRight(true).announcement, "品目 給与");
  m.SetCursor(3, 3);
  // A single empty cell is announced as 空欄, while moving up or down leaves empty amount cells out.
  EXPECT_EQ(m.LeftRight(true).announcement, "出金  空欄 ");
  EXPECT_EQ(m.LeftRight(true).announcement, "残高 3,350");
  EXPECT_EQ(m.LeftRight(true).announcement, "ﾐｷﾞﾊｼ 残高 3,350");
  EXPECT_EQ(m.Home(false).announcement, "ﾋﾀﾞﾘﾊｼ No 1");
  EXPECT_EQ(m.Col(), 0);
  EXPECT_EQ(m.End(false).announcement, "ﾐｷﾞﾊｼ 残高 3,350");
  // With true, End goes to the last row as well as the last column. It names the cell by its
  // column title 残高, while the arrow keys call the same cell 差額.
  EXPECT_EQ(m.End(true).announcement, "ﾐｷﾞﾊｼ 残高 1,700");
  EXPECT_EQ(m.Row(), 5);
  // Repeat gives the last announcement again, edge word included.
  EXPECT_EQ(m.Repeat().announcement, "ﾐｷﾞﾊｼ 残高 1,700");
  // The totals row: no edge words; the merged label is one stop.
  EXPECT_EQ(m.LeftRight(true).announcement, "差額 1,700");
  EXPECT_EQ(m.LeftRight(false).announcement, "出金合計 300");
  EXPECT_EQ(m.LeftRight(false).announcement, "入金合計 2,000");
  EXPECT_EQ(m.LeftRight(false).announcement, "本日集計");
  // The label covers columns 0 to 2 and counts as one cell: a step left from column 3 lands on 0,
  // and a step right goes back to 3.
  EXPECT_EQ(m.Col(), 0);
  EXPECT_EQ(m.LeftRight(true).announcement, "入金合計 2,000");
  EXPECT_EQ(m.Col(), 3);
  // Carried-over and memo rows.
  m.SetCursor(2, 2);
  // Column 2 lies inside the merged label, and a step left still reads label and balance together.
  EXPECT_EQ(m.LeftRight(false).announcement, "繰越残高 1,350");
  m.SetCursor(1, 0);
  EXPECT_EQ(m.LeftRight(false).announcement, "ﾋﾀﾞﾘﾊｼ メモ  空欄 ");
  EXPECT_EQ(m.Home(true).announcement, "ﾋﾀﾞﾘﾊｼ ");
  UseReader(true);
  m.SetCursor(2, 5);
  EXPECT_EQ(m.LeftRight(true).announcement, "ﾐｷﾞﾊｼ くりこしざんだか 1,350");
}

TEST_F(LedgerModelTest, DatesAreSpokenInWeekRows) {
  LedgerModel& m = Model(kViewWeek);
  m.Start(20110405);
  // The date is spoken without its column title. The balance is 1,400 - 50 = 1,350.
  EXPECT_EQ(m.UpDown(true).announcement,
            " 　1   4月 4日 月曜　品目 食費 　摘要 パン 　出金 50 　残高 1,350 ");
  EXPECT_EQ(m.LeftRight(true).announcement, " 4月 4日 月曜");
  // Simple reading drops the weekday from the spoken date and is kept in Haset.ini.
  m.SetSimpleReading(true);
  EXPECT_EQ(m.LeftRight(false).announcement, "1");
  EXPECT_EQ(m.LeftRight(true).announcement, " 4月 4日");
  EXPECT_EQ(ReadIniString(HasetIniPath(), "データ表読み", "簡易読み", ""), "する");
}

TEST_F(LedgerModelTest, MemoTitleInTheDayView) {
  // The memo is stored before Start, which reads it into the grid. Only its title is shown and
  // spoken, not the memo text.
  db_->Exec("INSERT INTO MemoTable (Hizuke,titol,MemoStr) VALUES (20110405,'病院','午後三時')");
  LedgerModel& m = Model();
  m.Start(20110405);
  EXPECT_EQ(m.Grid().Cell(0, 1), "病院");
  m.SetCursor(2, 0);
  EXPECT_EQ(m.UpDown(false).announcement, " メモ 病院");
  // Home reads the cell alone, without the word メモ that the up and down moves put before it.
  EXPECT_EQ(m.Home(false).announcement, "ﾋﾀﾞﾘﾊｼ 病院");
}

// --- Period moves --------------------------------------------------------------------

TEST_F(LedgerModelTest, PageStepsByView) {
  struct Case {
    const char* name;
    int view;
    DateNumber from;
    bool forward;
    bool large;
    Period to;
  } cases[] = {
      {"day", kViewDay, 20110405, true, false, {20110406, 20110406}},
      {"day large", kViewDay, 20110405, false, true, {20110329, 20110329}},
      {"week", kViewWeek, 20110405, true, false, {20110410, 20110416}},
      {"week large", kViewWeek, 20110405, false, true, {20110306, 20110312}},
      {"month", kViewMonth, 20110131, true, false, {20110201, 20110228}},
      {"month large", kViewMonth, 20110405, true, true, {20120401, 20120430}},
      {"year", kViewYear, 20110405, false, true, {20100101, 20101231}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerModel& m = Model(c.view);
    m.Start(c.from);
    m.PageStep(c.forward, c.large);
    EXPECT_EQ(m.Displayed(), c.to);
  }
}

TEST_F(LedgerModelTest, PageStepAnnouncesShortCaptionWithinThisYear) {
  LedgerModel& m = Model();
  m.Start(20110405);
  // Moves the cursor away on purpose: the step must bring it back to the carried-over row.
  m.SetCursor(3, 2);
  // The date is still in today's year, so the year is not spoken. The carried balance is 1,350 +
  // 2,000 - 300 = 3,050.
  EXPECT_EQ(m.PageStep(true, false).announcement, " 4月 6日 水曜  0件  繰越残高 3,050 現金");
  EXPECT_EQ(m.Row(), 2);
  m.JumpTo(20111231);
  // 20120101 lies in another year than today: the whole caption.
  EXPECT_EQ(m.PageStep(true, false).announcement, "2012年 1月 1日 日曜 0件  繰越残高 2,050 現金");
  // The month view names the year even within today's year.
  LedgerModel& w = Model(kViewMonth);
  w.Start(20110405);
  EXPECT_EQ(w.PageStep(true, false).announcement, "2011年 5月度 0件  繰越残高 2,050 現金");
}

TEST_F(LedgerModelTest, RestrictionRefusesMovesOutside) {
  // The fields are first day, last day and mode; mode 1 means on.
  Restriction r{20110401, 20120331, 1};
  LedgerModel& m = Model(kViewDay, r);
  m.Start(20110401);
  LedgerOutcome out = m.PageStep(false, false);
  EXPECT_EQ(out.message, "制限期間 2011年 4月 1日～2012年 3月31日の 範囲外です");
  // A refused page step gives the message only, with nothing to announce, and the period stays.
  // The refused jump below also reads the ledger again.
  EXPECT_EQ(out.announcement, "");
  EXPECT_EQ(m.Displayed(), (Period{20110401, 20110401}));
  // A jump outside: the message, then the ledger as it was.
  out = m.JumpTo(20100101);
  EXPECT_EQ(out.message, "制限期間 2011年 4月 1日～2012年 3月31日の 範囲外です");
  EXPECT_EQ(out.announcement, "2011年 4月 1日 金曜 0件  繰越残高 1,400 現金");
  // Start-up outside the restriction is clamped into it.
  EXPECT_EQ(Model(kViewDay, r).Start(20100505).announcement,
            "2011年 4月 1日 金曜 0件  繰越残高 1,400 現金");
  // Week start and first month cannot change while it is on.
  out = m.SetWeekStart(2);
  EXPECT_EQ(out.message, "期間設定が有効になっていますので解除してください");
  EXPECT_EQ(settings_.weekStart, 1);
}

TEST_F(LedgerModelTest, RestrictionSwitchedOnAndOff) {
  // The restriction belongs to one cash book and is kept in that book's own ini file, not in
  // Haset.ini.
  const std::filesystem::path ini = DataSetIniPath("家計");
  settings_.firstMonth = 4;
  LedgerModel& m = Model(kViewMonth);
  m.Start(20110215);
  // From the displayed start's calendar year and the first month; February
  // lies before it, so the month view moves to the restriction's first month.
  LedgerOutcome out = m.SetRestrictionMode(1);
  // The displayed start is 1 February 2011, so its year 2011 and first month 4 give 1 April 2011
  // to 31 March 2012.
  EXPECT_EQ(out.message, "期間を2011年 4月 1日～2012年 3月31日に設定しました");
  EXPECT_EQ(out.announcement, "2011年 4月度 4件  繰越残高 1,400 現金");
  EXPECT_EQ(ReadIniString(ini, "環境設定", "開始", ""), "20110401");
  EXPECT_EQ(ReadIniString(ini, "環境設定", "期間制限設定", ""), "1");
  EXPECT_EQ(m.PageStep(false, false).message, "制限期間 2011年 4月 1日～2012年 3月31日の 範囲外です");
  EXPECT_EQ(m.Displayed(), (Period{20110401, 20110430}));
  EXPECT_EQ(m.SetFirstMonth(5).message, "期間設定が有効になっていますので解除してください");
  EXPECT_EQ(settings_.firstMonth, 4);

  // Mode 2 switches the restriction off; the same move back to March that was refused above is
  // then allowed.
  out = m.SetRestrictionMode(2);
  EXPECT_EQ(out.message, "期間制限を解除しました");
  EXPECT_EQ(out.announcement, "2011年 4月度 4件  繰越残高 1,400 現金");
  EXPECT_EQ(ReadIniString(ini, "環境設定", "期間制限設定", ""), "2");
  EXPECT_EQ(ReadIniString(ini, "環境設定", "開始", ""), "20110401");  // kept for next time
  EXPECT_EQ(m.PageStep(false, false).message, "");
  EXPECT_EQ(m.Displayed(), (Period{20110301, 20110331}));
  // The stored start day alone does not count as a restriction: the mode read from the file
  // decides.
  EXPECT_FALSE(LoadRestriction(ini).IsOn());
}

// Switching on in the week view from a week that starts before the new
// restriction: the week view jumps to the week holding the restriction's last day.
TEST_F(LedgerModelTest, RestrictionSwitchedOnClampsTheWeek) {
  settings_.firstMonth = 4;
  LedgerModel& m = Model(kViewWeek);
  m.Start(20110329);  // the week of Sunday 27 March to Saturday 2 April
  EXPECT_EQ(m.SetRestrictionMode(1).message, "期間を2011年 4月 1日～2012年 3月31日に設定しました");
  // The restriction ends on Saturday 31 March 2012, so the week shown begins on Sunday 25 March.
  // The month view in the test above went to the first month instead.
  EXPECT_EQ(m.Displayed(), (Period{20120325, 20120331}));
}

TEST_F(LedgerModelTest, PreviousAndNextDateWithEntries) {
  LedgerModel& m = Model();
  m.Start(20110405);
  m.SetCursor(3, 3);
  // Days without entries are passed over: from 5 April straight to 20 April. The transfer to the
  // bank counts, as cash is one of its two sides.
  EXPECT_EQ(m.EntryDateMove(true).announcement,
            "2011年 4月20日 水曜 1件  繰越残高 3,050 現金");
  // The move also takes the cursor back to the first column.
  EXPECT_EQ(m.Col(), 0);
  // Here one space stands before the dash, while the window caption after Start has three; both
  // texts are compared exactly.
  EXPECT_EQ(m.WindowCaption(), "2011年 4月20日 水曜 1件  現金 - [家計] Saifuna2");
  EXPECT_EQ(m.EntryDateMove(true).announcement, "2012年 2月15日 水曜 1件  繰越残高 2,050 現金");
  // At the end the words come as the announcement, not as a message, and the displayed day stays.
  EXPECT_EQ(m.EntryDateMove(true).announcement, "これより先はありません");
  EXPECT_EQ(m.Displayed(), (Period{20120215, 20120215}));
  EXPECT_EQ(m.EntryDateMove(false).announcement, "2011年 4月20日 水曜 1件  繰越残高 3,050 現金");

  // Year view with first month 4: from 2012-04 back to the year that holds 20120215.
  settings_.firstMonth = 4;
  LedgerModel& y = Model(kViewYear);
  y.Start(20120405);
  EXPECT_EQ(y.Displayed(), (Period{20120401, 20130331}));
  // The nearest earlier entry is on 15 February 2012, which belongs to the year that began in
  // April 2011.
  y.EntryDateMove(false);
  EXPECT_EQ(y.Displayed(), (Period{20110401, 20120331}));
}

// The first and last date numbers: a move past them stops with the edge message;
// a large step that would overshoot lands on the edge's period.
TEST_F(LedgerModelTest, MovesStopAtTheFirstAndLastDates) {
  const std::string after = "9999年12月31日より後の日付はありません";
  const std::string before = "1000年 1月 1日より前の日付はありません";
  struct Case {
    const char* name;
    int view;
    DateNumber from;
    bool forward;
    bool large;
    Period to;
    std::string message;
    // False when the ledger could not move at all. A step that was cut short does move, so it
    // gives the message and the announcement together: February 9999 plus 12 months ends at
    // December 9999.
    bool announced;
  } cases[] = {
      {"day after the last", kViewDay, 99991231, true, false, {99991231, 99991231}, after, false},
      {"day before the first", kViewDay, 10000101, false, true, {10000101, 10000101}, before, false},
      {"last week, cut", kViewWeek, 99991229, true, false, {99991226, 99991231}, after, false},
      {"first week, cut", kViewWeek, 10000102, false, false, {10000101, 10000104}, before, false},
      {"week after the first", kViewWeek, 10000102, true, false, {10000105, 10000111}, "", true},
      {"12 months to the last month", kViewMonth, 99990215, true, true, {99991201, 99991231}, after, true},
      {"year after the last", kViewYear, 99990615, true, false, {99990101, 99991231}, after, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerModel& m = Model(c.view);
    m.Start(c.from);
    const LedgerOutcome out = m.PageStep(c.forward, c.large);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(!out.announcement.empty(), c.announced);
    EXPECT_EQ(m.Displayed(), c.to);
  }
}

// Another tool stored 20110230: shown by its digits, read as 日付不正, skipped
// by Ctrl+Up/Down (no real day holds it).
TEST_F(LedgerModelTest, StoredDateThatIsNoRealDay) {
  // Written straight to the table, as the date is not one of the calendar.
  db_->Exec("INSERT INTO SiwakeTable (Hizuke,KariBun,Kariid,KasiBun,Kasiid,Kingaku,Tekiyou) "
            "VALUES (20110230,1,1,2,1001,700,'他')");
  LedgerModel& y = Model(kViewYear);
  y.Start(20110405);
  // Its number 20110230 sorts before 20110331, so it is the first entry, in row 2 below the titles
  // and the carried-over row.
  EXPECT_EQ(y.Grid().Cell(1, 2), "20110230");
  y.SetCursor(2, 1);
  // The entry counts and is added up like any other: five entries of 2011 and this one make six,
  // and 1,000 + 700 = 1,700.
  EXPECT_EQ(y.AnnounceLedger(), "2011年 1月 1日 土曜 ～ 2011年12月31日 土曜 6件   日付不正 2011年 2月30日"
                                "　品目 給与 　摘要 他 　入金 700 　残高 1,700 ");
  y.SetCursor(2, 0);
  EXPECT_EQ(y.LeftRight(true).announcement, "日付不正 2011年 2月30日");
  LedgerModel& d = Model(kViewDay);
  d.Start(20110228);
  d.EntryDateMove(true);
  EXPECT_EQ(d.Displayed(), (Period{20110331, 20110331}));
  // Going back, the only earlier entry is the one on 30 February, which no day view could show, so
  // the ledger stays on 31 March.
  d.EntryDateMove(false);
  EXPECT_EQ(d.Displayed(), (Period{20110331, 20110331}));
  EXPECT_EQ(d.EntryDateMove(false).announcement, "これより先はありません");
}

// Haset.ini cannot be written: the view changes all the same; the first
// outcome says so, later ones do not.
TEST_F(LedgerModelTest, UnsavedSettingsAreToldOnce) {
  // Whether the failure was already told is remembered outside the model. It is cleared here so
  // that earlier tests do not silence the message, and again at the end for the later ones.
  ForgetUnsavedSettings();
  // A folder under the name of the ini file makes every attempt to write it fail.
  std::filesystem::create_directory(HasetIniPath());
  LedgerModel& m = Model();
  m.Start(20110405);
  const LedgerOutcome first = m.NextView();
  EXPECT_NE(first.message.find("Haset.ini"), std::string::npos);
  EXPECT_EQ(settings_.viewKind, kViewWeek);
  EXPECT_EQ(m.StepZoom(true).message, "");
  EXPECT_EQ(settings_.zoom, 2);
  // The new view is read back even though nothing could be written to the disk.
  EXPECT_EQ(ReadIniRange(HasetIniPath(), kKeyViewKind, 1, 4), kViewWeek);
  ForgetUnsavedSettings();
}

TEST_F(LedgerModelTest, JumpAndBackToToday) {
  LedgerModel& m = Model(kViewMonth);
  m.Start(20110405);
  EXPECT_EQ(m.JumpTo(20120215).announcement, "2012年 2月度 1件  繰越残高 2,050 現金");
  // Today comes from SAIFUNA2_TODAY, so the month view returns to April 2011. The cash carried
  // into it is 1,000 + 400.
  EXPECT_EQ(m.BackToToday(Today()).announcement, "2011年 4月度 4件  繰越残高 1,400 現金");
}

// --- Marks, views, zoom ----------------------------------------------------------------

TEST_F(LedgerModelTest, SelectionMarks) {
  LedgerModel& m = Model();
  m.Start(20110405);
  // Only entry rows can be marked; on any other row the command does nothing and says nothing.
  EXPECT_EQ(m.ToggleMark().announcement, "");  // carried-over row
  m.SetCursor(5, 0);
  EXPECT_EQ(m.ToggleMark().announcement, "");  // totals row
  m.SetCursor(4, 0);
  EXPECT_FALSE(m.MenuState().marked);
  EXPECT_EQ(m.ToggleMark().announcement, "ﾁｪｯｸ");
  // A mark is shown as a C after the entry number, and it is spoken that way too.
  EXPECT_EQ(m.Grid().Cell(0, 4), "2C");
  EXPECT_TRUE(m.MenuState().marked);
  // Selecting all stays available while some entry is unmarked and goes off once all are marked.
  EXPECT_TRUE(m.MenuState().selectAll);
  EXPECT_EQ(m.UpDown(false).announcement, " 　1 　品目 給与 　摘要 給料 　入金 2,000 　残高 3,350 ");
  EXPECT_EQ(m.UpDown(true).announcement, " 　2C 　品目 食費 　摘要 昼食 　出金 300 　残高 3,050 ");
  EXPECT_EQ(m.MarkAll(true).announcement, "全行選択");
  EXPECT_EQ(m.Grid().MarkedEntries().size(), 2u);
  EXPECT_FALSE(m.MenuState().selectAll);
  // Marking all left the cursor on row 4, so this takes away the mark of entry 2 alone.
  EXPECT_EQ(m.ToggleMark().announcement, "ﾁｪｯｸ ﾅｼ");
  EXPECT_EQ(m.Grid().Cell(0, 4), "2");
  EXPECT_EQ(m.MarkAll(false).announcement, "全行選択解除");
  EXPECT_EQ(m.Grid().MarkCount(), 0);
  m.PageStep(true, false);
  EXPECT_FALSE(m.MenuState().hasEntries);
}

TEST_F(LedgerModelTest, MenuStateFollowsCursorAndView) {
  LedgerModel& m = Model();
  m.Start(20110405);
  EXPECT_TRUE(m.MenuState().add);
  // The cursor starts on the carried-over row, where there is no entry to correct; the totals row
  // below is the same.
  EXPECT_FALSE(m.MenuState().correct);
  m.SetCursor(3, 0);
  EXPECT_TRUE(m.MenuState().correct);
  m.SetCursor(5, 0);
  EXPECT_FALSE(m.MenuState().correct);
  m.SetCursor(1, 0);
  EXPECT_TRUE(m.MenuState().memoEdit);
  EXPECT_TRUE(m.MenuState(2).paste);
  // The arguments are the class and the item. In an item's ledger neither adding nor the edit menu
  // is offered.
  m.SwitchItem(2, 2001);
  EXPECT_FALSE(m.MenuState().add);
  EXPECT_FALSE(m.MenuState().editMenu);
}

TEST_F(LedgerModelTest, ViewChangeIsWrittenAndAnnounced) {
  LedgerModel& m = Model();
  m.Start(20110405);
  // The new view's name comes before the caption. The week begins on 3 April, before the 50 spent
  // on the 4th, so 1,400 is carried over.
  EXPECT_EQ(m.NextView().announcement,
            "週間表示 1週目 2011年 4月 3日 日曜 ～ 2011年 4月 9日 土曜 3件  繰越残高 1,400 現金");
  EXPECT_EQ(ReadIniString(HasetIniPath(), "表示設定", "タイプ設定", ""), "2");
  // Two more steps reach the month and the year view, and a third wraps round to the day view.
  m.NextView();
  m.NextView();
  // Each view starts from the displayed start: the year view's first day.
  EXPECT_EQ(m.NextView().announcement, "ニッカン表示 2011年 1月 1日 土曜 0件  繰越残高 1,000 現金");
  EXPECT_EQ(DateMenuCaptionsFor(kViewDay).junp3, "本日へ戻る(&H)  Ctrl+Shift+Home");
}

TEST_F(LedgerModelTest, ZoomStepsWrapAndAreWritten) {
  LedgerModel& m = Model();
  m.Start(20110405);
  m.SetCursor(3, 3);
  EXPECT_EQ(m.SetZoom(1).announcement,
            "2011年 4月 5日 火曜 2件  　1 　品目 給与 　摘要 給料 　入金 2,000 　残高 3,350 ");
  // Stepping down from zoom 1 wraps to 8. The spoken number is one less than the setting, since 1
  // is the normal screen and 2 is 拡大1.
  EXPECT_EQ(m.StepZoom(false).announcement,
            "拡大7 2011年 4月 5日 火曜 2件  　1 　品目 給与 　摘要 給料 　入金 2,000 　残高 3,350 ");
  EXPECT_EQ(settings_.zoom, 8);
  EXPECT_EQ(settings_.rowHeight, 172);
  EXPECT_EQ(ReadIniString(HasetIniPath(), "表示設定", "拡大設定", ""), "8");
  // The length is in bytes: four characters of three UTF-8 bytes each and one space make 13.
  EXPECT_EQ(m.StepZoom(true).announcement.substr(0, 13), "通常画面 ");
  m.SetColourScheme(3);
  EXPECT_EQ(settings_.backColour, 0xFFFF00u);
  EXPECT_EQ(ReadIniString(HasetIniPath(), "表示設定", "色設定", ""), "3");
}

// The captions come in pairs of back and forward: j[0] and j[1] for one step, j[2] and j[3] for
// the large step, j[4] and j[5] for the previous and next period with entries. An empty text means
// the view has no such command, as with the large step in the year view.
TEST(DateMenuCaptions, ByView) {
  DateMenuCaptions d = DateMenuCaptionsFor(kViewDay);
  EXPECT_EQ(d.junp1, "何日前後(&P)     マイナスで前　プラスで後に移動");
  EXPECT_EQ(d.j[0], "１日前へ(&E)　　　　PageUp");
  EXPECT_EQ(d.j[2], "１週間前へ(&U)　　　Ctrl+PageUp");
  DateMenuCaptions mo = DateMenuCaptionsFor(kViewMonth);
  EXPECT_EQ(mo.junp1, "");
  EXPECT_EQ(mo.j[1], "１ヶ月後へ(&L)　　　　PageDown");
  EXPECT_EQ(mo.j[3], "１年後へ(&D)　　　  Ctrl+PageDown");
  EXPECT_EQ(mo.j[5], "次のデータ登録月へ(&T)    Ctrl+下矢印キー");
  DateMenuCaptions y = DateMenuCaptionsFor(kViewYear);
  EXPECT_EQ(y.j[2], "");
  EXPECT_EQ(y.j[4], "前のデータ登録年へ(&B)    Ctrl+上矢印キー");
  EXPECT_EQ(y.junp3, "本年へ戻る(&H)  Ctrl+Shift+Home");
}

}  // namespace
}  // namespace sf
