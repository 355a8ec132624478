// The window of a long pass: when it appears, what it says and when, how it
// looks, and that a quick pass leaves no trace. Time is a fake clock.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "storage/settings.h"
#include "testsupport/window_harness.h"
#include "ui/display.h"
#include "ui/pass_progress.h"

using namespace sf::test;
using std::chrono::milliseconds;

namespace {

struct Tick {
  int ms;
  std::int64_t done;
  std::int64_t total = 100;
  sf::LongPass pass = sf::LongPass::Upgrade;
};

const std::string kUpgrade = sf::PassText(sf::LongPass::Upgrade);
const std::string kSums = sf::PassText(sf::LongPass::SummaryRebuild);

// What each report made the window do: "show", "close", "say:<text>" (a text
// heard whole: "say!:<text>").
std::vector<std::string> Run(const std::vector<Tick>& ticks) {
  sf::PassPacing pacing;
  std::vector<std::string> log;
  for (const Tick& t : ticks) {
    const sf::PassPacing::Step s = pacing.Report(t.pass, t.done, t.total, milliseconds(t.ms));
    if (s.show) log.push_back("show");
    if (s.close) log.push_back("close");
    if (!s.say.empty())
      log.push_back((s.priority == sf::SpeechPriority::Message ? "say!:" : "say:") + s.say);
  }
  return log;
}

class FakeClock {
 public:
  sf::PassClock Clock() {
    return [this] { return now_; };
  }
  void At(int ms) { now_ = milliseconds(ms); }

 private:
  milliseconds now_{0};
};

std::vector<std::string> SpokenNow() { return Payloads(TakeTranscript(), "speak"); }

QString Shown(QWidget* w, const char* name) {
  auto* label = w ? w->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  return label ? label->text() : QStringLiteral("<none>");
}

// The display settings of one test, put back when it ends however it ends.
class DisplayFor {
 public:
  DisplayFor(int scheme, int zoom) : old_(sf::SharedSettings()) {
    sf::SharedSettings().colourScheme = scheme;
    sf::SharedSettings().zoom = zoom;
  }
  ~DisplayFor() {
    sf::SharedSettings().colourScheme = old_.colourScheme;
    sf::SharedSettings().zoom = old_.zoom;
  }

 private:
  sf::Seti_r old_;
};

bool AnyPassWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("PassProgress")) return true;
  return false;
}

}  // namespace

using Ticks = std::vector<Tick>;
using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Ticks)
Q_DECLARE_METATYPE(Lines)

class PassProgressTests : public QObject {
  Q_OBJECT

 private slots:
  void init() { TakeTranscript(); }

