/*
 * Rebuilds the whole view from the game's tables and live sprites on every call, keeping nothing
 * from the last one. ReadField first takes the ground from the block grid and zeroes the flame
 * times, then lets the sprites fill in flames and bombs, and after that reads seats, enemies, the
 * exit and the hint pointers. The order matters: the flame grid fills only cells no flame sprite
 * has claimed, and a door pointer may overwrite the exit's place.
 */
#include "ai/field_view.h"

#include <algorithm>
#include <cmath>

#include "app/game_state.h"
#include "assets/object_codes.h"
#include "platform/picture_collection.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/walls.h"

namespace zmx::ai {

namespace {

Ground GroundOf(int32_t code) {
  if (code == CellEmpty) return Ground::Open;
  if (code == CellSoftBlock) return Ground::Brick;
  if (code == CellBomb) return Ground::Bomb;
  // Any other code counts as solid, so a block unknown here is taken as a wall and not as a way
  // through.
  return Ground::Solid;
}

}  // namespace

int StandingCell(double col, double row) {
  // Rounds to the nearest cell, then clamps: 3.4 gives 3, 3.5 gives 4, and a place off the grid
  // gives a border cell, so the result can be used as an index.
  const int c = std::clamp(int(std::trunc(col + 0.5)), 0, kCols - 1);
  const int r = std::clamp(int(std::trunc(row + 0.5)), 0, kRows - 1);
  return CellOf(c, r);
}

void ReadField(const TSpriteEngine& engine, FieldView& view) {
  view.now = int32_t(GameClock);
  view.gameKind = GameKind;
  view.playerCount = PlayerCount;
  view.timeLeft = TimeLeft;
  for (size_t i = 0; i < size_t(kCells); ++i) {
    const int32_t code = BlockGrid[i];
    view.ground[i] = GroundOf(code);
    view.extra[i] = code == CellEmpty ? ExtraGrid[i] : 0;
    view.flameEnd[i] = 0;
    view.bricksOpenAt[i] = 0;
    const TWall* block = BlockSprites[i];
    // The 351 equals kBrickCrumbleMs, by which ReadDanger times the bricks that coming bursts
    // break. The two must change together, or bricks crumbling now and later would open after
    // different delays.
    if (code == CellSoftBlock && block && block->BreakStart != 0) view.bricksOpenAt[i] = block->BreakStart + 351;
  }
  view.bombs.clear();
  view.enemies.clear();
  view.pointedCells.clear();
  view.exitCol = view.exitRow = 0;
  view.exitOpen = view.exitUncovered = false;

  for (int i = 0; i < engine.Count(); ++i) {
    const TMyImageSprite* s = engine.Items(i);
    if (s->IsDead()) continue;
    if (const auto* flame = dynamic_cast<const TExplosion*>(s)) {
      const int c = Round(flame->Col), r = Round(flame->Row);
      if (!OnField(c, r)) continue;
      int32_t& end = view.flameEnd[size_t(CellOf(c, r))];
      // Players move before the flames in a pass, so a flame still burns for
      // them in the pass in which it goes out.
      const int32_t out = flame->BornAt + kFlameLifeMs + 18;
      // Several flames may share a cell; the one that goes out last sets the end. Zero means none
      // has been seen yet.
      if (end == 0 || out - end > 0) end = out;
    } else if (const auto* bomb = dynamic_cast<const TBomb*>(s)) {
      BombView b;
      b.col = Round(bomb->Col);
      b.row = Round(bomb->Row);
      if (!OnField(b.col, b.row)) continue;
      b.owner = bomb->Owner;
      b.blast = std::max(1, bomb->BlastLength);
      b.laidAt = bomb->LaidAt;
      b.remote = bomb->Kind == 2;
      // Piercing is looked up from what the owner holds now, not from the bomb. The range check
      // keeps the index inside the players' places.
      b.piercing = b.owner >= 1 && b.owner <= 4 && PiercingFlames[size_t(b.owner)] != 0;
      view.bombs.push_back(b);
    }
  }
  // A cell counted as burning whose flame sprite is gone already goes out now.
  for (size_t i = 0; i < size_t(kCells); ++i)
    if (FlameGrid[i] > 0 && view.flameEnd[i] == 0) view.flameEnd[i] = view.now + 17;

  for (size_t p = 1; p <= 4; ++p) {
    SeatView& s = view.seats[p];
    // Cleared before the presence test, so an empty place does not keep the values of a player who
    // stood there earlier.
    s = SeatView{};
    const TPlayerSprite* sprite = PlayerSprites[p];
    s.present = sprite != nullptr && int(p) <= PlayerCount;
    if (!s.present) continue;
    s.alive = PlayerAlive[p] != 0 && sprite->DeathTime == 0;
    s.inExit = ExitSteps[p] != 0;
    s.col = PlayerCol[p];
    s.row = PlayerRow[p];
    s.speed = PlayerSpeed[p];
    s.maxBombs = MaxBombs[p];
    s.bombsOut = BombsOut[p];
    s.flame = std::max(1, FlameLength[p]);
    s.remote = BombType[p] == 2;
    s.fireproof = Fireproof[p] != 0;
    s.shielded = TimedExtra[p] == ExtraCode::Shield;
    s.noBombs = TimedExtra[p] == ExtraCode::NoBombs;
    s.bombWalk = BombWalk[p] != 0;
    s.wallWalk = WallWalk[p] != 0;
    s.piercing = PiercingFlames[p] != 0;
    // A shield lasts until the timed extra ends. Fireproofing and wall and
    // bomb walking end with the timed extra in a battle; in a story game
    // (or with no timed extra running) they last the stage.
    const int32_t timedLeft = TimedExtra[p] != 0 ? std::max(0, int32_t(uint32_t(TimedExtraEnd[p]) - GameClock)) : 0;
    // 1 << 28 is the value of kForever in danger.h, so a lasting power reads as one without end.
    const int32_t powerLeft = (GameKind != GameKinds::Battle || TimedExtra[p] == 0) ? (1 << 28) : timedLeft;
    if (s.shielded) s.unharmedFor = s.shieldFor = timedLeft;
    // Must follow the shield line, which assigns: the longer of the two protections then stands.
    if (s.fireproof) s.unharmedFor = std::max(s.unharmedFor, powerLeft);
    if (s.wallWalk || s.bombWalk) s.walkThroughFor = powerLeft;
  }
  for (int i = 1; i <= EnemySlotCount && i <= kEnemySlots; ++i) {
    const TEnemy* e = Enemies[size_t(i)];
    if (!e || e->DeathTime != 0) continue;
    const bool flies = e->EnemyKind == EnemyCode::Bat || e->EnemyKind == EnemyCode::WingedEye ||
                       e->EnemyKind == EnemyCode::JellyGhost;
    // The values are matched to EnemyView by position, so their order must follow the order of its
    // fields.
    view.enemies.push_back({e->Col, e->Row, e->BossNo != 0, e->DirX, e->DirY, e->Speed, flies});
  }
  if (ExitWall && ExitCol != 0 && InGrid(ExitCol, ExitRow)) {
    view.exitUncovered = ExitState >= ExitStates::Closed && ExitWall->Visible;
    if (view.exitUncovered) {
      view.exitCol = ExitCol;
      view.exitRow = ExitRow;
      view.exitOpen = ExitState == ExitStates::Open;
    }
  }
  for (int32_t k = 1; k <= HintPointerCount && k <= kMaxHintPointers; ++k) {
    const TWall* pointer = HintPointers[size_t(k)];
    if (!pointer || pointer->IsDead()) continue;
    const int c = Round(pointer->Col), r = Round(pointer->Row);
    if (!OnField(c, r)) continue;
    view.pointedCells.push_back(CellOf(c, r));
    // Only the place is set; exitOpen and exitUncovered stay as the exit block above left them, so
    // a door that is merely pointed at does not count as open.
    if (pointer->Picture && pointer->Picture->Name == "pointer_door") {
      view.exitCol = c;
      view.exitRow = r;
    }
  }
}

}  // namespace zmx::ai
