// sf_fake_speechd: the stand-in speech server as a program of its own, for runs
// of the real program against a server that misbehaves.
//
//   sf_fake_speechd SOCKET NOTES [--stall] [--down-after N --down-ms MS]
//
// Listens on SOCKET and appends every command it receives to NOTES, one line
// each (as FakeSsipServer notes them), flushed at once. --stall: never answers.
// --down-after N: once N texts (SPEAK) have arrived, drops its clients and its
// socket as a killed server would, and listens again MS milliseconds later.
// Runs until SIGTERM or SIGINT.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "speech/tests/fake_ssip_server.h"

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sf_fake_speechd SOCKET NOTES [--stall] [--down-after N --down-ms MS]\n");
    return 2;
  }
  bool stall = false;
  long downAfter = -1;
  long downMs = 0;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--stall") stall = true;
    else if (a == "--down-after" && i + 1 < argc) downAfter = std::atol(argv[++i]);
    else if (a == "--down-ms" && i + 1 < argc) downMs = std::atol(argv[++i]);
    else {
      std::fprintf(stderr, "sf_fake_speechd: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  sf::test::FakeSsipServer server(argv[1]);
  server.SetStalled(stall);
  std::ofstream notes(argv[2], std::ios::binary | std::ios::app);
  size_t written = 0;
  long speaks = 0;
  bool wentDown = false;
  while (!gStop) {
    server.WaitFor([&](const auto& n) { return n.size() > written || gStop; }, std::chrono::milliseconds(100));
    auto all = server.Notes();
    for (; written < all.size(); ++written) {
      std::string line = all[written];
      // One note a line: a line break inside a text is written as \n.
      for (size_t at; (at = line.find('\n')) != std::string::npos;) line.replace(at, 1, "\\n");
      notes << line << "\n";
      if (all[written].rfind("SPEAK ", 0) == 0) ++speaks;
    }
    notes.flush();
    if (!wentDown && downAfter >= 0 && speaks >= downAfter) {
      wentDown = true;
      server.GoDown();
      std::this_thread::sleep_for(std::chrono::milliseconds(downMs));
      server.GoUp();
    }
  }
  return 0;
}
