#pragma once
// What is drawn over the finished picture of play, after the 3D quads: the
// banner with the last round's result at the start of a battle's next
// round, and the marks that tell the players apart (P1 to P4 over each
// person's player as a stage or round starts; with the marks setting, a
// small number on every player and bomb all the time). None of it is a
// sprite, so nothing of it reaches the play state.
#include <cstdint>
#include <string>

namespace zmx {

class Surface;

// How long the banner and the start marks stay, from the stage's start.
inline constexpr int32_t kRoundBannerMs = 2200;
inline constexpr int32_t kStartMarksMs = 2500;

// The banner's text for a round result (LastRoundResult); empty for none.
std::string RoundBannerText(int32_t result);
// The colour of player 1..4 (white for anything else).
uint32_t PlayerColour(int player);

// Draws the banner and the marks that are due onto the finished frame.
void DrawPlayMarks(Surface& target);

}  // namespace zmx
