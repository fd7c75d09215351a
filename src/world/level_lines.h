#pragma once
// The lines of the level file. Provisional home until the pack loader,
// which fills them from "levels.ini", declares them itself.
#include <cstdint>
#include <string>
#include <vector>

namespace zmx {

extern std::vector<std::string> LevelLines;
extern int32_t LevelLineCount;

}  // namespace zmx
