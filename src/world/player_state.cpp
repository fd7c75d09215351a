/*
 * Defines the players' shared state in static storage, which zero-initialises it, so flags start
 * clear and pole pointers null until other code sets them.
 */
#include "world/player_state.h"

namespace zmx {

PlayerTable MaxBombs;
PlayerTable FlameLength;
PlayerTable BombType;
PlayerTable BombsOut;
PlayerDoubles PlayerSpeed;
PlayerFlags Fireproof;
PlayerFlags ShownFireproof;
PlayerFlags WallWalk;
PlayerFlags BombWalk;
PlayerFlags PiercingFlames;
PlayerTable TimedExtra;
PlayerTable TimedExtraEnd;
std::array<TMyImageSprite*, 5> PlayerPoles;
PlayerTable Facing;
PlayerTable LastSteerTime;
PlayerTable LastMoveTime;
PlayerTable StillTime;
PlayerTable NextBombTime;
PlayerTable NextDetonateTime;
PlayerTable DetonateRequest;
// Ten columns per player let slots 1 to 9 index directly.
RemoteSlotTable RemoteBombSlots;
PlayerTable ExitSteps;
PlayerDoubles PlayerCol;
PlayerDoubles PlayerRow;
PlayerFlags PlayerAlive;
PlayerFlags DeathHandled;

}  // namespace zmx
