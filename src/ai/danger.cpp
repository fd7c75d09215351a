/*
 * Turns a view of the field into times of danger, counted in ms from the view's moment. ReadDanger
 * gives each bomb a burst time, takes the bombs in order of that time, lets BlastCells trace each
 * cross of flames and stores the burning spans in a DangerMap, which callers then query by cell
 * and time. EnemyArrivals is separate: it searches outward from each enemy for the earliest moment
 * it could enter a cell. Both rest on kForever as the mark for "not at all" or "without end".
 */
#include "ai/danger.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace zmx::ai {

namespace {

constexpr int kDc[4] = {1, -1, 0, 0};
constexpr int kDr[4] = {0, 0, -1, 1};

// Relative time of an absolute game-clock value (wrap-safe).
int32_t Rel(const FieldView& view, int32_t t) { return int32_t(uint32_t(t) - uint32_t(view.now)); }

}  // namespace

void BlastCells(const FieldView& view, const BombView& bomb, int32_t burstAt,
                const std::array<int32_t, kCells>& brickGoneAt, std::vector<int>& cells,
                std::vector<int>* bricksHit) {
  cells.push_back(CellOf(bomb.col, bomb.row));
  for (int a = 0; a < 4; ++a) {
    for (int i = 1; i <= bomb.blast; ++i) {
      const int c = bomb.col + kDc[a] * i, r = bomb.row + kDr[a] * i;
      if (c < 1 || c > kCols - 1 || r < 1 || r > kRows - 1) break;
      const int cell = CellOf(c, r);
      const Ground g = view.ground[size_t(cell)];
      if (g == Ground::Solid) break;
      // A brick gone at 300 is open ground to a burst at 300 or later. One still standing goes to
      // bricksHit and not to cells, even when piercing flames run on past it. A bomb in the way
      // does not stop the arm.
      if (g == Ground::Brick && brickGoneAt[size_t(cell)] > burstAt) {
        if (bricksHit) bricksHit->push_back(cell);
        if (bomb.piercing) continue;
        break;
      }
      cells.push_back(cell);
    }
  }
}

void DangerMap::Add(int cell, int32_t from, int32_t to) {
  if (cell < 0 || cell >= kCells || to < from) return;
  auto& spans = spans_[size_t(cell)];
  uint8_t& n = count_[size_t(cell)];
  // Merge with an overlapping span; otherwise keep it apart while there is
  // room, else widen the nearest one (a wider span only adds caution).
  for (int i = 0; i < n; ++i) {
    Span& s = spans[size_t(i)];
    // The ends are inclusive, so 0..100 and 100..200 become 0..200. Only the first span that
    // overlaps is widened; it may then overlap another, which does no harm because the queries
    // look at every span.
    if (from <= s.to && to >= s.from) {
      s.from = std::min(s.from, from);
      s.to = std::max(s.to, to);
      return;
    }
  }
  if (n < kMaxSpans) {
    spans[n++] = {from, to};
    return;
  }
  Span* nearest = &spans[0];
  int32_t best = kForever;
  for (int i = 0; i < n; ++i) {
    Span& s = spans[size_t(i)];
    // The new span overlaps none here, so the gap is positive. With 250..300 to add, a span 0..100
    // is 150 away and a span 400..500 is 100 away, so the latter becomes 250..500.
    const int32_t gap = from > s.to ? from - s.to : s.from - to;
    if (gap < best) {
      best = gap;
      nearest = &s;
    }
  }
  nearest->from = std::min(nearest->from, from);
  nearest->to = std::max(nearest->to, to);
}

bool DangerMap::Hits(int cell, int32_t from, int32_t to) const {
  if (cell < 0 || cell >= kCells) return false;
  const auto& spans = spans_[size_t(cell)];
  for (int i = 0; i < count_[size_t(cell)]; ++i)
    if (from <= spans[size_t(i)].to && to >= spans[size_t(i)].from) return true;
  return false;
}

int32_t DangerMap::NextFire(int cell, int32_t from) const {
  int32_t next = kForever;
  if (cell < 0 || cell >= kCells) return next;
  // A span already burning at `from` yields `from` itself: for 200..600 asked from 300 the answer
  // is 300, not 200.
  const auto& spans = spans_[size_t(cell)];
  for (int i = 0; i < count_[size_t(cell)]; ++i)
    if (spans[size_t(i)].to >= from) next = std::min(next, std::max(spans[size_t(i)].from, from));
  return next;
}

