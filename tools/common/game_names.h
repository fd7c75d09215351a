#pragma once
// The entry names the game asks for, and the packs that must hold them.
#include <string>
#include <vector>

namespace zmx::tools {

struct NeededName {
  std::string name;
  std::string pack;   // the pack whose screen asks for it ("pack_static": start-up)
  std::string where;  // the screen, for messages
  bool actor = false; // a playfield actor or tile picture (another asset set)
};

// Every name with every pack that must reach it: the name counts as present
// when "pack_static" or `pack` lists it.
std::vector<NeededName> NeededNames();

// The playfield pictures that the stages and arenas of a level file call
// for, each in the stage pack of the world it is played in: blocks ("1_3"),
// enemies and bosses by kind, extras by code, and the enemies every story
// stage can send (time-up and exit enemies).
std::vector<NeededName> NeededNamesOfLevels(const std::string& levelText);

// The pack of each screen mode, for messages.
std::string ScreenOfPack(const std::string& pack);

}  // namespace zmx::tools
