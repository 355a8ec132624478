#pragma once
// How far a long pass over the cash book is (an upgrade, a rebuild of the sums,
// the entries of regrouped items rewritten). The pass reports; whoever started
// it decides whether and how the user sees and hears it. Toolkit-free, so the
// storage layer can report without knowing a window.

#include <cstdint>

namespace sf {

enum class LongPass {
  Upgrade,         // an older cash book brought up to this version
  SummaryRebuild,  // the daily and monthly sums made anew from the entries
  EntrySides,      // the entries of items whose class or group changed
  Split,           // a cash book split at a date (units: entries)
  Backup,          // every cash book copied into a snapshot (units: pages or bytes)
  Restore,         // a snapshot copied back (units: bytes)
  Import,          // earlier-generation exports read in (units: lines)
};

class PassProgress {
 public:
  virtual ~PassProgress() = default;
  // done of total units (see the kinds above); called with done 0
  // when the pass starts and with done == total when it ends. total may be 0.
  virtual void Report(LongPass pass, std::int64_t done, std::int64_t total) = 0;
};

}  // namespace sf
