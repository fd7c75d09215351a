/*
 * Plans walks over the cell grid in time as well as space, so that a walker is not in a cell while
 * fire or an enemy could harm it there. SeatWalker turns a seat's fractional position into a cell
 * and delays in ms, and the searches count on from startDelay, one stepMs per cell. FindEscape
 * searches layers of time and can wait; ReachFrom enters a cell once, at its earliest. Both put
 * their questions to Harms and Enterable.
 */
#include "ai/routes.h"

#include <algorithm>
#include <cmath>

namespace zmx::ai {

namespace {

constexpr int kDc[4] = {0, 0, -1, 1};
constexpr int kDr[4] = {-1, 1, 0, 0};

bool Burns(const DangerMap& danger, const Walker& w, int cell, int32_t from, int32_t to) {
  return Harms(danger, w, cell, from, to);
}

}  // namespace

bool Harms(const DangerMap& danger, const Walker& w, int cell, int32_t from, int32_t to) {
  if (w.enemies && from <= w.enemiesUntil && cell >= 0 && cell < kCells) {
    // An open-ended question would refuse a cell for an enemy due at any later time, so it is cut
    // to enemyStandMs after arrival: from 500 with enemyStandMs 300 gives 800. An enemy due before
    // `from` counts too, as it may still be there.
    const int32_t until = to >= kForever ? std::max(from, 0) + w.enemyStandMs : to;
    if (until >= w.touchproofFor && (*w.enemies)[size_t(cell)] <= until) return true;
  }
  if (to < w.unharmedFor) return false;
  // Only the part after the protection ends counts: unharmedFor 1000 turns 800..1300 into
  // 1000..1300.
  return danger.Hits(cell, std::max(from, w.unharmedFor), to);
}

int32_t StepMsForSpeed(double speed) {
  // Passes per cell (16 at normal speed, 12 fast, 32 slow), 16.6875 ms each.
  const int passes = speed == 1.0 ? 16 : speed == 1.5 ? 12 : 32;
  return int32_t(std::lround(passes * 16.6875));
}

Walker SeatWalker(const SeatView& seat, int32_t marginMs) {
  Walker w;
  w.cell = StandingCell(seat.col, seat.row);
  w.stepMs = StepMsForSpeed(seat.speed);
  const double off = std::fabs(seat.col - ColOf(w.cell)) + std::fabs(seat.row - RowOf(w.cell));
  w.startDelay = int32_t(std::lround(off * w.stepMs));
  const double dc = seat.col - ColOf(w.cell), dr = seat.row - RowOf(w.cell);
  // At 0.25 off the centre with stepMs 267, going back takes 67 ms, going on takes 200 ms, and the
  // border is crossed after 67 ms.
  if (off > 1e-6 && off < 0.5 + 1e-6) {
    const int c = ColOf(w.cell) + (dc > 1e-6 ? 1 : dc < -1e-6 ? -1 : 0);
    const int r = RowOf(w.cell) + (dr > 1e-6 ? 1 : dr < -1e-6 ? -1 : 0);
    if (OnField(c, r)) {
      w.ahead = CellOf(c, r);
      w.aheadDelay = int32_t(std::lround((1.0 - off) * w.stepMs));
      w.crossAt = int32_t(std::lround((0.5 - off) * w.stepMs));
    }
  }
  w.marginMs = marginMs;
  w.bombWalk = seat.bombWalk;
  w.wallWalk = seat.wallWalk;
  w.unharmedFor = seat.unharmedFor;
  w.touchproofFor = seat.shieldFor;
  return w;
}

bool Enterable(const FieldView& view, const Walker& w, int cell) {
  if (cell < 0 || cell >= kCells) return false;
  const int c = ColOf(cell), r = RowOf(cell);
  if (c < 1 || c > kCols - 2 || r < 1 || r > kRows - 2) return false;
  switch (view.ground[size_t(cell)]) {
    case Ground::Open: return true;
    case Ground::Brick: return w.wallWalk;
    case Ground::Bomb: return w.bombWalk;
    default: return false;
  }
}

namespace {

// Breadth-first over layers of time: layer k holds the cells whose centre the walker can be at
// after startDelay + k * stepMs. A cell may appear in several layers, which makes waiting
// possible, and the first goal met has the earliest arrival.
Route SearchEscape(const FieldView& view, const DangerMap& danger, const Walker& w, const CellSet& avoid,
                   int maxSlots, bool leaveBurning) {
  Route route;
  const int32_t m = w.marginMs, half = w.stepMs / 2;
  if (!avoid[size_t(w.cell)] && !Burns(danger, w, w.cell, 0, kForever)) {
    route.found = true;
    route.target = w.cell;
    route.arrival = w.startDelay;
    return route;
  }
  maxSlots = std::clamp(maxSlots, 1, 48);
  // parent[k][cell]: the cell at layer k - 1 (layer 0 holds the start only).
  std::vector<std::array<int16_t, kCells>> parent(size_t(maxSlots + 1));
  for (auto& layer : parent) layer.fill(-1);
  std::vector<int> now{w.cell}, next;
  parent[0][size_t(w.cell)] = int16_t(w.cell);
  for (int k = 0; k < maxSlots && !now.empty(); ++k) {
    const int32_t t = w.startDelay + k * w.stepMs;
    next.clear();
    // Enters a cell in the next layer once and tells whether it is a goal: not avoided, and
    // harmless from the crossing on.
    auto reach = [&](int from, int to) -> bool {
      int16_t& p = parent[size_t(k + 1)][size_t(to)];
      if (p >= 0) return false;
      p = int16_t(from);
      next.push_back(to);
      return !avoid[size_t(to)] && !Burns(danger, w, to, t + half - m, kForever);
    };
    for (int a : now) {
      // The start is left only from its centre; until then it must not burn.
      const bool leaving = k == 0 && leaveBurning;
      if (k == 0 && !leaving && Burns(danger, w, a, 0, t + m)) continue;
      int goal = -1;
      if (!Burns(danger, w, a, t, t + w.stepMs + m) && reach(a, a)) goal = a;
      for (int d = 0; d < 4 && goal < 0; ++d) {
        const int b = CellOf(ColOf(a) + kDc[d], RowOf(a) + kDr[d]);
        if (!Enterable(view, w, b) || avoid[size_t(b)]) continue;
        // The walker counts as in a for the first half step and in b after it, with the margin on
        // both sides. For t 267, stepMs 267 and margin 60, a must be clear over 207..460 and b
        // over 340..594.
        if ((!leaving && Burns(danger, w, a, t - m, t + half + m)) || Burns(danger, w, b, t + half - m, t + w.stepMs + m))
          continue;
        if (reach(a, b)) goal = b;
      }
      if (goal < 0) continue;
      route.found = true;
      route.target = goal;
      route.arrival = t + w.stepMs;
      route.cells.assign(size_t(k + 1), 0);
      int cell = goal;
      // Parents are looked up per layer, since a cell reached in two layers may have a different
      // parent in each.
      for (int layer = k + 1; layer >= 1; --layer) {
        route.cells[size_t(layer - 1)] = cell;
        cell = parent[size_t(layer)][size_t(cell)];
      }
      return route;
    }
    now.swap(next);
  }
  return route;
}

}  // namespace

Route FindEscape(const FieldView& view, const DangerMap& danger, const Walker& w, const CellSet& avoid,
                 int maxSlots, bool leaveBurning) {
  Route best = SearchEscape(view, danger, w, avoid, maxSlots, leaveBurning);
  // Half-way to a neighbour already: on from there may be quicker than
  // back to the centre first.
  if (w.ahead < 0 || !Enterable(view, w, w.ahead) || avoid[size_t(w.ahead)]) return best;
  if (!leaveBurning && Burns(danger, w, w.cell, 0, w.crossAt + w.marginMs)) return best;
  Walker on = w;
  on.cell = w.ahead;
  on.startDelay = w.aheadDelay;
  on.ahead = -1;
  // Fire counts again here, since this search starts in the neighbour and not in the cell being
  // left.
  Route r = SearchEscape(view, danger, on, avoid, maxSlots, false);
  if (!r.found || (best.found && best.arrival <= r.arrival)) return best;
  r.cells.insert(r.cells.begin(), w.ahead);
  return r;
}

std::vector<int> Reach::PathTo(int cell) const {
  std::vector<int> path;
  if (cell < 0 || cell >= kCells || dist[size_t(cell)] < 0) return path;
  while (dist[size_t(cell)] > 0) {
    path.push_back(cell);
    cell = parent[size_t(cell)];
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Waiting is not tried: a cell refused from one neighbour keeps -1 and may still be entered from
// another at a later time.
Reach ReachFrom(const FieldView& view, const DangerMap& danger, const Walker& w, const CellSet& avoid) {
  Reach r;
  r.dist.fill(-1);
  r.first.fill(-1);
  r.parent.fill(-1);
  // The dist check lets a cell in only once, so kCells slots are enough.
  std::array<int16_t, kCells> queue;
  int head = 0, tail = 0;
  r.dist[size_t(w.cell)] = 0;
  r.first[size_t(w.cell)] = int16_t(w.cell);
  r.parent[size_t(w.cell)] = int16_t(w.cell);
  queue[size_t(tail++)] = int16_t(w.cell);
  const int32_t m = w.marginMs, half = w.stepMs / 2;
  while (head < tail) {
    const int a = queue[size_t(head++)];
    const int d0 = r.dist[size_t(a)];
    const int32_t t = w.startDelay + d0 * w.stepMs;
    if (Burns(danger, w, a, t - m, t + half + m) && a != w.cell) continue;
    for (int k = 0; k < 4; ++k) {
      const int b = CellOf(ColOf(a) + kDc[k], RowOf(a) + kDr[k]);
      if (!Enterable(view, w, b) || avoid[size_t(b)] || r.dist[size_t(b)] >= 0) continue;
      if (Burns(danger, w, b, t + half - m, t + w.stepMs + half + m)) continue;
      r.dist[size_t(b)] = int16_t(d0 + 1);
      r.parent[size_t(b)] = int16_t(a);
      r.first[size_t(b)] = a == w.cell ? int16_t(b) : r.first[size_t(a)];
      queue[size_t(tail++)] = int16_t(b);
    }
  }
  return r;
}

}  // namespace zmx::ai
