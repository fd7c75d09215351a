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

// The pack of each screen mode, for messages.
std::string ScreenOfPack(const std::string& pack);

}  // namespace zmx::tools
