/*
 * Plays one player by turning the state of the grid into key presses, one cell at a time. Drive
 * lets an expired bomb key go, then waits while a bomb press is pending or a step is under way;
 * otherwise Decide picks the next move. Decide flees if the player's cell is threatened; if not,
 * it weighs a bomb, the exit, a rival and a good bombing spot before a random step. Paths come
 * from one breadth-first search that yields only the first step, so the route is worked out afresh
 * at each cell.
 */
#include "bot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "world/bomb.h"
#include "world/enemy.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx::bot {

namespace {

constexpr int kDc[5] = {0, 0, 0, -1, 1};  // by action: 1 up, 2 down, 3 left, 4 right
constexpr int kDr[5] = {0, -1, 1, 0, 0};

// A lying bomb makes its cell not open, so no search walks through one. InGrid must come first,
// since it guards the index.
bool Open(int c, int r) { return InGrid(c, r) && BlockGrid[size_t(CellIndex(c, r))] == CellEmpty; }
bool Soft(int c, int r) {
  if (!InGrid(c, r)) return false;
  const int32_t code = BlockGrid[size_t(CellIndex(c, r))];
  return code >= CellSoftBlock && code < 1000;
}

void MarkArms(DangerMap& d, int c, int r, int length) {
  if (InGrid(c, r)) d[size_t(CellIndex(c, r))] = 1;
  for (int a = 1; a <= 4; ++a)
    for (int k = 1; k <= length; ++k) {
      const int x = c + kDc[a] * k, y = r + kDr[a] * k;
      if (!InGrid(x, y)) break;
      const int32_t code = BlockGrid[size_t(CellIndex(x, y))];
      // Pillars and borders stop an arm before their cell is marked; a block further down is
      // marked first and then stops it. Bombs do not stop an arm.
      if (code == CellPillar || code == CellBorder) break;
      d[size_t(CellIndex(x, y))] = 1;
      if (code != CellEmpty && code != CellBomb) break;
    }
}

// Cells within `reach` steps of a living enemy (2: the enemy's own cell).
std::array<uint8_t, kGridCells> EnemyNear() {
  std::array<uint8_t, kGridCells> near{};
  for (int i = 1; i <= EnemySlotCount && i <= kEnemySlots; ++i) {
    const TEnemy* e = Enemies[size_t(i)];
    if (!e) continue;
    const int c = Round(e->Col), r = Round(e->Row);
    for (int dc = -2; dc <= 2; ++dc)
      for (int dr = -2; dr <= 2; ++dr) {
        const int d = std::abs(dc) + std::abs(dr);
        if (d > 2 || !InGrid(c + dc, r + dr)) continue;
        uint8_t& n = near[size_t(CellIndex(c + dc, r + dr))];
        // The weight falls with distance: 3 on the enemy's cell, 2 beside it, 1 two steps away.
        // Where enemies overlap the larger weight stays.
        n = std::max<uint8_t>(n, uint8_t(3 - d));
      }
  }
  return near;
}

// Breadth-first search over open cells from (c, r); returns the first
// action of the shortest way to a cell that `goal` accepts, 0 when none.
template <class Goal>
int FirstStep(int c, int r, const DangerMap& avoid, Goal goal, int limit = 400) {
  std::array<int8_t, kGridCells> first{};
  std::array<uint8_t, kGridCells> seen{};
  std::deque<int> queue;
  if (!InGrid(c, r)) return 0;
  seen[size_t(CellIndex(c, r))] = 1;
  queue.push_back(CellIndex(c, r));
  // The limit counts cells taken from the queue, the start included, so it bounds the work and not
  // the length of the path.
  while (!queue.empty() && limit-- > 0) {
    const int cell = queue.front();
    queue.pop_front();
    const int x = cell % kGridCols, y = cell / kGridCols;
    // The start never counts as a goal, as it has no first step to return. It is not tested
    // against `avoid` either, so a player on a threatened cell can still leave it.
    if (cell != CellIndex(c, r) && goal(x, y)) return first[size_t(cell)];
    for (int a = 1; a <= 4; ++a) {
      const int nx = x + kDc[a], ny = y + kDr[a];
      if (!Open(nx, ny)) continue;
      const size_t n = size_t(CellIndex(nx, ny));
      if (seen[n] || avoid[n] || FlameGrid[n] > 0) continue;
      seen[n] = 1;
      // Neighbours of the start record their own action and later cells inherit it, so the goal
      // cell already holds the answer and no path has to be traced back.
      first[n] = int8_t(cell == CellIndex(c, r) ? a : first[size_t(cell)]);
      queue.push_back(int(n));
    }
  }
  return 0;
}

}  // namespace

