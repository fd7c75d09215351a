#pragma once
// The computer players of the game being played. Once per pass of play,
// before the sprites move, each computer place's brain looks at the
// playfield and sets that player's six control states in the input device
// set, just as held keys would; game state is never written here.
#include <cstdint>

namespace zmx {

class TSpriteEngine;
class InputStateSet;

// Seeds the computer players' own random sources from the game's seed and
// forgets every brain (at start-up).
void SeedComputerPlayers(uint32_t seed);
// One pass: sets the control states of every computer place; does nothing
// when no place is a computer's.
void DriveComputerPlayers(const TSpriteEngine& engine, InputStateSet& input);

}  // namespace zmx
