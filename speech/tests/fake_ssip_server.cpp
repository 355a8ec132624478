/*
 * Serves SSIP clients from one thread whose poll loop watches a control pipe, the listening socket
 * and the open connections. The test's calls either set a value under mutex_, which the thread
 * reads when it next needs it, or send one letter down the pipe and wait until the thread has
 * noted a matching mark. Once the thread has started, listen_ and clients_ belong to it until the
 * destructor has joined it. Notes, modules, flags and ids are shared and need mutex_; Send and
 * Note take that mutex themselves, so their callers must not hold it.
 */
#include "speech/tests/fake_ssip_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace sf::test {

struct FakeSsipServer::Client {
  int fd = -1;
  // Bytes not yet closed by CRLF; a command may arrive split over several reads.
  std::string in;
  bool inData = false;  // between SPEAK's 230 and the "." line
  std::string data;
  // Counted apart from data so that an empty first line still gets its LF: an empty line and then
  // "a" give LF and "a".
  int dataLines = 0;
  bool message = false;  // priority MESSAGE
  bool notify = false;
  std::vector<long> begunMessages;
  std::vector<long> heldTexts;  // TEXT messages whose BEGIN is held back
};

FakeSsipServer::FakeSsipServer(std::filesystem::path socket) : socket_(std::move(socket)) {
  if (::pipe2(control_, O_CLOEXEC) != 0) control_[0] = control_[1] = -1;
  // Listening starts before the thread does, so a client can connect as soon as the constructor
  // returns.
  Listen();
  thread_ = std::thread([this] { Run(); });
}

FakeSsipServer::~FakeSsipServer() {
  Control('q');
  // Joined first, because the thread uses clients_ and listen_ while it runs.
  if (thread_.joinable()) thread_.join();
  for (Client* c : clients_) {
    ::close(c->fd);
    delete c;
  }
  if (listen_ >= 0) ::close(listen_);
  std::filesystem::remove(socket_);
  for (int fd : control_)
    if (fd >= 0) ::close(fd);
}

void FakeSsipServer::Listen() {
  // A socket file left at the path would make bind fail.
  std::filesystem::remove(socket_);
  listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, socket_.c_str(), sizeof sa.sun_path - 1);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listen_, 8) != 0) {
    ::close(listen_);
    // poll skips a negative descriptor, so Run carries on without a listener.
    listen_ = -1;
  }
}

// Operations run on the server's thread, in order, each one finished before the
// call returns.
void FakeSsipServer::Control(char op) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The id makes each mark unique. For GoDown with nextId_ at 5 the pipe carries "D#done D5"; Run
  // acts on the D and notes "#done D5". The lock is let go before the write and the wait, as the
  // thread needs it to add that note.
  std::string mark = std::string("#done ") + op + std::to_string(nextId_++);
  lock.unlock();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%c%s\n", op, mark.c_str());
  [[maybe_unused]] ssize_t n = ::write(control_[1], buf, std::strlen(buf));
  // Run returns on q without noting a mark, so there is nothing to wait for; the destructor joins
  // the thread instead.
  if (op == 'q') return;
  lock.lock();
  changed_.wait_for(lock, std::chrono::seconds(10),
                    [&] { return std::find(notes_.begin(), notes_.end(), mark) != notes_.end(); });
  notes_.erase(std::remove(notes_.begin(), notes_.end(), mark), notes_.end());
}

void FakeSsipServer::SetStalled(bool stalled) {
  std::lock_guard<std::mutex> lock(mutex_);
  stalled_ = stalled;
}
void FakeSsipServer::DropClients() { Control('d'); }
void FakeSsipServer::GoDown() { Control('D'); }
void FakeSsipServer::GoUp() { Control('U'); }
void FakeSsipServer::EndMessages() { Control('e'); }
void FakeSsipServer::HoldBegins(bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdBegins_ = hold;
}
void FakeSsipServer::ReleaseBegins() { Control('b'); }
void FakeSsipServer::SetModules(std::vector<std::string> modules) {
  std::lock_guard<std::mutex> lock(mutex_);
  modules_ = std::move(modules);
}

