// Long passes through the real windows, in a cash book stepped two entries at
// a time and a clock that moves 400 ms at every look:
// - the ledger's start with a cash book written by an older version: the
//   upgrade's window is seen and its words heard between the opening and the
//   ledger's first words; then the window is gone and the ledger has the keys;
// - the item settings' registration of an item with many entries moved to
//   another group: the rewrite of its entries is seen and heard.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "entry/HinmokuSetPF.h"
#include "foundation/ini.h"
#include "ledger/MainFormPF.h"
#include "storage/db_internal.h"
#include "storage/settings.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/message_box.h"
#include "ui/pass_progress.h"

using namespace sf::test;

namespace {

QWidget* PassWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("PassProgress") && w->isVisible()) return w;
  return nullptr;
}

// Timers run while a pass repaints its window: the texts the user sees then.
class PassWatch {
 public:
  PassWatch() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* w = PassWindow()) seen_.insert(w->findChild<QLabel*>(QStringLiteral("PassText"))->text().toStdString());
    });
    timer_.start();
  }
  const std::set<std::string>& Seen() const { return seen_; }

 private:
  QTimer timer_;
  std::set<std::string> seen_;
};

// The pass's text first, then only percentages, each higher than the one before.
void HeardAsAPass(const std::vector<std::string>& spoken, sf::LongPass pass) {
  QVERIFY2(spoken.size() >= 2, Joined(spoken).c_str());
  QCOMPARE(spoken.front(), sf::PassText(pass));
  int last = -1;
  for (size_t i = 1; i < spoken.size(); ++i) {
    QVERIFY2(spoken[i].find("パーセント") != std::string::npos, Joined(spoken).c_str());
    const int percent = std::stoi(spoken[i]);
    QVERIFY(percent > last && percent < 100);
    last = percent;
  }
}

}  // namespace

class PassProgressWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    {
      sf::CashBookDb db = sf::OpenCashBook("家計");
      FillEntryFixture(db);
      // Written by another tool: no class or group on the sides, as an older
      // version may have left them.
      for (int i = 0; i < 40; ++i) AddRawEntry(db, 20110401 + i % 28, 2001, 1, 100 + i);
    }
    sf::WriteIniString(sf::VerIniPath("家計"), "データバージョン", "設定", "1050");
    sf::db_detail::SetPassChunk(2);  // 20 steps
    // Every look at the clock 400 ms after the one before: the pass seems to
    // take 8 seconds.
    sf::SetDefaultPassClock([t = std::make_shared<std::chrono::milliseconds>(0)] {
      *t += std::chrono::milliseconds(400);
      return *t;
    });
  }
  void cleanupTestCase() {
    sf::db_detail::SetPassChunk(0);
    sf::SetDefaultPassClock({});
  }

  void upgradeIsSeenAndHeardBeforeTheLedger() {
    TakeTranscript();
    PassWatch watch;
    sf::TMainFormF ledger;
    ShowAndFocus(&ledger);
    QTRY_VERIFY(ledger.Ready());

    QCOMPARE(watch.Seen(), std::set<std::string>{sf::PassText(sf::LongPass::Upgrade)});
    QVERIFY(PassWindow() == nullptr);
    QCOMPARE(QApplication::activeWindow(), &ledger);
    std::vector<std::string> spoken = TakeSpoken();
    QVERIFY2(!spoken.empty() && spoken.back() == ledger.Model()->AnnounceLedger(), Joined(spoken).c_str());
    spoken.pop_back();
    HeardAsAPass(spoken, sf::LongPass::Upgrade);
  }

  void regroupedItemsEntriesAreSeenAndHeard() {
    sf::CashBookDb db = sf::OpenCashBook("家計");
    sf::Catalogue catalogue;
    catalogue.Load(db);
    TakeTranscript();
    PassWatch watch;
    WhenModalOpens([](QWidget* modal) {
      auto* w = qobject_cast<sf::THinmokuSetF*>(modal);
      QVERIFY(w);
      // From the last row (古い) up to 食材, whose 40 entries move with it.
      for (int i = 0; i < 3; ++i) QTest::keyClick(w->Grid1(), Qt::Key_Up);
      QTest::keyClick(w->Grid1(), Qt::Key_Right);
      QTest::keyClick(w->Grid1(), Qt::Key_Right);
      QTest::keyClick(w->Grid1(), Qt::Key_Space);  // 食べ物 -> 住まい
      sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
      QTest::keyClick(w->Grid1(), Qt::Key_F5);
    });
    QCOMPARE(sf::RunItemSettings(nullptr, db, catalogue, 2), std::string("変更"));

    QCOMPARE(db.QueryInt("SELECT COUNT(*) FROM SiwakeTable WHERE Kariid=2001 AND KariSub=4").value_or(0), 40);
    QCOMPARE(watch.Seen(), std::set<std::string>{sf::PassText(sf::LongPass::EntrySides)});
    QVERIFY(PassWindow() == nullptr);
    const std::vector<std::string> lines = TakeTranscript();
    // What the window said before the question is no part of the pass.
    std::vector<std::string> spoken;
    bool asked = false;
    for (const std::string& line : lines) {
      if (line.rfind("msg\t登録確認", 0) == 0) asked = true;
      else if (asked && line.rfind("speak\t", 0) == 0) spoken.push_back(line.substr(6));
    }
    QVERIFY2(asked, Joined(lines).c_str());
    // The group's word, still waiting when the pass began, comes before it
    // rather than among its percentages.
    QVERIFY2(!spoken.empty() && spoken.front() == "グループ 住まい", Joined(spoken).c_str());
    spoken.erase(spoken.begin());
    HeardAsAPass(spoken, sf::LongPass::EntrySides);
  }
};

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new PassProgressWindowTests; });
}

#include "pass_progress_window_test.moc"
