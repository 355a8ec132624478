#pragma once
// The one place through which every window talks to the screen readers.
//
// Two readers are served: the first reader speaks every text (Speak); the second
// reader is optional and, when it is available (its library loaded) and active
// (running at start), also receives every text and the caret announcements of
// edit fields. A failing pause switches the second reader off for the rest of
// the run. Nothing here ever stops the program: a backend that cannot start falls
// back to a simpler one and says why once on stderr.
//
// Backends (InitSpeech chooses one): the setting "音声出力" in section "音声設定"
// of Haset.ini, overridden by $SAIFUNA2_SPEECH; words speechd | reader | log | none,
// default speechd.
//   speechd  speech-dispatcher, one connection for the program, served by a
//            thread of its own: the calls below only queue their request and
//            return, so a slow, stalled or dead server never holds up a key.
//            A reply that does not come within a short deadline drops the
//            connection; it is opened again in the background (the server
//            started when missing, unless $SAIFUNA2_SPEECHD_AUTOSPAWN=0), the
//            loss is said once on stderr, and after it the user hears
//            "音声が途切れていました " and the latest announcement. It plays the
//            part of the second reader (available and active). Speak cancels
//            what is being said and speaks with priority TEXT (the newest text
//            wins) or MESSAGE (never cut off: while a MESSAGE is unfinished the
//            cancels are skipped, so what follows waits for it). Language "ja";
//            the output module, voice, rate and volume come from Haset.ini
//            [音声設定] (speechd_settings.h). When nothing listens at the
//            server's address and autospawn is off: log when $SAIFUNA2_SPEECH_LOG
//            is set, else none. $SPEECHD_ADDRESS chooses the server as for
//            every speech-dispatcher client.
//   reader   the two reader libraries loaded by name: $SAIFUNA2_READER1_LIB
//            (default libPCTKUsr.so: PCTKPRead, PCTKVReset) and
//            $SAIFUNA2_READER2_LIB (default libSoundp.so: SoundMessage, SoundPause,
//            SoundStatus). Texts go as zero-terminated CP932. The second library
//            missing: silently no second reader; present without SoundMessage:
//            the message "XPRederDllの取得に失敗しました。" (caption "確認") and no
//            second reader. A pause fails when SoundPause is missing or returns a
//            negative number. When no reader would speak (first library missing
//            and second not running) the backend falls back to speechd, and from
//            there as speechd does.
//   log      records every call, one line each, through sf::transcript when a
//            transcript is open, otherwise appended to $SAIFUNA2_SPEECH_LOG:
//              speak   Speak (first and second reader together: one line)
//              reader  SpeakReader, and the caret texts spoken in normal mode
//              char    SpeakCharacter (character mode at the caret)
//              stop    StopSpeech
//              reset   ResetSpeech (one line; not followed by a stop line)
//              sound   PlaySound, the cue's word (edge, refusal, negative); only
//                      while the sound cues are on, so that with the default
//                      settings no transcript has such a line
//            Calls that reach nobody (SpeakReader while the second reader is
//            not active) write nothing. $SAIFUNA2_SPEECH_READER=0|1 (default 1)
//            says whether the second reader counts as available and active.
//   none     silent; the second reader is not available.
//
// Sound cues (PlaySound): Haset.ini [音声設定] 効果音 = する | しない (default
// しない; read by InitSpeech). While on, a short sound goes before the words it
// belongs to: speechd plays a sound icon of the Debian package sound-icons
// (SSIP SOUND_ICON, the file name below) and lets nothing cut it off; log
// records it; reader and none ignore it. While off, PlaySound does nothing.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

enum class SpeechBackendKind { Speechd, Reader, Log, None };

// How speech-dispatcher treats a text against what is being said: a Text is cut
// off by the next one (moves through a grid); a Message (questions, refusals,
// errors in message boxes) is heard whole, what follows waits for it.
enum class SpeechPriority { Text, Message };

// Why a short sound is played before an announcement.
enum class SoundCue {
  Edge,      // the cursor is at a grid's edge (the edge words are said)
  Refusal,   // the program refuses a key or an action (a message box says why)
  Negative,  // the ledger's running balance under the cursor is below zero
};

