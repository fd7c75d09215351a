#pragma once
// Where the pack loader puts the sounds it reads: the sound list. Sounds
// are never removed by a pack switch.
#include <cstdint>
#include <string>
#include <vector>

namespace zmx {

struct PackSound {
  std::string Name;
  std::vector<uint8_t> Wave;  // the wave file's bytes
};

// Every sound entry loaded so far, in load order (a sound loaded a second
// time appears twice).
extern std::vector<PackSound> PackSounds;

// Records the entry and adds it to the sound list. The sound list keeps the
// first sound of a name, so a reloaded sound is not played twice over.
void AddPackSound(const std::string& name, std::vector<uint8_t> wav);

}  // namespace zmx
