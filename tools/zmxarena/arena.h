#pragma once
// Battle rounds between computer players, played headless at full speed on
// the virtual clock: the play logic alone, one fixed step after another,
// nothing drawn.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings.h"

namespace zmx::arena {

struct ArenaOptions {
  std::vector<PlaceKind> players;  // 2 to 4 places, each a computer skill
  int rounds = 0;
  uint32_t seed = 1;
  int arena = 0;                   // 1..16; 0 takes the arenas in turn, round by round
  std::string archive = "resource.dat";
  bool traceDeaths = false;        // prints how each own-bomb death came about (stderr)
};

struct PlaceTally {
  int wins = 0;
  int deaths = 0;
  int ownBombDeaths = 0;           // burnt by a flame of its own bombs
};

struct ArenaResult {
  std::array<PlaceTally, 5> places{};  // [1..4]
  int rounds = 0;
  int noWinner = 0;                // every player died
  int byClock = 0;                 // the arena's clock ran out
  double totalSeconds = 0;         // game time of all rounds
  std::string error;               // the game could not be started
};

// Reads the command line (without the program name); false with `error`.
bool ParseArenaOptions(const std::vector<std::string>& args, ArenaOptions& options, std::string& error);
ArenaResult PlayArena(const ArenaOptions& options);
// The report: a line per place, then the rounds ended by the clock and the
// mean round length.
std::string ArenaReport(const ArenaOptions& options, const ArenaResult& result);

}  // namespace zmx::arena
