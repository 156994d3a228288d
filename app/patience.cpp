#include "app/patience.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace {

/// The pause between two tries of a file held by another program.
const int64_t kRetryPauseMs = 100;

}  // namespace

bool Patience::waitABit() {
  if (leftMs_ <= 0) return false;
  const int64_t pause = std::min(kRetryPauseMs, leftMs_);
  const int64_t before = steadyMilliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  // What the clock says, so that a slow wake-up counts too.
  leftMs_ -= std::max(pause, steadyMilliseconds() - before);
  return true;
}
