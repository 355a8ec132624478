/*
 * Keeps the program's speech state and passes speaking calls to the one backend chosen at start.
 * InitSpeech must run first: it tries backends until one starts, and before it or after
 * ShutdownSpeech the speaking calls do nothing. Calls for the second reader also need it to be
 * available and active, and a failed pause clears active until the next InitSpeech. Standard
 * exceptions from a backend's speaking calls end here, so an announcement that fails does not
 * disturb the caller. Whether controls are voiced is a separate setting with its own state.
 */
#include "speech/speech_service.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "speech/speech_backends.h"
#include "speech/transcript.h"

namespace sf {
namespace {

// NoticeMutex guards noticesGiven alone, because notices may come from any thread; the other
// fields take no lock.
struct SpeechState {
  std::unique_ptr<SpeechBackend> backend;
  SpeechBackendKind kind = SpeechBackendKind::None;
  bool readerAvailable = false;
  bool readerActive = false;
  bool composing = false;
  bool soundCues = false;
  SpeechMessageHandler messageHandler;
  std::set<std::string> noticesGiven;  // each reason once a start
};

// Built on the first call, so it can be used whatever the order of static initialisation.
SpeechState& State() {
  static SpeechState state;
  return state;
}

// The gate for the second reader. The first reader does not depend on it: Speak goes to the
// backend even when this is false.
bool ReaderOn() {
  const SpeechState& s = State();
  return s.backend && s.readerAvailable && s.readerActive;
}

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The backend word: the environment wins over Haset.ini; unknown words give speechd.
SpeechBackendKind ChosenBackend() {
  // A non-empty variable decides alone and the settings file is not read.
  std::string word = EnvText("SAIFUNA2_SPEECH");
  if (word.empty()) {
    try {
      word = ReadIniString(ProgramFolder() / "Haset.ini", "音声設定", "音声出力", "speechd");
    } catch (const std::exception&) {
      word = "speechd";
    }
  }
  if (word == "reader") return SpeechBackendKind::Reader;
  if (word == "log") return SpeechBackendKind::Log;
  if (word == "none") return SpeechBackendKind::None;
  if (word != "speechd") SpeechNotice("音声出力の設定 \"" + word + "\" は使えません。speechd を使います。");
  return SpeechBackendKind::Speechd;
}

const char* BackendWord(SpeechBackendKind kind) {
  switch (kind) {
    case SpeechBackendKind::Speechd: return "speechd";
    case SpeechBackendKind::Reader: return "reader";
    case SpeechBackendKind::Log: return "log";
    case SpeechBackendKind::None: break;
  }
  return "none";
}

// 効果音: only the word する turns the cues on; anything else leaves them off.
bool ChosenSoundCues() {
  try {
    return ReadIniString(ProgramFolder() / "Haset.ini", "音声設定", "効果音", "しない") == "する";
  } catch (const std::exception&) {
    return false;
  }
}

// speechd's fallback: a log when one is asked for, else silence.
SpeechBackendKind AfterSpeechd() {
  // Only whether the variable is empty matters here; StartLogBackend opens the file and still
  // starts if that fails.
  return EnvText("SAIFUNA2_SPEECH_LOG").empty() ? SpeechBackendKind::None : SpeechBackendKind::Log;
}

std::mutex& NoticeMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

void SpeechNotice(const std::string& reason) {
  std::lock_guard<std::mutex> lock(NoticeMutex());
  SpeechState& s = State();
  // insert reports false for a reason already given. The lock is held through the printing, so
  // notices from two threads do not mix.
  if (!s.noticesGiven.insert(reason).second) return;
  std::fprintf(stderr, "saifuna2: 音声: %s\n", reason.c_str());
  std::fflush(stderr);
}

void ShowSpeechMessage(const std::string& caption, const std::string& text) {
  SpeechState& s = State();
  if (s.messageHandler) {
    s.messageHandler(caption, text);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

std::string ReaderBytes(std::string_view utf8) {
  // The whole text is converted in one go first; the slower loop below runs only when that throws.
  // If X has no CP932 form, AXB becomes A, a blank and B.
  try {
    return ToCp932(utf8);
  } catch (const std::exception&) {
  }
  // A character the readers cannot take is spoken as a pause, never as a failure.
  std::string out;
  for (char32_t cp : ToCodePoints(utf8)) {
    std::u32string one(1, cp);
    try {
      out += ToCp932(FromCodePoints(one));
    } catch (const std::exception&) {
      out += ' ';
    }
  }
  return out;
}

void SetSpeechMessageHandler(SpeechMessageHandler handler) {
  State().messageHandler = std::move(handler);
}

void InitSpeech() {
  // Releases the old backend, and any libraries it holds, before a new one starts, so InitSpeech
  // can be called again.
  ShutdownSpeech();
  SpeechState& s = State();
  {
    // The block ends the lock before ChosenBackend, which may call SpeechNotice; that takes the
    // same non-recursive mutex and would hang.
    std::lock_guard<std::mutex> lock(NoticeMutex());
    s.noticesGiven.clear();
  }
  SpeechBackendKind kind = ChosenBackend();
  s.soundCues = ChosenSoundCues();
  // Each failing backend hands over to a simpler one; none always starts.
  for (;;) {
    // Made anew on each pass, so flags or a reason from a failed backend do not carry over to the
    // next.
    BackendStart start;
    SpeechBackendKind next = SpeechBackendKind::None;
    switch (kind) {
      case SpeechBackendKind::Reader:
        start = StartReaderBackend();
        next = SpeechBackendKind::Speechd;
        break;
      case SpeechBackendKind::Speechd:
        start = StartSpeechdBackend();
        // A failed reader therefore leads to speechd, and a failed speechd to the log if
        // SAIFUNA2_SPEECH_LOG is set, otherwise to none.
        next = AfterSpeechd();
        break;
      case SpeechBackendKind::Log:
        start = StartLogBackend();
        break;
      case SpeechBackendKind::None:
        start = StartNoneBackend();
        break;
    }
    if (!start.backend) {
      SpeechNotice(start.failure + "。" + BackendWord(next) + " に切り替えます。");
      kind = next;
      continue;
    }
    // The state is filled only once a backend has started, so the flags always belong to the
    // backend beside them.
    s.backend = std::move(start.backend);
    s.readerAvailable = start.readerAvailable;
    s.readerActive = start.readerActive;
    s.kind = kind;
    return;
  }
}

// The message handler and the notices already given are kept; InitSpeech clears the notices
// itself, and a handler set before it stays in use.
void ShutdownSpeech() {
  SpeechState& s = State();
  s.backend.reset();
  s.kind = SpeechBackendKind::None;
  s.readerAvailable = false;
  s.readerActive = false;
  s.composing = false;
  s.soundCues = false;
}

void Speak(std::string_view text, SpeechPriority priority) {
  SpeechState& s = State();
  if (!s.backend) return;
  try {
    s.backend->Speak(text, ReaderOn(), priority);
  } catch (const std::exception&) {
  }
}

void PlaySound(SoundCue cue) {
  SpeechState& s = State();
  if (!s.backend || !s.soundCues) return;
  try {
    s.backend->Sound(cue);
  } catch (const std::exception&) {
  }
}

bool SoundCuesOn() { return State().backend && State().soundCues; }

std::string_view SoundCueWord(SoundCue cue) {
  switch (cue) {
    case SoundCue::Edge: return "edge";
    case SoundCue::Refusal: return "refusal";
    case SoundCue::Negative: return "negative";
  }
  // Reached only by a value outside the enumeration; it falls back to the edge cue, as
  // SoundIconName does.
  return "edge";
}

// Short ones (0.1 to 0.3 s), each of its own kind, so that the words follow at once.
std::string_view SoundIconName(SoundCue cue) {
  switch (cue) {
    case SoundCue::Edge: return "percussion-12.wav";
    case SoundCue::Refusal: return "chord-7.wav";
    case SoundCue::Negative: return "cembalo-11.wav";
  }
  return "percussion-12.wav";
}

void SpeakReader(std::string_view text) {
  if (!ReaderOn()) return;
  try {
    State().backend->ReaderMessage(text);
  } catch (const std::exception&) {
  }
}

void SpeakCharacter(std::string_view ch) {
  if (!ReaderOn()) return;
  try {
    State().backend->ReaderCharacter(ch);
  } catch (const std::exception&) {
  }
}

// Sent as one backend call so that a backend can override how the two parts are joined; the
// default sends them one after the other.
void SpeakReaderPrefixAndCharacter(std::string_view prefix, std::string_view ch) {
  if (!ReaderOn()) return;
  try {
    State().backend->ReaderPrefixAndCharacter(prefix, ch);
  } catch (const std::exception&) {
  }
}

void StopSpeech() {
  if (!ReaderOn()) return;
  // Starts as false, so an exception counts as a failed pause just like a false result.
  bool paused = false;
  try {
    paused = State().backend->ReaderPause();
  } catch (...) {
  }
  // Said to nobody: the reader stays silent for the rest of the run.
  if (!paused) State().readerActive = false;
}

void ResetSpeech() {
  SpeechState& s = State();
  if (!s.backend) return;
  // Taken before the call, since it decides both whether the second reader is paused and whether a
  // failure counts. If it was off, a failed Reset changes no flag.
  bool toReader = ReaderOn();
  bool paused = true;
  try {
    paused = s.backend->Reset(toReader);
  } catch (...) {
    paused = false;
  }
  if (toReader && !paused) s.readerActive = false;
}

void SpeakReaderAfterStop(std::string_view text) {
  if (!ControlVoicing()) return;  // the screen reader reads the list's line itself
  // The pause must come first, or it would silence the new text. If it fails, the reader is
  // switched off and the next call says nothing.
  StopSpeech();
  SpeakReader(text);
}

bool WaitSpeechSent(std::chrono::milliseconds limit) {
  SpeechState& s = State();
  // No backend means nothing is waiting, so the answer is true at once.
  return !s.backend || s.backend->WaitIdle(limit);
}

// Can be true while ReaderActive is false, for instance after a failed pause.
bool ReaderAvailable() { return State().backend && State().readerAvailable; }
bool ReaderActive() { return ReaderOn(); }
SpeechBackendKind CurrentSpeechBackend() { return State().kind; }

namespace {

// Kept apart from SpeechState, so InitSpeech and ShutdownSpeech leave it alone. A pinned value
// wins over the one read from the file.
struct VoicingSetting {
  bool loaded = false;
  bool on = true;
  std::optional<bool> pinned;
};

VoicingSetting& Voicing() {
  static VoicingSetting setting;
  return setting;
}

}  // namespace

void ReloadControlVoicing() {
  VoicingSetting& v = Voicing();
  // Set before reading, so a failed read is not tried again on each question; only another reload
  // reads the file again.
  v.loaded = true;
  try {
    // Only しない turns voicing off and any other word leaves it on, the reverse of the sound cues,
    // which need an exact する.
    v.on = ReadIniString(ProgramFolder() / "Haset.ini", "音声設定", "標準部品読み上げ", "する") != "しない";
  } catch (const std::exception&) {
    v.on = true;  // an unreadable settings file leaves the program speaking
  }
}

bool ControlVoicing() {
  VoicingSetting& v = Voicing();
  // Answered before the loading step, so a pinned value needs no settings file.
  if (v.pinned) return *v.pinned;
  if (!v.loaded) ReloadControlVoicing();
  return v.on;
}

// An empty optional removes the pin and brings back the setting from the file.
void OverrideControlVoicing(std::optional<bool> on) { Voicing().pinned = on; }

bool VoicesControls() { return ReaderOn() && ControlVoicing(); }

// While this is set the caret announcements stay silent; ShutdownSpeech clears it, and so does
// InitSpeech through it.
void SetComposing(bool composing) { State().composing = composing; }
bool Composing() { return State().composing; }

}  // namespace sf
