#pragma once
// The scripted sessions behind tests/replays: each drives the real game on
// the headless platform with key presses (menu keys, cheat codes typed, and
// bots at the players' keys) while the recorder writes the file.
#include <string>
#include <vector>

namespace zmx::replay {

std::vector<std::string> SessionNames();
// Records the named session into `outPath`; false with `error` set when the
// name is unknown or the session did not reach its goal.
bool RecordSession(const std::string& name, const std::string& resourcePath, const std::string& outPath,
                   std::string& error);

}  // namespace zmx::replay
