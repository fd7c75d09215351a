#pragma once
#include <cstdint>

namespace zmx {

// The system's millisecond tick counter. 32-bit unsigned; it wraps, and
// every difference is taken in unsigned arithmetic.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint32_t TickCount() = 0;
  // Gives the processor away for about `ms` milliseconds.
  virtual void SleepMs(uint32_t ms) = 0;
};

}  // namespace zmx