  void percentages_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("start") << qint64(0) << qint64(1000000) << 0;
    QTest::newRow("rounded down") << qint64(399999) << qint64(1000000) << 39;
    QTest::newRow("one short of the end is not all") << qint64(999999) << qint64(1000000) << 99;
    QTest::newRow("end") << qint64(1000000) << qint64(1000000) << 100;
    QTest::newRow("nothing to do") << qint64(0) << qint64(0) << 100;
    QTest::newRow("huge cash book") << qint64(4000000000000000000) << qint64(8000000000000000000) << 50;
  }
  void percentages() {
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(sf::PassPercent(done, total), percent);
  }

  void pacing_data() {
    QTest::addColumn<Ticks>("ticks");
    QTest::addColumn<Lines>("expected");
    QTest::newRow("quick pass: nothing") << Ticks{{0, 0}, {200, 50}, {450, 100}} << Lines{};
    QTest::newRow("over at once: nothing") << Ticks{{0, 0, 0}} << Lines{};
    QTest::newRow("long pass: text once, then percentages spaced, quiet end")
        << Ticks{{0, 0},     {300, 10},  {600, 20},  {3500, 30}, {3600, 40},
                 {5000, 50}, {6600, 60}, {9700, 60}, {9800, 70}, {12000, 100}}
        << Lines{"show", "say!:" + kUpgrade, "say:40パーセント", "say:60パーセント", "say:70パーセント", "close"};
    QTest::newRow("a slow first step shows at the next report")
        << Ticks{{0, 0}, {1500, 10}, {1600, 100}} << Lines{"show", "say!:" + kUpgrade, "close"};
    QTest::newRow("the next pass in the shown window is told")
        << Ticks{{0, 0}, {600, 50}, {700, 0, 100, sf::LongPass::SummaryRebuild},
                 {3600, 10, 100, sf::LongPass::SummaryRebuild}, {3800, 40, 100, sf::LongPass::SummaryRebuild}}
        << Lines{"show", "say!:" + kUpgrade, "show", "say!:" + kSums, "say:40パーセント"};
    QTest::newRow("a pass after a closed one waits its own delay")
        << Ticks{{0, 0}, {600, 50}, {700, 100}, {800, 0, 100, sf::LongPass::SummaryRebuild},
                 {1200, 50, 100, sf::LongPass::SummaryRebuild}, {1300, 60, 100, sf::LongPass::SummaryRebuild}}
        << Lines{"show", "say!:" + kUpgrade, "close", "show", "say!:" + kSums};
    QTest::newRow("a pass begun anew starts its delay anew")
        << Ticks{{0, 0}, {400, 50}, {450, 0}, {800, 10}, {1000, 20}} << Lines{"show", "say!:" + kUpgrade};
  }
  void pacing() {
    QFETCH(Ticks, ticks);
    QFETCH(Lines, expected);
    QCOMPARE(Run(ticks), expected);
  }

  // A quick pass creates no window, says nothing, and runs no event of the
  // program meanwhile (a timer due before it still waits).
  void quickPassLeavesNoTrace() {
    QWidget parent;
    parent.resize(400, 300);
    ShowAndFocus(&parent);
    TakeTranscript();
    FakeClock clock;
    bool timerRan = false;
    QTimer::singleShot(0, &parent, [&timerRan] { timerRan = true; });
    {
      sf::WindowPassProgress progress(&parent, clock.Clock());
      for (const Tick& t : Ticks{{0, 0}, {200, 40}, {490, 90}, {499, 100}}) {
        clock.At(t.ms);
        progress.Report(sf::LongPass::EntrySides, t.done, t.total);
        QVERIFY(progress.Window() == nullptr);
        QVERIFY(!AnyPassWindow());
      }
    }
    QVERIFY(!timerRan);
    QCOMPARE(TakeTranscript(), Lines{});
    QCOMPARE(QApplication::activeWindow(), &parent);
  }

  // A long pass as the user meets it: the window over the ledger in its colours
  // and zoom, the text said once, percentages spaced, gone at the end while
  // the ledger keeps the keys.
  void longPassIsSeenAndHeard() {
    DisplayFor display(5, 4);
    QWidget parent;
    parent.setGeometry(20, 20, 760, 540);  // within the offscreen screen
    ShowAndFocus(&parent);
    TakeTranscript();
    FakeClock clock;
    sf::WindowPassProgress progress(&parent, clock.Clock());
    auto report = [&](int ms, std::int64_t done) {
      clock.At(ms);
      progress.Report(sf::LongPass::Upgrade, done, 1000);
    };

    report(0, 0);
    report(300, 100);
    QVERIFY(progress.Window() == nullptr);
    report(600, 200);
    QWidget* w = progress.Window();
    QVERIFY(w && w->isVisible() && w->isWindow());
    QCOMPARE(SpokenNow(), Lines{kUpgrade});
    QCOMPARE(Shown(w, "PassText").toStdString(), kUpgrade);
    QCOMPARE(Shown(w, "PassPercent"), QStringLiteral("20%"));
    QCOMPARE(w->findChild<QProgressBar*>(QStringLiteral("PassBar"))->value(), 20);
    QCOMPARE(w->accessibleName().toStdString(), kUpgrade);
    QCOMPARE(w->accessibleDescription(), QStringLiteral("20パーセント"));
    // Over the middle of its parent; the parent keeps the activation.
    QVERIFY((w->frameGeometry().center() - parent.frameGeometry().center()).manhattanLength() <= 2);
    QCOMPARE(QApplication::activeWindow(), &parent);
    // The program's zoom and colours.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("PassText"))->font().pointSize(), sf::ZoomFontSize(4));

    report(3000, 500);
    QCOMPARE(SpokenNow(), Lines{});
    QCOMPARE(Shown(w, "PassPercent"), QStringLiteral("50%"));
    // Half filled: the filled part in the cursor's colour, the rest the background.
    {
      QProgressBar* bar = w->findChild<QProgressBar*>(QStringLiteral("PassBar"));
      const QImage image = bar->grab().toImage();
      const int y = image.height() / 2;
      QCOMPARE(image.pixelColor(image.width() / 4, y), sf::MarkColour(5));
      QCOMPARE(image.pixelColor(image.width() * 3 / 4, y), sf::ColourScheme(5).background);
      QVERIFY(sf::ContrastRatio(sf::MarkColour(5), sf::ColourScheme(5).background) >= 4.5);
      const QImage frame = w->grab().toImage();
      QCOMPARE(frame.pixelColor(1, frame.height() / 2), sf::ColourScheme(5).font);
    }
    report(3700, 550);
    QCOMPARE(SpokenNow(), Lines{"55パーセント"});
    for (int ms = 3900; ms < 6700; ms += 200) report(ms, 560 + (ms - 3900) / 20);
    QCOMPARE(SpokenNow(), Lines{});
    report(6800, 900);
    QCOMPARE(SpokenNow(), Lines{"90パーセント"});

    // The close box of a window manager does nothing; the end does.
    QVERIFY(!w->close());
    QVERIFY(progress.Window() && progress.Window()->isVisible());
    report(7000, 1000);
    QVERIFY(progress.Window() == nullptr);
    QVERIFY(!AnyPassWindow());
    QCOMPARE(SpokenNow(), Lines{});
    QCOMPARE(QApplication::activeWindow(), &parent);
  }

  // At every zoom level the whole text is in view (the large ones wrap it) and
  // the window stays on the screen.
  void textStaysWholeAtEveryZoom_data() {
    QTest::addColumn<int>("zoom");
    for (int zoom = 1; zoom <= 8; ++zoom) QTest::addRow("zoom %d", zoom) << zoom;
  }
  void textStaysWholeAtEveryZoom() {
    QFETCH(int, zoom);
    DisplayFor display(sf::SharedSettings().colourScheme, zoom);
    QWidget parent;
    parent.setGeometry(0, 0, 800, 600);
    ShowAndFocus(&parent);
    FakeClock clock;
    sf::WindowPassProgress progress(&parent, clock.Clock());
    progress.Report(sf::LongPass::Upgrade, 0, 10);
    clock.At(600);
    progress.Report(sf::LongPass::Upgrade, 1, 10);
    QWidget* w = progress.Window();
    QVERIFY(w);
    auto* text = w->findChild<QLabel*>(QStringLiteral("PassText"));
    QVERIFY2(text->height() >= text->heightForWidth(text->width()),
             qPrintable(QStringLiteral("%1 high, needs %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
    QVERIFY(w->screen()->availableGeometry().contains(w->frameGeometry()));
    TakeTranscript();
  }

  // A pass that fails half-way never reports its end: the window goes with the
  // object (before the failure is told in a box).
  void windowGoesWhenAFailedPassIsLeft() {
    QWidget parent;
    ShowAndFocus(&parent);
    FakeClock clock;
    {
      sf::WindowPassProgress progress(&parent, clock.Clock());
      progress.Report(sf::LongPass::SummaryRebuild, 0, 10);
      clock.At(700);
      progress.Report(sf::LongPass::SummaryRebuild, 3, 10);
      QVERIFY(progress.Window() != nullptr);
    }
    QVERIFY(!AnyPassWindow());
    QCOMPARE(SpokenNow(), Lines{kSums});
  }
};

int main(int argc, char** argv) {
  return RunKitTests(argc, argv, [] { return new PassProgressTests; });
}

#include "pass_progress_test.moc"
