#pragma once
// Where an enemy will be in the next few seconds, as a player who has
// watched them walk reckons it: on the way it goes until something blocks
// it, then back or off to an open side, each as likely as the turn it
// draws makes it. Wanderers and chasers turn more often than that; the
// reckoning is the same for them, only less sure.
#include <cstdint>

#include "ai/field_view.h"
#include "ai/routes.h"

namespace zmx::ai {

// The chance that `enemy` stands in one of `cells` at some moment of
// [from, to] (ms from the view's moment). `blocked`, when not -1, is a cell
// it cannot enter besides those the view shows (a bomb about to be laid).
double EnemyChanceIn(const FieldView& view, const EnemyView& enemy, const CellSet& cells, int32_t from, int32_t to,
                     int blocked = -1);

// The cells that `enemy` walks into within `untilMs` with a chance of at
// least `chance`, reckoned as above, added to `likely`.
void AddLikelyCells(const FieldView& view, const EnemyView& enemy, int32_t untilMs, double chance, CellSet& likely,
                    int blocked = -1);

}  // namespace zmx::ai
