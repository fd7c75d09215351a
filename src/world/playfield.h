#pragma once
// The playfield: a grid of 19 columns by 15 rows of 32-pixel cells, its
// six per-cell arrays, and the tables of actors that live on it.
#include <array>
#include <cmath>
#include <cstdint>

namespace zmx {

class TWall;
class TEnemy;
class TPlayerSprite;

inline constexpr int32_t kGridCols = 19;
inline constexpr int32_t kGridRows = 15;
inline constexpr int32_t kGridCells = kGridCols * kGridRows;  // 285

// Cell codes of BlockGrid; 2 to 999 are the other blocks of the level.
inline constexpr int32_t CellEmpty = 0;
inline constexpr int32_t CellSoftBlock = 1;
inline constexpr int32_t CellBomb = 7000;
inline constexpr int32_t CellPillar = 8888;
inline constexpr int32_t CellBorder = 9999;

using CellArray = std::array<int32_t, kGridCells>;
using CellSprites = std::array<TWall*, kGridCells>;

extern CellArray BlockGrid;       // cell codes
extern CellArray ExtraGrid;       // extra kind lying in the cell, 0 none
extern CellArray FlameGrid;       // flames burning on the cell
extern CellArray FlameOwnerGrid;  // player of the latest flame; read only where FlameGrid > 0
extern CellSprites BlockSprites;  // the block standing in the cell
extern CellSprites ShadowSprites; // the shadow drawn on the cell (cast from the cell above)

// Enemy slots 1..100 (element 0 unused).
inline constexpr int32_t kEnemySlots = 100;
extern std::array<TEnemy*, kEnemySlots + 1> Enemies;
extern std::array<uint8_t, kEnemySlots + 1> EnemySlotUsed;
extern int32_t EnemySlotCount;

// Players 1..4 (element 0 unused).
extern std::array<TPlayerSprite*, 5> PlayerSprites;

// The stage exit.
extern int32_t ExitCol;  // 0: the stage has no exit yet
extern int32_t ExitRow;
namespace ExitStates {
inline constexpr int32_t Hidden = 0;  // under its brick (or not placed yet)
inline constexpr int32_t Closed = 1;  // uncovered, closed while enemies live
inline constexpr int32_t Open = 2;    // a player walking in ends the stage
}  // namespace ExitStates
extern int32_t ExitState;  // one of ExitStates
extern int32_t ExitOpenSteps;
extern TWall* ExitWall;

// Hint pointers 1..HintPointerCount (HintPointerCount and
// HintPointersShown live with the shared game state).
inline constexpr int32_t kMaxHintPointers = 100;
extern std::array<TWall*, kMaxHintPointers + 1> HintPointers;

inline constexpr int32_t CellIndex(int32_t col, int32_t row) { return row * kGridCols + col; }
inline constexpr bool InGrid(int32_t col, int32_t row) {
  return col >= 0 && col < kGridCols && row >= 0 && row < kGridRows;
}
// Top-left pixel of a cell.
inline constexpr int32_t CellLeft(int32_t col) { return 48 + 32 * (col - 1); }
inline constexpr int32_t CellTop(int32_t row) { return 52 + 32 * (row - 1); }

// Nearest whole number, halves to the even neighbour.
inline int32_t Round(double v) { return int32_t(std::nearbyint(v)); }

// The enemy slot rule: the lowest slot up to EnemySlotCount whose flag is
// clear, else EnemySlotCount + 1 (raising the count). 0 when all 100 slots
// are taken: the new enemy is then refused.
int32_t TakeEnemySlot();

// Sets every per-cell array except FlameOwnerGrid to 0 or nil.
void ClearPlayfield();

}  // namespace zmx
