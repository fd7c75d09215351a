#pragma once
#include <cstdint>

namespace zmx {

// Seconds left on the stage clock: the limit less the whole seconds since
// the build, rounded half to even, never below 0.
int32_t StageClockSeconds();
// The seconds the stage clock shows without the limit at 0 (the time
// bonus: negative after overtime).
int32_t StageTimeBonus();

}  // namespace zmx
