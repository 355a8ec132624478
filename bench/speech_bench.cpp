// How soon the user hears the program: the speech service's own path (the link
// thread and its connection) into a private speech-dispatcher with the Open
// JTalk module (speech/tests/private_speechd.sh, which records when the first
// byte of every piece reaches the "sound card"). Run by hand after
// scripts/setup.sh:
//   build/bin/saifuna2_speech_bench
//
// SpeechFirstSound: a ledger row announced as a move announces it (reset, then
// speak) -> its first audio byte (goal <= 300 ms).
// SpeechSilence: reset while a row plays -> the player gone (goal <= 50 ms).
// SpeechNextRow: the next move's announcement while a row plays -> the new
// row's first audio byte.
// Times are wall-clock, measured per iteration (manual time).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "speech/speech_service.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path gServer;

const char* const kRows[] = {"2011年10月 5日 水曜　現金 入金 13,000 残高 25,400 ",
                             "2011年10月 6日 木曜　普通預金 出金 4,280 残高 21,120 "};

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The start times of the pieces played so far (audio.log: "START_US BYTES RATE").
std::vector<long long> Starts() {
  std::vector<long long> out;
  std::ifstream in(gServer / "audio.log");
  long long start, bytes, rate;
  while (in >> start >> bytes >> rate) out.push_back(start);
  return out;
}

// The first piece that starts after `count` pieces, waiting up to 5 s; -1 if none.
long long NextStart(size_t count) {
  auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    auto s = Starts();
    if (s.size() > count) return s[count];
    std::this_thread::sleep_for(1ms);
  }
  return -1;
}

bool Playing() {
  int fd = ::open((gServer / "playing.lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return busy;
}

void WaitSilent() {
  auto until = std::chrono::steady_clock::now() + 30s;
  while (Playing() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  std::this_thread::sleep_for(50ms);
}

void Announce(const char* text) {
  sf::ResetSpeech();
  sf::Speak(text);
}

// Seconds from announcing `row` to its first audio byte; negative when none came.
double FirstSound(const char* row) {
  size_t before = Starts().size();
  long long t0 = NowUs();
  Announce(row);
  long long first = NextStart(before);
  return first < 0 ? -1 : static_cast<double>(first - t0) / 1e6;
}

// Starts a row and waits until it is heard.
bool StartRow(const char* row) {
  WaitSilent();
  if (FirstSound(row) < 0) return false;
  std::this_thread::sleep_for(150ms);
  return Playing();
}

// `before` sets the scene (false: skipped with an error); the announcement of
// `row` that follows is timed to its first sound.
template <typename Before>
void TimeFirstSound(benchmark::State& state, Before before, const char* row) {
  for (auto _ : state) {
    double seconds = before() ? FirstSound(row) : -1;
    if (seconds < 0) {
      state.SkipWithError("no sound");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_SpeechFirstSound(benchmark::State& state) {
  TimeFirstSound(state, [] { WaitSilent(); return true; }, kRows[0]);
}

void BM_SpeechNextRow(benchmark::State& state) {
  TimeFirstSound(state, [] { return StartRow(kRows[0]); }, kRows[1]);
}

void BM_SpeechSilence(benchmark::State& state) {
  for (auto _ : state) {
    if (!StartRow(kRows[0])) {
      state.SkipWithError("no sound");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    sf::ResetSpeech();
    while (Playing() && std::chrono::steady_clock::now() - t0 < 5s) std::this_thread::sleep_for(200us);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

int Script(const char* verb) {
  std::string command = std::string("'") + SAIFUNA2_SOURCE_DIR + "/speech/tests/private_speechd.sh' " + verb + " '" +
                        gServer.string() + "'";
  return std::system(command.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  gServer = fs::temp_directory_path() / ("saifuna2-speech-bench-" + std::to_string(::getpid()));
  if (Script("start") != 0) {
    std::fprintf(stderr, "the private speech-dispatcher did not start (run scripts/setup.sh first)\n");
    return 1;
  }
  setenv("SAIFUNA2_SPEECH", "speechd", 1);
  setenv("SAIFUNA2_SPEECHD_AUTOSPAWN", "0", 1);
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + (gServer / "speechd.sock").string()).c_str(), 1);
  fs::create_directories(gServer / "home");
  setenv("SAIFUNA2_HOME", (gServer / "home").c_str(), 1);  // default settings: Open JTalk, rate 0
  sf::InitSpeech();
  for (auto* b : {benchmark::RegisterBenchmark("SpeechFirstSound", BM_SpeechFirstSound),
                  benchmark::RegisterBenchmark("SpeechSilence", BM_SpeechSilence),
                  benchmark::RegisterBenchmark("SpeechNextRow", BM_SpeechNextRow)}) {
    b->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  sf::ShutdownSpeech();
  Script("stop");
  fs::remove_all(gServer);
  benchmark::Shutdown();
  return 0;
}
