// The date memo window under the offscreen platform: reading and correcting,
// saving into the cash book, the edit commands and inserting a text file.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <optional>

#include "entry/MemoPF.h"
#include "entry/memo_rules.h"
#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "storage/DbisamDb_K.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

// Held in an optional so that the cash book opens when the run starts, not during static
// initialisation. initTestCase fills it and cleanupTestCase empties it; in between the test
// functions dereference it without a check, and they share its rows, which is why init deletes the
// memos each time.
std::optional<sf::CashBookDb> gDb;

// Opens the window the way a caller would. The constructor of TMemoF takes just the book and the
// date, so the mode travels in sf::Dialog().accepted: true for correcting, false for reading. It
// has to be set before the window is built. The same flag later tells whether a memo was saved, so
// a check on it after closing reads an answer, not the mode.
struct Opened {
  Opened(sf::DateNumber date, bool correcting) {
    sf::Dialog().accepted = correcting;
    dialog = std::make_unique<sf::TMemoF>(*gDb, date);
    ShowAndFocus(dialog.get());
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(dialog->Memo1(), key, mods);
  }
  // Lines are separated by a single \n here, while the stored memo has \r\n.
  QString Text() const { return dialog->Memo1()->toPlainText(); }
  std::unique_ptr<sf::TMemoF> dialog;
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init before each test
// function. Q_OBJECT in a .cpp file needs the .moc include at the end, or the slots are not found
// at link time.
class MemoWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { gDb.emplace(sf::OpenCashBook("家計簿")); }
  void cleanupTestCase() { gDb.reset(); }
  // Drops whatever an earlier test left behind: queued answers, dialog records and memo rows. The
  // transcript is emptied last, so a test's first TakeSpoken sees what its own window said.
  void init() {
    sf::ClearMessageAnswers();
    sf::ClearChooserAnswers();
    sf::ResetDialogRecords();
    gDb->Exec("DELETE FROM MemoTable");
    TakeTranscript();
  }

  // Follows one memo from an empty day in reading mode through F3 and typing to a saved row, then
  // reads it back in a second window.
  void readingThenCorrectingSavesTheMemo() {
    Opened o(20110405, false);
    QVERIFY(!sf::Dialog().accepted);
    QCOMPARE(o.dialog->Caption(), std::string("閲覧 メモ 2011年 4月 5日 火曜"));
    QCOMPARE(TakeSpoken(), (V{"閲覧 メモ 2011年 4月 5日 火曜"}));
    QVERIFY(o.dialog->Memo1()->isReadOnly());
    QVERIFY(!o.dialog->Command("insertg")->isEnabled());
    // A read-only memo must swallow typed characters, not just disable the commands.
    TypeCharacters(o.dialog->Memo1(), "x");
    QCOMPARE(o.Text(), QString());

    o.Key(Qt::Key_F3);
    QCOMPARE(TakeSpoken(), (V{"訂正 の　文字入力"}));
    QCOMPARE(o.dialog->Caption(), std::string("訂正 メモ 2011年 4月 5日 火曜"));
    QVERIFY(!o.dialog->Memo1()->isReadOnly());
    QVERIFY(!o.dialog->Command("teiseig")->isEnabled());
    QVERIFY(o.dialog->Command("insertg")->isEnabled());
    // Being in correcting mode is not enough for saving; it takes a change to the text.
    QVERIFY(!o.dialog->SaveAvailable());

    TypeCharacters(o.dialog->Memo1(), "買い物\n牛乳");
    QVERIFY(o.dialog->SaveAvailable());
    // The answer must be queued before F5, because the question is asked while the key is being
    // handled. No keeps the window open with the text intact, so the second F5 can still save it.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    o.Key(Qt::Key_F5);
    QVERIFY(o.dialog->isVisible());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    o.Key(Qt::Key_F5);
    QVERIFY(!o.dialog->isVisible());
    // Covers both F5 presses. A window that closes by saving must not also ask whether to discard
    // the text.
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t登録確認\tメモを登録しますか\tyes"), Joined(lines).c_str());
    QVERIFY(!Contains(lines, "msg\t破棄確認\t編集中のメモを登録せずにデータ表に戻りますか\tyes"));
    QVERIFY(sf::Dialog().accepted);
    // The first line of the memo serves as its title, both in the dialog result and in the Title
    // column; the Text column keeps all lines, joined by \r\n.
    QCOMPARE(sf::Dialog().result, std::string("買い物"));
    QCOMPARE(sf::MemoLookup(*gDb, 20110405, sf::MemoColumn::Title), std::string("買い物"));
    QCOMPARE(sf::MemoLookup(*gDb, 20110405, sf::MemoColumn::Text), std::string("買い物\r\n牛乳"));

    // The stored \r\n has to come back as one line break, without a stray \r or an empty line.
    Opened again(20110405, false);
    QCOMPARE(again.Text(), QStringLiteral("買い物\n牛乳"));
  }

