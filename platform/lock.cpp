/*
 * Waits for a lock by polling tryTake(), the platform's single attempt, until it gives something
 * other than busy or time runs out.
 */
#include "platform/lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

/// The pause between two attempts while another holder has the lock.
const std::chrono::milliseconds kRetryPause(25);

}  // namespace

ResultLock::~ResultLock() { release(); }

LockOutcome ResultLock::take(const std::string& path, int waitMs) {
  release();
  if (path.empty()) return LockOutcome::kUnavailable;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  for (;;) {
    const LockOutcome outcome = tryTake(path);
    // Read after the attempt, so a zero or negative wait still gets one.
    const Clock::time_point now = Clock::now();
    if (outcome != LockOutcome::kBusy || now >= deadline) return outcome;
    // The last pause shrinks to the time left: waiting 40 ms tries at about 0, 25 and 40 ms.
    std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, deadline - now));
  }
}
