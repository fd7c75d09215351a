/*
 * Holds the grid and actor tables, hands out enemy slots and wipes cells.
 */
#include "world/playfield.h"

namespace zmx {

CellArray BlockGrid;
CellArray ExtraGrid;
CellArray FlameGrid;
CellArray FlameOwnerGrid;
CellSprites BlockSprites;
CellSprites ShadowSprites;

std::array<TEnemy*, kEnemySlots + 1> Enemies;
std::array<uint8_t, kEnemySlots + 1> EnemySlotUsed;
int32_t EnemySlotCount;

std::array<TPlayerSprite*, 5> PlayerSprites;

int32_t ExitCol;
int32_t ExitRow;
int32_t ExitState;
int32_t ExitOpenSteps;
TWall* ExitWall;

std::array<TWall*, kMaxHintPointers + 1> HintPointers;

// Sets no flag: until EnemySlotUsed is set for the returned slot, another call returns the same
// number.
int32_t TakeEnemySlot() {
  for (int32_t s = 1; s <= EnemySlotCount && s <= kEnemySlots; ++s)
    if (!EnemySlotUsed[size_t(s)]) return s;
  // The search starts at 1, so 0 can signal failure.
  if (EnemySlotCount >= kEnemySlots) return 0;
  return ++EnemySlotCount;
}

void ClearPlayfield() {
  BlockGrid.fill(0);
  ExtraGrid.fill(0);
  FlameGrid.fill(0);
  // Drops pointers only; no TWall is deleted here.
  BlockSprites.fill(nullptr);
  ShadowSprites.fill(nullptr);
}

}  // namespace zmx
