// The period dialog under the offscreen platform (today is 28 April 2011): the
// days typed into the two edits, what Enter and the buttons do, what was spoken
// and what the dialog answers.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "reports/KikanPF.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

sf::Restriction AprilToMarch() {
  sf::Restriction r;
  r.start = 20110401;
  r.end = 20120331;
  r.mode = 1;
  return r;
}

struct Opened {
  explicit Opened(const sf::Restriction& restriction = {}) {
    sf::Dialog().result = "前の答え";  // the dialog must clear it
    dialog = std::make_unique<sf::TKikanF>(restriction);
    ShowAndFocus(dialog.get());
  }
  // Replaces the edit's text by typing, then presses Enter in it.
  void Enter(sf::SfEdit* edit, const QString& typed) {
    edit->setFocus();
    edit->clear();
    TypeKeys(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  std::unique_ptr<sf::TKikanF> dialog;
};

}  // namespace

class KikanWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    sf::ResetDialogRecords();
    TakeTranscript();
  }

  void enterConfirmsEachDayAndTheLastShowsTheButtons() {
    Opened o;
    QCOMPARE(sf::Dialog().result, std::string());
    QCOMPARE(o.dialog->Caption(), std::string("期間設定"));
    QCOMPARE(o.dialog->Label1()->text(), QStringLiteral("日付　いつから"));
    QCOMPARE(o.dialog->Label2()->text(), QStringLiteral("日付　いつまで"));
    QCOMPARE(o.dialog->Edit1()->font().pixelSize(), 27);
    QCOMPARE(o.dialog->Label1()->font().pixelSize(), 21);
    QVERIFY(!o.dialog->Button1()->isVisible());
    QVERIFY(!o.dialog->Button2()->isVisible());
    QCOMPARE(TakeSpoken(), (V{"日付　いつからの　文字入力 "}));

    TypeKeys(o.dialog->Edit1(), "105");
    QTest::keyClick(o.dialog->Edit1(), Qt::Key_Return);
    QCOMPARE(o.dialog->Edit1()->text(), QStringLiteral("2011年 1月 5日"));
    QVERIFY(o.dialog->Edit1()->hasFocus());  // the user moves on with Tab
    QVERIFY(!o.dialog->Button1()->isVisible());
    QCOMPARE(TakeSpoken(), (V{"日付　いつから 2011年 1月 5日"}));

    QTest::keyClick(o.dialog->Edit1(), Qt::Key_Tab);
    QVERIFY(o.dialog->Edit2()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"日付　いつまでの　文字入力 "}));

    // An unreadable last day: the message, the text kept, no buttons.
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    TypeKeys(o.dialog->Edit2(), "1300");
    QTest::keyClick(o.dialog->Edit2(), Qt::Key_Return);
    QVERIFY(Contains(TakeTranscript(), "msg\t日付確認\t日付入力エラー\tok"));
    QCOMPARE(o.dialog->Edit2()->text(), QStringLiteral("1300"));
    QVERIFY(!o.dialog->Button1()->isVisible());
    QVERIFY(o.dialog->isVisible());

    o.Enter(o.dialog->Edit2(), "430");
    QCOMPARE(o.dialog->Edit2()->text(), QStringLiteral("2011年 4月30日"));
    QVERIFY(o.dialog->Button1()->isVisible());
    QVERIFY(o.dialog->Button2()->isVisible());
    QCOMPARE(TakeSpoken(), (V{"日付　いつまで 2011年 4月30日"}));
    QCOMPARE(sf::Dialog().result, std::string());

    QTest::keyClick(o.dialog->Edit2(), Qt::Key_Tab);
    QVERIFY(o.dialog->Button1()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"集計の　確認"}));
    QTest::keyClick(o.dialog->Button1(), Qt::Key_Return);
    QVERIFY(!o.dialog->isVisible());
    QCOMPARE(sf::Dialog().result, std::string("2011年 1月 5日,2011年 4月30日"));
  }

  // A month and day that names no day stays in its edit and is refused on
  // Enter and on 集計 with its own message.
  void noSuchDayKeepsTheDialogOpen() {
    Opened o;
    const std::string message = "msg\t日付確認\t存在しない日付です（2011年 2月30日はありません）\tok";
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.Enter(o.dialog->Edit1(), "230");
    QVERIFY(Contains(TakeTranscript(), message));
    QCOMPARE(o.dialog->Edit1()->text(), QStringLiteral("230"));

    o.Enter(o.dialog->Edit2(), "2011/5/31");
    QVERIFY(o.dialog->Button1()->isVisible());
    TakeSpoken();
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.dialog->Button1()->click();
    QVERIFY(o.dialog->isVisible());
    QVERIFY(Contains(TakeTranscript(), message));
    QCOMPARE(o.dialog->Edit1()->text(), QStringLiteral("230"));
    QVERIFY(o.dialog->Edit1()->hasFocus());
    QCOMPARE(TakeSpoken(), (V{"日付　いつからの　文字入力 230"}));
    QCOMPARE(sf::Dialog().result, std::string());
  }

  // Once shown, 集計 reads what the edits hold then: a typed day not yet
  // confirmed is read too, and an emptied last day gives an empty last part.
  void acceptReadsBothEditsAgain() {
    Opened o;
    o.Enter(o.dialog->Edit2(), "430");
    o.dialog->Edit1()->setFocus();
    TypeKeys(o.dialog->Edit1(), "2011-4-1");
    o.dialog->Button1()->click();
    QVERIFY(!o.dialog->isVisible());
    QCOMPARE(sf::Dialog().result, std::string("2011年 4月 1日,2011年 4月30日"));

    Opened again;
    again.Enter(again.dialog->Edit1(), "105");
    again.Enter(again.dialog->Edit2(), "430");
    again.dialog->Edit2()->clear();
    again.dialog->Button1()->click();
    QCOMPARE(sf::Dialog().result, std::string("2011年 1月 5日,"));
  }

  void firstDayAfterTheLastIsPutRightInTheDialog() {
    Opened o;
    o.Enter(o.dialog->Edit1(), "430");
    o.Enter(o.dialog->Edit2(), "401");
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    o.dialog->Button1()->click();
    QVERIFY(o.dialog->isVisible());
    QVERIFY(Contains(TakeTranscript(), "msg\t日付確認\t" + std::string(sf::kKikanOrderError) + "\tok"));
    QVERIFY(o.dialog->Edit1()->hasFocus());
    QCOMPARE(sf::Dialog().result, std::string());
    o.Enter(o.dialog->Edit1(), "401");
    o.dialog->Button1()->click();
    QCOMPARE(sf::Dialog().result, std::string("2011年 4月 1日,2011年 4月 1日"));
  }

  void escapeAndCancelAnswerNothing() {
    {
      Opened o;
      o.Enter(o.dialog->Edit1(), "401");
      QTest::keyClick(o.dialog->Edit1(), Qt::Key_Escape);
      QVERIFY(!o.dialog->isVisible());
      QCOMPARE(sf::Dialog().result, std::string());
    }
    {
      Opened o;
      o.Enter(o.dialog->Edit1(), "401");
      o.Enter(o.dialog->Edit2(), "430");
      QTest::keyClick(o.dialog->Edit2(), Qt::Key_Tab);
      QTest::keyClick(o.dialog->Button1(), Qt::Key_Tab);
      QVERIFY(o.dialog->Button2()->hasFocus());
      QCOMPARE(TakeSpoken().back(), std::string("CANCELの　確認"));
      QTest::keyClick(o.dialog->Button2(), Qt::Key_Return);
      QVERIFY(!o.dialog->isVisible());
      QCOMPARE(sf::Dialog().result, std::string());
    }
  }

  // The ledger's one call, modal: a range outside the restriction is refused
  // in the dialog and corrected there; F1 opens the help on the way.
  void runKikanWithTheRestriction() {
    bool helpSeen = false;
    WhenModalOpens([&](QWidget* w) {
      auto* kikan = qobject_cast<sf::TKikanF*>(w);
      QVERIFY(kikan);
      // A failed check must not leave the modal dialog waiting.
      struct CloseAfter {
        QWidget* w;
        ~CloseAfter() { if (w->isVisible()) w->close(); }
      } closeAfter{kikan};
      WhenModalOpens([&](QWidget* help) {
        helpSeen = help->objectName() == QLatin1String("HelpF");
        QTest::keyClick(help, Qt::Key_Escape);
      });
      QTest::keyClick(kikan->Edit1(), Qt::Key_F1);
      TypeKeys(kikan->Edit1(), "331");
      QTest::keyClick(kikan->Edit1(), Qt::Key_Return);
      QTest::keyClick(kikan->Edit1(), Qt::Key_Tab);
      TypeKeys(kikan->Edit2(), "430");
      QTest::keyClick(kikan->Edit2(), Qt::Key_Return);
      sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
      kikan->Button1()->click();
      QVERIFY(kikan->isVisible());
      QCOMPARE(kikan->focusWidget(), kikan->Edit1());
      kikan->Edit1()->clear();
      TypeKeys(kikan->Edit1(), "401");
      kikan->Button1()->click();
    });
    const std::string answer = sf::RunKikan(nullptr, AprilToMarch());
    QVERIFY(helpSeen);
    QCOMPARE(answer, std::string("2011年 4月 1日,2011年 4月30日"));
    QVERIFY(Contains(TakeTranscript(),
                     "msg\t確認\t制限期間 2011年 4月 1日～2012年 3月31日の 範囲外です\tok"));
    const sf::KikanRange range = sf::ReadKikanResult(answer, AprilToMarch());
    QCOMPARE(range.first, 20110401);
    QCOMPARE(range.last, 20110430);
    QVERIFY(!range.refusal);

    WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(sf::RunKikan(nullptr), std::string());
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new KikanWindowTests; });
}

#include "kikan_window_test.moc"
