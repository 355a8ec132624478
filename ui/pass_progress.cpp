#include "ui/pass_progress.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "storage/settings.h"
#include "ui/announcer.h"
#include "ui/display.h"

namespace sf {

// --- core -----------------------------------------------------------------------------------

std::string PassText(LongPass pass) {
  switch (pass) {
    case LongPass::Upgrade: return "出納ファイルを新しい版に合わせています。しばらくお待ちください";
    case LongPass::SummaryRebuild: return "集計を作り直しています。しばらくお待ちください";
    // The entries of the items changed, or of all items: worded for both.
    case LongPass::EntrySides: return "データを項目の設定に合わせています。しばらくお待ちください";
    case LongPass::Split: return "出納ファイルを分割しています。しばらくお待ちください";
    case LongPass::Backup: return "バックアップしています。しばらくお待ちください";
    case LongPass::Restore: return "復元しています。しばらくお待ちください";
    case LongPass::Import: return "出納ファイルを取り込んでいます。しばらくお待ちください";
  }
  return "しばらくお待ちください";
}

int PassPercent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 100;
  done = std::clamp<std::int64_t>(done, 0, total);
  if (done == total) return 100;
  if (total <= std::numeric_limits<std::int64_t>::max() / 100) return static_cast<int>(done * 100 / total);
  return std::min(99, static_cast<int>(done / (total / 100)));  // beyond any cash book; no overflow
}

std::string PercentSpoken(int percent) { return std::to_string(percent) + "パーセント"; }

std::string PercentShown(int percent) { return std::to_string(percent) + "%"; }

PassPacing::Step PassPacing::Report(LongPass pass, std::int64_t done, std::int64_t total,
                                    std::chrono::milliseconds now) {
  Step step;
  step.percent = PassPercent(done, total);
  if (done >= total) {
    step.close = shown_;
    running_ = false;
    shown_ = false;
    lastDone_ = 0;
    return step;
  }
  // Another pass, or the same begun anew (after one that failed half-way).
  const bool fresh = !running_ || pass != pass_ || done < lastDone_;
  lastDone_ = done;
  if (fresh) {
    running_ = true;
    pass_ = pass;
    if (!shown_) start_ = now;
  }
  if (!shown_ && now - start_ < kPassShowDelay) return step;
  if (!shown_ || fresh) {
    // Appearing, or a shown window telling the next pass.
    shown_ = true;
    step.show = true;
    step.say = PassText(pass_);
    step.priority = SpeechPriority::Message;
    lastSaid_ = now;
    lastPercentSaid_ = -1;
    return step;
  }
  if (now - lastSaid_ >= kPassSpeakInterval && step.percent != lastPercentSaid_) {
    step.say = PercentSpoken(step.percent);
    lastSaid_ = now;
    lastPercentSaid_ = step.percent;
  }
  return step;
}

namespace {

PassClock& TestClock() {
  static PassClock clock;
  return clock;
}

}  // namespace

PassClock DefaultPassClock() {
  if (TestClock()) return TestClock();
  return [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };
}

void SetDefaultPassClock(PassClock clock) { TestClock() = std::move(clock); }

