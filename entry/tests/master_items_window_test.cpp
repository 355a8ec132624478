// The item and group settings windows under the offscreen platform: keys into
// Grid1, what was spoken (log backend), the questions asked, and what reached
// the cash book.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QFontMetrics>
#include <QTest>

#include <filesystem>

#include <optional>

#include "entry/GroupHenPF.h"
#include "entry/HinmokuSetPF.h"
#include "entry/InputPF.h"
#include "entry/SELECTPF.h"
#include "foundation/ini.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/column_widths.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// The next input dialog: its caption is kept, the text typed and Enter pressed
// (Esc when text is empty).
void AnswerInput(std::string* caption, const QString& text) {
  // Callers arm this before the key that opens the dialog, because the handler runs while that key
  // press is still being processed. The caption pointer is captured by value, so the string behind
  // it must live until the dialog has closed.
  WhenModalOpens([caption, text](QWidget* modal) {
    // A failed QVERIFY in a handler or helper leaves only that function. The test method itself
    // goes on to its next line.
    auto* input = qobject_cast<sf::TInputF*>(modal);
    QVERIFY(input);
    if (caption) *caption = input->Caption();
    if (text.isEmpty()) {
      QTest::keyClick(input->Edit1(), Qt::Key_Escape);
      return;
    }
    // Selecting everything first makes the typed text replace whatever name the field was offered,
    // instead of being added to it.
    input->Edit1()->selectAll();
    TypeCharacters(input->Edit1(), text);
    QTest::keyClick(input->Edit1(), Qt::Key_Return);
  });
}

// Compares the complete list of lines spoken since the last take, so an extra or a lost utterance
// fails too. Taking empties the log, which is why tests call TakeSpoken() or TakeTranscript() just
// before the key they are interested in.
void SpokenIs(const V& want) {
  const V got = TakeSpoken();
  QVERIFY2(got == want, ("spoken:\n" + Joined(got)).c_str());
}

// For steps that may speak several lines on the way, such as closing a dialog and coming back,
// where only the final line counts. The empty check has to come first, since back() on an empty
// vector is undefined.
void LastSpokenIs(const std::string& want) {
  const V got = TakeSpoken();
  QVERIFY2(!got.empty() && got.back() == want, ("spoken:\n" + Joined(got)).c_str());
}

}  // namespace

// Drives both settings windows against one cash book and one catalogue that are shared by all
// tests. init() refills the book, reloads the catalogue and empties the log before each test, and
// cleanup() takes down whatever window is left. The windows are built on *db_ and catalogue_, so
// these are declared first and outlive them.
class MasterItemsWindowTests : public QObject {
  Q_OBJECT

 private:
  // Optional because the book can only be opened in initTestCase(), after this object has been
  // built.
  std::optional<sf::CashBookDb> db_;
  sf::Catalogue catalogue_;
  std::unique_ptr<sf::THinmokuSetF> items_;
  std::unique_ptr<sf::TGroupHenF> groups_;

