#pragma once
// Boss rules shared by the enemy code: hits, and the cell tests the walks
// of enemies and bosses have in common.
#include <cstdint>

namespace zmx {

class TEnemy;

// The block code of a cell; anything off the grid counts as border.
int32_t EnemyCellCode(int32_t col, int32_t row);
// Whether an enemy walk is stopped by a cell code: everything but an empty
// cell, and a brick unless bricks are open to the walk.
bool EnemyCellBlocked(int32_t code, bool bricksOpen);
// The living player (1..PlayerCount) nearest to (col, row) by squared
// distance, the first on equal distance; 0 when none.
int32_t NearestLivingPlayer(double col, double row);

// Whether boss number bossNo and all its parts take hits now.
bool BossVulnerable(int32_t bossNo);
// Fire on a boss part that is still in its slot.
void BossFire(TEnemy* boss);

}  // namespace zmx
