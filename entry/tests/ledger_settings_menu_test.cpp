// The ledger's settings menu under the offscreen platform: the items that open
// the item, group, opening-balance and label windows, their captions from the
// labels, the ledger's ready flag while a window is open, and what the ledger
// does afterwards (a requery only when the window answered, the item menus and
// cash after an item registration, new captions and titles after the labels).
#include <QAction>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <optional>

#include "entry/InputPF.h"
#include "ledger/MainFormPF.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_form.h"
#include "ui/sf_grid.h"

using namespace sf::test;
using V = std::vector<std::string>;

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// The modal window the command opens is handed to `drive`; whether the ledger
// was ready meanwhile comes back.
bool RunFromMenu(sf::TMainFormF& ledger, const char* command, const std::function<void(QWidget*)>& drive) {
  // Starts as true so that a command that opens no window also fails the callers' check that the
  // ledger was not ready.
  bool readyMeanwhile = true;
  WhenModalOpens([&](QWidget* window) {
    readyMeanwhile = ledger.Ready();
    drive(window);
  });
  // Returns only after the modal window has closed, which is why the callback is set up first and
  // may capture locals by reference.
  ledger.Command(Q(command))->trigger();
  return readyMeanwhile;
}

// Answers the input dialog that the key opens in window with text.
void InputThrough(QWidget* window, Qt::Key key, const QString& text) {
  // Called while a settings window is already open, so this waits for a second modal on top of it.
  // It has to be set before the key is sent.
  WhenModalOpens([text](QWidget* modal) {
    auto* input = qobject_cast<sf::TInputF*>(modal);
    QVERIFY(input);
    input->Edit1()->setText(text);
    QTest::keyClick(input->Edit1(), Qt::Key_Return);
  });
  QTest::keyClick(window->focusWidget(), key);
}

// Row 0 of the grid holds the titles; the column comes first in Cell.
QStringList Titles(const sf::SfGrid* grid) {
  QStringList titles;
  for (int c = 0; c < grid->VisibleColCount(); ++c) titles << grid->Cell(c, 0);
  return titles;
}

}  // namespace

