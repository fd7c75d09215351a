#pragma once
// Where the pack loader puts the sounds it reads. Sounds are never removed
// by a pack switch; a sound loaded a second time is added a second time.
#include <cstdint>
#include <string>
#include <vector>

namespace zmx {

struct PackSound {
  std::string Name;
  std::vector<uint8_t> Wave;  // the wave file's bytes
};

// Sounds added so far, in load order. Stands in for the sound list until
// the sound list takes the sounds over.
extern std::vector<PackSound> PackSounds;

void AddPackSound(const std::string& name, std::vector<uint8_t> wav);

}  // namespace zmx
