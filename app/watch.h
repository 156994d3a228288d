#ifndef XML2GDT_APP_WATCH_H_
#define XML2GDT_APP_WATCH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

/// How long --watch waits at most between two looks at its folders, for
/// folders whose changes the system does not report (network shares), and
/// how often it tries a folder that has gone.
const int kWatchPollMs = 2000;

/// Tells when a file has stopped changing: its size and last-write time
/// unchanged for the settle time.
class Settling {
 public:
  /// Notes the file's state seen at `nowMs`. Returns the milliseconds still
  /// to wait before it counts as settled: 0 when its state has not changed
  /// for `settleMs`.
  int64_t observe(uint64_t size, const FileTime& lastWrite, int64_t nowMs, int settleMs);
  /// Forgets what was seen: the next state starts a new wait.
  void reset() { seen_ = false; }

 private:
  bool seen_ = false;
  uint64_t size_ = 0;
  FileTime lastWrite_;
  int64_t sinceMs_ = 0;
};

/// The --watch command: settles the settings from `args` (the command-line
/// words without the option word) like a run, then performs a conversion as
/// a run would whenever a request and a new export are in place and have
/// settled, never pausing, until a stop is requested (Ctrl+C, closing the
/// console, SIGTERM). Returns 0 after a stop, -1 when it cannot start.
int runWatch(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_WATCH_H_
