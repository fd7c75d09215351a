#include "ai/enemy_course.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zmx::ai {

namespace {

// One pass of play is 16.6875 ms; an enemy walks `speed` cells in one.
constexpr double kPassMs = 16.6875;
// Branches less likely than this are not followed.
constexpr double kSmallest = 0.01;
// A bound on the cells looked at for one enemy.
constexpr int kMaxVisits = 600;

struct Course {
  // When given, each cell walked into gathers the chances of the ways through it.
  std::array<double, kCells>* gathered = nullptr;
  const FieldView& view;
  const EnemyView& enemy;
  const CellSet& cells;
  int32_t from, to;
  int blocked;
  double cellMs;
  int looked = 0;  // cells looked at so far

  bool Open(int col, int row) const {
    if (!OnField(col, row)) return false;
    const int cell = CellOf(col, row);
    if (cell == blocked) return false;
    const Ground g = view.ground[size_t(cell)];
    return g == Ground::Open || (g == Ground::Brick && enemy.overBricks);
  }

  // The chance of a hit for an enemy at the centre of `cell` at `at` ms,
  // walking (dx, dy).
  double From(int cell, int dx, int dy, double at, double weight) {
    if (weight < kSmallest || ++looked > kMaxVisits) return 0;
    const double half = cellMs / 2;
    if (at - half > to) return 0;
    if (gathered) (*gathered)[size_t(cell)] += weight;
    if (cells[size_t(cell)] && at + half >= from) return 1;
    const int c = ColOf(cell), r = RowOf(cell);
    if (dx == 0 && dy == 0) {
      // Halted: it sets off again any way that is open, sooner or later.
      constexpr int kX[4] = {1, -1, 0, 0}, kY[4] = {0, 0, 1, -1};
      int open = 0;
      for (int k = 0; k < 4; ++k) open += Open(c + kX[k], r + kY[k]);
      double hit = 0;
      for (int k = 0; k < 4; ++k)
        if (Open(c + kX[k], r + kY[k]))
          hit += From(CellOf(c + kX[k], r + kY[k]), kX[k], kY[k], at + cellMs, weight / open) / open;
      return hit;
    }
    if (Open(c + dx, r + dy)) return From(CellOf(c + dx, r + dy), dx, dy, at + cellMs, weight);
    // Shut in on every side: it stays.
    if (!Open(c + 1, r) && !Open(c - 1, r) && !Open(c, r + 1) && !Open(c, r - 1)) return cells[size_t(cell)] ? 1 : 0;
    // Blocked: a turn drawn from five, back or one of the four ways; a way
    // that is blocked too turns it back.
    constexpr int kTurnX[5] = {0, 1, -1, 0, 0}, kTurnY[5] = {0, 0, 0, 1, -1};
    int count[4] = {0, 0, 0, 0};  // back, and the three others by index below
    int waysX[4] = {-dx, 0, 0, 0}, waysY[4] = {-dy, 0, 0, 0};
    int ways = 1;
    for (int k = 0; k < 5; ++k) {
      int nx = k == 0 ? -dx : kTurnX[k], ny = k == 0 ? -dy : kTurnY[k];
      if (!Open(c + nx, r + ny)) nx = -dx, ny = -dy;
      int i = 0;
      while (i < ways && !(waysX[i] == nx && waysY[i] == ny)) ++i;
      if (i == ways) {
        waysX[i] = nx;
        waysY[i] = ny;
        ++ways;
      }
      ++count[i];
    }
    double hit = 0;
    for (int i = 0; i < ways; ++i) {
      if (count[i] == 0) continue;
      const double p = count[i] / 5.0;
      const int nx = waysX[i], ny = waysY[i];
      if (!Open(c + nx, r + ny)) continue;  // back is blocked too: it turns on the spot
      hit += p * From(CellOf(c + nx, r + ny), nx, ny, at + cellMs, weight * p);
    }
    return hit;
  }
};

}  // namespace

double EnemyChanceIn(const FieldView& view, const EnemyView& enemy, const CellSet& cells, int32_t from, int32_t to,
                     int blocked) {
  const int start = StandingCell(enemy.col, enemy.row);
  if (enemy.speed <= 0) return cells[size_t(start)] && to >= 0 ? 1.0 : 0.0;
  const double cellMs = kPassMs / enemy.speed;
  // The ms to its cell's centre the way it walks (negative: past it).
  const double past = (enemy.col - ColOf(start)) * enemy.dirX + (enemy.row - RowOf(start)) * enemy.dirY;
  const double at = -past * cellMs;
  // Its own cell it leaves half a cell past the centre.
  if (cells[size_t(start)] && to >= 0 && at + cellMs / 2 >= from) return 1;
  Course course{nullptr, view, enemy, cells, from, to, blocked, cellMs};
  return std::min(1.0, course.From(start, enemy.dirX, enemy.dirY, at, 1.0));
}

void AddLikelyCells(const FieldView& view, const EnemyView& enemy, int32_t untilMs, double chance, CellSet& likely,
                    int blocked) {
  const int start = StandingCell(enemy.col, enemy.row);
  likely.set(size_t(start));
  if (enemy.speed <= 0) return;
  std::array<double, kCells> visits{};
  const CellSet none;
  const double cellMs = kPassMs / enemy.speed;
  const double past = (enemy.col - ColOf(start)) * enemy.dirX + (enemy.row - RowOf(start)) * enemy.dirY;
  Course course{&visits, view, enemy, none, 0, untilMs, blocked, cellMs};
  course.From(start, enemy.dirX, enemy.dirY, -past * cellMs, 1.0);
  for (int cell = 0; cell < kCells; ++cell)
    if (visits[size_t(cell)] >= chance) likely.set(size_t(cell));
}

}  // namespace zmx::ai
