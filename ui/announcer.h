#pragma once
// The pending announcement of a window and its 50 ms timer (Timer1).
//
// Announce sets the text and enables the timer; a second Announce before the tick
// only replaces the text (the tick stays where it was, as an enabled timer is not
// restarted), so of several quick announcements only the last is heard (with the
// priority it was given). The tick
// resets the readers, speaks the text and disables the timer. Flush is the tick
// brought forward, for scripted runs that must not leave anything unsaid.
// The setup program speaks through the second reader alone: its tick stops that
// reader and says the text there (SetSecondReaderOnly).
//
// Sound cues (speech_service.h PlaySound, heard only while 効果音 is on) go with
// the text and are played at the tick, before it: the ones given to Announce,
// and Edge for every text that begins with an edge word (speech/words.h), so
// every grid's edge sounds alike without each window asking for it.

#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QTimer>

#include "speech/speech_service.h"

namespace sf {

class PendingAnnouncement : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 50;

  explicit PendingAnnouncement(QObject* parent = nullptr);
  ~PendingAnnouncement() override;

  // Message: speech-dispatcher lets nothing cut the text off (a message box's
  // question or error); the default Text is cut off by the next announcement.
  void Announce(std::string text, SpeechPriority priority = SpeechPriority::Text,
                std::vector<SoundCue> cues = {});
  bool IsPending() const;
  const std::string& Text() const { return text_; }
  void Flush();   // speaks now when pending; nothing otherwise
  void Cancel();  // forgets the text without speaking
  QTimer& Timer1() { return timer_; }
  void SetSecondReaderOnly(bool on) { secondReaderOnly_ = on; }

  // Every pending announcement of the process, the oldest first.
  static void FlushAll();
  static bool AnyPending();

 private:
  void Tick();

  QTimer timer_;
  std::string text_;
  std::vector<SoundCue> cues_;
  SpeechPriority priority_ = SpeechPriority::Text;
  unsigned long long order_ = 0;  // when it became pending
  bool secondReaderOnly_ = false;
};

// The cues heard before `text`: `cues` in order, Edge first when the text
// begins with an edge word and Edge is not among them.
std::vector<SoundCue> CuesFor(std::string_view text, const std::vector<SoundCue>& cues);

}  // namespace sf