DangerMap ComputeDanger() {
  DangerMap d{};
  for (size_t i = 0; i < size_t(kGridCells); ++i)
    if (FlameGrid[i] > 0) d[i] = 1;
  if (!MainForm) return d;
  const TSpriteEngine& engine = MainForm->SpriteEngine;
  for (int i = 0; i < engine.Count(); ++i)
    if (const auto* b = dynamic_cast<const TBomb*>(engine.Items(i)); b && !b->IsDead())
      MarkArms(d, Round(b->Col), Round(b->Row), std::max(1, b->BlastLength));
  return d;
}

// A xorshift step, which would stay at zero for ever from a zero state; the constructor sets the
// lowest bit of the seed to prevent that. The state advances even when n is 0.
uint32_t PlayerBot::Next(uint32_t n) {
  rand_ ^= rand_ << 13;
  rand_ ^= rand_ >> 17;
  rand_ ^= rand_ << 5;
  return n ? rand_ % n : 0;
}

// Keeps at most one direction key down: the old one goes up before the new one is pressed. Asking
// for the held direction again does nothing, so walking on the same way leaves the key down across
// cells.
void PlayerBot::Hold(HeadlessInput& input, int action) {
  if (held_ == action) return;
  if (held_) input.Release(ControlKeys[size_t(player_)][size_t(held_)]);
  held_ = action;
  if (held_) input.Press(ControlKeys[size_t(player_)][size_t(held_)]);
}

// Lets the bomb key go before its time is up, if it is down. Repeated calls are harmless, since
// only keys marked as held are released.
void PlayerBot::ReleaseAll(HeadlessInput& input) {
  Hold(input, 0);
  if (bombHeld_) input.Release(ControlKeys[size_t(player_)][5]);
  bombHeld_ = false;
  targetCol_ = targetRow_ = -1;
}

void PlayerBot::Drive(HeadlessInput& input, uint32_t now) {
  const size_t p = size_t(player_);
  // The signed difference stays right when the clock wraps: with bombUntil_ at 0xFFFFFFF0 and now
  // at 5 it is 21, so the time has passed. This runs before the checks below so that a player who
  // has just died still lets the key go.
  if (bombHeld_ && int32_t(now - bombUntil_) >= 0) {
    input.Release(ControlKeys[p][5]);
    bombHeld_ = false;
  }
  if (!PlayerSprites[p] || !PlayerAlive[p] || ExitSteps[p] != 0) {
    Hold(input, 0);
    targetCol_ = -1;
    return;
  }
  // After a bomb press, stand still until the bomb lies (or the press
  // came to nothing), then flee by the way that was checked.
  if (waitBomb_) {
    const int c = Round(PlayerCol[p]), r = Round(PlayerRow[p]);
    const bool lies = InGrid(c, r) && BlockGrid[size_t(CellIndex(c, r))] == CellBomb;
    // Counted from the end of the key hold, so a press that lays nothing is given up 100 ms after
    // it was made.
    if (!lies && int32_t(now - bombUntil_) < 60) return;
    waitBomb_ = false;
  }
  if (targetCol_ >= 0) {
    // Both axes must be within 0.05 of the cell's centre before a new step is chosen. A step that
    // has not arrived after 900 ms is dropped and decided anew.
    const bool there = std::fabs(PlayerCol[p] - targetCol_) < 0.05 && std::fabs(PlayerRow[p] - targetRow_) < 0.05;
    const bool stuck = int32_t(now - stepStarted_) > 900;
    if (!there && !stuck) return;
    targetCol_ = -1;
  }
  Decide(input, now);
}