DangerMap ReadDanger(const FieldView& view, const std::vector<BombView>& bombs, const DangerOptions& options,
                     std::vector<BurstTime>* bursts) {
  DangerMap map;
  for (int cell = 0; cell < kCells; ++cell)
    if (view.flameEnd[size_t(cell)] != 0) map.Add(cell, 0, std::max(0, Rel(view, view.flameEnd[size_t(cell)])));

  const size_t n = bombs.size();
  std::vector<BurstTime> times(n);
  for (size_t i = 0; i < n; ++i) {
    const BombView& b = bombs[i];
    if (!b.remote) {
      const int32_t due = Rel(view, b.laidAt) + kFuseMs;
      times[i] = {std::max(0, due), std::max(0, due) + kStepMs};
    } else if (b.owner == options.self) {
      if (options.ownRemoteMs < kForever) {
        // With ownRemoteMs at 1000, a bomb laid 300 ms ago would be due in 700 ms, which the lead
        // raises to 800.
        const int32_t due = std::max(Rel(view, b.laidAt) + options.ownRemoteMs, kOwnRemoteLeadMs);
        times[i] = {due, due + kStepMs};
      }
    } else if (b.owner >= 1 && b.owner <= 4 && view.seats[size_t(b.owner)].alive && !options.othersRemotesWait) {
      times[i] = {0, kForever};  // its owner may give the signal at any moment
    }
    // A bomb lying in a burning cell goes off in its next move.
    const int cell = CellOf(b.col, b.row);
    // This comes after the cases above because it overrides them all, including a remote bomb that
    // would otherwise wait.
    if (view.flameEnd[size_t(cell)] != 0) times[i] = {0, kStepMs};
  }

  // Bricks gone by a given moment: those crumbling now, and, as the bursts
  // are taken in order, those the earlier bursts break.
  std::array<int32_t, kCells> brickGone;
  for (int cell = 0; cell < kCells; ++cell) {
    const int32_t at = view.bricksOpenAt[size_t(cell)];
    brickGone[size_t(cell)] = at != 0 ? std::max(0, Rel(view, at)) : kForever;
  }

  // Bursts in order of their earliest moment; each burst may set off the
  // bombs its flames reach.
  std::vector<uint8_t> done(n, 0);
  std::vector<int> cells, bricks;
  cells.reserve(64);
  // Each round takes the earliest bomb not yet done. A chain can only pull another bomb down to
  // the time of the one just taken, never below it, so the earliest time of a finished bomb is
  // final.
  for (size_t round = 0; round < n; ++round) {
    size_t next = n;
    for (size_t i = 0; i < n; ++i)
      if (!done[i] && (next == n || times[i].earliest < times[next].earliest)) next = i;
    // What remains at kForever waits for a signal and no flame has reached it, so it burns
    // nothing.
    if (next == n || times[next].earliest >= kForever) break;
    done[next] = 1;
    const BombView& b = bombs[next];
    const BurstTime t = times[next];
    const bool own = b.owner == options.self;
    // The horizon does not apply to the reader's own bombs. A skipped bomb sets off no others, yet
    // its time is still reported in `bursts`.
    if (!own && t.earliest > options.horizonMs) continue;
    cells.clear();
    bricks.clear();
    BlastCells(view, b, t.earliest, brickGone, cells, &bricks);
    const int32_t to = t.latest >= kForever ? kForever : t.latest + kFlameMs;
    for (int cell : cells) map.Add(cell, t.earliest, to);
    // After a burst at 100 the brick stands until 451, so a later burst at 400 still stops there
    // while one at 460 passes.
    for (int cell : bricks) brickGone[size_t(cell)] = std::min(brickGone[size_t(cell)], t.earliest + kBrickCrumbleMs);
    if (!options.chains) continue;
    for (size_t j = 0; j < n; ++j) {
      if (done[j]) continue;
      const int target = CellOf(bombs[j].col, bombs[j].row);
      if (std::find(cells.begin(), cells.end(), target) == cells.end()) continue;
      // A bomb due at 2000..2017 that is reached by a burst at 500..517 becomes 500..534: it may
      // go at once or one pass later. The minimum keeps its own fuse when that is sooner.
      times[j].earliest = std::min(times[j].earliest, t.earliest);
      times[j].latest = std::min(times[j].latest, t.latest >= kForever ? kForever : t.latest + kStepMs);
    }
  }
  if (bursts) *bursts = std::move(times);
  return map;
}

EnemyTimes EnemyArrivals(const FieldView& view, int32_t horizonMs) {
  EnemyTimes at;
  at.fill(kForever);
  // One pass of play is 16.6875 ms; an enemy walks `speed` cells in one.
  constexpr double kPassMs = 16.6875;
  using Entry = std::pair<int32_t, int>;  // time, cell
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  EnemyTimes mine;
  for (const EnemyView& e : view.enemies) {
    mine.fill(kForever);
    const int start = StandingCell(e.col, e.row);
    mine[size_t(start)] = 0;
    const double cellMs = e.speed > 0 ? kPassMs / e.speed : 0;
    if (cellMs > 0) {
      // Into a neighbour once half a cell past the centre towards it; on
      // from there a whole cell's walk per cell.
      for (int k = 0; k < 4; ++k) {
        const int c = ColOf(start) + kDc[k], r = RowOf(start) + kDr[k];
        if (!OnField(c, r)) continue;
        const double toward = (e.col - ColOf(start)) * kDc[k] + (e.row - RowOf(start)) * kDr[k];
        // The offset from the centre counts: at 400 ms a cell, an enemy 0.2 past the centre to the
        // right enters the right neighbour after about 120 ms and the left one after about 280.
        open.push({int32_t(std::max(0.0, 0.5 - toward) * cellMs), CellOf(c, r)});
      }
    }
    while (!open.empty()) {
      const auto [t, cell] = open.top();
      open.pop();
      // A cell may be queued several times, and the first time popped is its earliest. Late
      // entries are skipped rather than ending the loop, so that the queue, shared by all enemies,
      // is empty for the next one.
      if (t > horizonMs || t >= mine[size_t(cell)]) continue;
      const Ground g = view.ground[size_t(cell)];
      if (g != Ground::Open && !(g == Ground::Brick && e.overBricks)) continue;
      mine[size_t(cell)] = t;
      for (int k = 0; k < 4; ++k) {
        const int c = ColOf(cell) + kDc[k], r = RowOf(cell) + kDr[k];
        if (OnField(c, r)) open.push({t + int32_t(cellMs), CellOf(c, r)});
      }
    }
    for (int cell = 0; cell < kCells; ++cell) at[size_t(cell)] = std::min(at[size_t(cell)], mine[size_t(cell)]);
  }
  return at;
}

}  // namespace zmx::ai
