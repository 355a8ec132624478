// The window layer under the offscreen platform, heard through the speech
// service's log backend writing into a temporary transcript.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/speech_service.h"
#include "storage/settings.h"
#include "testsupport/temp_folder.h"
#include "testsupport/window_harness.h"
#include "ui/announcer.h"
#include "ui/control_voicing.h"
#include "ui/dialog_records.h"
#include "ui/display.h"
#include "ui/file_chooser.h"
#include "ui/grid_accessible.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/modal_prompt.h"
#include "ui/script_runner.h"
#include "ui/ui_init.h"
#include "ui/window_place.h"
#include "ui/tests/test_window.h"

namespace fs = std::filesystem;
using namespace sf::test;

// Each private slot is a test that Qt Test calls by itself. A function ending in _data fills a
// table, and the function of the same name then runs once for each row, reading it with QFETCH.
// The tests share one process, so queued answers, voicing, settings and the transcript outlive a
// single test: init resets part of that, and a test that changes something else puts it back at
// its end.
class UiTests : public QObject {
  Q_OBJECT

 private slots:
  // Nearly everything below compares transcript lines, which exist only with the log backend. When
  // this check fails, Qt Test runs none of the tests.
  void initTestCase() { QCOMPARE(sf::CurrentSpeechBackend(), sf::SpeechBackendKind::Log); }

  // Runs before each test and before each row of a table. Settling comes first and TakeTranscript
  // last, so that lines written by the cleaning itself are dropped as well. Removing a file that
  // does not exist is no error, so the first test needs no special case. Without the two removals,
  // a window place or a column width saved by one test would shape the windows of the next.
  void init() {
    sf::ScriptRunner::Settle();
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    sf::ResetDialogRecords();
    fs::remove(sf::ProgramFolder() / "form.ini");
    fs::remove(sf::ProgramFolder() / "GridSize.dat");
    TakeTranscript();
  }

  // --- the pending announcement --------------------------------------------------