// --- the window -----------------------------------------------------------------------------

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Frameless, so it has no close box; a Dialog, so it stays above its parent.
class PassProgressWindow : public QFrame {
 public:
  explicit PassProgressWindow(QWidget* parent)
      : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("PassProgress"));
    // The parent keeps the focus: keys typed meanwhile are for it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("PassText"));
    text_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("PassBar"));
    bar_->setRange(0, 100);
    // The percentage under the bar, never drawn over its filled part.
    bar_->setTextVisible(false);
    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("PassPercent"));
    percent_->setAlignment(Qt::AlignCenter);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(percent_);
  }

  void Set(LongPass pass, int percent) {
    const QString text = Q(PassText(pass));
    if (text_->text() != text) {
      text_->setText(text);
      Fit();
      setAccessibleName(text);
      bar_->setAccessibleName(text);
    }
    bar_->setValue(percent);
    percent_->setText(Q(PercentShown(percent)));
    percent_->setAccessibleName(Q(PercentSpoken(percent)));
    setAccessibleDescription(Q(PercentSpoken(percent)));
  }

  void CentreOver(QWidget* parent) {
    adjustSize();
    QRect area;
    if (parent && parent->window()->isVisible()) area = parent->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    QRect r = frameGeometry();
    r.moveCenter(area.center());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Kept whole on the screen, whatever the parent's place.
      const QRect s = screen->availableGeometry();
      r.moveLeft(std::clamp(r.left(), s.left(), std::max(s.left(), s.right() - r.width() + 1)));
      r.moveTop(std::clamp(r.top(), s.top(), std::max(s.top(), s.bottom() - r.height() + 1)));
    }
    move(r.topLeft());
  }

 private:
  // The program's zoom level, or the largest below it at which the whole text
  // still fits the screen (the largest levels would push it off a small one).
  void Fit() {
    QRect screen(0, 0, 1600, 1200);
    if (const QScreen* sc = QGuiApplication::primaryScreen()) screen = sc->availableGeometry();
    for (int zoom = SharedSettings().zoom; zoom >= 1; --zoom) {
      Style(zoom, screen.width() * 9 / 10);
      if (zoom == 1) break;
      const QSize need = sizeHint();
      if (need.width() <= screen.width() && need.height() <= screen.height()) break;
    }
  }

  void Style(int zoom, int room) {
    const int scheme = SharedSettings().colourScheme;
    text_->setMinimumSize(0, 0);  // measured afresh below
    ApplyDisplay(this, scheme, zoom);
    const SchemeQColours c = ColourScheme(scheme);
    const int ring = CursorRingWidth(zoom);
    // A thick frame in the font colour sets it off from the window below; the
    // bar's filled part in the cursor's colour, which stands out in every scheme.
    setStyleSheet(styleSheet() +
                  QStringLiteral("QFrame#PassProgress { border: %1px solid %2; background-color: %3; }"
                                 "QProgressBar { border: %4px solid %2; background-color: %3; min-height: 1.2em; }"
                                 "QProgressBar::chunk { background-color: %5; }"
                                 "QFrame#PassProgress QLabel { padding: 0.3em; }"
                                 "QLabel#PassPercent { font-weight: bold; }")
                      .arg(ring)
                      .arg(c.font.name(), c.background.name())
                      .arg(std::max(1, ring / 2))
                      .arg(MarkColour(scheme).name()));
    layout()->setContentsMargins(ring * 3, ring * 3, ring * 3, ring * 3);
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(text_), static_cast<QWidget*>(bar_),
                       static_cast<QWidget*>(percent_)})
      w->ensurePolished();
    // Wide enough for the bar to be seen move, never wider than the screen;
    // every wrapped line of the text in view.
    const QFontMetrics fm = text_->fontMetrics();
    const int wanted = fm.horizontalAdvance(Q(PassText(LongPass::Upgrade))) + fm.averageCharWidth() * 2;
    text_->setMinimumWidth(std::min(wanted, room - 8 * ring));
    text_->setMinimumHeight(text_->heightForWidth(text_->minimumWidth()));
    layout()->activate();
  }

 protected:
  // Only the pass's end closes it (Alt+F4 from a window manager changes nothing).
  void closeEvent(QCloseEvent* e) override { e->ignore(); }

 private:
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* percent_ = nullptr;
};

WindowPassProgress::WindowPassProgress(QWidget* parent, PassClock clock)
    : parent_(parent), clock_(std::move(clock)) {}

WindowPassProgress::~WindowPassProgress() { Close(); }

QWidget* WindowPassProgress::Window() const { return window_.data(); }

void WindowPassProgress::Close() {
  if (!window_) return;
  const bool active = window_->isActiveWindow();
  delete window_.data();
  window_.clear();
  if (active && keys_) keys_->activateWindow();
}

void WindowPassProgress::Report(LongPass pass, std::int64_t done, std::int64_t total) {
  const PassPacing::Step step = pacing_.Report(pass, done, total, clock_());
  if (step.close) {
    Close();
    return;
  }
  if (!pacing_.Shown()) return;  // a quick pass leaves the event loop alone
  const bool appearing = !window_;
  if (appearing) window_ = new PassProgressWindow(parent_);
  window_->Set(pacing_.Pass(), step.percent);
  if (step.show && !appearing) window_->CentreOver(parent_);  // another text, another size
  if (appearing) {
    // Some platforms activate every window shown, whatever it asks for: the
    // window that had the keys, or is about to have them, gets them back.
    keys_ = QApplication::activeWindow();
    if (!keys_ && parent_) keys_ = parent_->window();
    window_->CentreOver(parent_);
    window_->show();
    if (keys_) keys_->activateWindow();
    // Again once shown: only then has the style sheet given its final size.
    window_->CentreOver(parent_);
    window_->raise();
  }
  if (appearing) {
    // What a window was about to say is said first: its timer would otherwise
    // go off among the percentages.
    PendingAnnouncement::FlushAll();
  }
  if (!step.say.empty()) {
    // Said at once: the pass holds the event loop, so the announcement's tick
    // would wait for the next report.
    if (!pending_) pending_ = std::make_unique<PendingAnnouncement>();
    pending_->Announce(step.say, step.priority);
    pending_->Flush();
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace sf
