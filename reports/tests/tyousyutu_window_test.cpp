// The extraction dialog under the offscreen platform (today is 28 April 2011) on
// the fixture cash book: the opening, Enter in the date fields, the lists with
// their access keys, the amount fields' keys, and running the extraction.
#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "reports/TyousyutuPF.h"
#include "storage/DbisamDb_K.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

// Each test function runs between init, which refills the cash book and empties the transcript,
// and cleanup, which destroys the dialog. Checks on spoken text compare everything said since the
// last TakeSpoken or TakeTranscript, so the bare calls to these, with the result dropped, are
// needed to cut off earlier speech.
class TyousyutuWindowTests : public QObject {
  Q_OBJECT

  std::optional<sf::CashBookDb> db_;
  // Members are destroyed in reverse order, so dialog_ goes before the catalogue and the cash book
  // it was built from. Keep this order of declaration.
  sf::Catalogue catalogue_;
  std::unique_ptr<sf::TTyousyutuF> dialog_;

  // Builds a new dialog over the entries init has just written. The opening speech stays in the
  // transcript until the test takes it.
  void Open() {
    dialog_ = std::make_unique<sf::TTyousyutuF>(*db_, catalogue_);
    ShowAndFocus(dialog_.get());
  }
  // The entries' ids run on from test to test: the dates tell them apart.
  std::vector<int> FoundDates() const {
    // Keeps the order of the found keys, so a comparison checks the order of the results as well
    // as their dates.
    std::vector<int> dates;
    for (const sf::FoundKey& k : dialog_->Found().keys) dates.push_back(k.date);
    return dates;
  }
  // Closes the results window as soon as it opens, remembering that it did.
  void CloseResultsWhenOpen(bool* opened) {
    // Call this before the key or click that runs the extraction: that call does not return until
    // the results window has closed. The flag must outlive the callback, which writes through the
    // pointer.
    WhenModalOpens([opened](QWidget* w) {
      *opened = true;
      w->close();
    });
  }

