/*
 * Storage for the boss and worm tables; being static, every element starts at zero.
 */
#include "world/boss_state.h"

namespace zmx {

std::array<int64_t, kMaxBosses + 1> BossTimer;
std::array<int32_t, kMaxBosses + 1> BossMinions;
std::array<int32_t, kMaxWorms + 1> BossSegments;
std::array<double, kMaxWorms + 1> WormOffset;
std::array<std::array<WormCell, kWormPathRows>, kMaxWorms + 1> WormPath;

}  // namespace zmx