void PlayerBot::Decide(HeadlessInput& input, uint32_t now) {
  const size_t p = size_t(player_);
  const int c = Round(PlayerCol[p]), r = Round(PlayerRow[p]);
  DangerMap danger = style_.fleeFlames ? ComputeDanger() : DangerMap{};
  const auto enemies = EnemyNear();
  DangerMap avoid = danger;
  // `avoid` is the strict map: bomb reach, flames and every cell within two steps of an enemy.
  // Fleeing starts only at weight 2, so an enemy two steps away bars paths but causes no flight.
  for (size_t i = 0; i < avoid.size(); ++i) avoid[i] |= enemies[i];

  int step = 0;
  const bool inDanger = InGrid(c, r) && (danger[size_t(CellIndex(c, r))] || enemies[size_t(CellIndex(c, r))] >= 2);
  if (inDanger) {
    // Away from the reach of bombs and enemies, through cells neither
    // burning nor next to an enemy.
    DangerMap through{};
    // Cells that a bomb merely threatens stay passable here; with the strict map a player in the
    // middle of a blast arm could not get out along it.
    for (size_t i = 0; i < through.size(); ++i) through[i] = FlameGrid[i] > 0 || enemies[i] >= 2;
    step = FirstStep(c, r, through, [&](int x, int y) { return !avoid[size_t(CellIndex(x, y))]; });
  } else {
    // In a battle the other players are the quarry.
    std::array<uint8_t, kGridCells> rivals{};
    if (GameKind == GameKinds::Battle)
      for (size_t q = 1; q <= 4; ++q)
        if (q != p && PlayerSprites[q] && PlayerAlive[q]) {
          const int rc = Round(PlayerCol[q]), rr = Round(PlayerRow[q]);
          if (InGrid(rc, rr)) rivals[size_t(CellIndex(rc, rr))] = 1;
        }
    // A bomb is worth laying at a spot with a rival in line within flame length, a soft block
    // right beside it, or an enemy exactly two cells off with an open cell between. The rival test
    // precedes the Open test, so a rival standing on a bomb still counts.
    auto goodSpot = [&](int x, int y) {
      for (int a = 1; a <= 4; ++a) {
        for (int k = 1; k <= std::max(1, FlameLength[p]); ++k) {
          const int rx = x + kDc[a] * k, ry = y + kDr[a] * k;
          if (!InGrid(rx, ry)) break;
          if (rivals[size_t(CellIndex(rx, ry))]) return true;
          if (!Open(rx, ry)) break;
        }
        if (Soft(x + kDc[a], y + kDr[a])) return true;
        const int ex = x + kDc[a] * 2, ey = y + kDr[a] * 2;
        if (InGrid(ex, ey) && enemies[size_t(CellIndex(ex, ey))] == 3 && Open(x + kDc[a], y + kDr[a])) return true;
      }
      return false;
    };
    const bool exitOpen = GameKind != GameKinds::Battle && ExitState == ExitStates::Open;
    if (style_.idle && !(style_.seekExit && exitOpen)) {
      Hold(input, 0);
      return;
    }
    const bool canBomb = style_.layBombs && BombsOut[p] < MaxBombs[p] && !bombHeld_ && Open(c, r);
    if (canBomb && goodSpot(c, r) && int(Next(100)) < style_.bombPercent) {
      // Lay it only with a way out of its reach.
      DangerMap after = danger;
      MarkArms(after, c, r, std::max(1, FlameLength[p]));
      DangerMap through{};
      for (size_t i = 0; i < through.size(); ++i) through[i] = FlameGrid[i] > 0 || enemies[i] >= 2;
      // Only whether a way exists matters here; the step itself is dropped and searched for again
      // once the bomb lies.
      if (FirstStep(c, r, through, [&](int x, int y) { return !after[size_t(CellIndex(x, y))]; }, 60)) {
        input.Press(ControlKeys[p][5]);
        bombHeld_ = true;
        waitBomb_ = true;
        bombUntil_ = now + 40;
        Hold(input, 0);
        return;
      }
    }
    if (style_.seekExit && GameKind != GameKinds::Battle && ExitState == ExitStates::Open)
      step = FirstStep(c, r, avoid, [&](int x, int y) { return x == ExitCol && y == ExitRow; });
    if (!step && int(Next(100)) >= style_.wanderPercent) {
      if (style_.seekExit && GameKind != GameKinds::Battle && ExitCol != 0 && ExitState == ExitStates::Hidden)
        // Towards the hidden exit: the spots next to blocks nearest to it first.
        step = FirstStep(c, r, avoid, [&](int x, int y) {
          // The allowed distance, 1 to 3, is drawn anew for each good spot tried: a spot at
          // distance 1 is always taken, one at distance 3 only on a draw of 2.
          return goodSpot(x, y) && std::abs(x - ExitCol) + std::abs(y - ExitRow) <= 1 + int(Next(3));
        });
      if (!step && GameKind == GameKinds::Battle && Next(2) == 0)
        step = FirstStep(c, r, avoid, [&](int x, int y) {
          for (int a = 1; a <= 4; ++a)
            if (InGrid(x + kDc[a], y + kDr[a]) && rivals[size_t(CellIndex(x + kDc[a], y + kDr[a]))]) return true;
          return false;
        });
      // Each good spot is taken with a chance of one in three, so the nearest does not always win.
      if (!step) step = FirstStep(c, r, avoid, [&](int x, int y) { return goodSpot(x, y) && Next(3) == 0; });
    }
    if (!step) {
      const int a = 1 + int(Next(4));
      if (Open(c + kDc[a], r + kDr[a]) && !avoid[size_t(CellIndex(c + kDc[a], r + kDr[a]))]) step = a;
    }
  }
  if (!step) {
    // No target is set, so Decide runs again on the next pass.
    Hold(input, 0);
    return;
  }
  // From column 3, row 5, step 4 gives the target 4,5; Drive holds the key until the player gets
  // there.
  targetCol_ = c + kDc[step];
  targetRow_ = r + kDr[step];
  stepStarted_ = now;
  Hold(input, step);
}

}  // namespace zmx::bot