// The cash book is filled once and shared by all the tests, while the ledger window and the labels
// are made afresh for each. A test that changes balances other tests may rely on has to put them
// back.
class LedgerSettingsMenuTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    sf::CashBookDb db = sf::OpenCashBook("家計");
    FillEntryFixture(db);
    // Cash is account 1. With 1,000 at the start and the 500 spent before today, 500 is carried
    // over into today.
    db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    sf::Catalogue cat;
    // Loaded after the fixture has filled the tables, since the entries below are added with this
    // catalogue.
    cat.Load(db);
    AddEntry(db, cat, 20110401, 2002, 1, 500, "外食");    // before today: carried over
    AddEntry(db, cat, 20110428, 1, 1003, 3000, "給料");  // today
  }
  void init() {
    sf::ClearMessageAnswers();
    std::error_code ec;
    std::filesystem::remove(sf::TeigiPath(), ec);
    // The labels have to be back at their defaults before the ledger is built, because its menu
    // captions and grid titles are made from them.
    sf::LoadLabels();
    ledger_.emplace();
    ShowAndFocus(&*ledger_);
    // Readiness may arrive only after events have been processed, so this waits for it rather than
    // checking once.
    QTRY_VERIFY(ledger_->Ready());
    TakeTranscript();
  }
  void cleanup() { ledger_.reset(); }

  void theSettingsMenuOffersTheWindowsBeforeThePassword() {
    QStringList captions;
    for (QAction* a : ledger_->Menu(Q("K0"))->actions()) captions << a->text();
    QCOMPARE(captions, (QStringList{Q("口座設定(&A)"), Q("品目設定(&I)"), Q("グループ設定(&G)"),
                                    Q("期首金額設定(&B)"), Q("定義設定(&D)"), Q("起動パスワード設定(&P)"),
                                    Q("単語編集")}));
    // These captions begin with the labels kari and kasi, here at their defaults 入金 and 出金.
    QCOMPARE(ledger_->Command(Q("HinmokuSet1"))->text(), Q("入金品目設定"));
    QCOMPARE(ledger_->Command(Q("HinmokuSet2"))->text(), Q("出金品目設定"));
    QCOMPARE(ledger_->Command(Q("N8"))->text(), Q("口座グループ"));
    QCOMPARE(ledger_->Command(Q("N9"))->text(), Q("入金品目グループ"));
    QCOMPARE(ledger_->Command(Q("N10"))->text(), Q("出金品目グループ"));
  }

  void openingBalancesRequeryOnlyWhenRegistered() {
    // Left with Esc: no requery, the ledger is said again.
    const int revision = ledger_->Model()->Revision();
    const bool ready = RunFromMenu(*ledger_, "kisyukingakusetg",
                                   [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    QVERIFY(!ready);
    QVERIFY(ledger_->Ready());
    // An unchanged revision shows that no requery took place; the same starting value serves the
    // registered case further down.
    QCOMPARE(ledger_->Model()->Revision(), revision);
    QCOMPARE(TakeSpoken().back(), ledger_->Model()->AnnounceLedger());

    // Cash given -2,000: carried over today -2,000 - 500.
    RunFromMenu(*ledger_, "kisyukingakusetg", [](QWidget* w) {
      QCOMPARE(w->objectName(), Q("KisyuKingakuSetF"));
      // Ctrl+Home puts the cursor on the first row, which is cash, so the amount goes to the right
      // account.
      QTest::keyClick(w->focusWidget(), Qt::Key_Home, Qt::ControlModifier);
      InputThrough(w, Qt::Key_F3, Q("-2000"));
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(w->focusWidget(), Qt::Key_F5);
    });
    QVERIFY(ledger_->Ready());
    QVERIFY(ledger_->Model()->Revision() != revision);
    const std::string said = TakeSpoken().back();
    QVERIFY2(said.find("-2,500") != std::string::npos, said.c_str());
    QCOMPARE(said, ledger_->Model()->AnnounceLedger());
    sf::CashBookDb db = sf::OpenCashBook("家計");
    // Gives the shared cash book its opening balance back for the tests that follow. The open
    // ledger still shows the old figures, but cleanup() discards it.
    db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
  }

  void newLabelsRenameTheMenusAndTheGridTitlesWhereTheCursorIs() {
    // Puts the cursor in a known column, so that the comparison after the labels change shows it
    // was kept and not reset.
    ledger_->Grid1()->SetCurrentCell(2, ledger_->Model()->Row());
    const int row = ledger_->Model()->Row();
    const int col = ledger_->Model()->Col();
    // Checked beforehand, so that the later absence of 入金 shows a renamed title and not one that
    // was never there.
    QVERIFY(Titles(ledger_->Grid1()).contains(Q("入金")));
    const bool ready = RunFromMenu(*ledger_, "teigig", [](QWidget* w) {
      QCOMPARE(w->objectName(), Q("TigiF"));
      for (int k = 0; k < 4; ++k) QTest::keyClick(w->focusWidget(), Qt::Key_Down);  // kari
      InputThrough(w, Qt::Key_F3, Q("収入"));
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(w->focusWidget(), Qt::Key_F5);
    });
    QVERIFY(!ready);
    QCOMPARE(ledger_->Command(Q("HinmokuSet1"))->text(), Q("収入品目設定"));
    QCOMPARE(ledger_->Command(Q("N9"))->text(), Q("収入品目グループ"));
    QCOMPARE(ledger_->Menu(Q("nukkinhinmokug"))->title(), Q("収入品目"));
    QCOMPARE(ledger_->Command(Q("NyuSykin1"))->text(), Q("収入"));
    const QStringList titles = Titles(ledger_->Grid1());
    // The list is searched for whole titles, so both halves are needed: the new title has appeared
    // and the old one is gone.
    QVERIFY2(titles.contains(Q("収入")) && !titles.contains(Q("入金")), qPrintable(titles.join(',')));
    QCOMPARE(ledger_->Model()->Row(), row);
    QCOMPARE(ledger_->Model()->Col(), col);
    QCOMPARE(TakeSpoken().back(), ledger_->Model()->AnnounceLedger());
  }

  void groupSettingsOpenForTheClassOfTheirItem() {
    const struct {
      const char* command;
      // 0 stands for accounts, 1 for income items and 2 for expense items, as the captions of the
      // three commands show.
      int settingsClass;
    } cases[] = {{"N8", 0}, {"N9", 1}, {"N10", 2}};
    for (const auto& c : cases) {
      const int revision = ledger_->Model()->Revision();
      const bool ready = RunFromMenu(*ledger_, c.command, [](QWidget* w) {
        QCOMPARE(w->objectName(), Q("GroupHenF"));
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
      });
      QVERIFY(!ready);
      // Read after the window has closed; the value the command set for it is still in the dialog
      // record.
      QCOMPARE(sf::Dialog().settingsClass, c.settingsClass);
      QCOMPARE(ledger_->Model()->Revision(), revision);
      QCOMPARE(TakeSpoken().back(), ledger_->Model()->AnnounceLedger());
    }
  }

  void aRegisteredItemListBringsTheLedgerBackToCash() {
    // Shown first: the income item 給料.
    ledger_->Command(Q("NH2"))->trigger();
    // Makes sure the ledger really is on 1003 first; otherwise the return to cash below would
    // prove nothing.
    QCOMPARE(sf::SharedSettings().currentItem, 1003);
    // Left with Esc: the item stays.
    RunFromMenu(*ledger_, "HinmokuSet1", [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); });
    QCOMPARE(sf::Dialog().settingsClass, 1);
    QCOMPARE(sf::SharedSettings().currentItem, 1003);

    const bool ready = RunFromMenu(*ledger_, "HinmokuSet1", [](QWidget* w) {
      QCOMPARE(w->objectName(), Q("HinmokuSetF"));
      InputThrough(w, Qt::Key_F2, Q("臨時収入"));
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      // The window takes its keys in the grid only; the command does not ask for the focus.
      qobject_cast<sf::SfForm*>(w)->Command(Q("Touroku"))->trigger();
    });
    QVERIFY(!ready);
    // Item 1 in class 0 is cash, so the registration moved the ledger off 給料 (1003), which Esc had
    // left in place.
    QCOMPARE(sf::SharedSettings().currentItem, 1);
    QCOMPARE(sf::SharedSettings().classIndex, 0);
    QVERIFY(ledger_->Command(Q("kouza1"))->isChecked());
    QStringList income;
    for (QAction* a : ledger_->Menu(Q("nukkinhinmokug"))->actions()) income << a->text();
    // Exactly one match: the new item has reached the menu, and rebuilding the menu has not listed
    // it twice.
    QVERIFY2(income.filter(Q("臨時収入")).size() == 1, qPrintable(income.join(',')));
    QVERIFY(!ledger_->Menu(Q("nukkinhinmokug"))->menuAction()->isChecked());
    const std::string said = TakeSpoken().back();
    QCOMPARE(said, ledger_->Model()->AnnounceLedger());
    QVERIFY2(said.find("現金") != std::string::npos, said.c_str());
  }

 private:
  // Optional so that init() can build the window and cleanup() destroy it for each test, while the
  // test object itself lives through the whole run.
  std::optional<sf::TMainFormF> ledger_;
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new LedgerSettingsMenuTests; });
}

#include "ledger_settings_menu_test.moc"
