#pragma once
// Inside the speech service: the backends behind the speaking operations.
// The service keeps the reader state (available, active) and decides whether a
// call reaches the second reader; a backend only carries the call out.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "speech/speech_service.h"

namespace sf {

class SpeechBackend {
 public:
  virtual ~SpeechBackend() = default;
  // First reader, then the second reader when toReader. Only speech-dispatcher
  // knows priorities; the other backends speak every text alike.
  virtual void Speak(std::string_view text, bool toReader, SpeechPriority priority) = 0;
  virtual void ReaderMessage(std::string_view text) = 0;  // second reader, normal mode
  virtual void ReaderCharacter(std::string_view ch) = 0;  // second reader, character mode
  // A prefix ("行頭 ") and then the character at the caret, the character after
  // the prefix has been said; either may be empty (then it is not sent).
  virtual void ReaderPrefixAndCharacter(std::string_view prefix, std::string_view ch) {
    if (!prefix.empty()) ReaderMessage(prefix);
    if (!ch.empty()) ReaderCharacter(ch);
  }
  // Silences the second reader; false when the pause failed.
  virtual bool ReaderPause() = 0;
  // Cuts off the first reader, then pauses the second when toReader; false when
  // that pause failed.
  virtual bool Reset(bool toReader) = 0;
  // A sound cue before the next Speak; backends without sound ignore it.
  virtual void Sound(SoundCue) {}
  // Waits until what was asked has left the program (a queue served elsewhere);
  // false when the time ran out first.
  virtual bool WaitIdle(std::chrono::milliseconds) { return true; }
};

struct BackendStart {
  std::unique_ptr<SpeechBackend> backend;  // null: this backend cannot run
  bool readerAvailable = false;
  bool readerActive = false;
  std::string failure;  // why there is no backend, for the one notice
};

BackendStart StartReaderBackend();
BackendStart StartSpeechdBackend();
BackendStart StartLogBackend();
BackendStart StartNoneBackend();

// SpeakReader(prefix) and then SpeakCharacter(ch) as one request, so that a
// backend with priorities does not let the character cut off the prefix.
void SpeakReaderPrefixAndCharacter(std::string_view prefix, std::string_view ch);

// The line of a transcript or speech log, line break included.
std::string TranscriptLine(std::string_view kind, std::string_view payload);
// One line on stderr saying why speech is not what was asked for; each reason
// once a start. Safe from any thread.
void SpeechNotice(const std::string& reason);
// A message for the user (message box through the handler the windows set).
void ShowSpeechMessage(const std::string& caption, const std::string& text);
// The zero-terminated CP932 form the reader libraries take; a character without
// one becomes a blank.
std::string ReaderBytes(std::string_view utf8);

}  // namespace sf
