/*
 * Holds the level file's lines and their count, empty at start.
 */
#include "world/level_lines.h"

namespace zmx {

std::vector<std::string> LevelLines;
int32_t LevelLineCount;

}  // namespace zmx
