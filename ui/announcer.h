#pragma once
// The pending announcement of a window and its 50 ms timer (Timer1).
//
// Announce sets the text and enables the timer; a second Announce before the tick
// only replaces the text (the tick stays where it was, as an enabled timer is not
// restarted), so of several quick announcements only the last is heard. The tick
// resets the readers, speaks the text and disables the timer. Flush is the tick
// brought forward, for scripted runs that must not leave anything unsaid.

#include <string>

#include <QObject>
#include <QTimer>

namespace sf {

class PendingAnnouncement : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 50;

  explicit PendingAnnouncement(QObject* parent = nullptr);
  ~PendingAnnouncement() override;

  void Announce(std::string text);
  bool IsPending() const;
  const std::string& Text() const { return text_; }
  void Flush();   // speaks now when pending; nothing otherwise
  void Cancel();  // forgets the text without speaking
  QTimer& Timer1() { return timer_; }

  // Every pending announcement of the process, the oldest first.
  static void FlushAll();
  static bool AnyPending();

 private:
  void Tick();

  QTimer timer_;
  std::string text_;
  unsigned long long order_ = 0;  // when it became pending
};

}  // namespace sf