std::vector<std::string> FakeSsipServer::Notes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  // A mark can be in notes_ while Control waits for it; it is kept out of the copy.
  for (const auto& n : notes_)
    if (n.rfind("#done ", 0) != 0) out.push_back(n);
  return out;
}

bool FakeSsipServer::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                             std::chrono::milliseconds limit) const {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // done gets a copy and runs without mutex_, so it may itself call methods that lock it.
    if (done(Notes())) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_until(lock, until) == std::cv_status::timeout) {
      // Notes locks mutex_ itself. This last check also sees a note that came between a check and
      // its wait.
      lock.unlock();
      return done(Notes());
    }
  }
}

int FakeSsipServer::Find(const std::vector<std::string>& notes, const std::string& note, int from) {
  for (int i = std::max(from, 0); i < static_cast<int>(notes.size()); ++i)
    if (notes[static_cast<size_t>(i)] == note) return i;
  return -1;
}

void FakeSsipServer::Note(std::string note) {
  std::lock_guard<std::mutex> lock(mutex_);
  notes_.push_back(std::move(note));
  changed_.notify_all();
}

void FakeSsipServer::Send(Client& c, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // What is held back by a stall is dropped, not sent once the stall ends.
  if (stalled_) return;
  // With MSG_NOSIGNAL a client that has gone gives an error here instead of a SIGPIPE that would
  // end the test.
  [[maybe_unused]] ssize_t n = ::send(c.fd, text.data(), text.size(), MSG_NOSIGNAL);
}

void FakeSsipServer::Run() {
  std::string control;
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({control_[0], POLLIN, 0});
    // Added even when it is -1, so that the clients start at index 2.
    fds.push_back({listen_, POLLIN, 0});
    for (Client* c : clients_) fds.push_back({c->fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;

    if (fds[0].revents & POLLIN) {
      char buf[256];
      ssize_t n = ::read(control_[0], buf, sizeof buf);
      // One read may bring several control lines or part of one; an unfinished line stays in
      // control for the next read.
      if (n > 0) control.append(buf, static_cast<size_t>(n));
      size_t end;
      while ((end = control.find('\n')) != std::string::npos) {
        std::string line = control.substr(0, end);
        control.erase(0, end + 1);
        char op = line[0];
        if (op == 'q') return;
        if (op == 'd' || op == 'D') {
          for (Client* c : clients_) {
            ::close(c->fd);
            delete c;
          }
          clients_.clear();
        }
        if (op == 'D' && listen_ >= 0) {
          ::close(listen_);
          listen_ = -1;
          std::filesystem::remove(socket_);
        }
        if (op == 'U' && listen_ < 0) Listen();
        if (op == 'b') {
          for (Client* c : clients_) {
            // The id is forgotten after its BEGIN, so EndMessages does not end these texts.
            for (long id : c->heldTexts) Send(*c, "701-" + std::to_string(id) + "\r\n701-1\r\n701 BEGIN\r\n");
            c->heldTexts.clear();
          }
        }
        if (op == 'e') {
          for (Client* c : clients_) {
            for (long id : c->begunMessages)
              Send(*c, "702-" + std::to_string(id) + "\r\n702-1\r\n702 END\r\n");
            c->begunMessages.clear();
          }
        }
        // Noted last: this is what lets Control return with the operation done.
        Note(line.substr(1));
      }
      continue;  // the descriptors may have changed
    }
    if (listen_ >= 0 && (fds[1].revents & POLLIN)) {
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        auto* c = new Client;
        c->fd = fd;
        clients_.push_back(c);
        ++connections_;
      }
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      // Looked up by descriptor, since erasing a client shifts those behind it. A client accepted
      // in this round is not in fds and waits for the next poll.
      auto it = std::find_if(clients_.begin(), clients_.end(), [&](Client* c) { return c->fd == fds[i].fd; });
      if (it == clients_.end()) continue;
      if (!Serve(**it)) {
        ::close((*it)->fd);
        delete *it;
        clients_.erase(it);
      }
    }
  }
}