  void leavingWithAnUnsavedChangeAsks() {
    sf::SaveMemo(*gDb, 20110406, "病院");
    Opened o(20110406, true);
    QCOMPARE(o.dialog->Caption(), std::string("訂正 メモ 2011年 4月 6日 水曜"));
    o.Key(Qt::Key_Escape);  // nothing changed: closes at once
    QVERIFY(!o.dialog->isVisible());

    // Building p sets accepted to true again, so the false checked at the end is the work of
    // leaving without saving.
    Opened p(20110406, true);
    o.dialog.reset();
    // Moves the caret behind the stored text, so that the typed character is appended and the memo
    // counts as changed.
    p.Key(Qt::Key_End);
    TypeCharacters(p.dialog->Memo1(), "へ");
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    p.Key(Qt::Key_Escape);
    QVERIFY(p.dialog->isVisible());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    p.Key(Qt::Key_Escape);
    QVERIFY(!p.dialog->isVisible());
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t破棄確認\t編集中のメモを登録せずにデータ表に戻りますか\tno"), Joined(lines).c_str());
    QVERIFY(!sf::Dialog().accepted);
    QCOMPARE(sf::MemoLookup(*gDb, 20110406, sf::MemoColumn::Text), std::string("病院"));
  }

  void readingModeCopiesButNeitherCutsNorUndoes() {
    sf::SaveMemo(*gDb, 20110407, "通院日");
    // The clipboard outlives a single test, so it is emptied for the later comparison to prove
    // that this copy filled it.
    QApplication::clipboard()->clear();
    Opened o(20110407, false);
    // Discards the opening announcement, so that the next comparison holds just the reply to
    // Ctrl+A.
    TakeSpoken();
    QVERIFY(!o.dialog->Command("pasteg")->isEnabled());
    o.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"全て選択"}));
    QVERIFY(!o.dialog->Command("cutg")->isEnabled());
    QVERIFY(!o.dialog->Command("selectallg")->isEnabled());  // all is selected already
    // Both keys must stay silent and leave text and selection alone; the Ctrl+C below copies that
    // same selection.
    o.Key(Qt::Key_X, Qt::ControlModifier);
    o.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), V{});
    QCOMPARE(o.Text(), QStringLiteral("通院日"));
    o.Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"コピー"}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("通院日"));
    // With text selected, Escape clears the selection and keeps the window open. Without a
    // selection or a change it closes the window, as leavingWithAnUnsavedChangeAsks shows.
    o.Key(Qt::Key_Escape);
    QCOMPARE(TakeSpoken(), (V{"範囲　クリア "}));
    QVERIFY(o.dialog->isVisible());
  }

  void correctingModeCutsPastesAndUndoes() {
    sf::SaveMemo(*gDb, 20110408, "灯油");
    Opened o(20110408, true);
    TakeSpoken();
    o.Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"全て選択"}));
    o.Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"切り取り"}));
    QCOMPARE(o.Text(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("灯油"));
    // Cutting counts as a change just as typing does.
    QVERIFY(o.dialog->SaveAvailable());
    o.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"元に戻す "}));
    QCOMPARE(o.Text(), QStringLiteral("灯油"));
    // Puts the caret at the end so that the paste appends. The clipboard still holds 灯油 from the
    // cut, since undo restores the text without touching it, and the memo ends up with the word
    // twice.
    o.Key(Qt::Key_End, Qt::ControlModifier);
    o.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"貼り付け"}));
    QCOMPARE(o.Text(), QStringLiteral("灯油灯油"));
  }

  void insertingATextFileReplacesTheSelection() {
    const auto file = sf::ProgramFolder() / "insert.txt";
    // The file ends in a line break that the inserted text does not have: two lines go in at the
    // caret, directly after メモ:, and no empty third line follows.
    sf::WriteCp932File(file, "予定\r\n歯医者\r\n");
    Opened o(20110409, true);
    TypeCharacters(o.dialog->Memo1(), "メモ:");
    sf::QueueChooserAnswer(file);
    // The queued path takes the place of the user's choice in the file dialog, so it must be there
    // before the command is triggered.
    o.dialog->Command("insertg")->trigger();
    QCOMPARE(o.Text(), QStringLiteral("メモ:予定\n歯医者"));
    QVERIFY(o.dialog->SaveAvailable());
    QCOMPARE(TakeSpoken(), (V{"テキストファイルの挿入 insert.txt"}));

    // A file that cannot be read leaves the memo as it was.
    const auto bad = sf::ProgramFolder() / "bad.txt";
    // Readable in neither encoding: in CP932 0x81 is a lead byte that 0x20 cannot complete, and in
    // UTF-8 0x81 cannot start a character. The user is told the file's name without its folder.
    sf::WriteFileAtomically(bad, "\x81\x20\xFF");
    sf::QueueChooserAnswer(bad);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.dialog->Command("insertg")->trigger();
    QCOMPARE(o.Text(), QStringLiteral("メモ:予定\n歯医者"));
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\tファイル bad.txt の文字を読み取れません。シフトJISかUTF-8のテキストファイルを選んでください\tok"));

    sf::QueueChooserAnswer(std::nullopt);  // cancelled: nothing
    o.dialog->Command("insertg")->trigger();
    QCOMPARE(o.Text(), QStringLiteral("メモ:予定\n歯医者"));
  }

  // The ledger's one call, with a first line longer than the title holds.
  void runMemoReturnsTheTitleCutTo128Bytes() {
    // Seventy characters of two bytes each in CP932 make 140 bytes, 12 more than the title's 128.
    QString line;
    for (int i = 0; i < 70; ++i) line += QStringLiteral("長");
    // Must be set up before RunMemo, which does not return until the window closes; the function
    // runs while the window is open.
    WhenModalOpens([&](QWidget* w) {
      auto* memo = qobject_cast<sf::TMemoF*>(w);
      QVERIFY(memo);
      memo->Memo1()->insertPlainText(line + QStringLiteral("\n二行目"));
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(memo->Memo1(), Qt::Key_F5);
    });
    const auto title = sf::RunMemo(nullptr, *gDb, 20110410, true);
    QVERIFY(title);
    // 128 bytes hold 64 of the two-byte characters. The second line plays no part in the title,
    // and the returned title must equal the stored one.
    QCOMPARE(QString::fromStdString(*title), line.left(64));
    QCOMPARE(sf::MemoLookup(*gDb, 20110410, sf::MemoColumn::Title), *title);

    // Leaving without saving returns no title at all, which a caller can tell from an empty one.
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!sf::RunMemo(nullptr, *gDb, 20110410, false));
  }
};

// The harness receives a function that makes the test object, so nothing of the class is
// constructed before RunWindowTests is entered.
int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new MemoWindowTests; });
}

#include "memo_window_test.moc"
