#include "assets/pack_sounds.h"

// Until the sound list exists, loaded sounds are kept in a plain list.
namespace zmx {

std::vector<PackSound> PackSounds;

void AddPackSound(const std::string& name, std::vector<uint8_t> wav) {
  PackSounds.push_back(PackSound{name, std::move(wav)});
}

}  // namespace zmx
