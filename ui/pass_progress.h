#pragma once
// A long pass over the cash book (foundation/progress.h: an upgrade, a rebuild
// of the sums, the entries of regrouped items rewritten) seen and heard while it
// holds up a window: a blind user hears what is going on and how far it is, a
// low-vision user sees it.
//
// What must hold:
// - A pass that is over within kPassShowDelay of its first report is neither
//   shown nor heard, and the event loop is not entered: a quick registration
//   stays exactly as silent as it was.
// - A pass still running then: a small window over its parent, centred, in the
//   program's colours and zoom (the largest zoom levels made smaller until the
//   whole text fits the screen), with the pass's text and a bar with the
//   percentage; it has no close box and ignores a close request. The text is
//   spoken once as it appears (heard whole: it says why everything waits), then
//   the percentage at most every kPassSpeakInterval and only when it has
//   changed; each is said at once (the pass holds the event loop), and the
//   speech layer lets a newer percentage cut off one not yet said, so nothing
//   piles up. A next pass shown in the same window has its text said anew.
//   Announcements still pending when the window appears are said before its
//   text (their timers would otherwise go off among the percentages).
// - The window closes at the pass's end (done == total), and when this object
//   goes (a pass that failed half-way never reports its end). Nothing is said
//   then: the window's own next announcement follows at once and tells that it
//   is ready; a closing word would only hold it up.
// - Between reports the window repaints through processEvents without user
//   input: keys and clicks made meanwhile stay in the window system's queue and
//   reach the focused window after the pass, in the order they were made.
//   Timers and posted events do run then.
// - The window never keeps the focus or the activation: the window that had
//   them (or its parent, about to have them) has them back at once.
//
// Core (no toolkit): PassText, PassPercent, PercentSpoken, PercentShown and
// PassPacing. Window: WindowPassProgress. Tests time it with their own clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "foundation/progress.h"
#include "speech/speech_service.h"

class QWidget;

namespace sf {

inline constexpr std::chrono::milliseconds kPassShowDelay{500};
inline constexpr std::chrono::milliseconds kPassSpeakInterval{3000};

// What the window shows and says for a pass.
std::string PassText(LongPass pass);
// Whole percent of done in total, rounded down (100 only at the end); 100 for
// an empty pass.
int PassPercent(std::int64_t done, std::int64_t total);
// "40パーセント": spoken.
std::string PercentSpoken(int percent);
// "40%": shown under the bar.
std::string PercentShown(int percent);

// The decisions behind the window, from the reports and the time they came.
class PassPacing {
 public:
  struct Step {
    bool show = false;   // the window appears (or, shown, changes to another pass)
    bool close = false;  // the window goes
    std::string say;     // "" nothing
    SpeechPriority priority = SpeechPriority::Text;
    int percent = 0;     // what the window shows now
  };

  Step Report(LongPass pass, std::int64_t done, std::int64_t total, std::chrono::milliseconds now);
  bool Shown() const { return shown_; }
  LongPass Pass() const { return pass_; }

 private:
  bool running_ = false;
  bool shown_ = false;
  LongPass pass_ = LongPass::Upgrade;
  std::int64_t lastDone_ = 0;
  std::chrono::milliseconds start_{0};
  std::chrono::milliseconds lastSaid_{0};
  int lastPercentSaid_ = -1;
};

// A monotonic clock in milliseconds.
using PassClock = std::function<std::chrono::milliseconds()>;
// The clock of a WindowPassProgress made without one: the steady clock, or the
// one a test set (a window that makes its own progress is timed by it); an
// empty function restores the steady clock.
PassClock DefaultPassClock();
void SetDefaultPassClock(PassClock clock);

class PassProgressWindow;
class PendingAnnouncement;

// The PassProgress a window hands to the storage layer for its long passes.
// One object may hear several passes one after another.
class WindowPassProgress : public PassProgress {
 public:
  explicit WindowPassProgress(QWidget* parent, PassClock clock = DefaultPassClock());
  ~WindowPassProgress() override;
  WindowPassProgress(const WindowPassProgress&) = delete;
  WindowPassProgress& operator=(const WindowPassProgress&) = delete;

  void Report(LongPass pass, std::int64_t done, std::int64_t total) override;

  // The window while it is shown, else nullptr (object name "PassProgress";
  // inside it "PassText", "PassBar", "PassPercent").
  QWidget* Window() const;

 private:
  void Close();

  QWidget* parent_;
  PassClock clock_;
  PassPacing pacing_;
  std::unique_ptr<PendingAnnouncement> pending_;
  QPointer<PassProgressWindow> window_;  // the parent may take it along when it goes
  QPointer<QWidget> keys_;               // the window with the keys when it appeared
};

}  // namespace sf
