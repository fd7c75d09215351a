#pragma once
#include <cstdint>

namespace zmx {

// Paces a loop that presents frames at a fixed period where the display
// does not (no vertical blank to wait for). Each wait ends one period after
// the one before it was due to end, not after it really ended: a sleep
// that overshoots, or a clock read in whole milliseconds, is made up by the
// next wait, so the frames keep the period on average. A loop that has
// fallen more than a period behind starts again from now instead of
// hurrying to catch up. Times are in any unit, the caller's clock.
class FramePacer {
 public:
  // After a present at `now`: how long to wait before the loop goes on.
  uint64_t WaitAfterPresent(uint64_t now, uint64_t period) {
    if (period == 0 || due_ == 0 || now > due_ + 2 * period) {
      due_ = now;
      return 0;
    }
    due_ += period;
    return due_ > now ? due_ - now : 0;
  }
  void Reset() { due_ = 0; }

 private:
  uint64_t due_ = 0;  // when the last wait was due to end
};

}  // namespace zmx
