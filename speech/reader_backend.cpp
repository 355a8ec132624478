// The two screen readers' own libraries, loaded by name at run time.
//   first reader:  void PCTKPRead(const char* sjis, int, int); void PCTKVReset(void)
//   second reader: int SoundMessage(const char* sjis, int mode); int SoundPause(int);
//                  int SoundStatus(void)
// A pause fails when the library has no SoundPause or SoundPause returns a
// negative number.

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "speech/speech_backends.h"

namespace sf {
namespace {

#ifdef _WIN32
using LibraryHandle = HMODULE;
LibraryHandle OpenLibrary(const std::string& name, std::string& why) {
  HMODULE h = LoadLibraryA(name.c_str());
  if (!h) why = "LoadLibrary error " + std::to_string(GetLastError());
  return h;
}
// GetProcAddress returns a function pointer; the cast gives both platforms the same signature for
// Entry.
void* Symbol(LibraryHandle h, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(h, name));
}
void CloseLibrary(LibraryHandle h) { FreeLibrary(h); }
#else
using LibraryHandle = void*;
LibraryHandle OpenLibrary(const std::string& name, std::string& why) {
  // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load and not a
  // later call. RTLD_LOCAL keeps its names out of libraries loaded afterwards.
  void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = dlerror();
    why = e ? e : "dlopen failed";
  }
  return h;
}
void* Symbol(LibraryHandle h, const char* name) { return dlsym(h, name); }
void CloseLibrary(LibraryHandle h) { dlclose(h); }
#endif

using PctkReadFn = void (*)(const char*, int, int);
using PctkResetFn = void (*)();
using SoundMessageFn = int (*)(const char*, int);
using SoundPauseFn = int (*)(int);
using SoundStatusFn = int (*)();

// Gives null when the name is missing. Nothing checks Fn against the library, so the type must
// match the real signature.
template <typename Fn>
Fn Entry(LibraryHandle h, const char* name) {
  return reinterpret_cast<Fn>(Symbol(h, name));
}

// A variable that is set but empty counts as unset and gives the fallback name.
std::string LibraryName(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  return (v && *v) ? std::string(v) : std::string(fallback);
}

// Holds the two libraries and the functions found in them. A null function pointer means that this
// call is skipped, so either reader can work without the other. The pointers are valid only while
// their library is loaded, which is why the handles are closed in the destructor and not earlier.
class ReaderBackend : public SpeechBackend {
 public:
  ~ReaderBackend() override {
    if (first_) CloseLibrary(first_);
    if (second_) CloseLibrary(second_);
  }

  void Speak(std::string_view text, bool toReader, SpeechPriority) override {
    if (read_) read_(ReaderBytes(text).c_str(), 0, 1);
    if (toReader) ReaderMessage(text);
  }
  void ReaderMessage(std::string_view text) override {
    if (message_) message_(ReaderBytes(text).c_str(), 0);
  }
  void ReaderCharacter(std::string_view ch) override {
    if (message_) message_(ReaderBytes(ch).c_str(), 8);
  }
  bool ReaderPause() override { return pause_ && pause_(0) >= 0; }
  bool Reset(bool toReader) override {
    if (reset_) reset_();
    // Without toReader the second reader is left alone and the result is true, so no failed pause
    // is reported for it.
    return !toReader || ReaderPause();
  }

  LibraryHandle first_ = nullptr;
  PctkReadFn read_ = nullptr;
  PctkResetFn reset_ = nullptr;
  LibraryHandle second_ = nullptr;
  SoundMessageFn message_ = nullptr;
  SoundPauseFn pause_ = nullptr;
};

}  // namespace

BackendStart StartReaderBackend() {
  auto reader = std::make_unique<ReaderBackend>();
  BackendStart start;

  std::string firstName = LibraryName("SAIFUNA2_READER1_LIB", "libPCTKUsr.so");
  std::string why;
  std::string firstWhy;
  if (LibraryHandle h = OpenLibrary(firstName, why)) {
    reader->read_ = Entry<PctkReadFn>(h, "PCTKPRead");
    reader->reset_ = Entry<PctkResetFn>(h, "PCTKVReset");
    if (reader->read_) {
      reader->first_ = h;
    } else {
      // reset_ may already point into the library that is about to be closed; left set, Reset
      // would call into unloaded code.
      reader->reset_ = nullptr;
      CloseLibrary(h);
      firstWhy = firstName + " に PCTKPRead がありません";
    }
  } else {
    firstWhy = "一つ目の読み上げライブラリを読み込めません (" + why + ")";
  }

  // The second reader missing is an ordinary setup: no message.
  std::string secondName = LibraryName("SAIFUNA2_READER2_LIB", "libSoundp.so");
  // why is reused here; the first reader's reason has already been copied into firstWhy.
  if (LibraryHandle h = OpenLibrary(secondName, why)) {
    auto message = Entry<SoundMessageFn>(h, "SoundMessage");
    if (message) {
      // SoundMessage alone is enough to keep the library. Without SoundStatus the reader counts as
      // available but not active; without SoundPause the first pause fails and the service
      // switches the reader off.
      auto status = Entry<SoundStatusFn>(h, "SoundStatus");
      reader->second_ = h;
      reader->message_ = message;
      reader->pause_ = Entry<SoundPauseFn>(h, "SoundPause");
      start.readerAvailable = true;
      start.readerActive = status && status() != 0;
    } else {
      ShowSpeechMessage("確認", "XPRederDllの取得に失敗しました。");
      CloseLibrary(h);
    }
  }

  // Nobody would hear anything: let the caller fall back.
  if (!reader->first_ && !(start.readerAvailable && start.readerActive)) {
    start.readerAvailable = false;
    start.readerActive = false;
    start.failure = firstWhy + "、二つ目の読み上げも使えません";
    return start;
  }
  // The second reader alone is enough to go on; the missing first one is only reported.
  if (!reader->first_) SpeechNotice(firstWhy);
  start.backend = std::move(reader);
  return start;
}

}  // namespace sf