 private slots:
  // Qt Test runs this once, ahead of the first init. The cash book stays open for all the tests,
  // while the dialog is made anew.
  void initTestCase() {
    db_.emplace(sf::OpenCashBook("fixture", "tarnobu"));
    sf::LoadLabels();
  }

  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    FillEntryFixture(*db_);
    // Loaded after the fixture is filled, so that the catalogue holds the fixture's accounts and
    // items.
    catalogue_.Load(*db_);
    // Raw rows carry no class or group until the dialog refreshes them.
    AddRawEntry(*db_, 20110401, 1, 1003, 200000, "給料");
    // The two ids after the date are the debit and the credit side: here item 2001 is debited and
    // account 1 pays 3000.
    AddRawEntry(*db_, 20110405, 2001, 1, 3000, "やさい");
    AddRawEntry(*db_, 20110406, 2003, 2, 800, "ｸｯｷｰ");
    AddRawEntry(*db_, 20110410, 2004, 2, 60000, "家賃");
    TakeTranscript();
  }

  // Runs after a failed test too. A failing check returns from the test at once, so closing the
  // dialog and dropping unused message answers has to happen here to keep them out of the next
  // test.
  void cleanup() {
    if (dialog_ && dialog_->isVisible()) dialog_->close();
    dialog_.reset();
    sf::ClearMessageAnswers();
  }

  void opensWithItsLabelsAndListsAndSaysTheFirstField() {
    Open();
    QCOMPARE(dialog_->Caption(), std::string("抽出"));
    const QStringList labels = {"日付　いつから", "日付　いつまで", "品目・口座・グループ", "品目", "摘要",
                                "金額 いくらから", "金額 いくらまで"};
    // Label tags count from 1 and the list from 0, so tag 7 is compared with labels[6].
    for (int tag = 1; tag <= 7; ++tag) QCOMPARE(dialog_->LabelOf(tag)->text(), labels[tag - 1]);
    QCOMPARE(dialog_->Button1()->text(), QStringLiteral("抽出実行　F5"));
    QCOMPARE(dialog_->Button2()->text(), QStringLiteral("CANCEL"));
    QCOMPARE(dialog_->ComboBox1()->count(), 9);
    QCOMPARE(dialog_->ComboBox1()->itemText(0), QStringLiteral("全て"));
    QCOMPARE(dialog_->ComboBox1()->itemText(4), QStringLiteral("出金 食べ物"));
    QVERIFY(!dialog_->ComboBox2()->isEnabled());
    QVERIFY(dialog_->Edit1()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"抽出 日付　いつからの　文字入力 "}));
    // The entries now carry their items' class and group.
    QCOMPARE(db_->QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE KariBun=3 AND KariSub=3"), 2);
  }

  void enterReadsADayOrKeepsTheTextAndSaysWhy() {
    Open();
    TakeSpoken();
    // The last two digits are the day and what stands before them the month; the year comes from
    // today's date. So 105 becomes 5 January 2011, and 230 below becomes 30 February, which is
    // refused.
    TypeKeys(dialog_->Edit1(), "105");
    QTest::keyClick(dialog_->Edit1(), Qt::Key_Return);
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("2011年 1月 5日"));
    QVERIFY(dialog_->Edit1()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"日付　いつから 2011年 1月 5日"}));

    QTest::keyClick(dialog_->Edit1(), Qt::Key_Tab);
    QVERIFY(dialog_->Edit2()->hasFocus());
    TakeTranscript();
    // The answer is queued ahead of the key because the message box opens, and wants its answer,
    // while the key press is still being handled.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    TypeKeys(dialog_->Edit2(), "230");
    QTest::keyClick(dialog_->Edit2(), Qt::Key_Return);
    QCOMPARE(dialog_->Edit2()->text(), QStringLiteral("230"));
    QVERIFY(Contains(TakeTranscript(), "msg\t日付確認\t日付入力エラー　2月30日という日はありません\tok"));

    // Enter elsewhere says the field and its text.
    dialog_->Edit4()->setFocus();
    TypeKeys(dialog_->Edit4(), "500");
    TakeSpoken();
    QTest::keyClick(dialog_->Edit4(), Qt::Key_Return);
    QCOMPARE(TakeSpoken(), (V{"金額 いくらから 500"}));
  }

  void amountFieldsTakeOnlyDigitsAndMinus() {
    Open();
    dialog_->Edit5()->setFocus();
    TakeSpoken();
    // The letter is dropped and announced, but a minus is let through at any place. The result 1-2
    // is therefore possible in the field although it is no number; that is caught when the
    // extraction runs.
    TypeKeys(dialog_->Edit5(), "1a-2");
    QCOMPARE(dialog_->Edit5()->text(), QStringLiteral("1-2"));
    QVERIFY(Contains(TakeSpoken(), "数字のみ"));
    // The description takes anything; the edit keys work in it.
    dialog_->Edit3()->setFocus();
    TakeSpoken();
    QTest::keyClick(dialog_->Edit3(), Qt::Key_A, Qt::ControlModifier);  // empty: nothing to select
    QCOMPARE(TakeSpoken(), V{});
    TypeKeys(dialog_->Edit3(), "a1");
    QCOMPARE(dialog_->Edit3()->text(), QStringLiteral("a1"));
    TakeSpoken();
    QTest::keyClick(dialog_->Edit3(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(TakeSpoken(), (V{"全て選択"}));
  }

  void accessKeysChooseGroupAndItem() {
    Open();
    dialog_->ComboBox1()->setFocus();
    TakeTranscript();
    QTest::keyClick(dialog_->ComboBox1(), Qt::Key_T);
    QCOMPARE(dialog_->ComboBox1()->currentText(), QStringLiteral("出金 食べ物"));
    QVERIFY(dialog_->ComboBox2()->isEnabled());
    // 全て and the three items of the food group.
    QCOMPARE(dialog_->ComboBox2()->count(), 4);
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("全て"));
    QVERIFY(Contains(Payloads(TakeTranscript(), "reader"), "出金 食べ物"));

    dialog_->ComboBox2()->setFocus();
    QTest::keyClick(dialog_->ComboBox2(), Qt::Key_A);
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("食材"));
    QTest::keyClick(dialog_->ComboBox2(), Qt::Key_A);  // stays on a matching item
    QCOMPARE(dialog_->ComboBox2()->currentText(), QStringLiteral("食材"));
    QVERIFY(Contains(Payloads(TakeTranscript(), "reader"), "食材"));

    // Back to 全て: the item list is off again.
    dialog_->ComboBox1()->setCurrentIndex(0);
    // Qt sends activated when the user picks an entry, not when setCurrentIndex changes it, so the
    // test emits the signal itself to make the dialog react.
    emit dialog_->ComboBox1()->activated(0);
    QVERIFY(!dialog_->ComboBox2()->isEnabled());
  }

  void runningShowsTheResultsAndKeepsTheCriteria() {
    Open();
    dialog_->ComboBox1()->setFocus();
    QTest::keyClick(dialog_->ComboBox1(), Qt::Key_T);  // 出金 食べ物
    dialog_->Edit3()->setText(QStringLiteral("クッキー"));  // finds the half-width ｸｯｷｰ
    bool opened = false;
    CloseResultsWhenOpen(&opened);
    QTest::keyClick(dialog_->Edit3(), Qt::Key_F5);
    QVERIFY(opened);
    // The group leaves the entries of 5 and 6 April, and the description then leaves the one of 6
    // April.
    QCOMPARE(FoundDates(), (std::vector<int>{20110406}));
    QVERIFY(dialog_->isVisible());
    QCOMPARE(dialog_->Edit3()->text(), QStringLiteral("クッキー"));
    QCOMPARE(dialog_->ComboBox1()->currentText(), QStringLiteral("出金 食べ物"));

    // The account group 銀行 finds its account on either side.
    dialog_->ComboBox1()->setCurrentIndex(8);
    emit dialog_->ComboBox1()->activated(8);
    QCOMPARE(dialog_->ComboBox1()->currentText(), QStringLiteral("口座 銀行"));
    // With クッキー still in the field the rent entry expected below would be filtered out.
    dialog_->Edit3()->clear();
    dialog_->Edit4()->setText(QStringLiteral("1000"));
    // Reset so that the second check cannot pass on the first run's result.
    opened = false;
    CloseResultsWhenOpen(&opened);
    dialog_->Button1()->click();
    QVERIFY(opened);
    // Two entries touch the bank account: 800 on 6 April falls below the minimum of 1000, and
    // 60000 on 10 April remains.
    QCOMPARE(FoundDates(), (std::vector<int>{20110410}));
  }

  void badInputAndNothingFoundStopBeforeTheResults() {
    Open();
    // Typed but not confirmed with Enter: the short form is not read.
    TypeKeys(dialog_->Edit1(), "105");
    TakeTranscript();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::keyClick(dialog_->Edit1(), Qt::Key_F5);
    V lines = TakeTranscript();
    QVERIFY(Contains(lines, "msg\t日付確認\t日付入力エラー\tok"));
    QVERIFY(!Contains(lines, "open\tTyusyutuitiranF"));

    QTest::keyClick(dialog_->Edit1(), Qt::Key_Return);
    QCOMPARE(dialog_->Edit1()->text(), QStringLiteral("2011年 1月 5日"));
    // A full date set without Enter is accepted, unlike the short form above. The range 5 to 31
    // January holds none of the entries, which are all in April.
    dialog_->Edit2()->setText(QStringLiteral("2011/1/31"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    QTest::keyClick(dialog_->Edit1(), Qt::Key_F5);
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t該当データがありませんでした\tok"));
    QVERIFY(dialog_->isVisible());
    QVERIFY(dialog_->Found().empty());

    // The dates are emptied so that the amount is what stops this run.
    dialog_->Edit1()->clear();
    dialog_->Edit2()->clear();
    dialog_->Edit4()->setText(QStringLiteral("1-2"));
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    dialog_->Button1()->click();
    QVERIFY(Contains(TakeTranscript(), "msg\t確認\t金額 いくらからが 数値として読めません\tok"));
  }

  void escCloses() {
    bool closed = false;
    // Registered first, since RunExtraction returns after its dialog has closed. If no dialog
    // opened, closed would stay false and the test would fail.
    WhenModalOpens([&closed](QWidget* w) {
      QTest::keyClick(w, Qt::Key_Escape);
      closed = !w->isVisible();
    });
    sf::RunExtraction(nullptr, *db_, catalogue_);
    QVERIFY(closed);
  }
};

int main(int argc, char** argv) {
  // A factory is passed instead of an object, which leaves the moment of construction to
  // RunWindowTests.
  return RunWindowTests(argc, argv, [] { return new TyousyutuWindowTests; });
}

#include "tyousyutu_window_test.moc"
