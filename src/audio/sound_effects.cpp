/*
 * Looks sounds up in SoundList and plays them on SoundDevice, which may be null. The on/off switch
 * and the volume setting act on those same two objects.
 */
#include "audio/sound_effects.h"

#include <algorithm>
#include <string>

#include "app/settings.h"
#include "audio/audio_state.h"

namespace zmx {

bool PlaySound(std::string_view name) {
  if (!soundEnabled) return false;
  TWaveItem* item = SoundList.Find(name);
  if (!item) {
    LastWaveError = "Wave '" + std::string(name) + "' not found";
    return false;
  }
  if (!SoundDevice) return false;
  return TWaveList::Play(*item, *SoundDevice);
}

int32_t EffectsVolume(int32_t volume) {
  // Worked in 64 bits so that an extreme setting cannot overflow before the clamp: 9 gives -500,
  // 10 and above give 0.
  const int64_t v = int64_t{500} * volume - 5000;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, 0));
}

void SetEffectsVolume() {
  const int32_t volume = EffectsVolume(soundVolume);
  // Changes the stored level alone; TWaveList::Play hands it to the device when a copy starts.
  for (size_t i = 0; i < SoundList.Count(); ++i) SoundList.Item(i).Volume = volume;
}

bool StartSoundDevice() {
  if (!SoundDevice) return false;
  if (SoundDevice->Initialized()) return true;
  return SoundDevice->Initialize();
}

void StopSoundDevice() {
  if (SoundDevice) SoundDevice->Finalize();
}

void ApplySoundChange() {
  soundEnabled = !soundEnabled;
  if (soundEnabled) {
    if (!StartSoundDevice()) soundEnabled = false;
  } else {
    StopSoundDevice();
  }
}

}  // namespace zmx
