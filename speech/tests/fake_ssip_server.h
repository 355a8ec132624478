#pragma once
// A stand-in for speech-dispatcher on a unix socket of the test's own, with a
// thread of its own: it answers SSIP as the server does (or never, when
// stalled), notes every command it receives, and can drop its clients, go away
// and come back, as a server that is killed and started again.
//
// Notes, one per command: the command line as received ("SET SELF PRIORITY
// message", "CANCEL SELF", "CHAR あ"), and for SPEAK "SPEAK " + the text (line
// breaks as LF, the dot escaping undone). Every message id is answered; with
// notifications on, a TEXT message, CHAR or SOUND_ICON gets BEGIN and END at once, a
// MESSAGE gets BEGIN and its END only when EndMessages is called.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sf::test {

class FakeSsipServer {
 public:
  explicit FakeSsipServer(std::filesystem::path socket);
  ~FakeSsipServer();

  // Stalled: accepts and reads, never answers (a server stuck in its audio).
  void SetStalled(bool stalled);
  // Closes every client connection; the socket keeps listening.
  void DropClients();
  // Down: clients dropped, the socket gone (connecting fails); Up listens again.
  void GoDown();
  void GoUp();
  // Sends END for every MESSAGE that has begun and not ended.
  void EndMessages();
  // Held: a TEXT message (or CHAR, SOUND_ICON) gets no BEGIN or END until ReleaseBegins,
  // which sends its BEGIN only, as a synthesizer that is slow to start.
  void HoldBegins(bool hold);
  void ReleaseBegins();
  // Output modules named by LIST OUTPUT_MODULES.
  void SetModules(std::vector<std::string> modules);

  std::vector<std::string> Notes() const;
  // Waits until the notes satisfy `done` (checked at every new note) or the
  // time is up; returns the last check.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  int Connections() const { return connections_; }

  // The index of the first note equal to `note` at or after `from`; -1 when none.
  static int Find(const std::vector<std::string>& notes, const std::string& note, int from = 0);

 private:
  struct Client;
  void Run();
  void Listen();
  void Control(char op);
  bool Serve(Client& c);  // false: close it
  void Began(Client& c, long id);
  void Note(std::string note);
  void Send(Client& c, const std::string& text);

  std::filesystem::path socket_;
  int listen_ = -1;
  int control_[2] = {-1, -1};
  std::thread thread_;
  std::vector<Client*> clients_;  // the thread's own

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> notes_;
  std::vector<std::string> modules_ = {"espeak-ng", "openjtalk-generic"};
  bool stalled_ = false;
  bool holdBegins_ = false;
  std::atomic<int> connections_{0};
  long nextId_ = 1;
};

}  // namespace sf::test