// Sends the events due for a new message id. With id 7 and nothing held, a plain text gets 701 and
// 702 for 7 in one send; a MESSAGE gets 701 and is kept for EndMessages, whether or not begins are
// held.
void FakeSsipServer::Began(Client& c, long id) {
  if (!c.notify) return;
  bool hold;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hold = holdBegins_;
  }
  if (c.message) {
    Send(c, "701-" + std::to_string(id) + "\r\n701-1\r\n701 BEGIN\r\n");
    c.begunMessages.push_back(id);
  } else if (hold) {
    c.heldTexts.push_back(id);
  } else {
    Send(c, "701-" + std::to_string(id) + "\r\n701-1\r\n701 BEGIN\r\n702-" + std::to_string(id) +
                "\r\n702-1\r\n702 END\r\n");
  }
}

bool FakeSsipServer::Serve(Client& c) {
  char buf[4096];
  ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  // 0 means the client has closed its end, a negative value an error; Run drops the connection for
  // both.
  if (n <= 0) return false;
  c.in.append(buf, static_cast<size_t>(n));
  size_t end;
  while ((end = c.in.find("\r\n")) != std::string::npos) {
    std::string line = c.in.substr(0, end);
    c.in.erase(0, end + 2);
    if (c.inData) {
      if (line == ".") {
        c.inData = false;
        long id;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          id = nextId_++;
        }
        // Noted before the reply, so a client that has its 225 can count on the note being there.
        Note("SPEAK " + c.data);
        Send(c, "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
        Began(c, id);
        continue;
      }
      // The data block's lines, rejoined with LF.
      if (c.dataLines++ > 0) c.data += "\n";
      // Undoes the doubling of a leading dot: "..a" becomes ".a". Only a lone "." ends the block.
      c.data += line.rfind("..", 0) == 0 ? line.substr(1) : line;
      continue;
    }
    // SPEAK is noted together with its text, when the block ends.
    if (line != "SPEAK") Note(line);
    if (line == "SPEAK") {
      c.inData = true;
      c.data.clear();
      c.dataLines = 0;
      Send(c, "230 OK RECEIVING DATA\r\n");
    } else if (line.rfind("CHAR ", 0) == 0 || line.rfind("SOUND_ICON ", 0) == 0) {
      long id;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextId_++;
      }
      Send(c, "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
      Began(c, id);
    } else if (line == "LIST OUTPUT_MODULES") {
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& m : modules_) reply += "250-" + m + "\r\n";
      }
      Send(c, reply + "250 OK MODULE LIST SENT\r\n");
    } else if (line == "SET SELF PRIORITY message") {
      c.message = true;
      Send(c, "202 OK PRIORITY SET\r\n");
    } else if (line == "SET SELF PRIORITY text") {
      c.message = false;
      Send(c, "202 OK PRIORITY SET\r\n");
    } else if (line.rfind("SET SELF NOTIFICATION ALL on", 0) == 0) {
      c.notify = true;
      Send(c, "220 OK NOTIFICATION SET\r\n");
    } else if (line.rfind("SET SELF OUTPUT_MODULE ", 0) == 0) {
      // 23 is the length of "SET SELF OUTPUT_MODULE ".
      std::string m = line.substr(23);
      bool known;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        known = std::find(modules_.begin(), modules_.end(), m) != modules_.end();
      }
      Send(c, known ? "216 OK OUTPUT MODULE SET\r\n" : "410 ERR MODULE NOT FOUND\r\n");
    } else if (line.rfind("SET ", 0) == 0) {
      // This general answer has to stay behind the special cases above, which also begin with SET.
      Send(c, "200 OK SET\r\n");
    } else if (line == "CANCEL SELF") {
      Send(c, "210 OK CANCELED\r\n");
    } else if (line == "QUIT") {
      Send(c, "231 HAPPY HACKING\r\n");
      // Run then closes the connection; lines that follow QUIT are left unhandled.
      return false;
    } else {
      Send(c, "300 ERR UNKNOWN COMMAND\r\n");
    }
  }
  return true;
}

}  // namespace sf::test
