// The ledger's sound cues under the offscreen platform: with Haset.ini
// 効果音=する an edge of the grid, a row whose running balance is below zero
// and an undo with nothing to undo are each preceded by their cue, the words unchanged after it; with the
// setting off or absent nothing but the words is heard.
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "ledger/MainFormPF.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/cash_book.h"
#include "testsupport/dialog_harness.h"
#include "ui/sf_grid.h"

using namespace sf::test;

namespace {

class SoundCueWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Cash on 28 April (today): 1,000 carried over, 4,000 after the pay, -1,000
    // after the rent.
    sf::CashBookDb db = sf::OpenCashBook("家計");
    FillEntryFixture(db);
    db.Exec("UPDATE KamokuTable SET KisyuKingaku=1000 WHERE Kamokuid=1");
    sf::Catalogue cat;
    cat.Load(db);
    AddEntry(db, cat, 20110428, 1, 1003, 3000, "給料");
    AddEntry(db, cat, 20110428, 2004, 1, 5000, "家賃");
  }
  void cleanup() { ledger_.reset(); }

  void cuesOnlyWithTheSettingOn_data() {
    QTest::addColumn<QString>("setting");  // 効果音; empty: not written
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("off") << QStringLiteral("しない") << false;
    QTest::newRow("on") << QStringLiteral("する") << true;
  }
  void cuesOnlyWithTheSettingOn() {
    QFETCH(QString, setting);
    QFETCH(bool, on);
    // The rows run in order: "absent" first, before anything is written.
    if (setting.isEmpty())
      QCOMPARE(sf::ReadIniString(sf::HasetIniPath(), "音声設定", "効果音", "-"), std::string("-"));
    else
      sf::WriteIniString(sf::HasetIniPath(), "音声設定", "効果音", setting.toStdString());
    sf::InitSpeech();
    ledger_.emplace();
    ShowAndFocus(&*ledger_);
    QTRY_VERIFY(ledger_->Ready());
    TakeTranscript();

    // From the carried-over row of the day view: memo row, top edge, down
    // through the entries to the totals row and past its bottom edge.
    struct Step {
      Qt::Key key;
      std::vector<std::string> cues;  // heard before the words while on
      const char* words;              // the start of what is said
      Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Up, {}, " "},
        {Qt::Key_Up, {"edge"}, "ｳｴﾊｼ "},
        {Qt::Key_Down, {}, " "},
        {Qt::Key_Down, {}, " "},              // the pay: 4,000
        {Qt::Key_Down, {"negative"}, " "},    // the rent: -1,000
        {Qt::Key_Down, {}, " "},              // the totals row has no balance of its own
        {Qt::Key_Down, {"edge"}, "ｼﾀﾊｼ "},
        {Qt::Key_Up, {"negative"}, " "},      // back on the rent
        {Qt::Key_Right, {}, ""},              // one cell, not the row
        // Nothing written since the ledger opened: undo and redo refuse.
        {Qt::Key_Z, {"refusal"}, "元に戻す操作はありません", Qt::ControlModifier},
        {Qt::Key_Y, {"refusal"}, "やり直す操作はありません", Qt::ControlModifier},
    };
    for (const Step& step : steps) {
      QTest::keyClick(ledger_->Grid1(), step.key, step.modifiers);
      SettleSpeech();
      std::vector<std::string> heard;
      for (const std::string& line : TakeTranscript())
        if (line.rfind("sound\t", 0) == 0 || line.rfind("speak\t", 0) == 0) heard.push_back(line);
      QVERIFY2(!heard.empty(), "nothing was said");
      std::vector<std::string> want;
      if (on)
        for (const std::string& cue : step.cues) want.push_back("sound\t" + cue);
      want.push_back(heard.back());
      QVERIFY2(heard == want, Joined(heard).c_str());
      QVERIFY2(heard.back().rfind(std::string("speak\t") + step.words, 0) == 0, heard.back().c_str());
    }
    QVERIFY(ledger_->Model()->AnnounceLedger().find("-1,000") != std::string::npos);
  }

 private:
  std::optional<sf::TMainFormF> ledger_;
};

}  // namespace

int main(int argc, char** argv) {
  return RunWindowTests(argc, argv, [] { return new SoundCueWindowTests; });
}

#include "sound_cue_window_test.moc"
