/*
 * Delays each object's speech on a single-shot timer, so a burst of announcements ends in one
 * utterance. Announce stores the text and starts the timer; Tick, reached by timeout or through
 * Flush, does the speaking. A registry shared by the process lists the live objects, and a running
 * counter stamps each one as it becomes pending, which lets FlushAll speak them in that order.
 */
#include "ui/announcer.h"

#include <algorithm>
#include <vector>

#include "speech/speech_service.h"
#include "speech/words.h"

namespace sf {
namespace {

// Holds plain pointers without owning them; the constructor adds and the destructor removes, so no
// entry outlives its object.
std::vector<PendingAnnouncement*>& Registry() {
  static std::vector<PendingAnnouncement*> all;
  return all;
}

unsigned long long NextOrder() {
  static unsigned long long counter = 0;
  return ++counter;
}

}  // namespace

PendingAnnouncement::PendingAnnouncement(QObject* parent) : QObject(parent) {
  timer_.setInterval(kDelayMs);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &PendingAnnouncement::Tick);
  Registry().push_back(this);
}

PendingAnnouncement::~PendingAnnouncement() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<SoundCue> CuesFor(std::string_view text, const std::vector<SoundCue>& cues) {
  std::vector<SoundCue> out;
  // substr clamps to the text's length, so a text shorter than the word compares unequal instead
  // of throwing.
  const bool edge = std::any_of(std::begin(kEdgeWords), std::end(kEdgeWords),
                                [&](std::string_view w) { return text.substr(0, w.size()) == w; });
  if (edge && std::find(cues.begin(), cues.end(), SoundCue::Edge) == cues.end()) out.push_back(SoundCue::Edge);
  out.insert(out.end(), cues.begin(), cues.end());
  return out;
}

void PendingAnnouncement::Announce(std::string text, SpeechPriority priority, std::vector<SoundCue> cues) {
  text_ = std::move(text);
  priority_ = priority;
  cues_ = std::move(cues);
  // A replacement 30 ms in keeps its order number and is still spoken at 50 ms.
  if (!timer_.isActive()) {
    order_ = NextOrder();
    timer_.start();
  }
}

bool PendingAnnouncement::IsPending() const { return timer_.isActive(); }

void PendingAnnouncement::Flush() {
  if (timer_.isActive()) Tick();
}

void PendingAnnouncement::Cancel() {
  timer_.stop();
  text_.clear();
  cues_.clear();
}

void PendingAnnouncement::Tick() {
  // Flush arrives with the timer running; unless stopped, IsPending would stay true and FlushAll
  // would pick this object again.
  timer_.stop();
  const std::string text = text_;
  if (secondReaderOnly_) {
    // The setup program's own words: no sound cues, and not a standard
    // control's voicing that 標準部品読み上げ=しない would leave to Orca.
    StopSpeech();
    SpeakReader(text);
    return;
  }
  const std::vector<SoundCue> cues = CuesFor(text, cues_);
  ResetSpeech();
  for (SoundCue cue : cues) PlaySound(cue);
  Speak(text, priority_);
}

void PendingAnnouncement::FlushAll() {
  // Flushing may announce again (a handler reacting to speech is not expected,
  // but a copy keeps the walk safe); repeat until nothing is pending.
  for (int round = 0; round < 16; ++round) {
    std::vector<PendingAnnouncement*> pending;
    for (PendingAnnouncement* p : Registry())
      if (p->IsPending()) pending.push_back(p);
    // The usual way out; the 16-round limit ends the walk even if speaking keeps causing new
    // announcements.
    if (pending.empty()) return;
    std::sort(pending.begin(), pending.end(),
              [](const PendingAnnouncement* a, const PendingAnnouncement* b) { return a->order_ < b->order_; });
    for (PendingAnnouncement* p : pending) p->Flush();
  }
}

bool PendingAnnouncement::AnyPending() {
  for (PendingAnnouncement* p : Registry())
    if (p->IsPending()) return true;
  return false;
}

}  // namespace sf
