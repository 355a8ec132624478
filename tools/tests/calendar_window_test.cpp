// The calendar window under the offscreen platform, heard through the log
// backend. Today is fixed at 2011-04-28 by the harness.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <filesystem>

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "tools/CalenderPF.h"
#include "tools/calendar_commands.h"
#include "storage/settings.h"
#include "ui/column_widths.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"
#include "ui/sf_grid.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// 2011-04-01 is a Friday.
const std::vector<std::string> kSmallAlmanac = {
    "[2010]", "干支=庚寅(かのえとら)", "0401=,先勝,2,17,癸亥,",
    "[2011]", "干支=辛卯(かのとう)",   "0331=,先負,2,27,戊辰,", "0401=,先負,2,28,己巳,",
    "0402=八十八夜,仏滅,2,29,庚午,天一天上", "0403=,大安,3,1,辛未,一粒万倍日", "0501=,赤口,3,28,己亥,",
};

}  // namespace

// Each slot builds its own TCalenderF on a small almanac file, drives it with key clicks and
// compares what was logged as speech, word for word, with the lines expected. The log keeps
// growing until it is taken, so a slot drains it after opening the window and before the key it
// wants to hear. Widget state is checked beside the speech, because a right sentence could be said
// over a wrong cell. The last two slots work in the program folder instead of on the small file.
class CalendarWindowTests : public QObject {
  Q_OBJECT

  sf::test::TempFolder dir_;
  // Written afresh by init() before each slot, so a slot may replace its contents without touching
  // the next one.
  fs::path file_;

