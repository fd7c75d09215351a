#pragma once
// The players' keys: binding into the input states, the completeness check
// and the control set-up screen.
#include <vector>

#include "app/game_state.h"

namespace zmx {

class Surface;

// True when every action of the persons among players 1..playerCount of a
// game of `gameKind` has a key (computer places need none); otherwise the
// unassigned-key notice is raised.
bool ControlsComplete(int playerCount, int gameKind = GameKinds::Story);
// True when every action of player `player` (1..4) has a key.
bool KeySetComplete(int player);
// Writes ControlKeys into the first key slot of input states 10..33 (no key
// for a computer's place).
void BindControlKeys();
// Keys that the control set-up screen accepts.
bool IsAssignableKey(int code);
// Glyph numbers of "passw_symbols" that spell a key; empty for none.
std::vector<int> KeyCaption(int code);
// A key-down on the control set-up screen (after "stuk" was played).
void ControlSetupKey(int key, bool altDown);

// The row above the key table that says who plays each place: Up from the
// first row reaches it, Enter there changes the place from keys to a
// computer player, easy, normal, hard, and back to keys.
inline constexpr int kWhoPlaysRow = 0;
inline constexpr int kWhoPlaysCursorY = 49;
void NextPlaceKind(int place);
void DrawWhoPlays(Surface& target);
void DrawControlSetup(Surface& target);

}  // namespace zmx
