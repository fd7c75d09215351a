/*
 * Puts SDL's millisecond tick counter and delay behind the IClock interface.
 */
#pragma once
#include "platform/clock.h"

namespace zmx {

class SdlClock final : public IClock {
 public:
  uint32_t TickCount() override;
  void SleepMs(uint32_t ms) override;
};

}  // namespace zmx
