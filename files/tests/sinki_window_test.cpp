// The first-start dialog under the offscreen platform, in a temporary program folder.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "files/SinkiFormAddPF.h"
#include "files/staging.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/DbisamDb_K.h"
#include "storage/settings.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

// Each test sets the request field, builds the dialog, types and presses keys, then reads the
// transcript, the result field and the folders on disk. Message answers have to be queued before
// the key that brings up the message.
class SinkiWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    fs::remove_all(sf::DataFolder());
    fs::remove(sf::HasetIniPath());
    TakeTranscript();
  }

  void refusesBadNamesThenCreatesTheFirstCashBook() {
    // The request must be set before the dialog is built: the constructor reads the mode from it.
    sf::Dialog().request = "初期";
    // A leftover from an earlier dialog; the constructor has to empty it, or a cancelled dialog
    // would seem to have succeeded.
    sf::Dialog().result = "残り物";
    sf::TSinkiFormAddF dialog;
    QCOMPARE(sf::Dialog().result, std::string());
    ShowAndFocus(&dialog);
    QCOMPARE(dialog.Caption(), std::string("新規作成 - Saifuna2"));
    const V opening = TakeSpoken();
    QVERIFY2(opening == (V{"初期作成 出納ファイル名の　文字入力"}), Joined(opening).c_str());
    QVERIFY(dialog.Edit1()->hasFocus());

    // Empty, a comma, "..": each refused with its message, the dialog stays.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    QVERIFY(Contains(TakeTranscript(), "msg\tファイル名の 確認\tファイル名を入力してください\tok"));
    for (const QString& bad : {QStringLiteral("家,計"), QStringLiteral("..")}) {
      dialog.Edit1()->clear();
      TypeCharacters(dialog.Edit1(), bad);
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
      const V lines = TakeTranscript();
      const std::string head = "msg\tファイル名の 確認\t出納ファイル名「" + bad.toStdString() + "」は使えません";
      // Only the start of the line is compared, since the reason given by the folder rules follows
      // this first sentence.
      const bool shown = std::any_of(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.rfind(head, 0) == 0; });
      QVERIFY2(shown, Joined(lines).c_str());
    }
    QVERIFY(dialog.isVisible());
    // Covers all three refusals at once: not even an empty folder was made on the way.
    QVERIFY(sf::ListFolder(sf::DataFolder()).empty());

    // No to the question: nothing is made.
    dialog.Edit1()->clear();
    TypeCharacters(dialog.Edit1(), QStringLiteral("家計簿"));
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // The transcript keeps a message on one line and shows its line break as a backslash and an n,
    // hence the doubled backslash here.
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\t出納ファイル名 家計簿を新規に作成しますか\\n作成後は出納ファイル "
                     "家計簿に切替わります\tno"));
    QVERIFY(!fs::exists(sf::CashBookFolder("家計簿")));

    // Yes: made, current, remembered; the dialog closes with its mode as result.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    // The name is still in the field after the No, so Return alone brings the same question again.
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string("初期"));
    QVERIFY(fs::exists(sf::CashBookFolder("家計簿") / sf::kCashBookFileName));
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "データ設定", "フォルダ設定", ""), std::string("家計簿"));
    // Opened anew by name, and account 1 is already 現金: the book was filled with its first
    // accounts, not just made as an empty file.
    sf::CashBookDb db = sf::OpenCashBook("家計簿");
    QCOMPARE(db.QueryText("SELECT KamokuName FROM KamokuTable WHERE Kamokuid=1").value_or(""),
             std::string("現金"));
  }

  void existingNameIsRefused() {
    // A bare folder without a database file is enough to count as an existing name.
    fs::create_directories(sf::CashBookFolder("家計簿"));
    sf::Dialog().request = "初期";
    sf::TSinkiFormAddF dialog;
    ShowAndFocus(&dialog);
    TypeCharacters(dialog.Edit1(), QStringLiteral("家計簿"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);  // OK runs the same checks
    QVERIFY(Contains(TakeTranscript(), "msg\tフォルダ名の重複のエラー確認\t同じファイル名があります\tok"));
    QVERIFY(dialog.isVisible());
    // The refusal must not put a database into the folder that was already there.
    QVERIFY(!fs::exists(sf::CashBookFolder("家計簿") / sf::kCashBookFileName));
  }

  void buttonsAreVoicedAndCancelCreatesNothing() {
    sf::Dialog().request = "初期";
    sf::TSinkiFormAddF dialog;
    ShowAndFocus(&dialog);
    TypeCharacters(dialog.Edit1(), QStringLiteral("ab"));
    TakeSpoken();
    QTest::keyClick(dialog.Edit1(), Qt::Key_Tab);
    QVERIFY(dialog.Button1()->hasFocus());
    QTest::keyClick(dialog.Button1(), Qt::Key_Tab);
    // Tab goes from the name to OK, to CANCEL and round to the name again, whose content "ab" is
    // then spoken with it. The second round of Tabs below starts from there.
    QTest::keyClick(dialog.Button2(), Qt::Key_Tab);
    SettleSpeech();
    const V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "reader\tOKの　確認") && Contains(lines, "reader\tCANCELの　確認") &&
                 Contains(lines, "speak\t 出納ファイル名の　文字入力 ab"),
             Joined(lines).c_str());
    QTest::keyClick(dialog.Edit1(), Qt::Key_Tab);
    QTest::keyClick(dialog.Button1(), Qt::Key_Tab);
    QTest::keyClick(dialog.Button2(), Qt::Key_Space);  // CANCEL
    QVERIFY(!dialog.isVisible());
    // An empty result is how the caller tells a cancelled dialog from a finished one, which leaves
    // its mode there.
    QCOMPARE(sf::Dialog().result, std::string());
    QVERIFY(sf::ListFolder(sf::DataFolder()).empty());
  }

  void runFirstCashBookDialogReportsWhatHappened() {
    // The dialog runs modally inside the call, so its keys are prepared beforehand, and again for
    // the second run. Escape makes the call return false; a created cash book makes it return
    // true.
    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!sf::RunFirstCashBookDialog(nullptr));
    WhenModalOpens([](QWidget* w) {
      auto* d = qobject_cast<sf::TSinkiFormAddF*>(w);
      QVERIFY(d);
      TypeCharacters(d->Edit1(), QStringLiteral("最初の帳簿"));
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(d->Edit1(), Qt::Key_Return);
    });
    QVERIFY(sf::RunFirstCashBookDialog(nullptr));
    QCOMPARE(sf::SharedSettings().cashBookName, std::string("最初の帳簿"));
  }

  // 新規作成: the check boxes come first and are voiced; what they carry over
  // reaches the new cash book, which becomes the current one.
  void newModeCarriesTheTickedChoicesOver() {
    // Optional, so that the old book can be closed further down while the dialog that was given
    // its address is still in scope.
    std::optional<sf::CashBookDb> old(sf::OpenCashBook("旧"));
    // The two accounts get different opening amounts, 5000 and 1000, so the checks at the end can
    // tell which one arrived.
    old->Exec("INSERT INTO KamokuTable (Kamokuid,KamokuBun,GroupNo,KamokuName,KisyuKingaku,HyoujiChk) "
              "VALUES (2,1,0,'銀行',5000,1)");
    old->Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    // The name of account 0 holds the start password. The last check of this test shows that it
    // stays behind in the old book.
    old->Exec("UPDATE KamokuTable SET KamokuName='pw' WHERE Kamokuid=0");
    sf::Dialog().request = "新規作成";
    sf::TSinkiFormAddF dialog(nullptr, &*old);
    ShowAndFocus(&dialog);
    QCOMPARE(dialog.Caption(), std::string("新規作成 - Saifuna2"));
    const V opening = TakeSpoken();
    QVERIFY2(opening == (V{"新規作成 品目を引き継ぐの　切替 チェック　ナシ"}), Joined(opening).c_str());
    QVERIFY(dialog.CheckBox(1)->hasFocus());
    QCOMPARE(dialog.CheckBox(2)->text(), QStringLiteral("口座を引き継ぐ"));
    QCOMPARE(dialog.CheckBox(3)->text(), QStringLiteral("期首金額を引き継ぐ"));
    for (int k = 1; k <= 3; ++k) QVERIFY(dialog.CheckBox(k)->isVisible() && !dialog.CheckBox(k)->isChecked());

    // Box 1 is left without a tick; only 2 and 3 are ticked, for the accounts and their opening
    // amounts.
    QTest::keyClick(dialog.CheckBox(1), Qt::Key_Tab);
    SettleSpeech();
    QTest::keyClick(dialog.CheckBox(2), Qt::Key_Space);
    SettleSpeech();
    V said = TakeSpoken();
    // The first phrase comes from entering the box while it is still clear, the second from the
    // tick made with Space.
    QVERIFY2(said == (V{"口座を引き継ぐの　切り替え ﾁｪｯｸ ﾅｼ ", "ﾁｪｯｸ "}), Joined(said).c_str());
    QTest::keyClick(dialog.CheckBox(2), Qt::Key_Tab);
    QTest::keyClick(dialog.CheckBox(3), Qt::Key_Space);
    QTest::keyClick(dialog.CheckBox(3), Qt::Key_Tab);
    QVERIFY(dialog.Edit1()->hasFocus());
    TypeCharacters(dialog.Edit1(), QStringLiteral("新年"));
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\t出納ファイル名 新年を新規に作成しますか\\n作成後は出納ファイル 新年に切替わります\tyes"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string("新規作成"));
    QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "データ設定", "フォルダ設定", ""), std::string("新年"));
    old.reset();
    sf::CashBookDb made = sf::OpenCashBook("新年");
    // Needs both ticks: box 2 brings account 2 over and box 3 its 5000. A missing row would give
    // -1.
    QCOMPARE(made.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=2").value_or(-1), std::int64_t{5000});
    QCOMPARE(made.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1").value_or(-1), std::int64_t{1000});
    QCOMPARE(sf::ReadStartPassword(made), std::string());
  }

  // 分割: the wider name row alone, the date in the question, the entries from
  // the date on in the new cash book; a failure leaves the dialog open and told.
  void splitModeAsksWithTheDateAndSplits() {
    std::optional<sf::CashBookDb> a(sf::OpenCashBook("通帳"));
    // One entry on each side of the split date 20110401: 100 on March 10 with account 1 as Kariid,
    // and 30 on April 5 with account 1 as Kasiid.
    a->Exec("INSERT INTO SiwakeTable (Hizuke,KariBun,Kariid,KasiBun,Kasiid,Kingaku) VALUES "
            "(20110310,1,1,2,1001,100),(20110405,3,2001,1,1,30)");
    sf::Dialog().request = "分割";
    // The third argument is the first day that goes to the new book, written as the number
    // yyyymmdd.
    sf::TSinkiFormAddF dialog(nullptr, &*a, 20110401);
    ShowAndFocus(&dialog);
    QCOMPARE(dialog.Caption(), std::string("分割 - Saifuna2"));
    const V opening = TakeSpoken();
    QVERIFY2(opening == (V{"分割後出納ファイル名 分割後出納ファイル名の　文字入力"}), Joined(opening).c_str());
    for (int k = 1; k <= 3; ++k) QVERIFY(!dialog.CheckBox(k)->isVisible());
    QVERIFY(dialog.Edit1()->hasFocus());

    // The name of a cash book made meanwhile: refused at OK, nothing split.
    TypeCharacters(dialog.Edit1(), QStringLiteral("後半"));
    // With No queued the run ends at the question: the name has passed the checks, the date has
    // been shown, and still no folder is made.
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    // 20110401 is read out with month and day padded to two places by a space, as "2011年 4月 1日".
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\t2011年 4月 1日からのデータを\\n出納ファイル名 後半として新規に作成しますか\\n"
                     "分割後は出納ファイル 後半に切替わります\tno"));
    QVERIFY(!fs::exists(sf::CashBookFolder("後半")));

    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string("分割"));
    QCOMPARE(sf::SharedSettings().cashBookName, std::string("後半"));
    // Read through the handle that was open during the split: the March entry is the one that
    // remains.
    QCOMPARE(a->QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1), std::int64_t{1});
    a.reset();
    sf::CashBookDb b = sf::OpenCashBook("後半");
    QCOMPARE(b.QueryInt("SELECT COUNT(*) FROM SiwakeTable").value_or(-1), std::int64_t{1});
    // The new book opens with the balance before the split date. Account 1 had 0 and received 100
    // in March, so it starts at 100; the 30 of April is an entry of the new book and does not
    // count here.
    QCOMPARE(b.QueryInt("SELECT KisyuKingaku FROM KamokuTable WHERE Kamokuid=1").value_or(-1), std::int64_t{100});
  }

  void splitFailureIsToldAndTheDialogStays() {
    std::optional<sf::CashBookDb> a(sf::OpenCashBook("通帳"));
    sf::Dialog().request = "分割";
    sf::TSinkiFormAddF dialog(nullptr, &*a, 20110401);
    ShowAndFocus(&dialog);
    TypeCharacters(dialog.Edit1(), QStringLiteral("後半"));
    // The data root's work folder cannot be made: a file stands in its place.
    fs::remove_all(sf::StagingRoot());
    // A plain file under the folder's name makes creating anything below it fail, whatever rights
    // the user running the tests has.
    std::ofstream(sf::StagingRoot()).put('x');
    // Yes is for the question and Ok for the message about the failure, in that order.
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    TakeTranscript();
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    SettleSpeech();
    const V lines = TakeTranscript();
    // Removed before the checks, because a failing QVERIFY leaves the function at once and the
    // file would then block staging in later tests.
    fs::remove(sf::StagingRoot());
    const bool told = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("msg\t確認\t出納ファイル「後半」を作れません", 0) == 0;
    });
    QVERIFY2(told, Joined(lines).c_str());
    // The name field is spoken again with 後半 still in it, so the user can retry without typing the
    // name anew.
    QVERIFY2(Contains(lines, "speak\t 分割後出納ファイル名の　文字入力 後半"), Joined(lines).c_str());
    QVERIFY(dialog.isVisible());
    QCOMPARE(sf::Dialog().result, std::string());
    QVERIFY(!fs::exists(sf::CashBookFolder("後半")));
  }

  void modesNeedTheirCashBook() {
    // Built without arguments the dialog has no cash book. Splitting and 整理 both work on an
    // existing one, so the constructor throws instead of opening a dialog that could do nothing.
    sf::Dialog().request = "分割";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sf::TSinkiFormAddF());
    sf::Dialog().request = "整理";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sf::TSinkiFormAddF());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new SinkiWindowTests; });
}

#include "sinki_window_test.moc"
