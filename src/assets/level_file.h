#pragma once
// The lines of the level file, as the stage builder reads them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zmx {

extern std::vector<std::string> LevelLines;
extern int32_t LevelLineCount;

// Replaces LevelLines with the lines of `text`: a line ends at CR, LF is
// ignored, each line is cut at its first ";" and trimmed, empty lines are
// dropped, and a last line not ended by CR is dropped.
void SetLevelLines(std::string_view text);

}  // namespace zmx
