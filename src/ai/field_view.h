#pragma once
// What a computer player knows of the playfield: what a person at the
// screen sees. Bricks hide what lies under them (extras, a covered exit);
// enemies are seen where they stand, not where they will turn. The view is
// a plain value, filled from the game once per pass (ReadField) or by hand
// in tests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/game_state.h"

namespace zmx {
class TSpriteEngine;
}

namespace zmx::ai {

inline constexpr int kCols = 19;
inline constexpr int kRows = 15;
inline constexpr int kCells = kCols * kRows;

inline constexpr int CellOf(int col, int row) { return row * kCols + col; }
inline constexpr int ColOf(int cell) { return cell % kCols; }
inline constexpr int RowOf(int cell) { return cell / kCols; }
inline constexpr bool OnField(int col, int row) { return col >= 0 && col < kCols && row >= 0 && row < kRows; }

enum class Ground : uint8_t {
  Open,   // walkable: empty, an uncovered extra, an open exit
  Brick,  // breaks under a flame; may hide something
  Solid,  // border, pillar, any other level block, a closed exit
  Bomb,   // a lying bomb
};

struct BombView {
  int col = 0, row = 0;
  int owner = 0;         // player 1..4
  int blast = 1;         // cells each arm reaches
  int32_t laidAt = 0;    // game clock when laid
  bool remote = false;   // waits for its owner's signal instead of a fuse
  bool piercing = false; // the owner's flames run on through bricks
};

struct SeatView {
  bool present = false;  // a player stands in this place in this stage or round
  bool alive = false;
  bool inExit = false;
  double col = 0, row = 0;
  double speed = 1.0;    // 1.0 normal, 1.5 fast, 0.5 slow
  int maxBombs = 1, bombsOut = 0, flame = 1;
  bool remote = false, fireproof = false, shielded = false, bombWalk = false, wallWalk = false;
  bool piercing = false, noBombs = false;
  int32_t unharmedFor = 0;  // ms from now during which flames cannot harm it (shield, fireproofing)
  int32_t walkThroughFor = 0;  // ms from now during which it still walks through bricks or bombs
  int32_t shieldFor = 0;    // ms from now during which nothing, an enemy's touch included, harms it
};

struct EnemyView {
  double col = 0, row = 0;
  bool boss = false;
  int dirX = 0, dirY = 0;  // the way it is walking, as anyone sees it move
  double speed = 0;        // cells per pass of play
  bool overBricks = false; // flies over bricks
};

struct FieldView {
  int32_t now = 0;     // game clock
  int gameKind = GameKinds::Battle;  // one of GameKinds
  int playerCount = 0;
  int timeLeft = 300;  // seconds on the stage clock, as the time board shows them
  std::array<Ground, kCells> ground{};
  std::array<int32_t, kCells> extra{};      // uncovered extras only, 0 none
  std::array<int32_t, kCells> flameEnd{};   // game clock when the cell's flames go out; 0 not burning
  std::array<int32_t, kCells> bricksOpenAt{};  // game clock when a crumbling brick is gone; 0 not crumbling
  std::vector<BombView> bombs;
  std::array<SeatView, 5> seats{};          // [1..4]
  std::vector<EnemyView> enemies;
  // The exit once uncovered (or shown by a hint pointer); 0 unknown.
  int exitCol = 0, exitRow = 0;
  bool exitOpen = false;     // players may walk in
  bool exitUncovered = false;  // standing in plain sight: fire on it calls enemies
  std::vector<int> pointedCells;  // hint pointers: something lies under these bricks

  bool Walkable(int cell) const { return ground[size_t(cell)] == Ground::Open; }
};

// Fills a view from the game's tables and the sprites of `engine`.
void ReadField(const TSpriteEngine& engine, FieldView& view);

// The cell a walking actor counts as standing in.
int StandingCell(double col, double row);

}  // namespace zmx::ai
