/*
 * Splits the level text into clean lines in one pass, collecting characters until a CR closes the
 * line.
 */
#include "assets/level_file.h"

#include "app/settings.h"

namespace zmx {

std::vector<std::string> LevelLines;
int32_t LevelLineCount;

void SetLevelLines(std::string_view text) {
  LevelLines.clear();
  std::string current;
  for (char c : text) {
    if (c == '\n') continue;
    if (c == '\r') {
      // Without a ';' find gives npos, and substr then keeps the whole line.
      std::string line = TrimBlanks(std::string_view(current).substr(0, current.find(';')));
      if (!line.empty()) LevelLines.push_back(std::move(line));
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  // Whatever follows the last CR is not a line.
  LevelLineCount = int32_t(LevelLines.size());
}

}  // namespace zmx
