// The entry dialog under the offscreen platform: keys into its controls, what was
// spoken (log backend), the questions asked, and what reached the cash book.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <optional>

#include <QListView>

#include <filesystem>

#include "entry/AddPF.h"
#include "entry/SELECTPF.h"
#include "tools/KANIDENTAKUPF.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Key presses to whatever control has the focus.
void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Returns null when no window of the application holds the focus. A failing QVERIFY leaves only
  // this helper: the test is marked as failed, but the lines after the call still run.
  QWidget* w = QApplication::focusWidget();
  QVERIFY(w);
  QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
}

}  // namespace

// Qt Test calls the private slots by name: initTestCase once, then init, the test and cleanup for
// each test or data row. The tests share one cash book, so they rely on init to put its contents
// back.
class AddWindowTests : public QObject {
  Q_OBJECT

 private:
  // Optional because the book is opened in initTestCase, not on construction. The dialog is handed
  // db_ and catalogue_, so it is declared after them and destroyed before them.
  std::optional<sf::CashBookDb> db_;
  sf::Catalogue catalogue_;
  std::unique_ptr<sf::TADDF> dialog_;

  // Fills the shared dialog record before constructing the dialog, because request and entry reach
  // it through that record, not through constructor arguments. Ends with the focus on the kind
  // box, from which the tests count their Tab presses.
  void Open(const char* request, sf::EntryHandOver entry) {
    sf::Dialog().request = request;
    sf::Dialog().entry = entry;
    sf::Dialog().result = "0";  // the dialog clears it
    // A test may call Open twice: the new dialog is built before the assignment destroys the
    // previous one.
    dialog_ = std::make_unique<sf::TADDF>(*db_, catalogue_);
    ShowAndFocus(dialog_.get());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog_->ComboBox1()));
  }
  // Hand-over for a new entry: the date is written as year, month, day in one number, and item 0
  // means that none has been chosen yet.
  sf::EntryHandOver AddOn(int account) {
    sf::EntryHandOver h;
    h.accountId = account;
    h.date = 20110415;
    h.itemId = 0;
    return h;
  }
  // A query without a value gives -1, which no expected count can equal, so a failed read is not
  // mistaken for an empty table.
  std::int64_t Entries() { return db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1); }
  // Flattens one row into a string, so that a single comparison covers both sides, amount, date
  // and description. The first three numbers are the debit side, the next three the credit side; a
  // missing row gives "none".
  std::string Sides(std::int64_t id) {
    sf::Statement st = db_->Prepare(
        "SELECT KariBun,KariSub,Kariid,KasiBun,KasiSub,Kasiid,Kingaku,Hizuke,Tekiyou FROM SiwakeTable "
        "WHERE id_No=?1");
    st.Bind({static_cast<long long>(id)});
    if (!st.Step()) return "none";
    std::string s;
    // Each number is followed by a comma, so a row with an empty description ends in one, as in
    // "20000,20110415,".
    for (int c = 0; c < 8; ++c) s += std::to_string(st.Int(c)) + ",";
    return s + st.Text(8);
  }

 private slots:
  void initTestCase() {
    db_.emplace(sf::OpenCashBook("fixture", "tarnobu"));
    sf::LoadLabels();
  }

  // Runs before each test. The fixture has to be in the book before the catalogue loads from it,
  // and the transcript is emptied last so that nothing logged during the setup reaches the test.
  // entryKind is set here because one test changes it to 2.
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    sf::SharedSettings().entryKind = 1;
    FillEntryFixture(*db_);
    catalogue_.Load(*db_);
    TakeTranscript();
  }

  // Also runs after a failed test, which may have left its dialog open. The answer must be queued
  // before close(), which may ask at once; if no question comes, the final clear removes the
  // unused answer so that it cannot answer one in the next test.
  void cleanup() {
    if (dialog_ && dialog_->isVisible()) {
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);  // a leftover discard question
      dialog_->close();
    }
    dialog_.reset();
    sf::ClearMessageAnswers();
  }

  // Walks through all five controls in Tab order, kind, group, item, description and amount, then
  // registers and checks the message, the hand-over and the stored row.
  void addAWithdrawalByKeysAndAccessKeys() {
    Open("追加", AddOn(1));
    QCOMPARE(dialog_->Caption(), std::string("現金 追加 種別"));
    QCOMPARE(TakeSpoken(), (V{"追加 種別の　選択 入金"}));
    // Open left "0" here, so an empty result shows that the dialog itself reset it.
    QVERIFY(sf::Dialog().result.empty());
    QVERIFY(!dialog_->TourokuAvailable());
    QVERIFY(!dialog_->Button1()->isEnabled());
    Key(Qt::Key_F5);  // nothing changed yet: nothing happens
    QVERIFY(dialog_->isVisible());

    // Changing the kind counts as a change and refills the group box, which then stands on the
    // first withdrawal group.
    Key(Qt::Key_Down);
    QCOMPARE(dialog_->ComboBox1()->currentText(), QStringLiteral("出金"));
    QVERIFY(dialog_->TourokuAvailable());
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("出金･登録なし"));
    Key(Qt::Key_Tab);
    QCOMPARE(dialog_->Caption(), std::string("現金 追加 グループ"));
    // Field announcements come with a delay, and moving on quickly drops them. Waiting here lets
    // this one be spoken before the next key, as the "speak" list below expects.
    SettleSpeech();
    Key(Qt::Key_T);
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("出金･食べ物"));
    Key(Qt::Key_Tab);
    SettleSpeech();
    // Two items answer to A, and repeated presses cycle through them: from 外食 the first goes to
    // 食材, the second to 菓子, and the third, after Z, back to 食材.
    Key(Qt::Key_A);
    Key(Qt::Key_A);
    QCOMPARE(dialog_->ComboBox3()->currentText(), QStringLiteral("菓子"));
    Key(Qt::Key_Z);  // nobody bears Z: the selection stays and is said again
    QCOMPARE(dialog_->ComboBox3()->currentText(), QStringLiteral("菓子"));
    Key(Qt::Key_A);
    QCOMPARE(dialog_->ComboBox3()->currentText(), QStringLiteral("食材"));
    SettleSpeech();
    const V heard = TakeTranscript();
    // Selections made by key are logged under "reader", announcements on entering a field under
    // "speak". The second 菓子 comes from the Z that matched nothing.
    QCOMPARE(Payloads(heard, "reader"), (V{"出金", "出金･食べ物", "食材", "菓子", "菓子", "食材"}));
    QCOMPARE(Payloads(heard, "speak"), (V{"追加 グループの　選択 出金･登録なし", "追加 品目の　選択 外食"}));

    Key(Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{"追加 摘要の　文字入力 "}));
    // Quotes, comma, apostrophe and backslash must reach the hand-over and the table unchanged;
    // both are compared below.
    TypeKeys(nullptr, QStringLiteral("昼の\"弁当\", 'a\\b'"));
    Key(Qt::Key_Tab);
    QCOMPARE(TakeSpoken(), (V{"追加 金額の　文字入力 "}));
    // The x, the minus and the point are dropped, leaving 1, 5, 0, 0.
    TypeKeys(nullptr, QStringLiteral("1x5-0.0"));  // only the digits are typed
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("1500"));
    Key(Qt::Key_Return);
    QCOMPARE(TakeSpoken(), (V{"金額 1500"}));

    // The question is asked while F5 is still being handled, so its answer has to be queued before
    // the key.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(Qt::Key_F5);
    QVERIFY(!dialog_->isVisible());
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t登録確認\t追加中のデータを登録しますか\tyes"), Joined(lines).c_str());
    QVERIFY2(Contains(lines, "reset\t"), Joined(lines).c_str());
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    // After a successful write the record carries the entry as stored, including the id of the new
    // row, which Sides needs below.
    const sf::EntryHandOver& h = sf::Dialog().entry;
    QCOMPARE(h.itemId, 2001);
    QCOMPARE(h.amount, sf::Amount{1500});
    QCOMPARE(h.description, std::string("昼の\"弁当\", 'a\\b'"));
    QCOMPARE(Entries(), std::int64_t{1});
    // In a withdrawal the item is on the debit side (3,3,2001) and the ledger's account on the
    // credit side (1,0,1).
    QCOMPARE(Sides(h.entryId), std::string("3,3,2001,1,0,1,1500,20110415,昼の\"弁当\", 'a\\b'"));
  }

  // Kind 2 in the settings makes a new entry start as a withdrawal. Its groups include the bank
  // accounts, so a transfer is entered like any other withdrawal.
  void defaultKindAndTransferGroups() {
    sf::SharedSettings().entryKind = 2;
    Open("追加", AddOn(1));
    QCOMPARE(TakeSpoken(), (V{"追加 種別の　選択 出金"}));
    QStringList groups;
    for (int i = 0; i < dialog_->ComboBox2()->count(); ++i) groups << dialog_->ComboBox2()->itemText(i);
    QCOMPARE(groups, (QStringList{"出金･登録なし", "出金･食べ物", "出金･住まい", "口座･銀行"}));
    Key(Qt::Key_Tab);
    Key(Qt::Key_B);  // the bank group: a transfer into the other account
    Key(Qt::Key_Tab);
    QCOMPARE(dialog_->ComboBox3()->currentText(), QStringLiteral("普通預金"));
    QCOMPARE(dialog_->ComboBox3()->count(), 1);  // the ledger's account is never offered
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    TypeKeys(nullptr, "20000");
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(Qt::Key_F5);
    QVERIFY(!dialog_->isVisible());
    // Both sides are accounts here: account 2 receives on the debit side, account 1 gives on the
    // credit side. The description was passed over, hence the bare comma at the end.
    QCOMPARE(Sides(sf::Dialog().entry.entryId), std::string("1,2,2,1,0,1,20000,20110415,"));
  }

  // Opens an existing deposit, expects its own group and item to be selected, and changes only the
  // amount. Merely filling the controls or tabbing through them must not make registration
  // available.
  void correctAnEntryWhoseItemIsHidden() {
    const std::int64_t id = AddEntry(*db_, catalogue_, 20110410, 1, 1004, 300, "副業の分", 20110410);
    sf::EntryHandOver h;
    h.entryId = id;
    h.accountId = 1;
    h.itemId = 1004;
    h.date = 20110410;
    h.accountIsDebit = true;
    h.description = "副業の分";
    h.amount = 300;
    Open("訂正", h);
    QCOMPARE(dialog_->Caption(), std::string("現金 訂正 種別"));
    QCOMPARE(TakeSpoken(), (V{"訂正 種別の　選択 入金"}));
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("入金･給与"));
    QCOMPARE(dialog_->ComboBox3()->currentText(), QStringLiteral("副業"));
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("副業の分"));
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("300"));
    QVERIFY(!dialog_->TourokuAvailable());  // filling the edits is no change

    // Four Tabs lead from the kind to the amount. Only the last field is spoken, because the
    // others are left before their announcement is due.
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Tab);
    QCOMPARE(dialog_->Caption(), std::string("現金 訂正 金額"));
    QCOMPARE(TakeSpoken(), (V{"訂正 金額の　文字入力 300"}));
    QVERIFY(!dialog_->TourokuAvailable());
    // End puts the caret behind the digits and drops any selection, so the typed 0 turns 300 into
    // 3000.
    Key(Qt::Key_End);
    TypeKeys(nullptr, "0");
    QVERIFY(dialog_->TourokuAvailable());
    QVERIFY(dialog_->Button1()->isEnabled());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(Qt::Key_F5);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t更新確認\t訂正中のデータを更新しますか\tyes"));
    QCOMPARE(sf::Dialog().result, std::string("変更"));
    // The count stays at one and the id stays the same: a correction updates the row instead of
    // adding another.
    QCOMPARE(Entries(), std::int64_t{1});
    QCOMPARE(Sides(id), std::string("1,0,1,2,2,1004,3000,20110410,副業の分"));
    QCOMPARE(sf::Dialog().entry.entryId, id);
  }

  // Switching a deposit to a withdrawal replaces both lists and picks their first entries, so the
  // item changes from 1003 to 2006. Answering No first shows that the row is untouched until the
  // question is confirmed.
  void changingTheKindWhileCorrecting() {
    const std::int64_t id = AddEntry(*db_, catalogue_, 20110410, 1, 1003, 5000, "", 20110410);
    sf::EntryHandOver h;
    h.entryId = id, h.accountId = 1, h.itemId = 1003, h.date = 20110410, h.accountIsDebit = true;
    h.amount = 5000;
    Open("訂正", h);
    Key(Qt::Key_Down);
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("出金･登録なし"));
    QCOMPARE(dialog_->ComboBox3()->currentText(), QStringLiteral("雑費"));
    sf::QueueMessageAnswer(sf::MsgAnswer::No);  // not now: nothing is written
    Key(Qt::Key_F5);
    QVERIFY(dialog_->isVisible());
    QCOMPARE(Sides(id), std::string("1,0,1,2,2,1003,5000,20110410,"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // The button takes the same path as F5, including the question.
    dialog_->Button1()->click();
    QVERIFY(!dialog_->isVisible());
    // The sides have changed places: account 1 moved from debit to credit and the new item took
    // the debit side, while amount and date stayed.
    QCOMPARE(Sides(id), std::string("3,0,2006,1,0,1,5000,20110410,"));
  }

  // Esc works in steps: with text selected it only clears the selection, with unsaved changes it
  // asks, and otherwise it closes at once.
  void escapeAsksOnlyWithUnsavedChanges() {
    Open("追加", AddOn(1));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    TypeKeys(nullptr, QStringLiteral("交通費"));
    Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(TakeSpoken().back(), std::string("全て選択"));
    // No answer is queued for this press, because no question may come yet.
    Key(Qt::Key_Escape);  // first only the selection goes
    QCOMPARE(TakeSpoken(), (V{"範囲　クリア "}));
    QVERIFY(dialog_->isVisible());

    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    Key(Qt::Key_Escape);
    QVERIFY(dialog_->isVisible());
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t破棄確認\t編集中のデータを登録せずにデータ表に戻りますか\tno"));
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("交通費"));
    // After No the focus is back in the description, which is announced again with its text.
    QCOMPARE(TakeSpoken(), (V{"追加 摘要の　文字入力 交通費"}));

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(Qt::Key_Escape);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(sf::Dialog().result.empty());
    QCOMPARE(Entries(), std::int64_t{0});
    // Drops the two discard questions logged so far; otherwise the check for no messages at the
    // end would find them.
    TakeTranscript();

    // Without a change it closes at once.
    Open("追加", AddOn(1));
    Key(Qt::Key_Escape);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(Payloads(TakeTranscript(), "msg").empty());
  }

  // Runs once for each row of the _data slot below. Pasting gets past the filter that drops typed
  // non-digits, so the amount has to be checked again at F5.
  void pastedAmountsAreCheckedAtRegistration() {
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    Open("追加", AddOn(1));
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Tab);
    TakeSpoken();  // a slow machine may speak a field passed on the way
    QApplication::clipboard()->setText(pasted);
    Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"貼り付け"}));
    // The field holds 13 characters; the samples are all shorter, so they arrive whole.
    QCOMPARE(dialog_->Edit2()->text(), pasted.left(13));
    // Only the Ok for the refusal is queued, since the registration question must not be reached.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Key(Qt::Key_F5);
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t確認\t" + message.toStdString() + "\tok"), Joined(lines).c_str());
    QVERIFY(dialog_->isVisible());  // nothing asked, nothing written, everything kept
    QCOMPARE(dialog_->Edit2()->text(), pasted.left(13));
    QCOMPARE(Entries(), std::int64_t{0});
    QVERIFY(sf::Dialog().result.empty());
  }
  void pastedAmountsAreCheckedAtRegistration_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    const QString minus = QStringLiteral(
        "金額にマイナスは入力できません。出金は種別で「出金」を選んで、金額は数字だけで入力してください");
    QTest::newRow("minus") << "-500" << minus;
    QTest::newRow("words") << "千円" << "金額「千円」は数字として読めません。半角の数字だけで入力してください";
    QTest::newRow("full-width digits") << "１５００" << "金額「１５００」は数字として読めません。半角の数字だけで入力してください";
    QTest::newRow("yen sign") << "1,500円" << "金額「1,500円」は数字として読めません。半角の数字だけで入力してください";
  }

  void aKindWithoutItemsIsRefused() {
    // AND binds tighter than OR, so this hides every item of kind 3 and every account except
    // number 1, the ledger's own. That leaves a withdrawal nothing to offer.
    db_->Exec("UPDATE KamokuTable SET HyoujiChk=0 WHERE KamokuBun=3 OR Kamokuid>1 AND KamokuBun=1");
    // The catalogue was loaded in init, before the update, and has to be read again to see it.
    catalogue_.Load(*db_);
    Open("追加", AddOn(1));
    Key(Qt::Key_Down);
    QCOMPARE(dialog_->ComboBox2()->count(), 0);
    QCOMPARE(dialog_->ComboBox3()->count(), 0);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Key(Qt::Key_F5);
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\t出金で選べる品目がないため登録できません。品目の設定で、表示する品目を選んでください\tok"));
    QVERIFY(dialog_->isVisible());
    QCOMPARE(Entries(), std::int64_t{0});
  }

  // A trigger makes the insert fail inside the database. The dialog must then report the error,
  // stay open with its contents and remain ready for another attempt.
  void aFailedWriteKeepsTheDialogAndItsContents() {
    db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON SiwakeTable BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    Open("追加", AddOn(1));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    TypeKeys(nullptr, QStringLiteral("家賃"));
    Key(Qt::Key_Tab);
    TypeKeys(nullptr, "1200");
    // Answers are used in the order queued: Yes for the registration question, Ok for the error
    // message that follows.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Key(Qt::Key_F5);
    // Dropped before any check below, because a failing check leaves the test at once and the
    // trigger would stay in the shared book.
    db_->Exec("DROP TRIGGER refuse");
    const V lines = TakeTranscript();
    bool reported = false;
    for (const std::string& l : lines)
      reported |= l.rfind("msg\tエラー\tデータを書き込めませんでした。", 0) == 0 && l.find("disk says no") != std::string::npos;
    QVERIFY2(reported, Joined(lines).c_str());
    QVERIFY(dialog_->isVisible());
    QVERIFY(dialog_->TourokuAvailable());
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("家賃"));
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("1200"));
    QVERIFY(sf::Dialog().result.empty());
    // Still the 0 from AddOn: the hand-over is filled in only when the write succeeds.
    QCOMPARE(sf::Dialog().entry.itemId, 0);
    QCOMPARE(Entries(), std::int64_t{0});

    // The same contents go in once the cash book takes them.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    Key(Qt::Key_F5);
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(Entries(), std::int64_t{1});
  }

  // Each of these characters counts as two bytes, so 50 of the 60 fit into 100 bytes; counted as
  // UTF-8, at three bytes each, only 33 would.
  void descriptionHoldsAtMost100Bytes() {
    Open("追加", AddOn(1));
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    QString sixty;
    for (int i = 0; i < 60; ++i) sixty += QChar(0x3042);
    TypeKeys(nullptr, sixty);
    QCOMPARE(dialog_->Edit1()->text(), sixty.left(50));
    Key(Qt::Key_Tab);
    // Of the 17 digits typed, the first 13 are kept.
    TypeKeys(nullptr, "12345678901234567");
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("1234567890123"));
  }

  // The edit menu is available in the text fields and not in the selection boxes. Copy
  // additionally needs a selection, and registration needs a change.
  void editMenuFollowsTheCurrentControl() {
    Open("追加", AddOn(1));
    QAction* editMenu = dialog_->Command(QStringLiteral("HensyuMenu"));
    QVERIFY(!editMenu->isEnabled());
    QVERIFY(!dialog_->Command(QStringLiteral("Touroku1"))->isEnabled());
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    QVERIFY(editMenu->isEnabled());
    TypeKeys(nullptr, QStringLiteral("電気代"));
    TakeSpoken();
    QVERIFY(dialog_->Command(QStringLiteral("Touroku1"))->isEnabled());
    QVERIFY(!dialog_->Command(QStringLiteral("Copy1"))->isEnabled());
    QVERIFY(dialog_->Command(QStringLiteral("SelectAll1"))->isEnabled());
    dialog_->Command(QStringLiteral("SelectAll1"))->trigger();
    QVERIFY(dialog_->Command(QStringLiteral("Copy1"))->isEnabled());
    dialog_->Command(QStringLiteral("Cut1"))->trigger();
    QCOMPARE(dialog_->Edit1()->text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("電気代"));
    // The cut text is still on the clipboard, so pasting twice into the emptied field gives it
    // twice.
    dialog_->Command(QStringLiteral("Paste1"))->trigger();
    dialog_->Command(QStringLiteral("Paste1"))->trigger();
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("電気代電気代"));
    // Select all, cut and two pastes ran in quick succession, yet only one announcement is left,
    // the last.
    QCOMPARE(TakeSpoken(), (V{"貼り付け"}));
    Key(Qt::Key_Return);
    QCOMPARE(TakeSpoken(), (V{"摘要 電気代電気代"}));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(!editMenu->isEnabled());
  }

  // Ctrl+F4 in the description opens the word list. Covers choosing a word, leaving with Esc, and
  // the two cases where the file offers nothing.
  void wordListFillsTheDescription() {
    const std::filesystem::path home = WindowTestHome();
    const std::filesystem::path wordFile = home / "tango.txt";
    WriteBytes(wordFile, "電気代\nガス代\n");
    Open("追加", AddOn(1));
    QVERIFY(!dialog_->Command(QStringLiteral("WordList1"))->isEnabled());
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
    QVERIFY(dialog_->Command(QStringLiteral("WordList1"))->isEnabled());
    TypeKeys(nullptr, QStringLiteral("4月分"));
    // Position 2 is the third character, 分, so choosing ガス代 turns 4月分 into 4月ガス代.
    dialog_->Edit1()->setSelection(2, 1);  // the word takes the place of the selection
    TakeSpoken();
    // Must be set up before the key press, which does not return until the modal list has closed.
    WhenModalOpens([](QWidget* modal) {
      auto* list = qobject_cast<sf::TSELECTF*>(modal);
      QVERIFY(list);
      QTest::keyClick(list->ListBox1(), Qt::Key_Down);
      QTest::keyClick(list->ListBox1(), Qt::Key_Return);
    });
    Key(Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("4月ガス代"));
    QCOMPARE(TakeSpoken().back(), std::string("摘要 4月ガス代"));
    // The record is shared between dialogs, so opening the list must leave the request and result
    // of this entry as they were.
    QCOMPARE(sf::Dialog().request, std::string("追加"));
    QVERIFY(sf::Dialog().result.empty());
    QVERIFY(dialog_->TourokuAvailable());

    // Esc in the list changes nothing.
    WhenModalOpens([](QWidget* modal) { QTest::keyClick(modal->focusWidget(), Qt::Key_Escape); });
    dialog_->Command(QStringLiteral("WordList1"))->trigger();
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("4月ガス代"));
    dialog_->activateWindow();  // what the window manager does when the list has gone
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog_->Edit1()));

    // An empty word file and a missing one are said before any list opens.
    WriteBytes(wordFile, "\n");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    Key(Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t単語ファイルにデータがありません\tok"));
    std::filesystem::remove(wordFile);
    {
      ScopedEnv noShare("SAIFUNA2_SHARE", (home / "no_share").string());  // no starter list to copy
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      // The press has to be inside the braces, because the changed variable holds only for this
      // scope.
      Key(Qt::Key_F4, Qt::ControlModifier);
    }
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t単語ファイルがありません\tok"));
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("4月ガス代"));
  }

  // In the amount field the same Ctrl+F4 opens the calculator instead, and the word list is
  // unavailable.
  void calculatorFillsTheAmount() {
    Open("追加", AddOn(1));
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Tab);
    QVERIFY(dialog_->Command(QStringLiteral("Calc1"))->isEnabled());
    QVERIFY(!dialog_->Command(QStringLiteral("WordList1"))->isEnabled());
    TakeSpoken();
    WhenModalOpens([](QWidget* modal) {
      auto* calc = qobject_cast<sf::TKANIDENTAKUF*>(modal);
      QVERIFY(calc);
      // The expression goes into the first field, two Tabs lead to the third, and Return there
      // hands back 12*100 = 1200.
      QTest::keyClicks(calc->Edit1(), "12*100");
      QTest::keyClick(calc->Edit1(), Qt::Key_Tab);
      QTest::keyClick(calc->Edit2(), Qt::Key_Tab);
      QTest::keyClick(calc->Edit3(), Qt::Key_Return);
    });
    Key(Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("1200"));
    QCOMPARE(TakeSpoken().back(), std::string("金額 1200"));
    QVERIFY(dialog_->TourokuAvailable());
    QVERIFY(sf::Dialog().result.empty());

    // Opened again, it shows the expression it handed back; Esc changes nothing.
    QString remembered;
    // Capturing by reference works because the calculator opens and closes within trigger(), while
    // the variable still exists. The comparison is made afterwards, in the test itself.
    WhenModalOpens([&remembered](QWidget* modal) {
      auto* calc = qobject_cast<sf::TKANIDENTAKUF*>(modal);
      remembered = calc->Edit1()->text();
      QTest::keyClick(calc->Edit1(), Qt::Key_Escape);
    });
    dialog_->Command(QStringLiteral("Calc1"))->trigger();
    QCOMPARE(remembered, QStringLiteral("12*100"));
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("1200"));
    QVERIFY(sf::Dialog().result.empty());
  }
};

int main(int argc, char** argv) {
  // Passes a factory instead of an object, so the suite is constructed only when the runner asks
  // for it.
  return RunWindowTests(argc, argv, [] { return new AddWindowTests; });
}

#include "add_window_test.moc"
