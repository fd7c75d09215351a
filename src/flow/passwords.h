#pragma once
// Stage passwords: ten letters that carry a game's progress.
#include <cstddef>
#include <string>

namespace zmx {

class Surface;

inline constexpr size_t kPasswordLetters = 10;

// Builds StagePassword from the stage being built.
void BuildStagePassword();
// The password of the current state (without writing StagePassword).
std::string MakeStagePassword();
// Checks TypedPassword and writes what it carries into the game state.
// True when it was accepted.
bool CheckTypedPassword();
// A key on the password screen (letters, Backspace, Enter).
void PasswordScreenKey(int key);

}  // namespace zmx
