#pragma once
// Per-player tables (index 1..4, element 0 unused), shared by the players,
// their bombs, the enemies, the stage build and the status boards.
#include <array>
#include <cstdint>

#include "app/game_state.h"

namespace zmx {

class TMyImageSprite;

using PlayerFlags = std::array<uint8_t, 5>;
using PlayerDoubles = std::array<double, 5>;
inline constexpr int32_t kRemoteBombSlots = 9;
using RemoteSlotTable = std::array<std::array<int32_t, kRemoteBombSlots + 1>, 5>;  // [p][1..9]

extern PlayerTable MaxBombs;
extern PlayerTable FlameLength;
extern PlayerTable BombType;
extern PlayerTable BombsOut;
extern PlayerDoubles PlayerSpeed;
extern PlayerFlags Fireproof;
extern PlayerFlags ShownFireproof;
extern PlayerFlags WallWalk;
extern PlayerFlags BombWalk;
extern PlayerFlags PiercingFlames;
extern PlayerTable TimedExtra;
extern PlayerTable TimedExtraEnd;
extern std::array<TMyImageSprite*, 5> PlayerPoles;
extern PlayerTable Facing;
extern PlayerTable LastSteerTime;
extern PlayerTable LastMoveTime;
extern PlayerTable StillTime;
extern PlayerTable NextBombTime;
extern PlayerTable NextDetonateTime;
extern PlayerTable DetonateRequest;
extern RemoteSlotTable RemoteBombSlots;
extern PlayerTable ExitSteps;
extern PlayerDoubles PlayerCol;
extern PlayerDoubles PlayerRow;
extern PlayerFlags PlayerAlive;
extern PlayerFlags DeathHandled;

// The start cell of each player: 1 (1, 1), 2 (17, 13), 3 (17, 1), 4 (1, 13).
inline constexpr std::array<int32_t, 5> kStartCol = {0, 1, 17, 17, 1};
inline constexpr std::array<int32_t, 5> kStartRow = {0, 1, 13, 1, 13};

}  // namespace zmx
