#pragma once
// Per-boss tables, indexed by the boss number M that the stage build hands
// out (1, 2, ...; element 0 unused). The worm tables hold two worms.
#include <array>
#include <cstdint>

namespace zmx {

inline constexpr int32_t kMaxBosses = 100;  // at most one per enemy slot
inline constexpr int32_t kMaxWorms = 2;
inline constexpr int32_t kWormPathRows = 7;

struct WormCell {
  int32_t Col = 0;  // 0: no cell yet
  int32_t Row = 0;
};

extern std::array<int64_t, kMaxBosses + 1> BossTimer;
extern std::array<int32_t, kMaxBosses + 1> BossMinions;
extern std::array<int32_t, kMaxWorms + 1> BossSegments;
extern std::array<double, kMaxWorms + 1> WormOffset;
// WormPath[M][0] is the newest cell.
extern std::array<std::array<WormCell, kWormPathRows>, kMaxWorms + 1> WormPath;

}  // namespace zmx
