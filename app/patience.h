#ifndef XML2GDT_APP_PATIENCE_H_
#define XML2GDT_APP_PATIENCE_H_

#include <cstdint>

/// How long a run waits in all for inputs another program holds open (a
/// virus scanner, a device still writing), in milliseconds.
const int kInUseWaitMs = 5000;

/// The waiting a run may still do for inputs another program holds open:
/// one budget for all the run's inputs together.
class Patience {
 public:
  explicit Patience(int budgetMs = kInUseWaitMs) : leftMs_(budgetMs) {}

  /// Waits a little before the next try; false, without waiting, once the
  /// budget is spent.
  bool waitABit();

  /// The milliseconds still to be waited.
  int64_t leftMs() const { return leftMs_; }

 private:
  int64_t leftMs_;
};

/// Calls `attempt()` until it returns something else than `inUse` or
/// `patience` is spent; returns the last outcome.
template <typename Outcome, typename Attempt>
Outcome tryPatiently(Patience* patience, Outcome inUse, Attempt attempt) {
  Outcome outcome = attempt();
  while (outcome == inUse && patience->waitABit()) outcome = attempt();
  return outcome;
}

#endif  // XML2GDT_APP_PATIENCE_H_
