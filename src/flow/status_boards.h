#pragma once
// The status boards along the top of the play screen and the per-player
// panels at its sides.
#include <array>
#include <cstdint>
#include <string>

namespace zmx {

class Surface;

// What each player's battle board showed when it was last drawn.
extern std::array<int32_t, 5> BoardRoundsShown, BoardFragsShown, BoardEnemyFragsShown;

// Forces every battle board to be drawn (set by the stage build).
void ResetBattleBoardMemory();
// Draws a number's decimal text right-aligned: character k from the right
// (k from `firstK`) at (rightX - step * k, y).
void DrawNumberText(Surface& target, const char* picture, const std::string& text, int rightX, int step,
                    int firstK, int y);

}  // namespace zmx
