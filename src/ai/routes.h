#pragma once
// Walking on the view: where a walker can get, when, and by which way,
// without being in a cell while a flame may burn there. The escape search
// also waits in a cell when the way ahead burns for a moment.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "ai/danger.h"
#include "ai/field_view.h"

namespace zmx::ai {

struct Walker {
  int cell = 0;              // the cell it counts as standing in
  int32_t startDelay = 0;    // ms until it stands at that cell's centre
  // Off the centre, the neighbour it is nearer to: it reaches that cell's
  // centre in aheadDelay ms, crossing into it after crossAt ms. -1: none.
  int ahead = -1;
  int32_t aheadDelay = 0, crossAt = 0;
  int32_t stepMs = 267;      // ms to walk one cell
  int32_t marginMs = 60;     // keeps this far from every flame in time
  bool bombWalk = false, wallWalk = false;
  int32_t unharmedFor = 0;   // ms from now during which flames cannot harm it
  // When an enemy may first be in each cell (EnemyArrivals); none: no
  // enemies are read. A walk through a cell that an enemy may reach before
  // the walker is through is refused, and so is standing on one that an
  // enemy may reach within `enemyStandMs` of getting there (what comes
  // later is fled then). Enemies are read up to `enemiesUntil`, as far
  // ahead as they were read. Only a shield (`touchproofFor`) keeps a
  // touch harmless.
  const EnemyTimes* enemies = nullptr;
  int32_t enemiesUntil = 0;
  int32_t enemyStandMs = 0;
  int32_t touchproofFor = 0;
};

// The ms one cell takes at a player's speed (16 passes of 16.7 ms at 1.0).
int32_t StepMsForSpeed(double speed);
// A walker for the player of a seat.
Walker SeatWalker(const SeatView& seat, int32_t marginMs);

using CellSet = std::bitset<kCells>;

// Fire on the cell, or an enemy that may be there, at some moment of
// [from, to] would harm the walker.
bool Harms(const DangerMap& danger, const Walker& w, int cell, int32_t from, int32_t to);

// The walker may enter `cell` (leaving its own cell is always allowed).
bool Enterable(const FieldView& view, const Walker& w, int cell);

struct Route {
  bool found = false;
  int target = -1;                 // the cell reached
  int32_t arrival = 0;             // ms from now at its centre
  std::vector<int> cells;          // the cells walked through, the start excluded; a repeated cell is a wait
};

// The earliest way to a cell where no flame will come again (and that
// `avoid` does not hold), waiting where that helps. Nothing found when every
// way burns. `maxSlots` bounds the search in cells walked or waited.
// With `leaveBurning`, fire on its own cell while it leaves is not held
// against a way (what may burn there it cannot help): the way out of a
// cell that a rival's remote bomb may set alight at any moment.
Route FindEscape(const FieldView& view, const DangerMap& danger, const Walker& w, const CellSet& avoid,
                 int maxSlots = 24, bool leaveBurning = false);

// Plain walking distances from the walker, through cells that do not burn
// while it passes; -1 where it cannot get. first[cell] is the first cell of
// the way there.
struct Reach {
  std::array<int16_t, kCells> dist;
  std::array<int16_t, kCells> first;
  std::array<int16_t, kCells> parent;
  // The cells from the start to `cell`, the start excluded.
  std::vector<int> PathTo(int cell) const;
};
Reach ReachFrom(const FieldView& view, const DangerMap& danger, const Walker& w, const CellSet& avoid);

}  // namespace zmx::ai