  // The class goes into the shared dialog record before the window is built. It is one less than
  // KamokuBun in the tables: class 1 shows the rows with KamokuBun=2, the income items, and class
  // 2 shows the expense items. The wait for focus matters because the tests send their keys to
  // Grid1.
  void OpenItems(int settingsClass) {
    sf::Dialog().settingsClass = settingsClass;
    items_ = std::make_unique<sf::THinmokuSetF>(*db_, catalogue_);
    ShowAndFocus(items_.get());
    QTRY_VERIFY(items_->Grid1()->hasFocus());
  }
  void OpenGroups(int settingsClass) {
    sf::Dialog().settingsClass = settingsClass;
    groups_ = std::make_unique<sf::TGroupHenF>(*db_, catalogue_);
    ShowAndFocus(groups_.get());
    QTRY_VERIFY(groups_->Grid1()->hasFocus());
  }
  // Takes the common base class, so the same helper serves the item and the group window.
  void Key(sf::MasterListForm* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w->Grid1(), static_cast<Qt::Key>(key), mods);
  }
  // What the window manager does when a modal window has gone.
  void Back(sf::MasterListForm* w) {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(w->Grid1()->hasFocus());
  }
  // Row 0 holds the headings, so the first item or group is in row 1.
  std::string Cell(sf::MasterListForm* w, int col, int row) { return w->CellText(col, row); }
  std::string Stored(const char* sql) { return db_->QueryText(sql).value_or("<none>"); }

 private slots:
  // Qt Test calls this once before the first test, whereas init() and cleanup() run around each
  // one.
  void initTestCase() {
    db_.emplace(sf::OpenCashBook("fixture", "tarnobu"));
    sf::LoadLabels();
  }

  // The catalogue is loaded after the tables are filled, since it would otherwise still hold the
  // rows of the previous test. The transcript is taken last, so that nothing logged during
  // preparation counts in the test.
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    FillEntryFixture(*db_);
    catalogue_.Load(*db_);
    TakeTranscript();
  }

  // Also runs after a failed test, when a window may still be open with unregistered changes. The
  // queued Yes answers its leave question, and an answer nobody asked for is dropped by
  // ClearMessageAnswers() below.
  void cleanup() {
    for (sf::MasterListForm* w : {static_cast<sf::MasterListForm*>(items_.get()),
                                  static_cast<sf::MasterListForm*>(groups_.get())}) {
      if (w && w->isVisible()) {
        sf::QueueMessageAnswer(sf::MsgAnswer::Yes);  // a leftover leave question
        w->close();
      }
    }
    items_.reset();
    groups_.reset();
    sf::ClearMessageAnswers();
    // The trigger belongs to the registration failure test. Left in place, it would abort updates
    // of item 2002 in the tests that follow.
    db_->Exec("DROP TRIGGER IF EXISTS fail_update");
  }

  // --- where am I ----------------------------------------------------------------------------

  void whereAmISaysTheListAndThePlaceAndChangesNothing() {
    // The announcement starts with the book's name, so a known one is set for this test and the
    // old one is put back at the end.
    const std::string book = sf::SharedSettings().cashBookName;
    sf::SharedSettings().cashBookName = "fixture";
    OpenItems(2);
    // The window opens on the last of six rows in column 0. Up leads to row 5 and Right to the
    // name column, which gives the "5行目 / 6行" and "出金の列" expected below.
    Key(items_.get(), Qt::Key_Up);
    Key(items_.get(), Qt::Key_Right);
    TakeSpoken();
    const int row = items_->Row(), col = items_->Col();
    Key(items_.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    SpokenIs({"出納ファイル fixture　出金品目設定　5行目 / 6行　出金の列"});
    QCOMPARE(items_->Row(), row);
    QCOMPARE(items_->Col(), col);
    QVERIFY(!items_->Command(QStringLiteral("Touroku"))->isEnabled());  // still nothing to register
    // The item ends the list's first menu.
    QCOMPARE(items_->Menu(QStringLiteral("FileMenu"))->actions().back(), items_->Command(QStringLiteral("WhereAmI")));

    // A list with nothing in it has no row to name (init puts the items back).
    db_->Exec("DELETE FROM KamokuTable WHERE KamokuBun=2");
    // The window takes its items from the catalogue, so deleting rows in the table shows only
    // after another load.
    catalogue_.Load(*db_);
    items_.reset();
    OpenItems(1);
    // ItemRows() counts items. The grid itself still keeps one row below the headings for the
    // empty list.
    QCOMPARE(items_->ItemRows(), 0);
    TakeSpoken();
    Key(items_.get(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    SpokenIs({"出納ファイル fixture　入金品目設定　0行　Noの列"});
    sf::SharedSettings().cashBookName = book;
  }

  // --- item settings -------------------------------------------------------------------------

  void itemsOpenOnTheLastRowAndReadTheGrid() {
    // Stored widths apply; one wider than the grid less 20 is made 20 smaller.
    sf::SaveGridColumnWidths("hinmokuset", "no,kasi,group,hyoji,key,jyotai,id,groupid",
                             {40, 5000, 120, 50, 50, 70, 0, 0}, sf::SharedSettings().zoom);
    // The widths have to be saved before this line, because they are applied when the window
    // opens.
    OpenItems(2);
    QCOMPARE(items_->Grid1()->ColWidth(0), 40);
    // 5000 is over the limit, so 5000 - 20 = 4980 is used. The 40 and the 120 fit and stay as
    // stored.
    QCOMPARE(items_->Grid1()->ColWidth(1), 4980);
    QCOMPARE(items_->Grid1()->ColWidth(2), 120);
    QCOMPARE(items_->Caption(), std::string("出金品目設定 - Saifuna2"));
    QCOMPARE(items_->Menu(QStringLiteral("FileMenu"))->title(), QStringLiteral("出金品目(&F)"));
    QCOMPARE(items_->Command(QStringLiteral("Syuryo"))->text(), QStringLiteral("出金品目終了(&X)"));
    QVERIFY(items_->Command(QStringLiteral("Teisei"))->isEnabled());
    QVERIFY(items_->Command(QStringLiteral("Sakujyo"))->isEnabled());
    QVERIFY(!items_->Command(QStringLiteral("Touroku"))->isEnabled());
    QVERIFY(!items_->Command(QStringLiteral("AccessKeyClear"))->isEnabled());  // 古い has no key
    QCOMPARE(items_->Grid1()->Row(), 6);
    // The grid has eight columns. Columns 6 and 7 carry the item id and the group id at width 0,
    // so six remain visible, and tests can still read the ids through Cell().
    QCOMPARE(items_->Grid1()->VisibleColCount(), 6);
    QCOMPARE(items_->Grid1()->ColWidth(6), 0);
    QCOMPARE(Cell(items_.get(), 0, 0), std::string("No"));
    QCOMPARE(Cell(items_.get(), 5, 0), std::string("状態"));
    QCOMPARE(Cell(items_.get(), 6, 3), std::string("2001"));
    QCOMPARE(Cell(items_.get(), 7, 3), std::string("3"));
    // On opening, the window's name comes first, then the whole row from its number to its state.
    SpokenIs((V{"出金品目設定 6  出金　古い  グループ　空 　表示　ﾁｪｯｸ ﾅｼ   アクセスキー なし 状態　既存 "}));

    // There is no row below the sixth, so the cursor stays and the row is read again behind the
    // word for the lower edge.
    Key(items_.get(), Qt::Key_Down);
    SpokenIs((V{"ｼﾀﾊｼ 6  出金　古い  グループ　空 　表示　ﾁｪｯｸ ﾅｼ   アクセスキー なし 状態　既存 "}));
    Key(items_.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(items_->Grid1()->Row(), 1);
    SpokenIs((V{"ﾋﾀﾞﾘﾊｼ No 1"}));
    Key(items_.get(), Qt::Key_Down);
    Key(items_.get(), Qt::Key_Right);
    // Two keys were pressed but one line is expected: the row reading started by Down gives way to
    // the cell reading of Right.
    SpokenIs((V{"出金 外食"}));
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Right);
    SpokenIs((V{"表示 ﾁｪｯｸ "}));
    Key(items_.get(), Qt::Key_Right);
    SpokenIs((V{" アクセスキー B "}));
    // A vertical move reads the new row from the current column to the right. From column 4 that
    // is the access key and the state, without the name and the group.
    Key(items_.get(), Qt::Key_Up);
    SpokenIs((V{"  アクセスキー なし 状態　既存 "}));
    Key(items_.get(), Qt::Key_Up);
    SpokenIs((V{"ｳｴﾊｼ   アクセスキー なし 状態　既存 "}));
    // End stops at column 5, the last visible one, and does not enter the two id columns.
    Key(items_.get(), Qt::Key_End);
    QCOMPARE(items_->Grid1()->Col(), 5);
    SpokenIs((V{"ﾐｷﾞﾊｼ 状態 既存"}));
    Key(items_.get(), Qt::Key_Right);
    SpokenIs((V{"ﾐｷﾞﾊｼ 状態 既存"}));
    Key(items_.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(items_->Grid1()->Row(), 6);
    Key(items_.get(), Qt::Key_Home);
    // Arriving at the left edge speaks the heading and the number. Pressing Left when already
    // there speaks the number alone.
    SpokenIs((V{"ﾋﾀﾞﾘﾊｼ No 6"}));
    Key(items_.get(), Qt::Key_Left);
    SpokenIs((V{"ﾋﾀﾞﾘﾊｼ 6"}));

    // F1: the help, then the row again from column 0.
    bool helpSeen = false;
    WhenModalOpens([&helpSeen](QWidget* help) {
      helpSeen = help->objectName() == QLatin1String("HelpF");
      QTest::keyClick(help, Qt::Key_Escape);
    });
    // The key press returns once the help has been closed again, so helpSeen can be checked on the
    // next line.
    Key(items_.get(), Qt::Key_F1);
    QVERIFY(helpSeen);
    LastSpokenIs(std::string("6  出金　古い  グループ　空 　表示　ﾁｪｯｸ ﾅｼ   アクセスキー なし 状態　既存 "));
  }

  void withoutStoredWidthsColumnsFitTheirTextsInTheZoomsFont() {
    // Each column as wide as its widest text, or at least half the view when
    // the text is wider still (no column takes more than that).
    std::filesystem::remove(sf::GridSizePath());  // no widths kept
    // The zoom is a shared setting, so it is kept here and restored after the loop for the tests
    // that follow.
    const int zoom = sf::SharedSettings().zoom;
    for (int level : {5, 8}) {
      sf::SharedSettings().zoom = level;
      OpenItems(2);
      sf::SfGrid* grid = items_->Grid1();
      const QFontMetrics metrics(grid->font());
      const int half = grid->viewport()->width() / 2;
      for (int col = 0; col < 6; ++col)
        for (int row = 1; row <= 4; ++row) {
          const QString text = QString::fromStdString(Cell(items_.get(), col, row));
          // A text wider than half the view is held to half less one pixel. With a view of 800 px,
          // a text of 500 px needs min(500, 399) = 399 px, while one of 120 px needs its full 120.
          const int needed = std::min(metrics.horizontalAdvance(text), half - 1);
          QVERIFY2(grid->ColWidth(col) >= needed,
                   qPrintable(QStringLiteral("zoom %1, column %2: %3 (%4 px) in %5 px")
                                  .arg(level).arg(col).arg(text).arg(needed).arg(grid->ColWidth(col))));
        }
      // The next round needs a fresh window, because the font and the widths are worked out for
      // the zoom level in force at opening.
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      items_->close();
      items_.reset();
    }
    sf::SharedSettings().zoom = zoom;
  }

  void addAndRenameThroughTheInputDialog() {
    // Three items, so the window opens on row 3 and the added one becomes row 4.
    OpenItems(1);  // 賞与, 給料, 副業
    TakeSpoken();
    std::string caption;
    AnswerInput(&caption, QStringLiteral("臨時収入"));
    Key(items_.get(), Qt::Key_F2);
    QCOMPARE(caption, std::string("新規 入金品目名 - Saifuna2"));
    Back(items_.get());
    // The new row goes to the end and becomes the current one. It starts without a group, shown,
    // and in state 新規.
    QCOMPARE(items_->Grid1()->Row(), 4);
    QCOMPARE(Cell(items_.get(), 1, 4), std::string("臨時収入"));
    QCOMPARE(Cell(items_.get(), 2, 4), std::string("登録なし"));
    QCOMPARE(Cell(items_.get(), 3, 4), std::string("●"));
    QCOMPARE(Cell(items_.get(), 5, 4), std::string("新規"));
    // A new item has no id until it is registered, so the hidden id column is empty.
    QCOMPARE(Cell(items_.get(), 6, 4), std::string(""));
    QVERIFY(items_->Command(QStringLiteral("Touroku"))->isEnabled());
    // The delete command is named after what it would do to the current row. A new row exists only
    // in the grid and is cleared at once, hence クリア.
    QCOMPARE(items_->Command(QStringLiteral("Sakujyo"))->text(), QStringLiteral("クリア(&D)"));
    LastSpokenIs(std::string("入金品目設定 4  入金　臨時収入  グループ　登録なし 　表示　ﾁｪｯｸ   アクセスキー なし 状態　新規 "));

    Key(items_.get(), Qt::Key_Up);
    Key(items_.get(), Qt::Key_Up);  // 給料
    AnswerInput(&caption, QStringLiteral("基本給"));
    Key(items_.get(), Qt::Key_F3);
    QCOMPARE(caption, std::string("訂正 入金品目名 - Saifuna2"));
    Back(items_.get());
    QCOMPARE(Cell(items_.get(), 1, 2), std::string("基本給"));
    // Renaming a stored item changes its state from 既存 to 変更. The cash book is not touched before
    // F5.
    QCOMPARE(Cell(items_.get(), 5, 2), std::string("変更"));

    // Esc in the input dialog changes nothing; the row is read again.
    AnswerInput(nullptr, QString());
    Key(items_.get(), Qt::Key_F3);
    Back(items_.get());
    QCOMPARE(Cell(items_.get(), 1, 2), std::string("基本給"));
    LastSpokenIs(std::string("入金品目設定 2  入金　基本給  グループ　給与 　表示　ﾁｪｯｸ   アクセスキー A  状態　変更 "));
  }

  void anEmptyClassReadsNoItemsAndTakesAFirstOne() {
    db_->Exec("DELETE FROM KamokuTable WHERE KamokuBun=2");
    // Without this reload the window would still list the deleted items.
    catalogue_.Load(*db_);
    OpenItems(1);
    SpokenIs((V{"入金品目設定 登録なし"}));
    QVERIFY(!items_->Command(QStringLiteral("Teisei"))->isEnabled());
    QVERIFY(!items_->Command(QStringLiteral("Sakujyo"))->isEnabled());
    Key(items_.get(), Qt::Key_Down);
    SpokenIs((V{"登録なし"}));
    Key(items_.get(), Qt::Key_Space);  // nothing to change
    QVERIFY(!items_->Command(QStringLiteral("Touroku"))->isEnabled());
    AnswerInput(nullptr, QStringLiteral("年金"));
    Key(items_.get(), Qt::Key_F2);
    Back(items_.get());
    // One row for the headings and one for the item. Had the placeholder row stayed, the count
    // would be 3.
    QCOMPARE(items_->Grid1()->RowCount(), 2);  // the empty row was taken
    QCOMPARE(Cell(items_.get(), 1, 1), std::string("年金"));
    // F5 asks before it writes, so the answer has to be queued before the key is pressed.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(items_.get(), Qt::Key_F5);
    QVERIFY(!items_->isVisible());
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    // With no other item left in the class, the first one registered is given id 1001.
    QCOMPARE(Stored("SELECT Kamokuid FROM KamokuTable WHERE KamokuName='年金'"), std::string("1001"));
  }

  void spaceChangesGroupAndShownAndLettersSetKeys() {
    OpenItems(2);
    Key(items_.get(), Qt::Key_Home, Qt::ControlModifier);  // 雑費, group 登録なし
    Key(items_.get(), Qt::Key_Right);
    TakeTranscript();
    // Letters act in the access key column and Space in the group and shown columns. In the name
    // column both must leave the row, its state and the register command as they were, and say
    // nothing.
    Key(items_.get(), Qt::Key_Q);  // the name column takes no letter
    Key(items_.get(), Qt::Key_Space);
    QCOMPARE(items_->Grid1()->Row(), 1);
    QCOMPARE(Cell(items_.get(), 1, 1), std::string("雑費"));
    QCOMPARE(Cell(items_.get(), 5, 1), std::string("既存"));
    QVERIFY(!items_->Command(QStringLiteral("Touroku"))->isEnabled());
    SettleSpeech();
    QVERIFY(Payloads(TakeTranscript(), "reader").empty());

    Key(items_.get(), Qt::Key_Right);
    TakeSpoken();
    // Space steps to the next group in the list, here from 登録なし to 食べ物. The hidden group id in
    // column 7 has to follow the name, here to 3.
    Key(items_.get(), Qt::Key_Space);
    QCOMPARE(Cell(items_.get(), 2, 1), std::string("食べ物"));
    QCOMPARE(Cell(items_.get(), 7, 1), std::string("3"));
    QCOMPARE(Cell(items_.get(), 5, 1), std::string("変更"));
    SpokenIs((V{"グループ 食べ物"}));
    QVERIFY(items_->Command(QStringLiteral("Touroku"))->isEnabled());

    Key(items_.get(), Qt::Key_Right);
    TakeSpoken();
    // Space switches the mark off: the cell goes from ● to empty.
    Key(items_.get(), Qt::Key_Space);
    QCOMPARE(Cell(items_.get(), 3, 1), std::string(""));
    SpokenIs((V{"表示 ﾁｪｯｸ ﾅｼ "}));

    Key(items_.get(), Qt::Key_Right);
    TakeSpoken();
    Key(items_.get(), Qt::Key_Q);
    QCOMPARE(Cell(items_.get(), 4, 1), std::string("Q"));
    SettleSpeech();
    const V heard = TakeTranscript();
    // A typed letter is logged on the "reader" channel, and nothing may go out on "speak", or the
    // letter would be heard twice.
    QCOMPARE(Payloads(heard, "reader"), (V{"Q"}));
    QVERIFY2(Payloads(heard, "speak").empty(), Joined(heard).c_str());
    QVERIFY(items_->Command(QStringLiteral("AccessKeyClear"))->isEnabled());

    // Delete removes the key and disables the clear command with it. A second Delete finds nothing
    // to remove and stays silent.
    Key(items_.get(), Qt::Key_Delete);
    QCOMPARE(Cell(items_.get(), 4, 1), std::string(""));
    QVERIFY(!items_->Command(QStringLiteral("AccessKeyClear"))->isEnabled());
    SpokenIs((V{"アクセスキークリア"}));
    Key(items_.get(), Qt::Key_Delete);  // no key: nothing said
    SpokenIs(V{});
  }

  void deleteAsksByStateAndRefusesUsedItems() {
    // One entry is enough to make item 2002 count as used. The items next to it stay unused and
    // can be marked for deletion.
    AddEntry(*db_, catalogue_, 20110401, 2002, 1, 800);  // 外食 paid in cash
    OpenItems(2);
    Key(items_.get(), Qt::Key_Home, Qt::ControlModifier);
    Key(items_.get(), Qt::Key_Down);  // 外食
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Key(items_.get(), Qt::Key_D, Qt::ControlModifier);
    // A logged message consists of title, text and answer, separated by tabs. A line break inside
    // the text is written as a backslash and an n, hence the doubled backslash.
    QCOMPARE(Payloads(TakeTranscript(), "msg"),
             (V{"確認\tこの出金品目の登録データがあるため出金品目を削除できません \\nこの外食のデータを削除してからやり直してください\tok"}));
    QCOMPARE(Cell(items_.get(), 5, 2), std::string("既存"));

    Key(items_.get(), Qt::Key_Down);  // 食材
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    // A stored item is only marked. No leaves it at 既存, Yes turns it to 削除 while the row stays in
    // the grid, and the same key then offers to lift the mark.
    Key(items_.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Cell(items_.get(), 5, 3), std::string("既存"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(items_.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Cell(items_.get(), 5, 3), std::string("削除"));
    QCOMPARE(items_->Command(QStringLiteral("Sakujyo"))->text(), QStringLiteral("削除解除(&D)"));
    QVERIFY(items_->Command(QStringLiteral("Touroku"))->isEnabled());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(items_.get(), Qt::Key_D, Qt::ControlModifier);
    // Lifting the mark does not lead back to 既存: the states run 既存, 削除, 訂正.
    QCOMPARE(Cell(items_.get(), 5, 3), std::string("訂正"));
    QCOMPARE(items_->Command(QStringLiteral("Sakujyo"))->text(), QStringLiteral("削除(&D)"));
    QCOMPARE(Payloads(TakeTranscript(), "msg"), (V{"削除確認\t食材 を削除しますか\tno", "削除確認\t食材 を削除しますか\tyes",
                                                "削除確認\t食材 の削除待ちを解除しますか\tyes"}));

    // A new row is cleared from the grid at once; the one below moves up.
    AnswerInput(nullptr, QStringLiteral("新品"));
    Key(items_.get(), Qt::Key_F2);
    Back(items_.get());
    QCOMPARE(items_->Grid1()->Row(), 7);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(items_.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(items_->Grid1()->RowCount(), 7);
    // Settings() counts the items without the headings, so its 6 matches the grid's 7. Both have
    // to shrink together when a new row is cleared.
    QCOMPARE(items_->Settings().RowCount(), 6);
    QCOMPARE(Cell(items_.get(), 1, 6), std::string("古い"));
    // The cursor is now on a stored item, so the command has its normal name again.
    QCOMPARE(items_->Command(QStringLiteral("Sakujyo"))->text(), QStringLiteral("削除(&D)"));
    QVERIFY(Contains(TakeTranscript(), "msg\t削除確認\t新品 をクリアしますか\tyes"));
  }

  void moveThroughTheSelectionList() {
    OpenItems(2);  // 雑費 | 外食 食材 菓子 | 家賃 | 古い
    Key(items_.get(), Qt::Key_Up);
    Key(items_.get(), Qt::Key_Up);  // 菓子
    TakeTranscript();
    std::string handed;
    // This runs while the selection list is open. The list offers only the items of the current
    // item's group and starts on the current one, so two steps up lead from 菓子 to the place above
    // 外食. Return then asks for confirmation, which is why the Yes is queued before it.
    WhenModalOpens([&handed](QWidget* modal) {
      auto* list = qobject_cast<sf::TSELECTF*>(modal);
      QVERIFY(list);
      for (const std::string& line : list->List().lines) handed += line + ",";
      QTest::keyClick(list->ListBox1(), Qt::Key_Up);
      QTest::keyClick(list->ListBox1(), Qt::Key_Up);
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(list->ListBox1(), Qt::Key_Return);
    });
    items_->Command(QStringLiteral("S2"))->trigger();
    Back(items_.get());
    QCOMPARE(handed, std::string("外食 の上,食材 の上,菓子 現在の位置,"));
    // 菓子 moves to row 2 and pushes 外食 and 食材 down by one. The numbers in column 0 belong to the
    // rows and do not move along.
    QCOMPARE(Cell(items_.get(), 1, 2), std::string("菓子"));
    QCOMPARE(Cell(items_.get(), 1, 3), std::string("外食"));
    QCOMPARE(Cell(items_.get(), 1, 4), std::string("食材"));
    QCOMPARE(Cell(items_.get(), 0, 4), std::string("4"));
    // 雑費 kept its place in row 1, yet reordering marks it as changed as well.
    QCOMPARE(Cell(items_.get(), 5, 1), std::string("変更"));
    // The cursor stays on row 4, not on the moved item, so 食材 is what gets read.
    QCOMPARE(items_->Grid1()->Row(), 4);
    LastSpokenIs(std::string("4  出金　食材  グループ　食べ物 　表示　ﾁｪｯｸ   アクセスキー A  状態　変更 "));

    // A lone item of its group cannot move.
    Key(items_.get(), Qt::Key_Down);  // 家賃
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    items_->Command(QStringLiteral("S2"))->trigger();
    QCOMPARE(Payloads(TakeTranscript(), "msg"), (V{"確認\t２つ以上ないと並び替えが出来ません\tok"}));
  }

  void registerWritesClosesAndAnswersChanged() {
    // Through the ledger's entry point: the window runs modally.
    WhenModalOpens([this](QWidget* modal) {
      auto* w = qobject_cast<sf::THinmokuSetF*>(modal);
      QVERIFY(w);
      QTest::keyClick(w->Grid1(), Qt::Key_Right);
      QTest::keyClick(w->Grid1(), Qt::Key_Right);
      // The step after the last group leads round to the first, 登録なし.
      QTest::keyClick(w->Grid1(), Qt::Key_Space);  // 古い: group 空 -> 登録なし
      sf::QueueMessageAnswer(sf::MsgAnswer::No);
      // The first F5 is answered No and must leave the window open with its change. The second is
      // answered Yes, registers and closes.
      QTest::keyClick(w->Grid1(), Qt::Key_F5);
      QVERIFY(w->isVisible());
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(w->Grid1(), Qt::Key_F5);
    });
    const std::string result = sf::RunItemSettings(nullptr, *db_, catalogue_, 2);
    QCOMPARE(result, std::string("変更"));
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t登録確認\t出金品目を登録しますか\\n登録した後は現金のデータ一覧に戻ります\tno"),
             Joined(lines).c_str());
    // 登録なし is stored as group 0. The catalogue must give the same value afterwards, since callers
    // go on using it without loading it again.
    QCOMPARE(Stored("SELECT GroupNo FROM KamokuTable WHERE Kamokuid=2005"), std::string("0"));
    QCOMPARE(catalogue_.ItemGroup(2005), 0);
  }

  void registrationFailureKeepsTheWindowAndItsChanges() {
    // The trigger sits on item 2002, although the test changes only item 2005. It fires all the
    // same, so registering also updates items that were not changed.
    db_->Exec("CREATE TRIGGER fail_update BEFORE UPDATE ON KamokuTable WHEN NEW.Kamokuid=2002 "
              "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    OpenItems(2);
    // Left has no effect in column 0. The three steps to the right then end in the shown column.
    Key(items_.get(), Qt::Key_Left);
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Space);  // 古い shown
    TakeTranscript();
    // Two answers in the order they are needed: Yes to the register question, then Ok to the error
    // message.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Key(items_.get(), Qt::Key_F5);
    QVERIFY(items_->isVisible());
    QVERIFY(items_->Command(QStringLiteral("Touroku"))->isEnabled());
    QCOMPARE(Cell(items_.get(), 3, 6), std::string("●"));
    const V msgs = Payloads(TakeTranscript(), "msg");
    QCOMPARE(msgs.size(), size_t{2});
    // The database's own error text has to reach the user inside the message.
    QVERIFY2(msgs[1].rfind("確認\t", 0) == 0 && msgs[1].find("disk full") != std::string::npos, msgs[1].c_str());
    // The grid still shows the new ●, but the cash book keeps the old 0. A failed registering
    // leaves no part of its changes behind.
    QCOMPARE(Stored("SELECT HyoujiChk FROM KamokuTable WHERE Kamokuid=2005"), std::string("0"));
    QCOMPARE(Stored("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=2006"), std::string("雑費"));
  }

  void leavingWithoutRegisteringAsksFirst() {
    OpenItems(0);
    Key(items_.get(), Qt::Key_Escape);  // nothing changed: closes at once
    QVERIFY(!items_->isVisible());
    // The empty result tells the caller that nothing was registered. After a successful
    // registering it is 変更.
    QCOMPARE(sf::Dialog().result, std::string());

    OpenItems(0);
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Right);
    Key(items_.get(), Qt::Key_Space);
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    Key(items_.get(), Qt::Key_Escape);
    QVERIFY(items_->isVisible());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // Esc and the exit command both lead to the same question. No keeps the window and the change,
    // Yes closes and drops the change.
    items_->Command(QStringLiteral("Syuryo"))->trigger();
    QVERIFY(!items_->isVisible());
    QCOMPARE(sf::Dialog().result, std::string());
    QCOMPARE(Payloads(TakeTranscript(), "msg"), (V{"破棄確認\t編集中のデータを登録せずに終了しますか\tno",
                                                "破棄確認\t編集中のデータを登録せずに終了しますか\tyes"}));
    QCOMPARE(Stored("SELECT HyoujiChk FROM KamokuTable WHERE Kamokuid=3"), std::string("0"));
  }

  // --- group settings --------------------------------------------------------------------------

  void groupsOpenReadAndTakeKeys() {
    // The group grid has four columns: number, name, access key and state.
    OpenGroups(2);  // 登録なし, 食べ物 T, 住まい S, 空 E
    QCOMPARE(groups_->Caption(), std::string("出金品目グループ設定"));
    QCOMPARE(groups_->Menu(QStringLiteral("FileMenu"))->title(), QStringLiteral("グループ(&F)"));
    QVERIFY(!groups_->Command(QStringLiteral("renaddg"))->isVisible());
    QVERIFY(groups_->Command(QStringLiteral("sortg"))->isEnabled());
    QVERIFY(groups_->Command(QStringLiteral("AccessKeyClear"))->isEnabled());
    SpokenIs((V{"出金品目グループ設定 4  グループ　空   アクセスキー E  状態　既存 "}));
    Key(groups_.get(), Qt::Key_Home, Qt::ControlModifier);
    SpokenIs((V{"ﾋﾀﾞﾘﾊｼ 1"}));
    // 登録なし in row 1 is fixed. It can be neither moved nor deleted, but it does take an access key,
    // as the N below shows.
    QVERIFY(!groups_->Command(QStringLiteral("sortg"))->isEnabled());
    QVERIFY(!groups_->Command(QStringLiteral("Sakujyo"))->isEnabled());
    Key(groups_.get(), Qt::Key_Right);
    Key(groups_.get(), Qt::Key_Right);
    TakeTranscript();
    Key(groups_.get(), Qt::Key_N);
    QCOMPARE(Cell(groups_.get(), 2, 1), std::string("N"));
    // Setting the key of 登録なし gives the state 訂正, whereas clearing the key of 食べ物 further down
    // gives 変更.
    QCOMPARE(Cell(groups_.get(), 3, 1), std::string("訂正"));
    SettleSpeech();
    QCOMPARE(Payloads(TakeTranscript(), "reader"), (V{"N"}));
    Key(groups_.get(), Qt::Key_Right);
    SpokenIs((V{"状態 訂正"}));
    Key(groups_.get(), Qt::Key_Right);
    SpokenIs((V{"ﾐｷﾞﾊｼ 状態 訂正"}));
    Key(groups_.get(), Qt::Key_Down);
    // The cursor is in the state column here, so Delete clears the row's key from there too.
    Key(groups_.get(), Qt::Key_Delete);
    QCOMPARE(Cell(groups_.get(), 2, 2), std::string(""));
    QCOMPARE(Cell(groups_.get(), 3, 2), std::string("変更"));
    SpokenIs((V{"アクセスキークリア"}));
  }

  void groupsAddMoveDeleteAndRegister() {
    OpenGroups(1);  // 登録なし, 給与
    // 登録なし does not count as movable. With 給与 as the only other group there is nothing to reorder
    // until 副収入 is added.
    QVERIFY(!groups_->Command(QStringLiteral("sortg"))->isEnabled());  // only two groups
    std::string caption;
    AnswerInput(&caption, QStringLiteral("副収入"));
    Key(groups_.get(), Qt::Key_F2);
    QCOMPARE(caption, std::string("新規 入金品目グループ名 - Saifuna2"));
    Back(groups_.get());
    QCOMPARE(groups_->Grid1()->Row(), 3);
    // After adding, the cursor is in the name column, so the reading below starts with the name
    // and leaves out the row number.
    QCOMPARE(groups_->Grid1()->Col(), 1);
    LastSpokenIs(std::string(" グループ　副収入   アクセスキー なし 状態　新規 "));
    QVERIFY(groups_->Command(QStringLiteral("sortg"))->isEnabled());

    WhenModalOpens([](QWidget* modal) {
      auto* list = qobject_cast<sf::TSELECTF*>(modal);
      QVERIFY(list);
      // 登録なし is not offered as a place, so nothing can be put above it.
      QCOMPARE(list->List().lines, (std::vector<std::string>{"給与 の上", "副収入 現在の位置"}));
      QTest::keyClick(list->ListBox1(), Qt::Key_Up);
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(list->ListBox1(), Qt::Key_Return);
    });
    groups_->Command(QStringLiteral("sortg"))->trigger();
    Back(groups_.get());
    QCOMPARE(Cell(groups_.get(), 1, 2), std::string("副収入"));
    QCOMPARE(Cell(groups_.get(), 1, 3), std::string("給与"));
    QCOMPARE(Cell(groups_.get(), 3, 3), std::string("訂正"));

    // 給与 still holds items.
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    // The cursor stayed on row 3, where 給与 now stands, so the key asks to delete that group.
    Key(groups_.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(Payloads(TakeTranscript(), "msg"), (V{"確認\t登録データがあるため削除できません\tok"}));

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(groups_.get(), Qt::Key_F5);
    QVERIFY(!groups_->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t登録確認\tグループを登録しますか\tyes"));
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    // The query joins id and order into one text: 副収入 gets id 3 and order 3. 給与 keeps id 2 and
    // moves to order 4, so each order number is one more than the grid row.
    QCOMPARE(Stored("SELECT Groupid || '/' || GSortNo FROM GroupTable WHERE Namae='副収入'"), std::string("3/3"));
    QCOMPARE(Stored("SELECT GSortNo FROM GroupTable WHERE KamokuBun=2 AND Groupid=2"), std::string("4"));
    QCOMPARE(catalogue_.Groups(2).size(), size_t{3});
  }

  void groupsLeaveQuestionAndContinuousAdd() {
    // The setting is read when the window opens. It can therefore be switched off again right
    // after OpenGroups(), which keeps the command hidden in the other tests.
    sf::WriteIniString(sf::HasetIniPath(), "連続追加", "設定", "1");
    OpenGroups(0);
    sf::WriteIniString(sf::HasetIniPath(), "連続追加", "設定", "0");
    QVERIFY(groups_->Command(QStringLiteral("renaddg"))->isVisible());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    groups_->Command(QStringLiteral("renaddg"))->trigger();
    // The list is filled up to 98 groups, and the headings make 99 rows. New names carry their row
    // number, so row 98 is 新規98.
    QCOMPARE(groups_->Grid1()->RowCount(), 99);
    QCOMPARE(Cell(groups_.get(), 1, 98), std::string("新規98"));
    QVERIFY(groups_->Command(QStringLiteral("Touroku"))->isEnabled());
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    Key(groups_.get(), Qt::Key_Escape);
    QVERIFY(groups_->isVisible());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(groups_.get(), Qt::Key_Escape);
    QVERIFY(!groups_->isVisible());
    QCOMPARE(Payloads(TakeTranscript(), "msg"),
             (V{"破棄確認\t編集中のグループを登録せずに終了しますか\tno", "破棄確認\t編集中のグループを登録せずに終了しますか\tyes"}));
    QCOMPARE(sf::Dialog().result, std::string());
    // The two stored groups are still the only ones, as none of the added rows was registered.
    QCOMPARE(db_->QueryInt("SELECT COUNT(*) FROM GroupTable WHERE KamokuBun=1").value_or(0), 2);
  }
};

// Passes a factory instead of a finished object, so that RunWindowTests() decides when the test
// object is built.
int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new MasterItemsWindowTests; });
}

#include "master_items_window_test.moc"
