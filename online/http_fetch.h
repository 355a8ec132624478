#pragma once
// HTTP(S) GET with libcurl, bounded so that a broken or hostile server cannot
// hold the program or fill the disk: a connection timeout, a stall limit (too
// few bytes for too long), a whole-transfer limit, at most a few redirects,
// only http and https (also after a redirect), and a size limit checked both
// against the announced length and while the body arrives. A response of 400
// or more is a failure, never a body.
//
// All runs on the calling (user-interface) thread; keepGoing, when given, is
// called while the transfer runs (the window keeps its events moving and may
// answer false to abort).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace sf {

struct FetchLimits {
  int connectSeconds = 15;
  int stallSeconds = 30;         // fewer than 1 byte a second for this long
  int totalSeconds = 600;
  std::int64_t maxBytes = 1 << 20;
  int maxRedirects = 5;
};

struct FetchResult {
  bool ok = false;
  std::string body;    // FetchText only
  std::string error;   // for the user, when !ok (Japanese, with the cause)
  long status = 0;     // the last HTTP status, 0 when none came
};

using KeepGoing = std::function<bool()>;

FetchResult FetchText(const std::string& address, const FetchLimits& limits, const KeepGoing& keepGoing = {});
// Writes the body to file (created or replaced); a failed fetch leaves no file.
FetchResult FetchFile(const std::string& address, const std::filesystem::path& file,
                      const FetchLimits& limits, const KeepGoing& keepGoing = {});

}  // namespace sf