// Once, at the first activation of the ledger; a second call closes the current
// backend and chooses again (tests use this after changing the environment).
void InitSpeech();
void Speak(std::string_view text, SpeechPriority priority = SpeechPriority::Text);  // first reader, then SpeakReader
void SpeakReader(std::string_view text);  // second reader when available and active
void SpeakCharacter(std::string_view ch); // second reader's one-character mode (SoundMessage mode 8)
void StopSpeech();                        // second reader; a failing pause turns it off
void ResetSpeech();                       // first reader reset, then StopSpeech
void SpeakReaderAfterStop(std::string_view text);  // StopSpeech, then SpeakReader
// Before the Speak it belongs to (the speechd backend then lets that Speak
// follow the sound instead of cancelling it).
void PlaySound(SoundCue cue);
bool SoundCuesOn();
// The transcript's word for a cue: "edge", "refusal", "negative".
std::string_view SoundCueWord(SoundCue cue);
// The sound icon speech-dispatcher plays (a file of /usr/share/sounds/sound-icons).
std::string_view SoundIconName(SoundCue cue);
bool ReaderAvailable();
bool ReaderActive();
SpeechBackendKind CurrentSpeechBackend();

// The program's own voicing of standard controls (Haset.ini, section "音声設定",
// key "標準部品読み上げ"): "しない" switches it off for users of a screen reader
// that reads them from the accessibility tree (Orca); any other value, and none,
// means on. Read once, again after ReloadControlVoicing; tests pin it with
// OverrideControlVoicing (nullopt goes back to the setting).
bool ControlVoicing();
void ReloadControlVoicing();
void OverrideControlVoicing(std::optional<bool> on);
// Whether the program says what a screen reader would say of standard controls:
// a button's or check box's entry words, a check box's new state, the caret of
// edit fields, committed text and list lines on key-up. Only while the second
// reader is available and active (a first reader reads them itself) and the
// setting above is on (Orca reads them itself).
bool VoicesControls();

// Set while an input-method composition is under way in the focused field; no
// caret announcement is made meanwhile.
void SetComposing(bool composing);
bool Composing();

struct EditCaretState {           // what a one-line or multi-line field shows at key-up
  std::string text;               // UTF-8 whole text
  int caret = 0;                  // caret position in characters (0 = before the first)
  std::string selectedText;       // empty when there is no selection
  std::string previousSelection;  // selection stored at the key-down of the cursor key
};

// Key codes are the Windows virtual-key numbers: 9 Tab, 13 Enter, 16 Shift,
// 37 Left, 38 Up, 39 Right, 40 Down, 114 F3; any other number is "another key".
// Both speak only while the second reader is available and active (as it was at
// start) and no composition runs; errors inside are swallowed. Each first
// silences the reader (StopSpeech); an empty prefix or an empty character (caret
// at the end) is not sent at all.
void SpeakEditCaret(const EditCaretState& field, int keyCode);
void SpeakMemoCaret(const EditCaretState& field, int keyCode);  // lines split at LF (CR LF)
// The text an input method committed into a field, once, when it has landed
// there (same conditions as the caret speech, composing aside).
void SpeakCommittedText(std::string_view text);

// Waits at most `limit` until everything asked so far has left the program
// (speech-dispatcher's queue is served by its own thread; the other backends
// are done at once). For the end of a run and for tests; false on time-out.
bool WaitSpeechSent(std::chrono::milliseconds limit);

// Closes the backend (speechd connection, library handles). Speaking afterwards
// is silent until InitSpeech runs again.
void ShutdownSpeech();

// Messages the service must show the user (a reader library without its speaking
// entry point, found by InitSpeech). The window layer sets a handler that shows a
// message box before it calls InitSpeech; the default writes "caption: text" to
// stderr. An empty function restores the default.
using SpeechMessageHandler = std::function<void(std::string caption, std::string text)>;
void SetSpeechMessageHandler(SpeechMessageHandler handler);

}  // namespace sf
