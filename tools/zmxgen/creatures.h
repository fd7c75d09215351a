#pragma once
// Shared by the enemy and boss pictures: the sheet of a creature's walking
// frames followed by its five death frames, and shape intersection.
#include <functional>

#include "canvas.h"

namespace zmx::gen {

struct Art;

// walk(canvas, f) draws walking frame f of `frames` on a w x h canvas; the
// sheet has those frames then five death frames (flash, scorched, burst,
// smoke, wisp) in one row.
Image CreatureSheet(const Art& a, int w, int h, int frames, const std::function<void(Canvas&, int)>& walk);
Sdf Intersect(Sdf p, Sdf q);

}  // namespace zmx::gen
