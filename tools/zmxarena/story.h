#pragma once
// Story stages played by computer players alone, headless at full speed on
// the virtual clock, as the game plays them: lives shared, a lost life
// restarting the stage, powers handed on from stage to stage.
#include <string>
#include <vector>

#include "app/settings.h"

namespace zmx::arena {

struct StoryOptions {
  std::vector<PlaceKind> players;  // 1 or 2 places, each a computer skill
  int first = 1, last = 1;         // story stages 1..64
  uint32_t seed = 1;
  std::string archive = "resource.dat";
};

struct StoryStage {
  int stage = 0;
  bool cleared = false;
  double seconds = 0;  // game time on the stage, every attempt at it
  int livesLost = 0;
};

struct StoryResult {
  std::vector<StoryStage> stages;  // in the order played; the last one may be not cleared
  std::string error;               // the game could not be started
};

// A stage given up on after this much game time (every attempt at it): the
// players live on but neither clear it nor lose their last life.
inline constexpr int kStoryStageCapSeconds = 1800;

// Whether the command line asks for story stages (it holds --story).
bool WantsStory(const std::vector<std::string>& args);
// Reads the command line (without the program name); false with `error`.
bool ParseStoryOptions(const std::vector<std::string>& args, StoryOptions& options, std::string& error);
StoryResult PlayStory(const StoryOptions& options);
// A line per stage played, then the lives lost over them all.
std::string StoryReport(const StoryResult& result);

}  // namespace zmx::arena
