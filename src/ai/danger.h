#pragma once
// Reading danger: when each lying bomb will burst (by its fuse, by its
// owner's signal or set off by another bomb's flame), which cells its cross
// of flames covers, and so when each cell burns. Times are milliseconds
// from the view's moment.
#include <array>
#include <cstdint>
#include <vector>

#include "ai/field_view.h"
#include "world/bomb.h"

namespace zmx::ai {

inline constexpr int32_t kForever = 1 << 28;
// The bombs' own fuse and flame times.
inline constexpr int32_t kFuseMs = kBombFuseMs;
inline constexpr int32_t kStepMs = 17;         // one pass of play, rounded up
inline constexpr int32_t kFlameMs = kFlameLifeMs + kStepMs;
inline constexpr int32_t kBrickCrumbleMs = 351;

// The cells a flame of `bomb` covers, its own cell first. An arm stops at
// the border and at solid ground, and at a brick unless the flames pierce
// or the brick is gone by then (`brickGoneAt`, relative ms, compared with
// `burstAt`). Bricks the arms stop at are added to `bricksHit` when given.
void BlastCells(const FieldView& view, const BombView& bomb, int32_t burstAt,
                const std::array<int32_t, kCells>& brickGoneAt, std::vector<int>& cells,
                std::vector<int>* bricksHit = nullptr);

struct DangerOptions {
  int self = 0;              // the reader's place: its own remote bombs wait for its signal
  bool chains = true;        // a flame reaching a bomb sets it off
  int32_t horizonMs = kForever;  // others' bursts further ahead than this are not read
  // The reader's own remote bombs: kForever, they wait for its signal;
  // otherwise each is taken to go off this long after it was laid (the
  // reader means to set it off then), and never sooner than
  // kOwnRemoteLeadMs from now, so that there is time to get out of its way.
  int32_t ownRemoteMs = kForever;
  // Others' remote bombs go off only when a flame reaches them: the
  // reading of what is sure to burn, when every way out would burn should
  // their owners give the signal.
  bool othersRemotesWait = false;
};

inline constexpr int32_t kOwnRemoteLeadMs = 800;

// When each bomb may burst: from `earliest` to `latest` (ms from now);
// kForever when it waits for a signal that nothing gives.
struct BurstTime {
  int32_t earliest = kForever;
  int32_t latest = kForever;
};

// Spans of time during which a cell may burn.
class DangerMap {
 public:
  static constexpr int kMaxSpans = 4;
  void Add(int cell, int32_t from, int32_t to);
  // Some flame may burn on the cell at a moment in [from, to].
  bool Hits(int cell, int32_t from, int32_t to) const;
  // The cell never burns again from `from` on.
  bool ClearFrom(int cell, int32_t from) const { return !Hits(cell, from, kForever); }
  // The start of the first span that ends at or after `from`; kForever when none.
  int32_t NextFire(int cell, int32_t from) const;
  bool Any(int cell) const { return count_[size_t(cell)] != 0; }

 private:
  struct Span {
    int32_t from, to;
  };
  std::array<std::array<Span, kMaxSpans>, kCells> spans_{};
  std::array<uint8_t, kCells> count_{};
};

// When an enemy may first stand in each cell, in ms from the view's
// moment: walking at its speed in any direction, turning anywhere, from
// where it is now; kForever for cells no enemy reaches within `horizonMs`.
using EnemyTimes = std::array<int32_t, kCells>;
EnemyTimes EnemyArrivals(const FieldView& view, int32_t horizonMs);

// Reads the danger of the flames burning now and of `bombs` (a selection of
// view.bombs, or with a bomb the reader thinks of laying). `bursts`, when
// given, receives each bomb's burst time in the order of `bombs`.
DangerMap ReadDanger(const FieldView& view, const std::vector<BombView>& bombs, const DangerOptions& options,
                     std::vector<BurstTime>* bursts = nullptr);

}  // namespace zmx::ai