  void announcementKeepsOnlyTheLastOfQuickOnes() {
    // One object holds one waiting text. The second call comes 10 ms after the first, while that
    // one still waits, and replaces it, so a single reset and speak pair reaches the transcript.
    // The waits poll IsPending because the text is spoken from the event loop.
    sf::PendingAnnouncement pending;
    pending.Announce("一行目");
    QTest::qWait(10);
    pending.Announce("二行目");
    QVERIFY(pending.IsPending());
    QTRY_VERIFY_WITH_TIMEOUT(!pending.IsPending(), 1000);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"reset\t", "speak\t二行目"}));

    // After the tick a new announcement is a new one.
    pending.Announce("三行目");
    QTRY_VERIFY_WITH_TIMEOUT(!pending.IsPending(), 1000);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"reset\t", "speak\t三行目"}));
  }

  void flushSpeaksAtOnceOldestFirst() {
    // The order of speaking follows the first Announce of each object: b, then a. Replacing the
    // text of b changes the words but not the turn, so the flush gives the new text of b before
    // that of a, each with its own reset. FlushAll speaks inside the call, without the event loop.
    sf::PendingAnnouncement a, b;
    b.Announce("先");
    a.Announce("後");
    b.Announce("先の差し替え");  // replacing the text keeps its place in line
    sf::PendingAnnouncement::FlushAll();
    QVERIFY(!sf::PendingAnnouncement::AnyPending());
    QCOMPARE(TakeTranscript(),
             (std::vector<std::string>{"reset\t", "speak\t先の差し替え", "reset\t", "speak\t後"}));
    a.Announce("取り消し");
    a.Cancel();
    // The event loop runs for 80 ms so that a text which survived the cancel would have time to be
    // spoken and show up in the transcript.
    QTest::qWait(80);
    QVERIFY(TakeTranscript().empty());
  }

  // --- key hook and menus --------------------------------------------------------------

  void keyHookSeesKeysFirstAndCanTakeThem() {
    // Checks the order of hook and grid through rowAtKeyDown, which the test window stores on each
    // key. From row 1 the first Down leaves 1 in rowAtKeyDown and 2 in the grid. With swallowDown
    // set the hook returns true and the row stays 2.
    TestWindow w;
    ShowAndFocus(&w);
    w.grid->setFocus();
    w.grid->SetCurrentCell(1, 1);
    QTest::keyClick(w.grid, Qt::Key_Down);
    QCOMPARE(w.rowAtKeyDown, 1);  // the hook ran before the grid moved
    QCOMPARE(w.grid->Row(), 2);
    w.swallowDown = true;
    QTest::keyClick(w.grid, Qt::Key_Down);
    QCOMPARE(w.grid->Row(), 2);  // handled: the grid never saw it
    // Both presses are counted, the swallowed one too, because the hook records a key before it
    // decides about it.
    QCOMPARE(std::count(w.keysSeen.begin(), w.keysSeen.end(), int(Qt::Key_Down)), 2);

    // A key the edit ignores travels on to the window: still one key for the hook.
    w.tekiyou->setFocus();
    // Qt passes an ignored key from the edit to its parent, so the window could meet the same
    // press twice. The list is emptied first to make the count of F7 stand alone.
    w.keysSeen.clear();
    QTest::keyClick(w.tekiyou, Qt::Key_F7);
    QCOMPARE(std::count(w.keysSeen.begin(), w.keysSeen.end(), int(Qt::Key_F7)), 1);
    QTest::keyClick(w.tekiyou, Qt::Key_Enter);  // keypad Enter arrives as Return
    QCOMPARE(w.keysSeen.back(), int(Qt::Key_Return));
  }

  // --- where am I ---------------------------------------------------------------------

  void whereAmIIsTakenFirstInEveryControlAndChangesNothing() {
    // The cash book name is part of the spoken text and lives in settings shared by the whole
    // process. It is replaced by a fixed name here and put back on the last line.
    const std::string book = sf::SharedSettings().cashBookName;
    sf::SharedSettings().cashBookName = "家計";
    TestWindow w;
    w.setWindowTitle(QStringLiteral("品目一覧 - Saifuna2"));
    ShowAndFocus(&w);
    w.grid->setFocus();
    w.grid->SetCurrentCell(1, 2);
    w.tekiyou->setText(QStringLiteral("昼食"));
    w.memo->setPlainText(QStringLiteral("メモ"));
    // Filling the edit above set dirty through textChanged. It is cleared so that the check in the
    // loop notices only a change caused by the key.
    w.dirty = false;
    TakeSpoken();
    // The cursor is at column 1, row 2. Rows are counted without the title row, so the five rows
    // of the grid are told as row 2 of 4, and the column is told by its title.
    const std::string said = "出納ファイル 家計　品目一覧　2行目 / 4行　品目の列";
    // From the grid, a text field with a selection and the memo: the window's
    // hook never sees the key, no text or selection changes, the grid stays.
    for (QWidget* control : std::initializer_list<QWidget*>{w.grid, w.tekiyou, w.memo}) {
      control->setFocus();
      w.tekiyou->setSelection(1, 1);  // the focus coming to it clears a selection
      TakeSpoken();
      w.keysSeen.clear();
      QTest::keyClick(control, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
      QCOMPARE(TakeSpoken(), (std::vector<std::string>{said}));
      QCOMPARE(std::count(w.keysSeen.begin(), w.keysSeen.end(), int(Qt::Key_W)), 0);
      QCOMPARE(w.grid->Row(), 2);
      QCOMPARE(w.grid->Col(), 1);
      QCOMPARE(w.tekiyou->text(), QStringLiteral("昼食"));
      QCOMPARE(w.tekiyou->selectedText(), QStringLiteral("食"));
      QCOMPARE(w.memo->toPlainText(), QStringLiteral("メモ"));
      QVERIFY(!w.dirty);
    }
    // Other modifiers with W are the window's.
    w.grid->setFocus();
    TakeSpoken();
    // Ctrl alone, Shift alone and all three modifiers together must each reach the hook exactly
    // once, and none of them may speak the position. This pins the command to Ctrl+Shift and
    // nothing more.
    for (auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                      Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier}) {
      w.keysSeen.clear();
      QTest::keyClick(w.grid, Qt::Key_W, mods);
      QCOMPARE(std::count(w.keysSeen.begin(), w.keysSeen.end(), int(Qt::Key_W)), 1);
    }
    QVERIFY(!Contains(TakeSpoken(), said));
    // On the merged total row the cursor's column is the merge's first.
    w.grid->SetCurrentCell(1, 4);
    TakeSpoken();
    QTest::keyClick(w.grid, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(TakeSpoken(), (std::vector<std::string>{"出納ファイル 家計　品目一覧　4行目 / 4行　Noの列"}));
    sf::SharedSettings().cashBookName = book;
  }

  // The window gets the item at the end of its first menu when it is shown, unless
  // AddWhereAmICommand placed it elsewhere before that. The key appears only in the item's text: a
  // real shortcut on the action would claim a key that is already handled in every control.
  // Triggering the item speaks the same position as the key.
  void whereAmIItemEndsTheFirstMenuUnlessPlaced() {
    TestWindow w;
    ShowAndFocus(&w);
    QAction* item = w.Command(QStringLiteral("WhereAmI"));
    QVERIFY(item);
    QCOMPARE(w.Menu(QStringLiteral("FileMenu"))->actions().back(), item);
    QCOMPARE(item->text(), QStringLiteral("現在位置(&W)        Ctrl+Shift+W"));
    QVERIFY(item->shortcut().isEmpty());  // the key is the kit's, in every control
    w.grid->setFocus();
    TakeSpoken();
    item->trigger();
    const std::vector<std::string> said = TakeSpoken();
    QVERIFY(!said.empty() && said.back().find("行目 / 4行") != std::string::npos);
    // Shown again, the window does not get a second one.
    w.hide();
    // Showing the window a second time goes through the same setup again, so the count guards
    // against adding the item once per show.
    w.show();
    int count = 0;
    for (QAction* a : w.Menu(QStringLiteral("FileMenu"))->actions()) count += a->objectName() == "WhereAmI";
    QCOMPARE(count, 1);

    // A window that placed the item keeps it there.
    TestWindow placed;
    placed.AddWhereAmICommand(placed.Menu(QStringLiteral("ColorMenu")));
    ShowAndFocus(&placed);
    QCOMPARE(placed.Menu(QStringLiteral("ColorMenu"))->actions().back(), placed.Command(QStringLiteral("WhereAmI")));
    QVERIFY(!placed.Menu(QStringLiteral("FileMenu"))->actions().contains(placed.Command(QStringLiteral("WhereAmI"))));
  }

  // The text is read from the pending announcement, before it is spoken, and compared with what
  // the shared rule gives for a move down from row 3, column 1. The description has three columns,
  // so the empty branch of the expression is not taken. The target at row 4 is covered by the
  // merge, hence column 0.
  void gridMovesAreAnnouncedWithTheSharedReadings() {
    TestWindow w;
    ShowAndFocus(&w);
    w.grid->setFocus();
    w.grid->SetCurrentCell(1, 3);
    QTest::keyClick(w.grid, Qt::Key_Down);
    QCOMPARE(w.Pending().Text(), w.Description().columns.empty() ? std::string() :
             sf::GridUpDown(w.Description(), 3, 1, true).text);
    QCOMPARE(w.grid->Row(), 4);
    QCOMPARE(w.grid->Col(), 0);  // the merged total row: its top-left cell
  }

  // Starts at row 1, so two Downs end on row 3. The opening words are flushed and dropped first.
  // Both keys are sent without running the announcement's delay in between, so the text for row 2
  // is replaced and only row 3, with its number, item and amount, is spoken.
  void twoQuickMovesAreHeardOnceTheSecond() {
    TestWindow w;
    ShowAndFocus(&w);
    w.grid->setFocus();
    w.grid->SetCurrentCell(0, 1);
    sf::PendingAnnouncement::FlushAll();
    TakeTranscript();
    QTest::keyClick(w.grid, Qt::Key_Down);
    QTest::keyClick(w.grid, Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Pending().IsPending(), 1000);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"reset\t", "speak\t　3 　品目 給与 　金額 250,000 "}));
  }

  // Every command appends to menuClicks, so the sizes prove that nothing runs twice: 1 after
  // Ctrl+S, still 3 in total after color1 and the last item. The shortcut is sent to the window
  // itself and needs no focused control. ColorClick moves the check mark, which is why color2,
  // checked at the start, is unchecked afterwards.
  void menuCommandsRunByTagOnce() {
    TestWindow w;
    ShowAndFocus(&w);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.menuClicks.size(), size_t(1));
    QCOMPARE(w.menuClicks[0], (std::pair<QString, int>(QStringLiteral("FileMenu"), 1)));
    w.Command(QStringLiteral("color1"))->trigger();
    QCOMPARE(w.menuClicks.back(), (std::pair<QString, int>(QStringLiteral("ColorMenu"), 1)));
    QVERIFY(w.Command(QStringLiteral("color1"))->isChecked());
    QVERIFY(!w.Command(QStringLiteral("color2"))->isChecked());
    // The window creates this item disabled, so it is enabled before it can be triggered. Its
    // handler is a lambda with tag 9, unlike the member functions behind the other commands.
    w.Command(QStringLiteral("Unused"))->setEnabled(true);
    w.Command(QStringLiteral("Unused"))->trigger();
    QCOMPARE(w.menuClicks.back(), (std::pair<QString, int>(QStringLiteral("Unused"), 9)));
    QCOMPARE(w.menuClicks.size(), size_t(3));
    // An item only to be read runs nothing.
    w.AddInfoItem(w.Menu(QStringLiteral("FileMenu")), QStringLiteral("Info"), QStringLiteral("情報"), 5)->trigger();
    QCOMPARE(w.menuClicks.size(), size_t(3));
  }

  // --- the dialog skeleton and the standard keys ---------------------------------

  void dialogOpensOnItsFirstControl() {
    // A selection is made before the dialog is shown, to prove that opening clears it. Opened() is
    // called from the event loop some time after the show, so the log is polled. The waiting text
    // is the one from OpeningText(), which is the entry text of the name field.
    TestDialog d(sf::SfForm::kDialogKeys);
    d.name->setSelection(0, 1);
    ShowAndFocus(&d);
    QTRY_COMPARE(d.calls, std::vector<std::string>{"opened"});
    QVERIFY(d.name->hasFocus());
    QVERIFY(!d.name->hasSelectedText());
    QCOMPARE(d.Pending().Text(), std::string("名前の　文字入力 山田"));
  }

  // The same key has two stages with the full set of dialog keys: the first Esc only clears a
  // selection and says so, and one without a selection cancels. With kEscCloses alone the
  // selection does not hold the dialog open, so it cancels at once and says nothing.
  void escClearsASelectionBeforeItCancels_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<bool>("cancelled");
    const int all = sf::SfForm::kDialogKeys;
    QTest::newRow("a selection is cleared first") << all << true << "範囲　クリア " << false;
    QTest::newRow("nothing selected: cancelled") << all << false << "" << true;
    QTest::newRow("leaving at once") << int(sf::SfForm::kEscCloses) << true << "" << true;
  }

  // Waits for the opening to finish and drops its words, so that a waiting text afterwards can
  // only come from Esc. The last check lets a selection remain when the dialog was cancelled, as
  // in the row that leaves at once.
  void escClearsASelectionBeforeItCancels() {
    QFETCH(int, keys);
    QFETCH(bool, selected);
    QFETCH(QString, spoken);
    QFETCH(bool, cancelled);
    TestDialog d(keys);
    ShowAndFocus(&d);
    QTRY_VERIFY(!d.calls.empty());
    if (selected) d.name->selectAll();
    d.Pending().Cancel();
    QTest::keyClick(d.name, Qt::Key_Escape);
    QCOMPARE(QString::fromStdString(d.Pending().IsPending() ? d.Pending().Text() : ""), spoken);
    QCOMPARE(d.calls.back() == "cancel", cancelled);
    QCOMPARE(d.isVisible(), !cancelled);
    QVERIFY(!d.name->hasSelectedText() || cancelled);
  }

  // The opener is shared by all forms and captures a local variable by reference, so it has to be
  // replaced by an empty one before this function returns. It gets the dialog as the parent for
  // the help, and AfterHelp runs once it has returned. A dialog without the help key in its set
  // leaves F1 alone, so opener stays null.
  void helpKeyOpensTheHelpThenSaysWhereTheUserIs() {
    QWidget* opener = nullptr;
    sf::SfForm::SetHelpOpener([&opener](QWidget* parent) {
      opener = parent;
      return true;
    });
    {
      TestDialog d(sf::SfForm::kDialogKeys);
      ShowAndFocus(&d);
      QTRY_VERIFY(!d.calls.empty());
      QTest::keyClick(d.name, Qt::Key_F1, Qt::ShiftModifier);  // modifiers do not matter
      QCOMPARE(opener, static_cast<QWidget*>(&d));
      QCOMPARE(d.calls.back(), std::string("after help"));
      QCOMPARE(d.Pending().Text(), std::string("ヘルプから戻りました"));
    }
    opener = nullptr;
    TestDialog withoutHelp(sf::SfForm::kEscCloses);
    ShowAndFocus(&withoutHelp);
    QTest::keyClick(withoutHelp.name, Qt::Key_F1);
    QVERIFY(!opener);
    sf::SfForm::SetHelpOpener({});
  }

  // Each row gives the key set, the field to use, whether all is selected, and the text, clipboard
  // and speech expected. The clipboard starts with a text that no field contains, so a copy that
  // did nothing is told apart from one that worked. For instance, paste puts that text at the
  // caret after the x, while cut with everything selected leaves an empty field.
  void editKeysRunOnTheFocusedField_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");       // the field afterwards, from 山田x (abcx)
    QTest::addColumn<QString>("clipboard");  // afterwards, from 鈴木
    QTest::addColumn<QString>("spoken");
    const int edit = sf::SfForm::kDialogKeys | sf::SfForm::kEditKeys;
    QTest::newRow("select all") << edit << false << false << int(Qt::Key_A) << "山田x" << "鈴木" << "全て選択";
    QTest::newRow("select all, all selected") << edit << false << true << int(Qt::Key_A) << "山田x" << "鈴木" << "";
    QTest::newRow("copy") << edit << false << true << int(Qt::Key_C) << "山田x" << "山田x" << "コピー";
    QTest::newRow("copy, nothing selected") << edit << false << false << int(Qt::Key_C) << "山田x" << "鈴木" << "";
    QTest::newRow("cut") << edit << false << true << int(Qt::Key_X) << "" << "山田x" << "切り取り";
    QTest::newRow("paste") << edit << false << false << int(Qt::Key_V) << "山田x鈴木" << "鈴木" << "貼り付け";
    QTest::newRow("undo with the undo key") << (edit | sf::SfForm::kUndoKey) << false << false << int(Qt::Key_Z)
                                            << "山田" << "鈴木" << "元に戻す ";
    QTest::newRow("undo without it: the field's own") << edit << false << false << int(Qt::Key_Z) << "山田"
                                                      << "鈴木" << "";
    QTest::newRow("password copies nothing") << edit << true << true << int(Qt::Key_C) << "abcx" << "鈴木" << "";
    QTest::newRow("password cuts nothing") << edit << true << true << int(Qt::Key_X) << "abcx" << "鈴木" << "";
    QTest::newRow("without the edit keys: the field's own, silent")
        << int(sf::SfForm::kDialogKeys) << false << true << int(Qt::Key_C) << "山田x" << "山田x" << "";
  }

  // The clipboard is filled before the dialog opens, and the waiting words are cancelled just
  // before the key, so what is compared afterwards comes from the key alone. The password rows use
  // the second field with a text of their own.
  void editKeysRunOnTheFocusedField() {
    QFETCH(int, keys);
    QFETCH(bool, password);
    QFETCH(bool, selectAll);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QString, spoken);
    QApplication::clipboard()->setText(QStringLiteral("鈴木"));
    TestDialog d(keys);
    ShowAndFocus(&d);
    QTRY_VERIFY(!d.calls.empty());
    sf::SfEdit* field = d.name;
    if (password) {
      field = d.secret;
      field->setText(QStringLiteral("abc"));
      field->setFocus();
    }
    // setText clears the undo history of a line edit, so this insertion is the only step in it.
    // Ctrl+Z therefore takes away just the x and leaves the name that was there before.
    field->insert(QStringLiteral("x"));  // something to undo
    if (selectAll) field->selectAll();
    d.Pending().Cancel();
    QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(field->text(), text);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(QString::fromStdString(d.Pending().IsPending() ? d.Pending().Text() : ""), spoken);
  }

  // The state words have fixed places: checked comes before the caption, unavailable and submenu
  // come after it. An item that is not checked says nothing about it. The last row has both
  // states, to show that they combine in that order.
  void menuItemsAreVoicedWithTheirState_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("plain, access key kept as a letter") << "SaveItem" << "保存(S)";
    QTest::newRow("checked") << "color2" << "ﾁｪｯｸ 白黒反転";
    QTest::newRow("not checked") << "color1" << "白黒";
    QTest::newRow("unavailable") << "Unused" << "未使用 使用不可";
    QTest::newRow("submenu") << "FileMenu" << "ファイル(F) サブメニュー";
    QTest::newRow("checked and unavailable") << "Both" << "ﾁｪｯｸ 両方 使用不可";
  }

  // The extra item is built for every row, though only the last one asks for it. The speech is
  // tested twice: as the text MenuItemSpeech returns, and as the announcement that hovering
  // causes. The file menu itself sits in the menu bar, so the hover check skips it.
  void menuItemsAreVoicedWithTheirState() {
    QFETCH(QString, item);
    QFETCH(QString, spoken);
    TestWindow w;
    QAction* both = w.AddInfoItem(w.Menu(QStringLiteral("ColorMenu")), QStringLiteral("Both"), QStringLiteral("両方"), 8);
    both->setCheckable(true);
    both->setChecked(true);
    both->setEnabled(false);
    QAction* action = w.Command(item);
    QVERIFY(action);
    QCOMPARE(QString::fromStdString(sf::MenuItemSpeech(action)), spoken);
    if (!w.MenuBar()->actions().contains(action)) {
      action->hover();
      QCOMPARE(QString::fromStdString(w.Pending().Text()), spoken);
    }
    // With voicing off, hovering must leave nothing waiting. The earlier announcement is cancelled
    // first, or it would still be pending and hide the result. Voicing is then switched on again
    // for the tests that follow.
    sf::OverrideControlVoicing(false);
    w.Pending().Cancel();
    action->hover();
    QVERIFY(!w.Pending().IsPending());  // Orca reads menus itself
    sf::OverrideControlVoicing(true);
  }

  // The override is lifted with nullopt so that the setting in Haset.ini decides. Without the file
  // the answer is on, with the setting written as off it is off. Each change to the file is
  // followed by a reload before the value is looked at. The file is removed and the override
  // restored, because later tests count on voicing being on.
  void controlVoicingFollowsTheSetting() {
    sf::OverrideControlVoicing(std::nullopt);
    const fs::path haset = sf::ProgramFolder() / "Haset.ini";
    sf::ReloadControlVoicing();
    QVERIFY(sf::ControlVoicing());  // default する
    sf::WriteIniString(haset, "音声設定", "標準部品読み上げ", "しない");
    sf::ReloadControlVoicing();
    QVERIFY(!sf::ControlVoicing());
    fs::remove(haset);
    sf::ReloadControlVoicing();
    sf::OverrideControlVoicing(true);
  }

  // Tabs from the grid through edit, password and memo to the button, following the tab order set
  // in the window. Each text is read while it is still pending. The edit gives its label and
  // content, the password its label only although it holds text, and the button its caption with
  // the access key as a plain letter in brackets.
  void focusEntryIsAnnounced() {
    TestWindow w;
    ShowAndFocus(&w);
    w.grid->setFocus();
    w.tekiyou->setText(QStringLiteral("昼食"));
    w.password->setText(QStringLiteral("himitsu"));
    QTest::keyClick(w.grid, Qt::Key_Tab);
    QVERIFY(w.tekiyou->hasFocus());
    QCOMPARE(w.Pending().Text(), std::string("摘要の　文字入力 昼食"));
    QTest::keyClick(w.tekiyou, Qt::Key_Tab);
    QCOMPARE(w.Pending().Text(), std::string("パスワードの　文字入力"));
    QTest::keyClick(w.password, Qt::Key_Tab);
    QTest::keyClick(w.memo, Qt::Key_Tab);
    QVERIFY(w.button->hasFocus());
    QCOMPARE(w.Pending().Text(), std::string("登録(S)の　確認"));
    QCOMPARE(w.button->accessibleName(), QStringLiteral("登録(S)"));
    QCOMPARE(w.tekiyou->accessibleName(), QStringLiteral("摘要"));
  }

  // Qt selects a line edit's whole text when Tab enters it; the field must not:
  // the first typed character would replace the text, the first Esc clear a
  // selection nobody made.
  void enteringAFieldSelectsNothingAndPutsTheCaretAtTheEnd() {
    TestWindow w;
    ShowAndFocus(&w);
    w.grid->setFocus();
    w.tekiyou->setText(QStringLiteral("昼食代"));
    // The caret starts at 0, so that finding it at 3, the length of the text, shows that entering
    // the field moved it. After the typed A the text has four characters, which is the position
    // expected on coming back with Shift+Tab.
    w.tekiyou->setCursorPosition(0);
    QTest::keyClick(w.grid, Qt::Key_Tab);
    QVERIFY(w.tekiyou->hasFocus());
    QVERIFY(!w.tekiyou->hasSelectedText());
    QCOMPARE(w.tekiyou->cursorPosition(), 3);
    QTest::keyClicks(w.tekiyou, "A");
    QCOMPARE(w.tekiyou->text(), QStringLiteral("昼食代A"));
    QTest::keyClick(w.tekiyou, Qt::Key_Tab);  // Shift+Tab back from the next field
    QTest::keyClick(w.password, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(w.tekiyou->hasFocus());
    QVERIFY(!w.tekiyou->hasSelectedText());
    QCOMPARE(w.tekiyou->cursorPosition(), 4);
    // Coming back from another window is no entry: a selection made stays.
    w.tekiyou->setSelection(0, 2);
    // The focus moves with the reason Qt gives when a window is activated, which stands for
    // switching windows without opening another one.
    w.password->setFocus(Qt::ActiveWindowFocusReason);
    w.tekiyou->setFocus(Qt::ActiveWindowFocusReason);
    QCOMPARE(w.tekiyou->selectedText(), QStringLiteral("昼食"));
  }

  // --- message boxes --------------------------------------------------------------------

  void queuedAnswerIsReturnedAndWritten() {
    // A queued answer is used instead of opening a box, so no parent and no timer are needed. The
    // call uses up the answer, and the count returns to 0. The transcript keeps one line for each
    // box: the line break in the text, CR and LF, is written as a backslash and an n.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QCOMPARE(sf::ShowMessage(nullptr, "確認", "一行目\r\n二行目", sf::MsgButtons::YesNo), sf::MsgAnswer::No);
    QCOMPARE(sf::QueuedMessageAnswers(), size_t(0));
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"msg\t確認\t一行目\\n二行目\tno"}));
  }

  // Sound cues with 効果音=する: an OK-only box is a refusal, its cue before its
  // words (also when Orca reads the box); a question or a notice has none.
  void boxSoundCues_data() {
    // The kind chooses which function opens the box. Only the box with a single OK button counts
    // as a refusal. Its second row turns voicing off, where the cue must remain although the words
    // are left out.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("voicing");
    QTest::addColumn<bool>("cue");
    QTest::newRow("refusal") << "ok" << true << true;
    QTest::newRow("refusal, Orca reads it") << "ok" << false << true;
    QTest::newRow("question") << "yesno" << true << false;
    QTest::newRow("notice") << "notice" << true << false;
  }
  // The sound setting is written to Haset.ini and InitSpeech is called to take it up; both are
  // undone after the box, before the checks can end the test. The words of the window's opening
  // are let out and dropped first, or they would mix with those of the box.
  void boxSoundCues() {
    QFETCH(QString, kind);
    QFETCH(bool, voicing);
    QFETCH(bool, cue);
    const fs::path haset = sf::ProgramFolder() / "Haset.ini";
    sf::WriteIniString(haset, "音声設定", "効果音", "する");
    sf::InitSpeech();
    sf::OverrideControlVoicing(voicing);
    TestWindow w;
    ShowAndFocus(&w);
    SettleSpeech();  // the window's own opening words
    TakeTranscript();
    // The calls below do not return until the box is answered. The answer is therefore queued
    // beforehand and runs in the event loop of the box. It flushes the announcement first, since
    // answering at once would close the box before its words were spoken.
    QTimer::singleShot(0, [&] {
      sf::PendingAnnouncement::FlushAll();
      sf::ModalPrompt* p = sf::OpenPrompt();
      QVERIFY(p);
      std::string reason;
      QVERIFY(p->answer(kind == "yesno" ? "yes" : "ok", &reason));
    });
    if (kind == "ok") sf::ShowMessage(&w, "確認", "範囲外です");
    else if (kind == "yesno") sf::ShowMessage(&w, "確認", "範囲外です", sf::MsgButtons::YesNo);
    else sf::ShowNotice(&w, "確認", "範囲外です");
    std::vector<std::string> heard;
    for (const std::string& line : TakeTranscript())
      if (line.rfind("sound\t", 0) == 0 || line.rfind("speak\t", 0) == 0) heard.push_back(line);
    sf::OverrideControlVoicing(true);
    fs::remove(haset);
    sf::InitSpeech();
    std::vector<std::string> want;
    if (cue) want.push_back("sound\trefusal");
    // The expected speech is copied from the last line heard, because the full wording differs
    // with the kind of box. The check at the end then tests how it begins. When nothing was heard,
    // a made-up line takes its place, so the comparison fails and back() is not called on an empty
    // list.
    if (voicing) want.push_back(heard.empty() ? std::string("speak\t…") : heard.back());
    QVERIFY2(heard == want, Joined(heard).c_str());
    if (voicing) QVERIFY2(heard.back().rfind("speak\t確認 範囲外です ", 0) == 0, heard.back().c_str());
  }

  // An edge word gives its cue only at the very start of the text. The third row has one after
  // another word and gets no cue. The cue found in the text comes before those passed in, and one
  // that is both found and passed in is heard once.
  void cuesGoWithTheirText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QList<int>>("heard");
    const int edge = int(sf::SoundCue::Edge), negative = int(sf::SoundCue::Negative);
    QTest::newRow("plain words") << QStringLiteral(" 　1 　品目 食費") << QList<int>{} << QList<int>{};
    QTest::newRow("an edge word first") << QStringLiteral("ｼﾀﾊｼ  本日集計") << QList<int>{} << QList<int>{edge};
    QTest::newRow("an edge word further on") << QStringLiteral("摘要 ﾐｷﾞﾊｼ") << QList<int>{} << QList<int>{};
    QTest::newRow("edge, then what was given") << QStringLiteral("ﾋﾀﾞﾘﾊｼ 3") << QList<int>{negative}
                                               << QList<int>{edge, negative};
    QTest::newRow("an edge given is heard once") << QStringLiteral("ｳｴﾊｼ ") << QList<int>{edge} << QList<int>{edge};
  }
  // The cues travel through the table as ints and are cast back here, which keeps the table free
  // of a metatype for the enum.
  void cuesGoWithTheirText() {
    QFETCH(QString, text);
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, heard);
    std::vector<sf::SoundCue> cues;
    for (int c : given) cues.push_back(static_cast<sf::SoundCue>(c));
    QList<int> got;
    for (sf::SoundCue c : sf::CuesFor(text.toStdString(), cues)) got.push_back(int(c));
    QCOMPARE(got, heard);
  }

  // ShowMessage blocks, so everything about the open box is gathered in a lambda that runs inside
  // its event loop and is compared after the box has closed. Cancel is tried first: a refused
  // answer must leave the prompt open, so that yes still works on the same pointer. Once it is
  // answered, no prompt is registered any more.
  void openBoxIsVoicedAndAnsweredAsAPrompt() {
    TestWindow w;
    ShowAndFocus(&w);
    std::string caption, reason;
    bool refused = false;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QStringList parts;  // what a screen reader finds inside: the text and the buttons
    QTimer::singleShot(0, [&] {
      if (QAccessibleInterface* box = QAccessible::queryAccessibleInterface(QApplication::activeModalWidget())) {
        role = box->role();
        name = box->text(QAccessible::Name);
        for (int i = 0; i < box->childCount(); ++i) parts << box->child(i)->text(QAccessible::Name);
      }
      sf::ModalPrompt* p = sf::OpenPrompt();
      QVERIFY(p);
      caption = p->caption;
      refused = !p->answer("cancel", &reason);  // a Yes/No box has no cancel
      // Flushed before the final answer, so that the caption, the text, the buttons and the
      // focused button are in the transcript before the line that records the result.
      sf::PendingAnnouncement::FlushAll();
      QVERIFY(p->answer("yes", &reason));
    });
    QCOMPARE(sf::ShowMessage(&w, "確認", "登録しますか", sf::MsgButtons::YesNo), sf::MsgAnswer::Yes);
    QCOMPARE(caption, std::string("確認"));
    QCOMPARE(role, QAccessible::AlertMessage);  // Orca reads an alert's caption and text when it appears
    QCOMPARE(name, QStringLiteral("確認"));
    QCOMPARE(parts, (QStringList{QStringLiteral("登録しますか"), QStringLiteral("はい"), QStringLiteral("いいえ")}));
    QVERIFY(refused);
    QVERIFY(sf::OpenPrompt() == nullptr);
    const auto lines = TakeTranscript();
    QVERIFY2(Contains(lines, "speak\t確認 登録しますか はい いいえ はいの　確認"), Joined(lines).c_str());
    QCOMPARE(lines.back(), std::string("msg\t確認\t登録しますか\tyes"));
  }

  // The keys of a row are sent one after another, and the last one answers the box. Esc counts as
  // Cancel where there is one and as OK in a box with only OK, but does nothing in a Yes/No box,
  // so that row needs N to finish. In the wrapping row Left goes from the first button, OK, to the
  // last, and Space presses it.
  void boxKeys_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("focusSpeech");
    QTest::newRow("Right then Enter picks No") << int(sf::MsgButtons::YesNo) << QList<int>{Qt::Key_Right, Qt::Key_Return}
                                               << int(sf::MsgAnswer::No) << "いいえの　確認";
    QTest::newRow("Esc in Yes/No does nothing; N answers") << int(sf::MsgButtons::YesNo)
                                                           << QList<int>{Qt::Key_Escape, Qt::Key_N}
                                                           << int(sf::MsgAnswer::No) << "";
    QTest::newRow("Esc in an OK box is OK") << int(sf::MsgButtons::Ok) << QList<int>{Qt::Key_Escape}
                                            << int(sf::MsgAnswer::Ok) << "";
    QTest::newRow("Esc is Cancel when there is one") << int(sf::MsgButtons::YesNoCancel)
                                                     << QList<int>{Qt::Key_Escape} << int(sf::MsgAnswer::Cancel) << "";
    QTest::newRow("Left wraps to the last button") << int(sf::MsgButtons::OkCancel) << QList<int>{Qt::Key_Left, Qt::Key_Space}
                                                   << int(sf::MsgAnswer::Cancel) << "キャンセルの　確認";
  }

  // The keys are sent from inside the loop of the box. The active box is looked up again for each
  // key, because an answering key may have closed it, and the key goes to the focused button when
  // there is one. Flushing after each key keeps the words for one focus change from being replaced
  // by those for the next.
  void boxKeys() {
    QFETCH(int, buttons);
    QFETCH(QList<int>, keys);
    QFETCH(int, answer);
    QFETCH(QString, focusSpeech);
    TestWindow w;
    ShowAndFocus(&w);
    QTimer::singleShot(0, [&] {
      sf::PendingAnnouncement::FlushAll();
      for (int key : keys) {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, static_cast<Qt::Key>(key));
        sf::PendingAnnouncement::FlushAll();
      }
    });
    QCOMPARE(int(sf::ShowMessage(&w, "確認", "本文", static_cast<sf::MsgButtons>(buttons))), answer);
    const auto lines = TakeTranscript();
    if (!focusSpeech.isEmpty())
      QVERIFY2(Contains(lines, "speak\t" + focusSpeech.toStdString()), Joined(lines).c_str());
  }

  // --- edits ------------------------------------------------------------------------------

  void byteLimitCutsInsertionsOnCharacterBoundaries_data() {
    // The limit counts Shift-JIS bytes, not characters: two for kana and kanji, one for ASCII and
    // half-width katakana. With a limit of 5 and four letters present one byte is left, too little
    // for a kana, so nothing goes in. In the middle row 6 minus 4 leaves two bytes, enough for the
    // first of the two kana. A limit of 0 means none.
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kanji: two bytes each") << 8 << "" << 0 << "あいうえお" << "あいうえ";
    QTest::newRow("ascii: one byte each") << 5 << "ab" << 2 << "cdefg" << "abcde";
    QTest::newRow("half-width katakana: one byte") << 4 << "" << 0 << "ｱｲｳｴｵ" << "ｱｲｳｴ";
    QTest::newRow("no half of a double-byte character") << 5 << "abcd" << 4 << "あ" << "abcd";
    QTest::newRow("inserted in the middle") << 6 << "aabb" << 2 << "ああ" << "aaあbb";
    QTest::newRow("within the limit nothing changes") << 8 << "" << 0 << "ab①♪" << "ab①♪";
    QTest::newRow("no limit") << 0 << "" << 0 << "あいうえおかきくけこ" << "あいうえおかきくけこ";
  }

  // The text arrives as an input method commit, as kanji do, and is sent straight to an edit that
  // is never shown. The caret must end behind what really went in: in the middle row 2 + (5 - 4) =
  // 3, not 4 as the committed text would suggest.
  void byteLimitCutsInsertionsOnCharacterBoundaries() {
    QFETCH(int, maxBytes);
    QFETCH(QString, initial);
    QFETCH(int, caret);
    QFETCH(QString, committed);
    QFETCH(QString, expected);
    sf::SfEdit edit;
    edit.SetMaxBytes(maxBytes);
    edit.setText(initial);
    edit.setCursorPosition(caret);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(&edit, &commit);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.cursorPosition(), caret + int(expected.size() - initial.size()));
  }

  // Keys typed one by one pass the same limit: with 3 bytes the fourth letter is dropped. setText
  // does not go through it, so a stored text that is longer than the limit is shown whole and not
  // silently shortened.
  void typedKeysAreHeldToTheLimitToo() {
    sf::SfEdit edit;
    edit.SetMaxBytes(3);
    QTest::keyClicks(&edit, QStringLiteral("abcdef"));
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    edit.setText(QStringLiteral("プログラムが入れた長い文字列"));  // the program's own text is not cut
    QCOMPARE(edit.text(), QStringLiteral("プログラムが入れた長い文字列"));
  }

  // A line break is a single character in the memo but counts as two bytes, like CR and LF. The
  // two lines of four letters therefore fill the limit of 10 exactly, and both letters typed
  // afterwards are refused.
  void memoCountsLineBreaksAsTwoBytes() {
    sf::SfMemo memo;
    memo.SetMaxBytes(10);
    QInputMethodEvent first;
    first.setCommitString(QStringLiteral("abcd\nefgh"));  // 4 + 2 + 4
    QApplication::sendEvent(&memo, &first);
    QCOMPARE(memo.toPlainText(), QStringLiteral("abcd\nefgh"));
    QTest::keyClicks(&memo, QStringLiteral("xy"));
    QCOMPARE(memo.toPlainText(), QStringLiteral("abcd\nefgh"));
  }

  // The message names the character with its code point. The second row is a character that takes
  // two QString units, so naming it right means joining the pair into one number instead of
  // reporting half of it.
  void charactersOutsideCp932AreRefusedWithTheirName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("accented latin") << "aé" << "「é」(U+00E9)";
    QTest::newRow("outside the basic plane") << "😀" << "「😀」(U+1F600)";
  }

  // The first row commits a plain letter together with the accented one, and the whole commit is
  // refused, including the part that would fit. The answer is queued before the event, or the box
  // would stay open and wait for a user. The box may come after sendEvent has returned, so the
  // queue is polled until the answer is used.
  void charactersOutsideCp932AreRefusedWithTheirName() {
    QFETCH(QString, typed);
    QFETCH(QString, named);
    TestWindow w;
    ShowAndFocus(&w);
    w.tekiyou->setText(QStringLiteral("昼"));
    w.tekiyou->setCursorPosition(1);
    QSignalSpy refused(w.tekiyou, &sf::SfEdit::InputRefused);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QInputMethodEvent commit;
    commit.setCommitString(typed);
    QApplication::sendEvent(w.tekiyou, &commit);
    QCOMPARE(w.tekiyou->text(), QStringLiteral("昼"));  // nothing of it kept, nothing replaced
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused[0][0].toString().contains(named));
    QTRY_COMPARE(sf::QueuedMessageAnswers(), size_t(0));  // the box came and was answered
    const auto lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t" + named.toStdString() + " はShift-JISで表せない文字のため入力できません\tok"),
             Joined(lines).c_str());
  }

  // These cases are hard to solve by comparing the text before and after. In the first, old and
  // new text share the first character, so a comparison would find only the second one. In the
  // second, the selected part is replaced by the same characters and the text does not change at
  // all. The committed text must be read in full each time.
  void committedTextIsSaidWholeEvenOverASelection_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("committed");
    QTest::newRow("over the whole text sharing its first character") << "住まい" << 0 << 3 << "住居";
    QTest::newRow("over the end sharing nothing") << "住まい" << 1 << 2 << "まい";
    QTest::newRow("no selection, at the end") << "住" << -1 << 0 << "居";
  }

  // A start of -1 means no selection; the caret is then put at the end without marking anything.
  // The transcript is emptied after the text is set, so the reader line can only come from the
  // commit.
  void committedTextIsSaidWholeEvenOverASelection() {
    QFETCH(QString, initial);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, committed);
    TestWindow w;
    ShowAndFocus(&w);
    w.tekiyou->setText(initial);
    if (selectFrom >= 0) w.tekiyou->setSelection(selectFrom, selectLength);
    else w.tekiyou->end(false);
    TakeTranscript();
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(w.tekiyou, &commit);
    const auto lines = TakeTranscript();
    QVERIFY2(Contains(lines, "reader\t" + committed.toStdString()), Joined(lines).c_str());
  }

  // The typed text stays available to the program through text(), while the caret state gives one
  // asterisk per character: six here, and one for the single character selected with Shift+Left.
  // The entry text and the accessible value must not contain it either.
  void passwordNeverReachesSpeechOrAccessibility() {
    TestWindow w;
    ShowAndFocus(&w);
    w.password->setFocus();
    QTest::keyClicks(w.password, QStringLiteral("secret"));
    QCOMPARE(w.password->text(), QStringLiteral("secret"));
    QCOMPARE(w.password->CaretState().text, std::string("******"));
    QCOMPARE(w.password->EntryText(), std::string("パスワードの　文字入力"));
    QTest::keyClick(w.password, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(w.password->CaretState().selectedText, std::string("*"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.password);
    QVERIFY(!a->text(QAccessible::Value).contains(QLatin1String("secret")));
    for (const std::string& line : TakeTranscript()) {
      // Lines that carry window captions are passed over. In the others only the part after the
      // tab is searched, since the words before it contain some of the same letters. Any single
      // letter of the password is a failure, because an echo of the keys would give them one at a
      // time.
      if (line.rfind("caption", 0) == 0 || line.rfind("open", 0) == 0) continue;
      const std::string payload = line.substr(line.find('\t') + 1);
      QVERIFY2(payload.find_first_of("secrt") == std::string::npos, line.c_str());
    }
  }

  // The press stops running speech and the release reads the new position, so a whole click gives
  // both. Left at position 0 does not move the caret: the line-start word comes first, then the
  // character at the caret.
  void caretSpeechRunsOnKeyUp() {
    TestWindow w;
    ShowAndFocus(&w);
    w.tekiyou->setText(QStringLiteral("あい"));
    w.tekiyou->setFocus();
    w.tekiyou->setCursorPosition(0);
    TakeTranscript();
    QTest::keyClick(w.tekiyou, Qt::Key_Left);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"stop\t", "reader\t行頭 ", "char\tあ"}));
    // The selection before the key is kept for the caret rules.
    w.tekiyou->setSelection(0, 1);
    // Press and release are sent apart to look at the state between them. The press already
    // extends the selection to both characters, yet PreviousSelection must still hold the single
    // one from before, because the rules that run on release compare the two.
    QTest::keyPress(w.tekiyou, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(w.tekiyou->PreviousSelection(), std::string("あ"));
    QTest::keyRelease(w.tekiyou, Qt::Key_Right, Qt::ShiftModifier);

    // A memo reads by lines: Up to the start of a line reads that line.
    w.memo->setPlainText(QStringLiteral("ab\ncd"));
    w.memo->setFocus();
    QTextCursor c = w.memo->textCursor();
    // Position 3 is the start of the second line: two letters and the line break come before it.
    // Up lands on position 0, so the line-start word is followed by the whole first line.
    c.setPosition(3);
    w.memo->setTextCursor(c);
    TakeTranscript();
    QTest::keyClick(w.memo, Qt::Key_Up);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"stop\t", "reader\t行頭 ab"}));
  }

  // The edit receives first a preedit text, which turns the flag on, and then the commit, which
  // turns it off and puts the final text into the field. Only the committed text stays. The reader
  // must be available and active for this, so that is checked first.
  void compositionSetsTheComposingFlag() {
    sf::SfEdit edit;
    QVERIFY(sf::ReaderAvailable() && sf::ReaderActive());
    QInputMethodEvent preedit(QStringLiteral("きょう"), {});
    QApplication::sendEvent(&edit, &preedit);
    QVERIFY(sf::Composing());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("今日"));
    QApplication::sendEvent(&edit, &commit);
    QVERIFY(!sf::Composing());
    QCOMPARE(edit.text(), QStringLiteral("今日"));
  }

  // The limit is 8 bytes and two letters are already there, so of the four committed characters, 8
  // bytes, only three fit. The speech must be those three and not what the input method sent. The
  // preedit text itself is not spoken.
  void inputMethodCommitIsSpokenOnceAsItLanded() {
    TestWindow w;
    ShowAndFocus(&w);
    w.tekiyou->setFocus();
    w.tekiyou->SetMaxBytes(8);
    w.tekiyou->setText(QStringLiteral("ab"));
    w.tekiyou->setCursorPosition(2);
    TakeTranscript();
    QInputMethodEvent preedit(QStringLiteral("おとしだま"), {});
    QApplication::sendEvent(w.tekiyou, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("お年玉袋"));
    QApplication::sendEvent(w.tekiyou, &commit);
    // What landed within the limit, once; the release of the Enter that the
    // input method took (its press never reached the field) adds nothing.
    QTest::keyRelease(w.tekiyou, Qt::Key_Return);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"stop\t", "reader\tお年玉"}));
    // The next typed key is echoed again; a modifier released alone is not.
    QTest::keyClick(w.tekiyou, Qt::Key_Backspace);
    QTest::keyPress(w.tekiyou, Qt::Key_Shift);
    QTest::keyRelease(w.tekiyou, Qt::Key_Shift);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"stop\t", "reader\t年", "stop\t"}));

    // The memo follows the same rule: one reading of the committed text, and none for the Return
    // released after it.
    w.memo->setFocus();
    w.memo->setPlainText(QString());
    TakeTranscript();
    QInputMethodEvent memoCommit;
    memoCommit.setCommitString(QStringLiteral("牛乳"));
    QApplication::sendEvent(w.memo, &memoCommit);
    QTest::keyRelease(w.memo, Qt::Key_Return);
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"stop\t", "reader\t牛乳"}));
  }

  // --- window place and display ---------------------------------------------------------------

  void windowPlaceRoundTripsThroughFormIni() {
    {
      // The place is written when the window closes, so close() is called inside the block and the
      // second window is created only after the first is gone. Nothing was edited, so closing does
      // not ask. Both windows have the form name TestF, which is the section the place is kept
      // under.
      TestWindow w;
      ShowAndFocus(&w);
      w.setGeometry(100, 120, 500, 380);
      w.close();
    }
    const std::string ini = ReadBytes(sf::ProgramFolder() / "form.ini");
    QVERIFY2(ini.find("[TestF]") != std::string::npos, ini.c_str());
    TestWindow again;
    ShowAndFocus(&again);
    QCOMPARE(again.geometry(), QRect(100, 120, 500, 380));
  }

  // All rows use a screen of 800 by 600. A window 300 wide at x 700 would end at 1000, so it moves
  // to 500 and keeps its size. One that touches no screen is centred: (800 - 300) / 2 = 250 and
  // (600 - 200) / 2 = 200. One that is too large is cut to the screen and starts at its corner.
  void placesAreKeptOnScreen_data() {
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QRect>("kept");
    const QRect screen(0, 0, 800, 600);
    QTest::newRow("inside stays") << QRect(10, 10, 300, 200) << QRect(10, 10, 300, 200);
    QTest::newRow("hanging over the right edge moves in") << QRect(700, 10, 300, 200) << QRect(500, 10, 300, 200);
    QTest::newRow("off every screen comes back centred") << QRect(3000, 3000, 300, 200) << QRect(250, 200, 300, 200);
    QTest::newRow("larger than the screen shrinks") << QRect(-50, -50, 1000, 900) << QRect(0, 0, 800, 600);
  }

  // KeepInside only calculates with rectangles, so the screen is passed in and the result does not
  // depend on the platform the test runs on.
  void placesAreKeptOnScreen() {
    QFETCH(QRect, place);
    QFETCH(QRect, kept);
    QCOMPARE(sf::KeepInside(place, QRect(0, 0, 800, 600)), kept);
  }

  // Zoom is applied to the window and checked at the grid, to show that it is passed on. The title
  // row gets the same height as the data rows. A height set for one row afterwards wins over the
  // zoom for that row.
  void zoomAndColoursReachTheGrid() {
    TestWindow w;
    ShowAndFocus(&w);
    w.ApplyZoom(3);
    QCOMPARE(w.grid->font().pointSize(), 18);
    QCOMPARE(w.grid->RowHeightOf(2), sf::ZoomRowHeight(3, w.grid->logicalDpiY()));
    QCOMPARE(w.grid->RowHeightOf(0), sf::ZoomRowHeight(3, w.grid->logicalDpiY()));
    w.grid->SetRowHeight(2, 50);  // one row of its own height
    QCOMPARE(w.grid->RowHeightOf(2), 50);
    w.ApplyColourScheme(4);  // 黒黄反転: yellow on black
    QCOMPARE(w.grid->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(w.grid->palette().color(QPalette::Base), QColor(0, 0, 0));
    QCOMPARE(w.grid->palette().color(QPalette::HighlightedText), QColor(0, 0, 0));
  }

  // --- the grid ---------------------------------------------------------------------------------

  void gridAlwaysKeepsACurrentCell() {
    // Goes through the changes that could leave a table without a current cell: no rows, fewer
    // rows than the cursor's, clearing, and fewer columns. Asking for 0 rows gives 2, the title
    // row and one data row. The last call clamps: column -4 becomes 0 and row 99 becomes 2, the
    // last of the three rows, which also shows that ClearAll keeps the row count.
    sf::SfGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(0);
    QCOMPARE(grid.RowCount(), 2);  // a data row is always there
    QVERIFY(grid.currentIndex().isValid());
    grid.SetRowCount(6);
    grid.SetCurrentCell(2, 5);
    grid.SetRowCount(3);
    QVERIFY(grid.currentIndex().isValid());
    QVERIFY(grid.Row() <= 2);
    grid.ClearAll();
    QVERIFY(grid.currentIndex().isValid());
    grid.SetColCount(1);
    QCOMPARE(grid.Col(), 0);
    grid.SetCurrentCell(-4, 99);  // clamped
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Col(), 0);
  }

  // Two ways of counting meet here. The grid's own methods count the title row and the hidden
  // column, while the model and the view have neither: row 4 of the grid is row 3 in columnSpan,
  // and the model has 3 columns. The hidden column can still be read and has width 0.
  void gridHiddenColumnsAndMergedCells() {
    TestWindow w;
    QCOMPARE(w.grid->ColCount(), 4);
    QCOMPARE(w.grid->VisibleColCount(), 3);
    QCOMPARE(w.grid->model()->columnCount(), 3);
    QCOMPARE(w.grid->Cell(3, 1), QStringLiteral("2001"));
    QCOMPARE(w.grid->Cell(3, 0), QStringLiteral("id"));
    QCOMPARE(w.grid->ColWidth(3), 0);
    w.grid->SetCurrentCell(3, 1);
    QCOMPARE(w.grid->Col(), 2);  // the cursor never reaches a hidden column
    QCOMPARE(w.grid->BaseCell(1, 4), (std::pair<int, int>(0, 4)));
    QCOMPARE(w.grid->columnSpan(3, 0), 2);
    QCOMPARE(w.grid->CellAlignment(2, 1), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(w.grid->CellAlignment(1, 0), Qt::Alignment(Qt::AlignHCenter));
    // After splitting, the covered position is its own base cell again. Reading a cell far outside
    // the grid gives an empty text.
    w.grid->SplitAllCells();
    QCOMPARE(w.grid->BaseCell(1, 4), (std::pair<int, int>(1, 4)));
    QCOMPARE(w.grid->Cell(9, 9), QString());
  }

  // Virtual cells: texts come from the source when read, none are stored, and a
  // big grid shrinking to a small one keeps its cursor.
  void gridVirtualCellsComeFromTheirSource() {
    // The source counts how often it is asked. With 30000 data rows the count must stay below 1000
    // after the titles are set and a refresh is signalled, so a loop over all rows anywhere in
    // these calls would fail the test.
    sf::SfGrid grid;
    grid.SetColCount(3);
    int calls = 0;
    grid.SetCellSource([&calls](int col, int row) {
      ++calls;
      return QStringLiteral("%1:%2").arg(col).arg(row);
    });
    QVERIFY(grid.IsVirtual());
    grid.SetRowCount(30001);
    grid.SetTitles({"a", "b", "c"});
    grid.CellsChanged();
    QVERIFY(calls < 1000);  // nothing is read ahead
    QCOMPARE(grid.RowCount(), 30001);
    QCOMPARE(grid.Cell(2, 30000), QStringLiteral("2:30000"));
    // The model has no title row, so its row 29999 is row 30000 of the grid, and the source must
    // be asked with the grid's number.
    QCOMPARE(grid.model()->data(grid.model()->index(29999, 2)).toString(), QStringLiteral("2:30000"));
    QCOMPARE(grid.Cell(1, 0), QStringLiteral("b"));  // titles stay stored
    grid.SetCell(1, 5, "x");                         // the source owns the data rows
    QCOMPARE(grid.Cell(1, 5), QStringLiteral("1:5"));
    QCOMPARE(grid.Cell(3, 5), QString());
    // The cursor is placed far beyond the rows that will be left, and a merge is set on a row that
    // stays. Shrinking to 3 rows must bring the cursor to the last row, 2, and keep the merged
    // cell readable.
    grid.SetCurrentCell(1, 20000);
    grid.MergeCells(0, 2, 2, 1);
    grid.SetRowCount(3);
    QCOMPARE(grid.model()->rowCount(), 2);
    QVERIFY(grid.currentIndex().isValid());
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Cell(0, 2), QStringLiteral("0:2"));
    grid.SetRowCount(40);
    QCOMPARE(grid.Cell(2, 39), QStringLiteral("2:39"));
    // Back to stored cells: empty, and written again.
    grid.SetCellSource({});
    QVERIFY(!grid.IsVirtual());
    QCOMPARE(grid.Cell(2, 39), QString());
    grid.SetCell(2, 39, "z");
    QCOMPARE(grid.Cell(2, 39), QStringLiteral("z"));
  }

  // Each step uses a new window, so the widths can come only from the file. At zoom 2 the item
  // column is resized as a user would do it. The first width saved for a column fills all eight
  // zoom levels, which is why the stored line has 150 eight times. The key in the file is the name
  // given to SetWidthStore for that column.
  void columnWidthsAreStoredPerZoomLevel() {
    {
      TestWindow w;
      ShowAndFocus(&w);
      w.grid->ApplyZoom(2);
      QSignalSpy ended(w.grid, &sf::SfGrid::EndColumnSize);
      w.grid->SetColWidth(0, 40);  // the program's own width is no resize
      w.grid->horizontalHeader()->resizeSection(1, 150);  // as the user would
      // The signal comes from the event loop after the resizing has ended, so it is waited for.
      // Exactly one, for column 1, also proves that setting the width of column 0 from the program
      // sent none.
      QTRY_COMPARE(ended.count(), 1);
      QCOMPARE(ended[0][0].toInt(), 1);
    }
    const std::string stored = ReadBytes(sf::ProgramFolder() / "GridSize.dat");
    QVERIFY2(stored.find("testgrid") != std::string::npos, stored.c_str());
    QVERIFY2(stored.find("hinmoku=150,150,150,150,150,150,150,150") != std::string::npos, stored.c_str());
    {
      TestWindow w;
      ShowAndFocus(&w);
      w.grid->ApplyZoom(2);
      QVERIFY(w.grid->RestoreColumnWidths());
      QCOMPARE(w.grid->ColWidth(1), 150);
      QCOMPARE(w.grid->ColWidth(0), 40);
      // At zoom 3 a second resize replaces only the third of the eight numbers. The new width is
      // looked for together with its two neighbours, so a value written to a wrong level would not
      // match.
      w.grid->ApplyZoom(3);
      w.grid->horizontalHeader()->resizeSection(1, 90);
      QTRY_VERIFY(ReadBytes(sf::ProgramFolder() / "GridSize.dat").find("hinmoku=150,150,90,") != std::string::npos);
    }
    TestWindow w;
    w.grid->ApplyZoom(2);
    QVERIFY(w.grid->RestoreColumnWidths());
    QCOMPARE(w.grid->ColWidth(1), 150);  // level 2 kept its own width
  }

  // --- accessibility of the grid --------------------------------------------------------------------

  void gridAnswersEveryAccessibilityQuery() {
    // The interface counts data rows and visible columns only: 4 and 3. Its children add a header
    // row and a header column, so there are (4 + 1) * (3 + 1) = 20 of them.
    TestWindow w;
    ShowAndFocus(&w);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.grid);
    QVERIFY(table && table->tableInterface());
    QAccessibleTableInterface* t = table->tableInterface();
    QCOMPARE(t->rowCount(), 4);
    QCOMPARE(t->columnCount(), 3);  // the hidden id column is not shown
    QCOMPARE(table->childCount(), 5 * 4);
    // Positions outside the table are moved to the nearest cell instead of giving null: (-1, -1)
    // answers with the first cell and (99, 99) with the last. Position (3, 1) lies in the merged
    // area and answers with its text.
    const struct {
      int row, col;
      const char* text;
    } cases[] = {{-1, -1, "1"}, {0, 1, "食費"}, {1, 2, ""}, {2, 2, "250,000"}, {3, 1, "合計"}, {99, 99, "251,200"}};
    for (const auto& c : cases) {
      QAccessibleInterface* cell = t->cellAt(c.row, c.col);
      QVERIFY(cell);
      QVERIFY(cell->tableCellInterface());
      QCOMPARE(cell->text(QAccessible::Name), QString::fromUtf8(c.text));
    }
    QAccessibleInterface* cell = t->cellAt(1, 2);
    // Children are numbered row by row with the headers included. Row 1, column 2 therefore has
    // the index 2 * 4 + 3 = 11, and asking for child 11 must return the same object. Numbers below
    // 0 or past the end give null.
    QCOMPARE(table->indexOfChild(cell), (1 + 1) * (3 + 1) + 2 + 1);
    QCOMPARE(table->child(table->indexOfChild(cell)), cell);
    QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("金額"));
    QCOMPARE(t->cellAt(3, 0)->tableCellInterface()->columnExtent(), 2);
    QVERIFY(table->child(-1) == nullptr);
    QVERIFY(table->child(1000) == nullptr);
    // Here the row is counted with the title row, so grid row 3 is row 2 for the interface, the
    // one with the largest single amount.
    w.grid->SetCurrentCell(2, 3);
    QCOMPARE(table->focusChild()->text(QAccessible::Name), QStringLiteral("250,000"));

    // An interface that outlives its grid answers as invalid, without touching it.
    sf::DetachGridAccessibility(w.grid);
    QVERIFY(!cell->isValid());
    QCOMPARE(cell->text(QAccessible::Name), QString());
    // The table itself goes on answering after the detach: a cell asked for now is a new one,
    // while the old one stays invalid.
    QVERIFY(t->cellAt(0, 0));
  }

  // Only the ids are kept across the delete, since the interface pointers end with the window.
  // Looking up an id after that must give null for the table and also for the cell, which is
  // created by the table and not by Qt.
  void gridDestroyedUnderAnOpenQueryIsSafe() {
    auto* w = new TestWindow;
    ShowAndFocus(w);
    QAccessibleInterface* t = QAccessible::queryAccessibleInterface(w->grid);
    const QAccessible::Id cellId = QAccessible::uniqueId(t->tableInterface()->cellAt(0, 0));
    const QAccessible::Id tableId = QAccessible::uniqueId(t);
    delete w;  // the dialog and its grid go away
    QVERIFY(QAccessible::accessibleInterface(cellId) == nullptr);
    QVERIFY(QAccessible::accessibleInterface(tableId) == nullptr);
  }

  // What a screen reader reads of merged cells and headers: a merged area is one
  // cell with its spans, every position it covers answers with it and the child
  // slots of those positions are empty; a merged cell has the header of every
  // column it spans. Qt's bridge asks the cell at (0, c) for the header of
  // column c and the cell at (r, 0) for the header of row r, so a merged first
  // row must still give each column its own header.
  void gridShowsAMergedAreaAsOneCellWithItsHeaders() {
    TestWindow w;
    // The fixed column is what makes the first column name the rows. The row header checks further
    // down depend on it, and the end of the test takes it away again.
    w.grid->SetFixedCols(1);
    w.grid->MergeCells(0, 1, 3, 1);  // the first data row: one text over every column
    ShowAndFocus(&w);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.grid);
    QAccessibleTableInterface* t = table->tableInterface();
    const auto names = [](const QList<QAccessibleInterface*>& list) {
      QStringList out;
      for (QAccessibleInterface* i : list) out << i->text(QAccessible::Name);
      return out;
    };

    // Row 3 for the interface is the total row, with columns 0 and 1 merged. Comparing pointers
    // matters here: both positions must return the same object, not two with equal text, or a
    // screen reader would see two cells.
    QAccessibleInterface* total = t->cellAt(3, 0);
    QAccessibleTableCellInterface* cell = total->tableCellInterface();
    QCOMPARE(total->text(QAccessible::Name), QStringLiteral("合計"));
    QCOMPARE(cell->rowIndex(), 3);
    QCOMPARE(cell->columnIndex(), 0);
    QCOMPARE(cell->columnExtent(), 2);
    QCOMPARE(cell->rowExtent(), 1);
    QCOMPARE(t->cellAt(3, 1), total);
    QCOMPARE(table->indexOfChild(t->cellAt(3, 1)), table->indexOfChild(total));
    QVERIFY(table->child(table->indexOfChild(total) + 1) == nullptr);  // the covered position
    QCOMPARE(t->cellAt(3, 0), total);
    QCOMPARE(names(cell->columnHeaderCells()), (QStringList{QStringLiteral("No"), QStringLiteral("品目")}));
    QCOMPARE(t->cellAt(3, 1), total);  // the column just asked about leads
    QCOMPARE(names(cell->columnHeaderCells()), (QStringList{QStringLiteral("品目"), QStringLiteral("No")}));
    QCOMPARE(names(cell->rowHeaderCells()), QStringList{QStringLiteral("合計")});

    // Every child is shown once: no covered cell among them.
    int cells = 0;
    // Goes through all child slots, passing over the empty ones and the headers. For each cell the
    // index and the position must lead back to the same object. A cell listed twice or a covered
    // one would fail there or change the count.
    for (int i = 0; i < table->childCount(); ++i) {
      QAccessibleInterface* child = table->child(i);
      if (!child || child->role() != QAccessible::Cell) continue;
      ++cells;
      QCOMPARE(table->indexOfChild(child), i);
      const auto* c = child->tableCellInterface();
      QCOMPARE(t->cellAt(c->rowIndex(), c->columnIndex()), child);
    }
    QCOMPARE(cells, 1 + 3 + 3 + 2);  // rows: merged, three cells, three cells, merged and one

    // The bridge's header questions, column by column and row by row.
    const QStringList titles{QStringLiteral("No"), QStringLiteral("品目"), QStringLiteral("金額")};
    // All three columns of the first row return one merged cell, so its header list must begin
    // with the column asked about last. The header is therefore read right after cellAt, before
    // another call can change the order.
    for (int c = 0; c < 3; ++c) {
      const auto headers = t->cellAt(0, c)->tableCellInterface()->columnHeaderCells();
      QVERIFY(!headers.isEmpty());
      QCOMPARE(headers.first()->text(QAccessible::Name), titles[c]);
      QCOMPARE(headers.first()->role(), QAccessible::ColumnHeader);
      QCOMPARE(t->columnDescription(c), titles[c]);
    }
    const QStringList rowTitles{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("合計")};
    for (int r = 0; r < 4; ++r) {
      const auto headers = t->cellAt(r, 0)->tableCellInterface()->rowHeaderCells();
      QVERIFY(!headers.isEmpty());
      QCOMPARE(headers.first()->text(QAccessible::Name), rowTitles[r]);
      QCOMPARE(headers.first()->role(), QAccessible::RowHeader);
      QCOMPARE(t->rowDescription(r), rowTitles[r]);
    }
    QCOMPARE(names(t->cellAt(2, 2)->tableCellInterface()->rowHeaderCells()), QStringList{QStringLiteral("3")});

    // A cell that a new merge covers is gone; split again, it is back with its own text.
    QAccessibleInterface* second = t->cellAt(2, 1);
    QCOMPARE(second->text(QAccessible::Name), QStringLiteral("給与"));
    // Grid row 3 is row 2 here. The merge covers column 1, so the object held for that cell turns
    // invalid and the position answers with the text of column 0.
    w.grid->MergeCells(0, 3, 2, 1);
    QVERIFY(!second->isValid());
    QCOMPARE(t->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("3"));
    // Splitting undoes the merges of all rows. The object of the total row stays valid with an
    // extent of 1, and the position beside it gets an object of its own.
    w.grid->SplitAllCells();
    QAccessibleInterface* split = t->cellAt(3, 1);
    QVERIFY(split != total);
    QCOMPARE(split->tableCellInterface()->columnIndex(), 1);
    QCOMPARE(split->tableCellInterface()->columnExtent(), 1);
    QCOMPARE(total->tableCellInterface()->columnExtent(), 1);

    // Down a column: an area two rows high is one cell with both rows' headers.
    w.grid->MergeCells(1, 1, 1, 2);
    QAccessibleInterface* tall = t->cellAt(1, 1);
    QCOMPARE(tall->text(QAccessible::Name), QStringLiteral("食費"));
    QCOMPARE(tall->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(tall->tableCellInterface()->rowExtent(), 2);
    QCOMPARE(tall->tableCellInterface()->columnExtent(), 1);
    QCOMPARE(t->cellAt(0, 1), tall);
    QCOMPARE(names(tall->tableCellInterface()->rowHeaderCells()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(names(tall->tableCellInterface()->columnHeaderCells()), QStringList{QStringLiteral("品目")});

    // Without a fixed column no column names the rows.
    w.grid->SetFixedCols(0);
    QVERIFY(t->cellAt(1, 1)->tableCellInterface()->rowHeaderCells().isEmpty());
    QCOMPARE(t->rowDescription(1), QString());
  }

  // Every window is named by its caption and every control by its caption or
  // label; a control without one of its own by the label beside it on the
  // screen, a grid by the window's caption as it is now. Never by an object name.
  void everyControlHasANameForScreenReaders() {
    // Sets up one control for each way of getting a name. The grid loses its own name and falls
    // back to the caption, the memo and the combo box have a label just before them in the layout,
    // and the list has none and takes the caption too. The order in which they are added to the
    // layout matters, since the label beside a control is what counts.
    TestWindow w;
    w.SetCaption("品目の一覧");
    w.grid->setAccessibleName(QString());
    auto* noteLabel = new QLabel(QStringLiteral("備考(&B)"), &w);
    auto* note = new sf::SfMemo(&w);  // no label of its own
    note->setObjectName(QStringLiteral("Note"));
    auto* kindLabel = new QLabel(QStringLiteral("種別"), &w);  // beside it, not its buddy
    auto* kind = new QComboBox(&w);
    kind->setObjectName(QStringLiteral("Kind"));
    kind->addItem(QStringLiteral("入金"));
    auto* list = new QListWidget(&w);
    list->setObjectName(QStringLiteral("List1"));
    w.layout()->addWidget(noteLabel);
    w.layout()->addWidget(note);
    w.layout()->addWidget(list);
    w.layout()->addWidget(kindLabel);
    w.layout()->addWidget(kind);
    ShowAndFocus(&w);
    const auto name = [](QWidget* widget) {
      return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(name(&w), QStringLiteral("品目の一覧"));
    QCOMPARE(name(w.grid), QStringLiteral("品目の一覧"));
    // The caption is changed while the window is open. The grid must give the new one, so its name
    // has to be worked out when asked for and not stored on opening.
    w.SetCaption("品目の一覧 2011年");
    QCOMPARE(name(w.grid), QStringLiteral("品目の一覧 2011年"));
    QCOMPARE(name(note), QStringLiteral("備考(B)"));
    QCOMPARE(kind->accessibleName(), QStringLiteral("種別"));  // what the window says on entering it
    // Orca reads a combo box's label from the label relation (its name is its value).
    const auto labels = QAccessible::queryAccessibleInterface(kind)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("種別"));
    QVERIFY(!noteLabel->buddy());  // a label with an access key is not bound to a control by the kit
    QCOMPARE(name(list), QStringLiteral("品目の一覧"));
    QCOMPARE(name(w.tekiyou), QStringLiteral("摘要"));
    QCOMPARE(name(w.button), QStringLiteral("登録(S)"));
    // A sweep over all visible controls that can take the focus, including the inner ones Qt
    // creates. It catches an empty name and an object name used in its place.
    for (QWidget* control : w.findChildren<QWidget*>()) {
      if (control->focusPolicy() == Qt::NoFocus || !control->isVisible()) continue;
      const QString n = name(control);
      QVERIFY2(!n.isEmpty() && n != control->objectName(), qPrintable(control->objectName()));
    }
  }

  // With 標準部品読み上げ=しない the program keeps to its own announcements: a
  // field's entry words stay; what a screen reader says of standard controls (a
  // button's or check box's entry words, a check box's new state, the caret,
  // committed text, a list's line on key-up) is left to it.
  void withoutControlVoicingOnlyTheProgramsOwnWordsAreSaid() {
    // The same keys run with voicing off and then on, and the expectations part only at the end.
    // The check box is added behind the button in the tab order, so that one more Tab reaches it.
    for (const bool voicing : {false, true}) {
      sf::OverrideControlVoicing(voicing);
      TestWindow w;
      auto* check = new QCheckBox(QStringLiteral("自動(&A)"), &w);
      w.layout()->addWidget(check);
      w.setTabOrder(w.button, check);
      ShowAndFocus(&w);
      w.tekiyou->setText(QStringLiteral("あい"));
      w.grid->setFocus();
      TakeSpoken();
      TakeTranscript();
      QTest::keyClick(w.grid, Qt::Key_Tab);
      QCOMPARE(TakeSpoken(), std::vector<std::string>{"摘要の　文字入力 あい"});
      QTest::keyClick(w.tekiyou, Qt::Key_Left);
      QInputMethodEvent commit;
      commit.setCommitString(QStringLiteral("う"));
      QApplication::sendEvent(w.tekiyou, &commit);
      QTest::keyRelease(w.tekiyou, Qt::Key_Return);
      // This call speaks the way a list does for its line on key-up, so that path is covered
      // without building a list.
      sf::SpeakReaderAfterStop("一覧の行");
      std::vector<std::string> caret;  // every line but the program's own speak lines
      for (const std::string& line : TakeTranscript())
        if (line.rfind("speak\t", 0) != 0 && line.rfind("reset\t", 0) != 0) caret.push_back(line);
      QTest::keyClick(w.tekiyou, Qt::Key_Tab);
      QTest::keyClick(w.password, Qt::Key_Tab);
      // Entering the password and the memo is spoken in both runs. Those words are dropped here,
      // so that the next reading holds only what the button says.
      TakeSpoken();
      QTest::keyClick(w.memo, Qt::Key_Tab);
      QVERIFY(w.button->hasFocus());
      const std::vector<std::string> button = TakeSpoken();
      QTest::keyClick(w.button, Qt::Key_Tab);
      QVERIFY(check->hasFocus());
      const std::vector<std::string> entered = TakeSpoken();
      QTest::keyClick(check, Qt::Key_Space);
      QVERIFY(check->isChecked());
      const std::vector<std::string> toggled = TakeSpoken();
      if (voicing) {
        QVERIFY(Contains(caret, "char\tい"));
        QVERIFY(Contains(caret, "reader\tう"));
        QVERIFY(Contains(caret, "reader\t一覧の行"));
        QCOMPARE(button, std::vector<std::string>{"登録(S)の　確認"});
        QCOMPARE(entered, std::vector<std::string>{"自動(A)の　切り替え ﾁｪｯｸ ﾅｼ "});
        QCOMPARE(toggled, std::vector<std::string>{"ﾁｪｯｸ "});
      } else {
        QVERIFY2(caret.empty(), sf::test::Joined(caret).c_str());
        QVERIFY(button.empty());
        QVERIFY(entered.empty());
        QVERIFY(toggled.empty());
      }
    }
    sf::OverrideControlVoicing(true);
  }

  // --- choosers ---------------------------------------------------------------------------------------

  void queuedChooserAnswers() {
    // Queued answers are used in order, one for each call, and no chooser opens. A missing path
    // stands for cancelling: the function returns no value and the transcript says cancel. The
    // queued path is returned as given, without looking whether such a file exists.
    sf::QueueChooserAnswer(fs::path("/tmp/a.csv"));
    sf::QueueChooserAnswer(std::nullopt);
    QCOMPARE(sf::ChooseFile(nullptr, "書き出し", {}, sf::FileChooserMode::Save, {"csv"}).value(), fs::path("/tmp/a.csv"));
    QVERIFY(!sf::ChooseFolder(nullptr, "フォルダ", {}).has_value());
    QCOMPARE(TakeTranscript(), (std::vector<std::string>{"file\t書き出し\t/tmp/a.csv", "file\tフォルダ\tcancel"}));
  }

  // A real chooser opens here and blocks, so each answer is queued on a timer before the call.
  // Names are taken relative to the start folder. A refused answer leaves the prompt open, which
  // is why three can be tried on the same pointer and only the last one ends the call.
  void chooserTakesOnlyWhatFits() {
    const fs::path home = sf::ProgramFolder();
    std::ofstream(home / "data.csv") << "x";
    fs::create_directories(home / "sub");
    std::string reason;
    std::optional<fs::path> chosen;
    QTimer::singleShot(0, [&] {
      sf::ModalPrompt* p = sf::OpenPrompt();
      QVERIFY(p && p->kind == sf::ModalPrompt::Kind::File);
      QVERIFY(!p->answer("missing.csv", &reason));
      QVERIFY(!p->answer("sub", &reason));  // a folder is no file
      QVERIFY(p->answer("data.csv", &reason));
    });
    chosen = sf::ChooseFile(nullptr, "読み込み", home, sf::FileChooserMode::Open, {"csv"});
    QCOMPARE(chosen.value(), home / "data.csv");
    // The name refused for opening a file is accepted here, since this chooser asks for a folder.
    QTimer::singleShot(0, [&] { QVERIFY(sf::OpenPrompt()->answer("sub", &reason)); });
    QCOMPARE(sf::ChooseFolder(nullptr, "フォルダ", home).value(), home / "sub");
    // For saving, the file need not exist yet.
    QTimer::singleShot(0, [&] { QVERIFY(sf::OpenPrompt()->answer("sub/new", &reason)); });
    QCOMPARE(sf::ChooseFile(nullptr, "書き出し", home, sf::FileChooserMode::Save, {"csv"}).value(),
             home / "sub" / "new.csv");  // the first extension is added
  }

  // --- scripted runs -------------------------------------------------------------------------------------

  void keyNames_data() {
    // Each row gives a name as written in a script, the Qt key with its modifiers, and the virtual
    // key code that Windows uses for it. The names are read without regard to case, as the third
    // row shows. Shift pressed alone carries its own modifier as well.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("windowsCode");
    QTest::newRow("F2") << "F2" << int(Qt::Key_F2) << 0 << 113;
    QTest::newRow("Ctrl+PageDown") << "Ctrl+PageDown" << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 34;
    QTest::newRow("Ctrl+Shift+Home") << "ctrl+shift+home" << int(Qt::Key_Home)
                                     << int(Qt::ControlModifier | Qt::ShiftModifier) << 36;
    QTest::newRow("Alt+PageUp") << "Alt+PageUp" << int(Qt::Key_PageUp) << int(Qt::AltModifier) << 33;
    QTest::newRow("letter") << "a" << int(Qt::Key_A) << 0 << 65;
    QTest::newRow("digit") << "7" << int(Qt::Key_7) << 0 << 55;
    QTest::newRow("Shift alone") << "Shift" << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 16;
    QTest::newRow("Esc") << "Esc" << int(Qt::Key_Escape) << 0 << 27;
  }

  // Two steps are checked in one go: the name is parsed into key and modifiers, and the resulting
  // key, without the modifiers, is turned into the Windows code.
  void keyNames() {
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, windowsCode);
    const auto parsed = sf::ParseKeyName(name.toStdString());
    QVERIFY(parsed);
    QCOMPARE(parsed->key, key);
    QCOMPARE(int(parsed->modifiers), modifiers);
    QCOMPARE(sf::WindowsKeyCode(parsed->key), windowsCode);
  }

  void badScriptLinesNameTheirLine_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown key") << QByteArray("# c\n\nkey Ctrl+Foo\n") << "line 3: unknown key name \"Ctrl+Foo\"";
    QTest::newRow("unknown modifier") << QByteArray("key Meta+A\n") << "line 1: unknown key name \"Meta+A\"";
    QTest::newRow("F13") << QByteArray("key F13\n") << "line 1: unknown key name \"F13\"";
    QTest::newRow("unknown command") << QByteArray("key F2\npress F2\n") << "line 2: unknown command \"press\"";
    QTest::newRow("bad answer") << QByteArray("answer maybe\n") << "line 1: answer takes yes, no, ok or cancel, not \"maybe\"";
    QTest::newRow("bad wait") << QByteArray("wait soon\n") << "line 1: wait takes milliseconds from 0 to 600000, not \"soon\"";
    QTest::newRow("empty type") << QByteArray("type\n") << "line 1: type needs the text to type";
    QTest::newRow("not UTF-8") << QByteArray("key F2\ntype \xff\xfe\n") << "line 2: the line is not UTF-8 text";
  }

  // Parsing has to fail as a whole, even when a good line comes before the bad one. The reason is
  // compared word for word.
  void badScriptLinesNameTheirLine() {
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    std::vector<sf::ScriptCommand> commands;
    std::string why;
    QVERIFY(!sf::ParseScript(script.toStdString(), &commands, &why));
    QCOMPARE(QString::fromStdString(why), error);
  }

  void scriptLinesKeepTheirText() {
    std::vector<sf::ScriptCommand> commands;
    std::string why;
    QVERIFY(sf::ParseScript("\xEF\xBB\xBF  # comment\r\ntype 昼食 代 \r\nwait 40\r\nfile sub/a.csv\r\n", &commands, &why));
    QCOMPARE(commands.size(), size_t(3));
    QCOMPARE(commands[0].argument, std::string("昼食 代 "));  // trailing blank kept
    QCOMPARE(commands[0].line, 2);
    QCOMPARE(commands[1].waitMs, 40);
    QCOMPARE(commands[2].argument, std::string("sub/a.csv"));
  }

  // Each name stands for a pair of files in the script folder: the script to run and the
  // transcript expected from it.
  void scriptedRunOfTheTestWindowMatchesItsTranscript_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("keys, typing, boxes, menus") << "test_window";
    QTest::newRow("file chooser") << "chooser";
    QTest::newRow("closed by the runner at the end") << "runner_closes";
  }

  // Runs a script against a new test window and compares everything it said or showed with the
  // expected file. The folder for the scenario is deleted and made anew, so nothing from an
  // earlier run is found there.
  void scriptedRunOfTheTestWindowMatchesItsTranscript() {
    QFETCH(QString, name);
    const fs::path dir = SF_UI_TEST_SCRIPTS;
    // Each scenario in a data root of its own, holding one data file.
    const fs::path scenarioHome = WindowTestHome() / ("home_" + name.toStdString());
    fs::remove_all(scenarioHome);
    fs::create_directories(scenarioHome);
    std::string home;
    std::ostringstream errors;
    int code = -1;
    {
      ScopedEnv scenario("SAIFUNA2_HOME", scenarioHome.string());
      // The path is noted while the environment variable is set, because it points elsewhere once
      // the scope ends. It is needed below to make the transcript comparable.
      home = sf::ProgramFolder().string();
      std::ofstream(sf::ProgramFolder() / "data.csv") << "x";
      std::vector<sf::ScriptCommand> commands;
      std::string why;
      QVERIFY2(sf::ParseScript(ReadBytes(dir / (name.toStdString() + ".script")), &commands, &why), why.c_str());
      sf::ScriptRunner runner(commands, [] { return new TestWindow; }, errors, name.toStdString());
      code = runner.Run();
    }
    QCOMPARE(code, 0);
    QVERIFY2(errors.str().empty(), errors.str().c_str());
    auto got = TakeTranscript();
    for (std::string& line : got) {
      // Puts a fixed word in place of the folder, so the expected files hold on any machine. The
      // loop ends because the replacement does not contain the path it looks for.
      for (size_t at; (at = line.find(home)) != std::string::npos;) line.replace(at, home.size(), "$HOME");
    }
    const auto want = FileLines(dir / (name.toStdString() + ".expected"));
    // The whole transcript beside the test's data, for a look when lines differ.
    const fs::path actual = WindowTestHome().parent_path() / (name.toStdString() + ".actual");
    if (got != want) std::ofstream(actual, std::ios::binary) << Joined(got);
    // Runs to the longer of the two lengths, so that missing and surplus lines are reported too,
    // with a placeholder on the side that has none. It stops at the first line that differs.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
      const std::string g = i < got.size() ? got[i] : "(nothing)";
      const std::string w = i < want.size() ? want[i] : "(nothing)";
      QVERIFY2(g == w, ("line " + std::to_string(i + 1) + "\n  got:  " + g + "\n  want: " + w +
                        "\n  whole transcript: " + actual.string()).c_str());
    }
  }

  // These scripts are well formed and fail only while running. A box that is open must be answered
  // by the very next line; a key, a file name or the end of the script is an error. The message
  // names the line that could not be carried out, or the last one when the script is over. In the
  // last row nothing was edited, so Esc closes the window without asking.
  void scriptedRunFailures_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("answer with nothing open") << "key Down\nanswer yes\n"
                                              << "t line 2: no message box is open to answer \"yes\"";
    QTest::newRow("box left open by the next line") << "key F5\nkey Down\n"
                                                    << "t line 2: the message box \"確認\" \"登録しますか\" is open, but the line is \"key Down\"";
    QTest::newRow("box open at the end") << "key F5\n"
                                         << "t line 1: the script has ended, but the message box \"確認\" \"登録しますか\" is still open";
    QTest::newRow("file for a message box") << "key F5\nfile a.csv\n"
                                            << "t line 2: the message box \"確認\" \"登録しますか\" is open, but the line is \"file a.csv\"";
    QTest::newRow("a line after the main window closed") << "key Esc\nkey Down\n"
                                                         << "t line 2: the main window has closed; nothing receives \"key Down\"";
  }

  // The window is created by the runner through the function passed in. A failed run returns 2,
  // and its message starts with the program's name, followed by the script name t given here. The
  // last two checks matter for the next test: a box left open by the script must be gone after the
  // failure.
  void scriptedRunFailures() {
    QFETCH(QString, script);
    QFETCH(QString, error);
    std::vector<sf::ScriptCommand> commands;
    std::string why;
    QVERIFY(sf::ParseScript(script.toStdString(), &commands, &why));
    std::ostringstream errors;
    sf::ScriptRunner runner(commands, [] { return new TestWindow; }, errors, "t");
    QCOMPARE(runner.Run(), 2);
    QCOMPARE(QString::fromStdString(errors.str()).trimmed(), QStringLiteral("saifuna2: ") + error);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(sf::OpenPrompt() == nullptr);
  }
};

// The test object is handed over as a function that creates it, so RunKitTests decides when that
// happens and can prepare the application first.
int main(int argc, char** argv) {
  return RunKitTests(argc, argv, [] { return new UiTests; });
}

#include "ui_tests.moc"
