/*
 * Gives each sound to SoundList first, since the move into PackSounds empties wav.
 */
#include "assets/pack_sounds.h"

#include "audio/audio_state.h"

namespace zmx {

std::vector<PackSound> PackSounds;

void AddPackSound(const std::string& name, std::vector<uint8_t> wav) {
  SoundList.Add(name, wav);
  PackSounds.push_back(PackSound{name, std::move(wav)});
}

}  // namespace zmx
