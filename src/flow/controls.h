#pragma once
// The players' keys: binding into the input states, the completeness check
// and the control set-up screen.
#include <vector>

namespace zmx {

class Surface;

// True when every action of players 1..playerCount has a key; otherwise the
// unassigned-key notice is raised.
bool ControlsComplete(int playerCount);
// Writes ControlKeys into the first key slot of input states 10..33.
void BindControlKeys();
// Keys that the control set-up screen accepts.
bool IsAssignableKey(int code);
// Glyph numbers of "passw_symbols" that spell a key; empty for none.
std::vector<int> KeyCaption(int code);
// A key-down on the control set-up screen (after "stuk" was played).
void ControlSetupKey(int key, bool altDown);
void DrawControlSetup(Surface& target);

}  // namespace zmx
