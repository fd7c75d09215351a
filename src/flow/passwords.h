#pragma once
// Stage passwords: ten letters that carry a game's progress.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zmx {

class Surface;

inline constexpr size_t kPasswordLetters = 10;

// Builds StagePassword from the stage being built.
void BuildStagePassword();
// Keeps StagePassword as continue_code (and writes the settings) when it
// leads to a story stage further than the one kept; not for games of
// computer players alone. True when it was kept.
bool RememberFurthestStage();
// The password of the current state (without writing StagePassword).
std::string MakeStagePassword();
// Checks TypedPassword and writes what it carries into the game state.
// True when it was accepted.
bool CheckTypedPassword();
// The story stage (1..64) a password leads to, read from its stage and
// world letters; 0 for a battle code or one that leads nowhere.
int StoryStageOfPassword(const std::string& code);
// The code the password screen offers while nothing is typed: the furthest
// stage reached (continue_code) when the screen opens. Enter confirms it, a
// letter starts a code of its own, Backspace clears it.
extern std::string OfferedPassword;
// A refused code is answered by a notice under the box, shown from
// PasswordRefusedAt (tick clock) for kPasswordRefusalMs or until the next
// key.
inline constexpr uint32_t kPasswordRefusalMs = 2500;
extern uint32_t PasswordRefusedAt;
extern bool PasswordRefusalShown;
bool PasswordRefusalVisible(uint32_t now);
// A key on the password screen (letters, Backspace, Enter).
void PasswordScreenKey(int key);

}  // namespace zmx