  // Sends the key to the widget that has focus at that moment, so a Tab also changes where the
  // next call lands. A window must already be shown and focused. Returning the speech drains it,
  // so each result belongs to its own key.
  std::vector<std::string> Key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, mods);
    return TakeSpoken();
  }

 private slots:
  // Qt Test runs this before each slot. Leftover answers, a GridSize.dat from an earlier slot and
  // old log lines would otherwise reach the next window.
  void init() {
    sf::ClearMessageAnswers();
    file_ = dir_.path() / "Calender.txt";
    sf::WriteCp932Lines(file_, kSmallAlmanac);
    fs::remove(sf::ProgramFolder() / "GridSize.dat");
    TakeTranscript();
  }

  void opensOnTodaysYearAndMonth() {
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    QCOMPARE(TakeSpoken(), (V{"カレンダー 年の　選択 2011年"}));
    QVERIFY(cal.AdvComboBox1()->hasFocus());
    QCOMPARE(cal.AdvComboBox1()->count(), 2);
    QCOMPARE(cal.AdvComboBox1()->currentText(), QStringLiteral("2011年"));
    QCOMPARE(cal.Edit1()->text(), QStringLiteral("辛卯(かのとう)"));
    // The month list counts from 0, so April is row 3.
    QCOMPARE(cal.ListBox1()->currentRow(), 3);
    QCOMPARE(cal.Grid1()->RowCount(), 4);  // titles and 1..3 April
    QCOMPARE(cal.Grid1()->Cell(0, 1), QStringLiteral("1"));
    QCOMPARE(cal.Grid1()->Cell(1, 1), QStringLiteral("金"));
    // Cell takes the column first, then the row. Row 0 holds the titles, so (4, 2) is 2 April,
    // whose fields 2 and 29 become this text.
    QCOMPARE(cal.Grid1()->Cell(4, 2), QStringLiteral("2月29日"));
    QCOMPARE(cal.Grid1()->Cell(5, 0), QStringLiteral("干支"));
  }

  void everyControlAndGridMoveIsRead() {
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    TakeSpoken();
    QCOMPARE(Key(Qt::Key_Tab), (V{"えと 辛卯(かのとう)"}));
    QCOMPARE(Key(Qt::Key_Tab), (V{"月の　選択 4月"}));
    QCOMPARE(Key(Qt::Key_Tab), (V{"4月の こよみ"}));
    QVERIFY(cal.Grid1()->hasFocus());
    // No row lies above, so the edge mark comes first and the same row is read again. 1 April has
    // no 雑節 and no 選日, and these blank cells are left out.
    QCOMPARE(Key(Qt::Key_Up), (V{"ｳｴﾊｼ  1日 金曜 六曜 先負 旧暦 2月28日 えと 己巳"}));
    QCOMPARE(Key(Qt::Key_Left), (V{"ﾋﾀﾞﾘﾊｼ 1日"}));
    QCOMPARE(Key(Qt::Key_Right), (V{"金曜"}));
    // The column is 1 after Right, so reading starts at the weekday and the day number is not
    // said.
    QCOMPARE(Key(Qt::Key_Down), (V{" 土曜 ざっせつ 八十八夜 六曜 仏滅 旧暦 2月29日 えと 庚午 せんじつ 天一天上"}));
    QCOMPARE(cal.Grid1()->Row(), 2);
    QCOMPARE(cal.Grid1()->Col(), 1);
    QCOMPARE(Key(Qt::Key_Home), (V{"ﾋﾀﾞﾘﾊｼ 日 2"}));
    QCOMPARE(cal.Grid1()->Col(), 0);
    QCOMPARE(Key(Qt::Key_End), (V{"ﾐｷﾞﾊｼ せんじつ 天一天上"}));
    QCOMPARE(cal.Grid1()->Col(), 6);
    // End has already reached column 6, so Right stays there and repeats the edge text.
    QCOMPARE(Key(Qt::Key_Right), (V{"ﾐｷﾞﾊｼ せんじつ 天一天上"}));
    // Ctrl+End jumps to the last row as well as the last column: 3 April, row 3, column 6.
    QCOMPARE(Key(Qt::Key_End, Qt::ControlModifier), (V{"ﾐｷﾞﾊｼ せんじつ 一粒万倍日"}));
    QCOMPARE(cal.Grid1()->Row(), 3);
    // At the bottom edge the row is read from the current column on; from column 6 that leaves one
    // cell.
    QCOMPARE(Key(Qt::Key_Down), (V{"ｼﾀﾊｼ  せんじつ 一粒万倍日"}));
    QCOMPARE(cal.Grid1()->Row(), 3);
    QCOMPARE(Key(Qt::Key_Home, Qt::ControlModifier), (V{"ﾋﾀﾞﾘﾊｼ 1"}));
    QCOMPARE(cal.Grid1()->Row(), 1);
    QCOMPARE(cal.Grid1()->Col(), 0);
    QCOMPARE(Key(Qt::Key_Home), (V{"ﾋﾀﾞﾘﾊｼ 1"}));  // on the first row without the title

    // F1: the help, then the whole row again from its first column.
    bool helpSeen = false;
    // Set before F1 is sent, because the modal help must be closed from inside this handler before
    // the key call can go on.
    WhenModalOpens([&](QWidget* help) {
      helpSeen = help->objectName() == QLatin1String("HelpF");
      QTest::keyClick(help, Qt::Key_Escape);
    });
    QCOMPARE(Key(Qt::Key_F1), (V{" 1日 金曜 六曜 先負 旧暦 2月28日 えと 己巳"}));
    QVERIFY(helpSeen);

    // Back to the combo: the later entry has no caption.
    ShowAndFocus(&cal);
    QTest::keyClick(cal.Grid1(), Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{" 年の　選択 2011年"}));
    QCOMPARE(Key(Qt::Key_Escape), V{});
    QVERIFY(!cal.isVisible());
  }

  void whereAmINamesTheMonthShownAndTheFocusedListOrGrid() {
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    TakeSpoken();
    const auto ask = [&] { return Key(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier); };
    // On the year combo: the month's grid, the only one.
    QCOMPARE(ask(), (V{"カレンダー　2011年 4月　1行目 / 3行　日の列"}));
    // These two calls only move the focus, past the sign field to the month list. Key() also
    // drains what they say, so the next ask() returns its own line alone.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QVERIFY(cal.ListBox1()->hasFocus());
    QCOMPARE(ask(), (V{"カレンダー　2011年 4月　4行目 / 12行"}));  // the months
    // Asking must not move the selection.
    QCOMPARE(cal.ListBox1()->currentRow(), 3);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    // The title row is not counted: grid row 2 is the second of three days. Column 1 is named by
    // its title, 曜.
    QCOMPARE(ask(), (V{"カレンダー　2011年 4月　2行目 / 3行　曜の列"}));
    QCOMPARE(cal.Grid1()->Row(), 2);
    QCOMPARE(cal.Grid1()->Col(), 1);
    QCOMPARE(cal.ShownMonth(), 4);
  }

  void choosingAYearOrMonthShowsAndSaysItAtOnce() {
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    TakeSpoken();
    QTest::keyClick(cal.AdvComboBox1(), Qt::Key_Up);
    auto lines = TakeTranscript();
    // The year is logged as a "speak" line and the month further down as a "reader" line, so the
    // whole transcript is searched with the kind in front of the tab.
    QVERIFY2(Contains(lines, "speak\t2010年"), Joined(lines).c_str());
    QCOMPARE(cal.ShownYear(), 2010);
    QCOMPARE(cal.Edit1()->text(), QStringLiteral("庚寅(かのえとら)"));
    QCOMPARE(cal.Grid1()->Cell(5, 1), QStringLiteral("癸亥"));
    // April stays the month shown. 2010 has one April line, so the titles and one day make two
    // rows.
    QCOMPARE(cal.Grid1()->RowCount(), 2);

    QTest::keyClick(cal.AdvComboBox1(), Qt::Key_Down);
    QCOMPARE(cal.ShownYear(), 2011);
    cal.ListBox1()->setFocus();
    // Drops what the move of focus to the list has said.
    TakeTranscript();
    QTest::keyClick(cal.ListBox1(), Qt::Key_Down);
    lines = TakeTranscript();
    QVERIFY2(Contains(lines, "reader\t5月"), Joined(lines).c_str());
    QCOMPARE(cal.ShownMonth(), 5);
    QCOMPARE(cal.Grid1()->Cell(4, 1), QStringLiteral("3月28日"));
    QCOMPARE(cal.Grid1()->RowCount(), 2);
    // A month without days: the grid is empty and says nothing of a day.
    QTest::keyClick(cal.ListBox1(), Qt::Key_Down);
    // Rows() is the month's data and Cell() what the grid shows. Both are checked, since a May day
    // could stay in the grid after the data is gone.
    QCOMPARE(cal.Rows().size(), std::size_t{0});
    QCOMPARE(cal.Grid1()->Cell(0, 1), QString());
  }

  void copiesTheShownMonth() {
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    TakeSpoken();
    cal.Command(QStringLiteral("Copy"))->trigger();
    QCOMPARE(TakeSpoken(), (V{"カレンダーコピー"}));
    // CR LF stands between the lines and not after the last. Empty cells keep their separator, so
    // 1 April has two spaces before 先負 and one at its end.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("日 曜 雑節 六曜 旧暦 干支 選日\r\n"
                            "1 金  先負 2月28日 己巳 \r\n"
                            "2 土 八十八夜 仏滅 2月29日 庚午 天一天上\r\n"
                            "3 日  大安 3月1日 辛未 一粒万倍日"));
  }

  void yearNotInTheFileShowsTheFirstYear() {
    sf::WriteCp932Lines(file_, {"[2009]", "干支=己丑", "0428=,友引,4,4,甲子,", "[2010]", "干支=庚寅"});
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    QCOMPARE(TakeSpoken(), (V{"カレンダー 年の　選択 2009年"}));
    QCOMPARE(cal.Grid1()->Cell(5, 1), QStringLiteral("甲子"));
    // A year listed without day lines shows empty months.
    QTest::keyClick(cal.AdvComboBox1(), Qt::Key_Down);
    QCOMPARE(cal.ShownYear(), 2010);
    QCOMPARE(cal.Edit1()->text(), QStringLiteral("庚寅"));
    QVERIFY(cal.Rows().empty());
  }

  void missingFileIsToldAndTheWindowIsEmpty() {
    // The message comes up while the window is made or shown, so its answer has to be queued
    // before both.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    sf::TCalenderF cal(nullptr, dir_.path() / "none.txt");
    ShowAndFocus(&cal);
    const auto lines = TakeTranscript();
    // The message always names Calender.txt, although the path given here ends in none.txt.
    QVERIFY2(Contains(lines, "msg\t確認\tCalender.txtファイルがありません\tok"), Joined(lines).c_str());
    QVERIFY(cal.FileMissing());
    QCOMPARE(cal.AdvComboBox1()->count(), 0);
    QCOMPARE(cal.Edit1()->text(), QString());
    QCOMPARE(cal.Grid1()->Cell(0, 1), QString());
    cal.Grid1()->setFocus();
    QTest::keyClick(cal.Grid1(), Qt::Key_Down);  // nothing to read, nothing breaks
    QTest::keyClick(cal.Grid1(), Qt::Key_End, Qt::ControlModifier);
    cal.Command(QStringLiteral("Copy"))->trigger();
    // With no days the copy is the title line alone, without a line end.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("日 曜 雑節 六曜 旧暦 干支 選日"));
  }

  void storedColumnWidthsAreRestored() {
    // Stored before the window is made, since the window restores them as it opens. The order is
    // that of the columns: index 2 holds 150 and index 4 holds 90, the values checked below.
    sf::SaveGridColumnWidths(sf::kCalenderGridName, sf::kCalenderColumnKeys, {30, 31, 150, 60, 90, 61, 140},
                             sf::SharedSettings().zoom);
    sf::TCalenderF cal(nullptr, file_);
    ShowAndFocus(&cal);
    QCOMPARE(cal.Grid1()->ColWidth(2), 150);
    QCOMPARE(cal.Grid1()->ColWidth(4), 90);
    // 選日 takes the width the window has to spare beyond its stored one.
    QVERIFY(cal.Grid1()->ColWidth(6) >= 140);
  }

  // The door the ledger opens: the shipped almanac in the program folder.
  void runCalendarOpensTheShippedAlmanac() {
    // Removed first, so that finding the file at the end proves RunCalendar put it there.
    fs::remove(sf::ProgramFolder() / sf::kCalenderFileName);
    std::string opening;
    QString sign;
    // Runs while RunCalendar is still waiting on the window, so the sign is copied out here for
    // the check after it returns.
    WhenModalOpens([&](QWidget* w) {
      auto* cal = qobject_cast<sf::TCalenderF*>(w);
      QVERIFY(cal);
      sign = cal->Edit1()->text();
      QCOMPARE(cal->AdvComboBox1()->count(), 2100 - 1873 + 1);
      // With the titles in row 0, day n of the month sits in row n. 28 April 2011 is a Thursday.
      QCOMPARE(cal->Grid1()->Cell(0, 28), QStringLiteral("28"));
      QCOMPARE(cal->Grid1()->Cell(1, 28), QStringLiteral("木"));
      // The opening speech is looked for in the transcript later, so it gets time to be logged
      // before Esc closes the window.
      SettleSpeech();
      QTest::keyClick(cal->AdvComboBox1(), Qt::Key_Escape);
    });
    sf::RunCalendar(nullptr);
    QCOMPARE(sign, QStringLiteral("辛卯(かのとう)"));
    QVERIFY(fs::exists(sf::ProgramFolder() / sf::kCalenderFileName));
    const auto lines = TakeTranscript();
    QVERIFY2(Contains(lines, "speak\tカレンダー 年の　選択 2011年") && Contains(lines, "close\tCalenderF"),
             Joined(lines).c_str());
  }

  // マイカレンダー編集: the template is made, then handed to the desktop's opener;
  // an opener that cannot start is told.
  void editMyCalendarMakesTheTemplateAndOpensIt() {
    TempFolder bin;
    const fs::path record = bin.path() / "opened.txt";
    WriteBytes(bin.path() / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + ".part'\n" +
                                            "mv '" + record.string() + ".part' '" + record.string() + "'\n");
    fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
    fs::remove(sf::ProgramFolder() / "mycalender.txt");
    {
      ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
      sf::EditMyCalendar(nullptr);
      // The opener is a separate process, so its record may come late. The wait ends after 100
      // rounds of 20 ms, about two seconds.
      for (int i = 0; i < 100 && !fs::exists(record); ++i) QTest::qWait(20);
    }
    const fs::path made = sf::ProgramFolder() / "mycalender.txt";
    QVERIFY(fs::exists(made));
    QCOMPARE(ReadBytes(record), made.string());
    QCOMPARE(sf::ReadCp932Lines(made).front(), std::string("*マイカレンダーは日間表示の時のみ動作します。"));

    {
      // This folder was never made, so no xdg-open can be found and the start fails.
      ScopedEnv path("PATH", (bin.path() / "empty").string());
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      sf::EditMyCalendar(nullptr);
    }
    const auto lines = TakeTranscript();
    // The transcript writes a line break as a backslash and an n, hence the doubled backslash.
    QVERIFY2(Contains(lines, "msg\t確認\tマイカレンダーのファイルを開けません\\n" + made.string() + "\tok"),
             Joined(lines).c_str());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new CalendarWindowTests; });
}

#include "calendar_window_test.moc"
