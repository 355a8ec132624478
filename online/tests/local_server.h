#pragma once
// A server from servers.py started on localhost for one test, stopped when
// this goes. The interpreter and the script come from the build
// (ONLINE_TEST_PYTHON, ONLINE_TEST_SERVERS).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sf::test {

class LocalServer {
 public:
  // kind "http" (folder: the files to serve) or "smtp" (folder: where the
  // received messages go; mode accept, reject or stall).
  LocalServer(const std::string& kind, const std::filesystem::path& folder, const std::string& mode = "") {
    portFile_ = folder.parent_path() / (folder.filename().string() + "." + kind + ".port");
    std::filesystem::remove(portFile_);
    std::vector<std::string> args = {ONLINE_TEST_PYTHON, ONLINE_TEST_SERVERS, kind, folder.string(),
                                     portFile_.string()};
    if (!mode.empty()) args.push_back(mode);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot start " + std::string(ONLINE_TEST_PYTHON));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(portFile_);
      if (in >> port_) return;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        throw std::runtime_error("the " + kind + " server ended at once");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the " + kind + " server did not start");
  }
  ~LocalServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove(portFile_, ec);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  std::string Address(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + (path.empty() ? "" : "/" + path);
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::filesystem::path portFile_;
};

}  // namespace sf::test
