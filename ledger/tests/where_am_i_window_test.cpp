// "Where am I" (Ctrl+Shift+W and ヘルプ > 現在位置) in the ledger under the
// offscreen platform: what is said on each kind of row, and that asking moves,
// marks and writes nothing.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <map>
#include <optional>

#include "ledger/MainFormPF.h"
#include "storage/SaifunaKansuuP.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "testsupport/temp_folder.h"
#include "ui/sf_grid.h"

using namespace sf::test;
namespace fs = std::filesystem;
using V = std::vector<std::string>;

namespace {

constexpr auto kWhereKeys = Qt::ControlModifier | Qt::ShiftModifier;

// Every file of the data root with its bytes: what a run wrote shows as a difference.
std::map<std::string, std::string> DataFiles() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(WindowTestHome()))
    if (e.is_regular_file() && e.path().filename() != "transcript.txt")
      files[e.path().string()] = ReadBytes(e.path());
  return files;
}

}  // namespace

class WhereAmIWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    sf::CashBookDb db = sf::OpenCashBook("家計");
    FillEntryFixture(db);
    sf::Catalogue cat;
    cat.Load(db);
    AddEntry(db, cat, 20110410, 1, 1003, 500);         // before today: carried over
    AddEntry(db, cat, 20110428, 1, 1003, 3000, "給料");  // today (the harness fixes 28 April)
    AddEntry(db, cat, 20110428, 2002, 1, 800, "昼食");
  }
  void init() {
    ledger_.emplace();
    ShowAndFocus(&*ledger_);
    QTRY_VERIFY(ledger_->Ready());
    TakeSpoken();
  }
  void cleanup() { ledger_.reset(); }

  void saysWhereTheCursorStandsOnEveryKindOfRow() {
    // Day view of 28 April: memo, carried over (500), two entries, totals.
    struct Case {
      int row;
      const char* place;
    };
    const Case cases[] = {
        {1, "1行目 / 5行　Noの列　残高 500"},  // the memo row: the balance carried in
        {2, "2行目 / 5行　Noの列　残高 500"},
        {3, "3行目 / 5行　Noの列　残高 3,500"},
        {4, "4行目 / 5行　Noの列　残高 2,700"},
        {5, "5行目 / 5行　Noの列　残高 2,700"},  // totals: after the last entry
    };
    const std::string head = "出納ファイル 家計　出納帳　現金　ニッカン表示 2011年 4月28日 木曜　";
    const std::string today = "　今日 2011年 4月28日 木曜";
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Home, Qt::ControlModifier);
    TakeSpoken();
    for (const Case& c : cases) {
      QCOMPARE(ledger_->Model()->Row(), c.row);
      QTest::keyClick(ledger_->Grid1(), Qt::Key_W, kWhereKeys);
      const V said = TakeSpoken();
      QVERIFY2(said == V{head + c.place + today}, Joined(said).c_str());
      QTest::keyClick(ledger_->Grid1(), Qt::Key_Down);
      TakeSpoken();
    }
    // The column's own label, on an entry row.
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Up);
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Right);
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Right);
    TakeSpoken();
    QTest::keyClick(ledger_->Grid1(), Qt::Key_W, kWhereKeys);
    QCOMPARE(TakeSpoken(), (V{head + "4行目 / 5行　摘要の列　残高 2,700" + today}));
  }

  void theMenuItemSaysTheSameAndSitsBeforeTheReadOnlyItems() {
    QAction* item = ledger_->Command(QStringLiteral("WhereAmI"));
    QVERIFY(item);
    const QList<QAction*> info = ledger_->Menu(QStringLiteral("InfoMenu"))->actions();
    const qsizetype at = info.indexOf(item);
    QVERIFY(at > 0);
    QCOMPARE(info.at(at - 1), ledger_->Menu(QStringLiteral("CalenderMenu"))->menuAction());
    QCOMPARE(info.at(at + 1), ledger_->Command(QStringLiteral("I4")));
    QTest::keyClick(ledger_->Grid1(), Qt::Key_W, kWhereKeys);
    const V byKey = TakeSpoken();
    item->trigger();
    QCOMPARE(TakeSpoken(), byKey);
  }

  void askingChangesNothing() {
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Down);
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Space);  // a mark on the first entry
    QTest::keyClick(ledger_->Grid1(), Qt::Key_Right);
    const std::string lastReading = TakeSpoken().back();
    const sf::LedgerModel& m = *ledger_->Model();
    const int row = m.Row(), col = m.Col(), revision = m.Revision(), marks = m.Grid().MarkCount();
    const sf::Period shown = m.Displayed();
    const std::string caption = ledger_->Caption();
    const auto files = DataFiles();

    QTest::keyClick(ledger_->Grid1(), Qt::Key_W, kWhereKeys);
    QCOMPARE(TakeSpoken().size(), size_t(1));
    ledger_->Command(QStringLiteral("WhereAmI"))->trigger();
    QCOMPARE(TakeSpoken().size(), size_t(1));

    QCOMPARE(m.Row(), row);
    QCOMPARE(m.Col(), col);
    QCOMPARE(ledger_->Grid1()->Row(), row);
    QCOMPARE(ledger_->Grid1()->Col(), col);
    QCOMPARE(m.Revision(), revision);
    QCOMPARE(m.Grid().MarkCount(), marks);
    QVERIFY(m.Displayed() == shown);
    QCOMPARE(ledger_->Caption(), caption);
    QVERIFY(DataFiles() == files);
    // Shift+End repeats the last reading of a move, not the answer.
    QTest::keyClick(ledger_->Grid1(), Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(TakeSpoken(), (V{lastReading}));
  }

  void onlyCtrlShiftWAsks() {
    const struct {
      const char* name;
      Qt::KeyboardModifiers mods;
    } others[] = {{"W", Qt::NoModifier},
                  {"Ctrl+W", Qt::ControlModifier},
                  {"Shift+W", Qt::ShiftModifier},
                  {"Ctrl+Alt+Shift+W", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier}};
    for (const auto& k : others) {
      QTest::keyClick(ledger_->Grid1(), Qt::Key_W, k.mods);
      const V said = TakeSpoken();
      for (const std::string& s : said) QVERIFY2(s.find("出納ファイル") == std::string::npos, k.name);
    }
  }

 private:
  std::optional<sf::TMainFormF> ledger_;
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new WhereAmIWindowTests; });
}

#include "where_am_i_window_test.moc"
